/*
 * Tests the numeric response question: how typed texts are grouped into result rows, how they are
 * scored by an exact value or a range, and how these settings pass through XML and JSON. Grouping
 * reads a text strictly, while scoring first normalises it, so one text can count as 0 in the rows
 * and still be correct. Scoring settings live in an options object of a particular class; with
 * other options the question falls back to fixed defaults. Most tests fix the point locale first,
 * since it decides how numbers are named and written.
 */
#include "BVDataObjects/DataObjects/QuestionOptions/OLNumericResponseQuestionOptions.h"
#include "BVDataObjects/DataObjects/Questions/OLNumericResponseQuestion.h"
#include "BVDataObjects/Utilities/OLJsonWriter.h"

#include "ModelKindsTestSupport.h"
#include "PointLocaleScope.h"

#include <gtest/gtest.h>

namespace {

using namespace modelkinds;

TEST(NumericResponseQuestion, GroupsByValueAndRanksByName)
{
    struct Case {
        const char *name;
        QList<std::pair<QString, QString>> responses;
        QList<Row> expected;
    };
    // Rows are formed from the parsed value and named after it, so "5.0" and "5e0" share the row
    // "5". The strict reading turns a comma or an outer blank into 0. Larger counts come first and
    // ties follow the characters of the name, so "10" stands before "3" and "2" before "2.5". At
    // sixteen decimals 0.12345678901234567 ends in 57 and 1e-17 becomes 0.
    const Case cases[] = {
        {"no responses", {}, {}},
        {"one value, many spellings", {{"1", "5"}, {"2", "5.0"}, {"3", "05"}, {"4", "+5"}, {"5", "5e0"}}, {{"5", 5, false}}},
        {"unreadable texts count as 0",
         {{"1", "abc"}, {"2", "1,5"}, {"3", ""}, {"4", " 5"}, {"5", "5 "}, {"6", "0"}},
         {{"0", 6, false}}},
        {"zero and negative zero are one value", {{"1", "-0"}, {"2", "0.0"}}, {{"0", 2, false}}},
        {"equal counts by code points",
         {{"1", "9"}, {"2", "10"}, {"3", "-5"}, {"4", "3"}},
         {{"-5", 1, false}, {"10", 1, false}, {"3", 1, false}, {"9", 1, false}}},
        {"larger count first",
         {{"1", "2"}, {"2", "7"}, {"3", "7"}, {"4", "2.5"}, {"5", "7"}},
         {{"7", 3, false}, {"2", 1, false}, {"2.5", 1, false}}},
        {"every NaN is a row of its own", {{"1", "nan"}, {"2", "nan"}}, {{"NaN", 1, false}, {"NaN", 1, false}}},
        {"a device's later response replaces its earlier one", {{"1", "4"}, {"1", "8"}}, {{"8", 1, false}}},
        {"sixteen decimals at most",
         {{"1", "0.12345678901234567"}, {"2", "1e-17"}},
         {{"0", 1, false}, {"0.1234567890123457", 1, false}}},
    };
    PointLocaleScope scope(PointLocaleScope::english());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OLNumericResponseQuestion question;
        // One case sends two texts from the same device; the second takes the place of the first,
        // which leaves one row and one response.
        addTextResponses(question, c.responses);
        const auto results = question.results();
        const QList<Row> actual = rows(*results);
        // NaN does not equal itself, so two such responses cannot be merged by value. Just the
        // number of rows and their counts are compared.
        if (QLatin1String(c.name) == QLatin1String("every NaN is a row of its own")) {
            // The formatter's name for NaN is its own business; the rows must stay apart.
            ASSERT_EQ(actual.size(), 2);
            EXPECT_EQ(actual[0].count, 1);
            EXPECT_EQ(actual[1].count, 1);
        } else {
            EXPECT_EQ(actual, c.expected);
        }
        // Without responses the results still report 1, whereas the question itself has none.
        EXPECT_EQ(results->responseCount(), c.responses.isEmpty() ? 1 : question.responseCount());
    }
}

TEST(NumericResponseQuestion, ScoresByValueAndByRange)
{
    struct Case {
        const char *name;
        std::optional<OLNumericScoringMethod> method;
        double correct, min, max;
        const char *text;
        bool isCorrect;
    };
    // The value method needs exact equality, with no tolerance, so 2.50001 misses 2.5. A range
    // includes both bounds, and one whose minimum is above its maximum accepts nothing, because no
    // number satisfies both sides. Without a method nothing is correct, not even a text equal to
    // the stored value.
    const Case cases[] = {
        {"value", OLNumericScoringMethod::value, 2.5, 0, 1, "2.5", true},
        {"value exact only", OLNumericScoringMethod::value, 2.5, 0, 1, "2.50001", false},
        {"value typed with a comma", OLNumericScoringMethod::value, 1.5, 0, 1, "1,5", true},
        {"value with blanks and plus", OLNumericScoringMethod::value, 5, 0, 1, " +5 ", true},
        {"range lower bound", OLNumericScoringMethod::range, 0, 1, 10, "1", true},
        {"range upper bound", OLNumericScoringMethod::range, 0, 1, 10, "10", true},
        {"range below", OLNumericScoringMethod::range, 0, 1, 10, "0.999", false},
        {"range above", OLNumericScoringMethod::range, 0, 1, 10, "10.5", false},
        {"reversed range", OLNumericScoringMethod::range, 0, 10, 1, "5", false},
        {"no number", OLNumericScoringMethod::range, 0, 1, 10, "five", false},
        {"not scored", std::nullopt, 5, 0, 10, "5", false},
    };
    PointLocaleScope scope(PointLocaleScope::english());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OLNumericResponseQuestion question;
        question.setNumericScoringMethod(c.method);
        question.setCorrectValue(c.correct);
        question.setMinValue(c.min);
        question.setMaxValue(c.max);
        // Depends on whether a method is chosen; the stored numbers play no part.
        EXPECT_EQ(question.hasCorrectAnswers(), c.method.has_value());
        EXPECT_EQ(question.isResponseCorrect(QString::fromUtf8(c.text)), c.isCorrect);
        question.addResponse(QStringLiteral("d1"), QString::fromUtf8(c.text));
        // A second response that cannot be read as a number must not add to the count in any case.
        question.addResponse(QStringLiteral("d2"), QStringLiteral("not a number"));
        EXPECT_EQ(question.correctCount(), c.isCorrect ? 1 : 0);
    }
}

// Shows the two readings side by side in a locale with a decimal comma. The row named "1,5" comes
// from the text "1.5", and the text "1,5" lands in row 0.
TEST(NumericResponseQuestion, RowsAreJudgedOnTheirNames)
{
    PointLocaleScope scope(PointLocaleScope::german());
    OLNumericResponseQuestion question;
    question.setNumericScoringMethod(OLNumericScoringMethod::value);
    question.setCorrectValue(1.5);
    // "1,5" is no plain number (row 0); "1.5" is, and its row is named in German.
    addTextResponses(question, {{"1", "1.5"}, {"2", "1,5"}});
    // Both rows have a count of 1, so the order comes from the names, with "0" ahead of "1,5". Row
    // 0 is incorrect although the text behind it scores as correct.
    EXPECT_EQ(rows(*question.results()), (QList<Row>{{"0", 1, false}, {"1,5", 1, true}}));
    EXPECT_EQ(question.correctCount(), 2); // judged on the texts as received
}

TEST(NumericResponseQuestion, InitialResults)
{
    OLNumericResponseQuestion question;
    question.setNumericScoringMethod(OLNumericScoringMethod::range);
    question.setMinValue(0);
    question.setMaxValue(1);
    auto initial = question.initialResults();
    EXPECT_TRUE(initial->initial());
    EXPECT_EQ(initial->responseCount(), 1);
    // The sample row is judged by the scoring settings in force: it is correct for the range 0 to
    // 1 and incorrect once an exact 2 is asked for.
    EXPECT_EQ(rows(*initial), (QList<Row>{{"Response", 1, true}}));

    question.setNumericScoringMethod(OLNumericScoringMethod::value);
    question.setCorrectValue(2);
    EXPECT_EQ(rows(*question.initialResults()), (QList<Row>{{"Response", 1, false}}));
    EXPECT_EQ(question.slideType(), OLSlideType::numericResponse);
    EXPECT_EQ(question.maxResultsPerPage(), 6);
    EXPECT_TRUE(question.allowsChartFormatToggle());
}

TEST(NumericResponseQuestion, XmlWritesOnlyTheChosenMethod)
{
    PointLocaleScope scope(PointLocaleScope::english());
    OLNumericResponseQuestion question;
    question.setCorrectValue(3);
    question.setMinValue(-1.25);
    question.setMaxValue(10);
    // Captures the question by reference, so each call writes its current state and returns what
    // follows the last common element. If that marker is missing, the whole XML is returned and
    // the failure message shows it.
    const auto tail = [&question] {
        const QString xml = question.xmlRepresentation()->toXmlString();
        const QString marker = QStringLiteral("<incorrectvalue>0</incorrectvalue>");
        const qsizetype at = xml.indexOf(marker);
        return (at < 0 ? xml : xml.mid(at + marker.size())).toStdString();
    };
    // All three numbers are set, but without a method none of them is written.
    EXPECT_EQ(tail(), "</numeric>");
    question.setNumericScoringMethod(OLNumericScoringMethod::value);
    EXPECT_EQ(tail(), "<acceptablevalue>3</acceptablevalue></numeric>");
    question.setNumericScoringMethod(OLNumericScoringMethod::range);
    EXPECT_EQ(tail(), "<minvalue>-1.25</minvalue><maxvalue>10</maxvalue></numeric>");

    // Written and read back, the other method's values return to their defaults.
    const OLNumericResponseQuestion read(parse(question.xmlRepresentation()->toXmlString()));
    EXPECT_EQ(read.numericScoringMethod(), OLNumericScoringMethod::range);
    EXPECT_EQ(read.minValue(), -1.25);
    EXPECT_EQ(read.maxValue(), 10);
    // The 3 set above is not written under the range method, so the reader has nothing to restore
    // and shows the default 0.
    EXPECT_EQ(read.correctValue(), 0);
}

TEST(NumericResponseQuestion, XmlReadingSelectsTheMethod)
{
    struct Case {
        const char *xml;
        std::optional<OLNumericScoringMethod> method;
        double correct, min, max;
    };
    // The presence of an element picks the method, even if its content is empty or unreadable; the
    // number then keeps its default. A minimum or maximum wins over an acceptable value, whose
    // number is still read. Names match in any letter case, and of several maximum values the last
    // one, 5, counts. An element of another question kind is not read at all.
    const Case cases[] = {
        {"<numeric><acceptablevalue>2.5</acceptablevalue></numeric>", OLNumericScoringMethod::value, 2.5, 0, 1},
        {"<numeric><acceptablevalue>2</acceptablevalue><maxvalue>9</maxvalue></numeric>", OLNumericScoringMethod::range, 2, 0, 9},
        {"<numeric><minvalue/></numeric>", OLNumericScoringMethod::range, 0, 0, 1},
        {"<numeric><acceptablevalue>abc</acceptablevalue></numeric>", OLNumericScoringMethod::value, 0, 0, 1},
        {"<NUMERIC><MaxValue>4</MaxValue><maxvalue>x</maxvalue><maxvalue>5</maxvalue></NUMERIC>", OLNumericScoringMethod::range,
         0, 0, 5},
        {"<numeric><questiontext>q</questiontext></numeric>", std::nullopt, 0, 0, 1},
        {"<numeric/>", std::nullopt, 0, 0, 1},
        {"<shortanswer><acceptablevalue>2</acceptablevalue></shortanswer>", std::nullopt, 0, 0, 1},
    };
    PointLocaleScope scope(PointLocaleScope::english());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.xml);
        const OLNumericResponseQuestion question(parse(QString::fromUtf8(c.xml)));
        // The type belongs to the class, so it holds even for the shortanswer element, from which
        // no settings were taken.
        EXPECT_EQ(question.type(), OLQuestionType::numericResponse);
        EXPECT_EQ(question.numericScoringMethod(), c.method);
        EXPECT_EQ(question.correctValue(), c.correct);
        EXPECT_EQ(question.minValue(), c.min);
        EXPECT_EQ(question.maxValue(), c.max);
        EXPECT_FALSE(question.hasCountdownTimer());
    }
}

TEST(NumericResponseQuestion, DocumentRoundTripInEveryLocale)
{
    for (const QLocale &locale : {PointLocaleScope::english(), PointLocaleScope::german()}) {
        SCOPED_TRACE(locale.name().toStdString());
        PointLocaleScope scope(locale);
        OLNumericResponseQuestion question;
        question.setNumericScoringMethod(OLNumericScoringMethod::range);
        question.setMinValue(1.5);
        // The fraction .0625 is one sixteenth, which a double holds exactly, so the comparison
        // after reading can demand equality.
        question.setMaxValue(1234567.0625);
        QString document = question.xmlString();
        if (locale.language() == QLocale::German) {
            // The document carries the decimal comma of the current point locale, so writing and
            // reading have to happen under the same one.
            EXPECT_TRUE(document.contains(QStringLiteral("<minvalue>1,5</minvalue>"))) << document.toStdString();
        }
        // Adds an element the question does not know. Reading, writing and copying all have to
        // keep it, placed after the known values.
        document.replace(QStringLiteral("</numeric>"), QStringLiteral("<extra><x/></extra></numeric>"));
        const auto read = OLXMLObject::fromXmlString<OLNumericResponseQuestion>(document);
        EXPECT_EQ(read->minValue(), 1.5);
        EXPECT_EQ(read->maxValue(), 1234567.0625);
        EXPECT_EQ(read->xmlString(), document);
        EXPECT_TRUE(read->xmlString().endsWith(QStringLiteral("</maxvalue><extra><x/></extra></numeric>")));
        EXPECT_TRUE(read->copy()->xmlString().endsWith(QStringLiteral("<extra><x/></extra></numeric>")));
    }
}

TEST(NumericResponseQuestion, OptionsOfAnotherClassAndJson)
{
    OLNumericResponseQuestion question;
    // The base options have no place for scoring settings. The setters below then have no effect
    // and the getters return 0, 0 and 1.
    question.setOptions(std::make_shared<OLQuestionOptions>());
    question.setNumericScoringMethod(OLNumericScoringMethod::value);
    question.setMinValue(7);
    EXPECT_EQ(question.numericScoringMethod(), std::nullopt);
    EXPECT_EQ(question.correctValue(), 0);
    EXPECT_EQ(question.minValue(), 0);
    EXPECT_EQ(question.maxValue(), 1);
    EXPECT_FALSE(question.hasCorrectAnswers());
    // The text equals the default correct value of 0, yet without a method it does not score.
    EXPECT_FALSE(question.isResponseCorrect(QStringLiteral("0")));

    struct Case {
        const char *json;
        bool decodes;
        std::optional<OLNumericScoringMethod> method;
        double correct, min, max;
    };
    // Method names are matched in exact case, so "range" fails while "RANGE" decodes. Null counts
    // as absent and leaves the default, but a member of the wrong type makes the whole decoding
    // fail.
    const Case cases[] = {
        {"{}", true, std::nullopt, 0, 0, 1},
        {R"({"numericScoringMethod":"RANGE","minValue":-2,"maxValue":2.5,"correctValue":1})", true, OLNumericScoringMethod::range,
         1, -2, 2.5},
        {R"({"numericScoringMethod":null,"maxValue":null})", true, std::nullopt, 0, 0, 1},
        {R"({"numericScoringMethod":"range"})", false, std::nullopt, 0, 0, 1},
        {R"({"numericScoringMethod":1})", false, std::nullopt, 0, 0, 1},
        {R"({"correctValue":"1"})", false, std::nullopt, 0, 0, 1},
        {R"({"minValue":true})", false, std::nullopt, 0, 0, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        const auto options = OLNumericResponseQuestionOptions::fromJson(json(c.json));
        ASSERT_EQ(bool(options), c.decodes);
        if (!options)
            continue;
        EXPECT_EQ(options->numericScoringMethod(), c.method);
        EXPECT_EQ(options->correctValue(), c.correct);
        EXPECT_EQ(options->minValue(), c.min);
        EXPECT_EQ(options->maxValue(), c.max);
        const OLJsonValue encodedValue = options->toJson();
        const OLJsonObject *encoded = encodedValue.objectValue();
        ASSERT_TRUE(encoded);
        // The scoring settings are read from JSON but left out when writing, so encoding and
        // decoding again loses them.
        for (const char *key : {"numericScoringMethod", "correctValue", "minValue", "maxValue"})
            EXPECT_FALSE(encoded->contains(QString::fromLatin1(key))) << key;
        // copy() is declared with a more general type. Unlike the JSON form, a copy keeps the
        // scoring settings.
        const auto copy = std::static_pointer_cast<OLNumericResponseQuestionOptions>(options->copy());
        EXPECT_EQ(copy->numericScoringMethod(), c.method);
        EXPECT_EQ(copy->maxValue(), c.max);
    }

    const auto decoded = OLNumericResponseQuestion::fromJson(json(R"({"id":"a","type":"NUMERIC_RESPONSE","text":"n"})"));
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(decoded->hasCorrectAnswers());
    // A question decoded from JSON does not get numeric options, which is why it has no correct
    // answers.
    EXPECT_FALSE(std::dynamic_pointer_cast<OLNumericResponseQuestionOptions>(decoded->options()));
}

} // namespace
