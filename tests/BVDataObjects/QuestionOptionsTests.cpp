/*
 * Checks how question options are decoded from JSON, encoded back and copied, with shared defaults
 * filling the values a document leaves out. The fixture installs its own defaults before each
 * test, so a fallback to them shows up as 30 seconds or a COUNT format. Decoding tests walk a
 * table of documents that pairs each text with success or failure and the values expected
 * afterwards. The encoding and copy tests build options through setters and then inspect the JSON
 * or the second object.
 */
#include "BVDataObjects/DataObjects/QuestionOptions/OLMultipleChoiceQuestionOptions.h"
#include "BVDataObjects/DataObjects/QuestionOptions/OLQuestionOptions.h"
#include "BVDataObjects/DataObjects/Questions/OLQuestionDefaults.h"
#include "BVDataObjects/Utilities/OLJsonReader.h"
#include "BVDataObjects/Utilities/OLJsonWriter.h"

#include <gtest/gtest.h>

namespace {

// Reports unparsable text as a test failure but still returns a default value, because a gtest
// ASSERT cannot be used in a function that returns something.
OLJsonValue json(const char *text)
{
    const std::optional<OLJsonValue> value = OLJsonReader::parse(QByteArray(text));
    EXPECT_TRUE(value) << text;
    return value.value_or(OLJsonValue());
}

// Installs defaults that differ from the built-in ones in every member the options read,
// and puts the built-in ones back afterwards.
class QuestionOptions : public testing::Test {
protected:
    void SetUp() override
    {
        m_defaults = std::make_shared<OLQuestionDefaults>();
        m_defaults->setShowCountdownTimer(true);
        m_defaults->setCountdownTime(30);
        m_defaults->setShowResults(OLShowResultsType::duringPolling);
        m_defaults->setChartValueFormat(OLChartValueFormatType::count);
        m_defaults->setShowCorrectAnswerIndicators(true);
        m_defaults->setUseBulletsOnChart(true);
        OLQuestionDefaults::setSharedDefaults(m_defaults);
    }
    // gtest also runs this after a fatal assertion in the test body, so one failing test does not
    // leave its defaults installed for the next.
    void TearDown() override { OLQuestionDefaults::setSharedDefaults(nullptr); }

    std::shared_ptr<OLQuestionDefaults> m_defaults;
};

} // namespace

TEST_F(QuestionOptions, DecodingFallsBackToTheSharedDefaultsAndFailsOnWrongTypes)
{
    // The member initialisers are the values expected when a key gives nothing usable. The first
    // four repeat what SetUp installs, while points 1.0 and score false do not come from the
    // fixture. A row therefore names only what differs.
    struct Case {
        const char *json;
        bool ok;
        bool countdown = true;
        qint64 countdownTime = 30;
        OLShowResultsType showResults = OLShowResultsType::duringPolling;
        OLChartValueFormatType format = OLChartValueFormatType::count;
        double points = 1.0;
        bool score = false;
    };
    // Null counts as a missing key. An unknown enumeration value falls back too, whether it is the
    // wrong case ("hide"), a number or an array, but a wrong type for a flag or number fails the
    // whole decode. 30.0 passes as an integer and 30.5 does not. The key is useCountdownTimer, so
    // hasCountdownTimer is ignored and the timer stays true.
    const Case cases[] = {
        {"{}", true},
        {R"({"scoreQuestion":null,"useCountdownTimer":null,"countdownTime":null,"correctPoints":null,
             "showResults":null,"displayResults":null,"chartValueFormat":null})",
         true},
        {R"({"scoreQuestion":true,"useCountdownTimer":false,"countdownTime":5,"correctPoints":2.5,
             "showResults":"HIDE","chartValueFormat":"PERCENT"})",
         true, false, 5, OLShowResultsType::hide, OLChartValueFormatType::percent, 2.5, true},
        {R"({"showResults":"hide","chartValueFormat":"percent"})", true},
        {R"({"showResults":3,"chartValueFormat":[]})", true},
        {R"({"hasCountdownTimer":false})", true},
        {R"({"countdownTime":30.0})", true},
        {R"({"countdownTime":"30"})", false},
        {R"({"countdownTime":30.5})", false},
        {R"({"scoreQuestion":"true"})", false},
        {R"({"useCountdownTimer":1})", false},
        {R"({"correctPoints":"1"})", false},
        {R"({"displayResults":{"results":[]}})", false},
        {R"([])", false},
        {R"("options")", false},
    };
    for (const Case &c : cases) {
        const std::shared_ptr<OLQuestionOptions> options = OLQuestionOptions::fromJson(json(c.json));
        // Compares presence with the expected outcome first. A mismatch ends the test, so the skip
        // below is reached only by rows that are meant to fail.
        ASSERT_EQ(options != nullptr, c.ok) << c.json;
        if (!options)
            continue;
        EXPECT_EQ(options->hasCountdownTimer(), c.countdown) << c.json;
        EXPECT_EQ(options->countdownTime(), c.countdownTime) << c.json;
        EXPECT_EQ(options->showResults(), c.showResults) << c.json;
        EXPECT_EQ(options->chartValueFormat(), c.format) << c.json;
        EXPECT_EQ(options->correctPoints(), c.points) << c.json;
        EXPECT_EQ(options->scoreQuestion(), c.score) << c.json;
        EXPECT_FALSE(options->displayResults()) << c.json;
    }
}

TEST_F(QuestionOptions, EncodingWritesTheBaseKeysInOrder)
{
    // The multiple choice class is used on purpose: its answer options are filled below, yet the
    // expected text holds base keys alone.
    OLMultipleChoiceQuestionOptions options;
    options.setScoreQuestion(true);
    options.answerOptions().append(OLAnswerOption{true});
    // Points of 1.0 are written as 1, and displayResults has no key at all while no results are
    // set.
    EXPECT_EQ(OLJsonWriter::writeString(options.toJson()),
              QStringLiteral("{\"scoreQuestion\":true,\"useCountdownTimer\":true,\"countdownTime\":30,"
                             "\"correctPoints\":1,\"showResults\":\"DURING_POLLING\",\"chartValueFormat\":\"COUNT\"}"));
    auto results = std::make_shared<OLResults>();
    results->setResponseCount(2);
    options.setDisplayResults(results);
    const OLJsonValue encoded = options.toJson();
    // Once set, displayResults takes its place between showResults and chartValueFormat instead of
    // being appended at the end.
    EXPECT_EQ(encoded.objectValue()->keys(), (QStringList{"scoreQuestion", "useCountdownTimer", "countdownTime", "correctPoints",
                                                          "showResults", "displayResults", "chartValueFormat"}));
    auto decoded = OLQuestionOptions::fromJson(encoded);
    ASSERT_TRUE(decoded);
    ASSERT_TRUE(decoded->displayResults());
    EXPECT_EQ(decoded->displayResults()->responseCount(), 2);
}

TEST_F(QuestionOptions, CopiesAreDeepAndOfTheSameClass)
{
    OLMultipleChoiceQuestionOptions options;
    options.setScoreQuestion(true);
    options.setCorrectPoints(3);
    // The fixture default is true, so a copy that was rebuilt from the defaults instead of from
    // this object would be noticed.
    options.setUseBulletsOnChart(false);
    options.answerOptions() = {OLAnswerOption{true}, OLAnswerOption{false}};
    auto results = std::make_shared<OLResults>();
    results->results().append(std::make_shared<OLResult>(QStringLiteral("a"), 1, false));
    options.setDisplayResults(results);

    const std::shared_ptr<OLQuestionOptions> copy = options.copy();
    // The cast succeeds only if the copy kept the derived class. The raw pointer is owned by copy
    // and is valid as long as copy lives.
    auto *multipleChoice = dynamic_cast<OLMultipleChoiceQuestionOptions *>(copy.get());
    ASSERT_TRUE(multipleChoice);
    EXPECT_TRUE(copy->scoreQuestion());
    EXPECT_EQ(copy->correctPoints(), 3);
    EXPECT_FALSE(multipleChoice->useBulletsOnChart());
    ASSERT_EQ(multipleChoice->answerOptions().size(), 2);
    multipleChoice->answerOptions()[0].isCorrect = false;
    EXPECT_TRUE(options.answerOptions().at(0).isCorrect);
    ASSERT_TRUE(copy->displayResults());
    EXPECT_NE(copy->displayResults(), results);
    // Goes one level deeper than the pointer comparison: the count in the copied row becomes 9
    // while the source row must stay at 1, so the rows themselves are duplicated.
    copy->displayResults()->results().at(0)->setCount(9);
    EXPECT_EQ(results->results().at(0)->count(), 1);
}

TEST_F(QuestionOptions, DefaultsAreReadWhenConstructed)
{
    // Built while the fixture defaults are still installed, hence 30 at the end although the
    // shared defaults are replaced next.
    OLQuestionOptions before;
    auto later = std::make_shared<OLQuestionDefaults>();
    later->setCountdownTime(45);
    OLQuestionDefaults::setSharedDefaults(later);
    OLQuestionOptions after;
    EXPECT_EQ(before.countdownTime(), 30);
    EXPECT_EQ(after.countdownTime(), 45);
    // Changes the very object that is installed. The options built from it keep 45, so they hold a
    // value and do not look it up on access.
    later->setCountdownTime(50);
    EXPECT_EQ(after.countdownTime(), 45);
    EXPECT_FALSE(after.hasCountdownTimer());
}

TEST_F(QuestionOptions, MultipleChoiceOptionsDecodeTheirOwnKeys)
{
    struct Case {
        const char *json;
        bool ok;
        bool indicators = true;
        bool bullets = true;
        QList<bool> correct = {};
    };
    // An answer option must carry a boolean isCorrect: an empty object or a null there fails the
    // whole list, although null for the list itself gives an empty one. The last row shows that a
    // bad base key also fails the derived decode.
    const Case cases[] = {
        {"{}", true},
        {R"({"useCorrectAnswerIndicators":null,"useBulletsOnChart":null,"answerOptions":null})", true},
        {R"({"useCorrectAnswerIndicators":false,"useBulletsOnChart":false,
             "answerOptions":[{"isCorrect":true},{"isCorrect":false},{"isCorrect":true}]})",
         true,
         false,
         false,
         {true, false, true}},
        {R"({"useCorrectAnswerIndicators":"true"})", false},
        {R"({"answerOptions":[{"isCorrect":true},{}]})", false},
        {R"({"answerOptions":[{"isCorrect":null}]})", false},
        {R"({"answerOptions":{"isCorrect":true}})", false},
        {R"({"countdownTime":"30"})", false},
    };
    for (const Case &c : cases) {
        auto options = OLMultipleChoiceQuestionOptions::fromJson(json(c.json));
        ASSERT_EQ(options != nullptr, c.ok) << c.json;
        if (!options)
            continue;
        EXPECT_EQ(options->correctAnswerIndicators(), c.indicators) << c.json;
        EXPECT_EQ(options->useBulletsOnChart(), c.bullets) << c.json;
        QList<bool> correct;
        for (const OLAnswerOption &option : options->answerOptions())
            correct.append(option.isCorrect);
        EXPECT_EQ(correct, c.correct) << c.json;
        EXPECT_EQ(options->countdownTime(), 30);
    }
}
