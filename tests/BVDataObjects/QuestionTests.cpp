/*
 * Checks questions from their enumerations and defaults through XML and JSON to the table of
 * responses and the tallies made from it. Question tests feed single elements or short documents
 * in, read the properties, and compare what is written back. The response table tests run long
 * random sequences of changes on the table and on a plain QHash side by side, and require both to
 * agree. The last test changes answers through the question and directly through its table, then
 * checks that the tallies follow.
 */
#include "BVDataObjects/DataObjects/Answers/OLAnswerValueType.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLNumericResponseQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLShortAnswerQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLQuestionDefaults.h"
#include "BVDataObjects/Utilities/OLJsonReader.h"
#include "BVDataObjects/Utilities/OLJsonWriter.h"

#include "PointLocaleScope.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

// A parse failure is recorded with the offending text and a default value is returned, so callers
// need no check of their own. The unnamed namespace keeps it apart from the helper of the same
// name in the options tests.
OLJsonValue json(const char *text)
{
    const std::optional<OLJsonValue> value = OLJsonReader::parse(QByteArray(text));
    EXPECT_TRUE(value) << text;
    return value.value_or(OLJsonValue());
}

OLXMLNodePtr child(const QString &name, const QString &text) { return OLXMLNode::element(name, text); }

// The text of the base child of that name, "" when it is not written.
QString writtenChild(const OLQuestion &question, const QString &name)
{
    // Held in a local variable so that the node stays alive while its children are visited.
    const OLXMLNodePtr base = question.baseXMLRepresentation();
    for (const OLXMLNodePtr &element : base->childNodes()) {
        if (element->name() == name)
            return element->text();
    }
    // The marker keeps a child that was not written apart from one written with empty text.
    return QStringLiteral("<absent>");
}

// Checks both directions for each pair. Callers must name E themselves, because it cannot be
// deduced from nested braces.
template <typename E>
void expectRawValuesRoundTrip(std::initializer_list<std::pair<E, const char *>> cases)
{
    for (const auto &[value, raw] : cases) {
        EXPECT_EQ(toRawValue(value), QString::fromLatin1(raw));
        // fromRawValue gives an optional, and an empty one never equals a value, so an
        // unrecognised text fails here without being dereferenced.
        EXPECT_EQ(fromRawValue<E>(QString::fromLatin1(raw)), value) << raw;
    }
}

} // namespace

TEST(QuestionEnumerations, RawValuesAreExact)
{
    expectRawValuesRoundTrip<OLQuestionType>({{OLQuestionType::unknown, "UNKNOWN"},
                                              {OLQuestionType::multipleChoice, "MULTIPLE_CHOICE"},
                                              {OLQuestionType::shortAnswer, "SHORT_ANSWER"},
                                              {OLQuestionType::numericResponse, "NUMERIC_RESPONSE"},
                                              {OLQuestionType::wordCloud, "WORDCLOUD"},
                                              {OLQuestionType::hotSpot, "HOTSPOT"}});
    // These texts are in mixed case, unlike the upper-case ones of the other enumerations. The two
    // word cloud slides differ only by the V2 suffix and must map to separate values.
    expectRawValuesRoundTrip<OLSlideType>({{OLSlideType::powerPoint, "PowerPoint"},
                                           {OLSlideType::unknown, "Unknown"},
                                           {OLSlideType::multipleChoice, "MultiChoiceSlide"},
                                           {OLSlideType::trueFalse, "TrueFalse"},
                                           {OLSlideType::shortAnswer, "ShortAnswerSlide"},
                                           {OLSlideType::numericResponse, "NumericSlide"},
                                           {OLSlideType::legacyWordCloud, "WordCloudSlide"},
                                           {OLSlideType::wordCloud, "WordCloudSlideV2"},
                                           {OLSlideType::multiChoiceResultSlide, "MultiChoiceResultSlide"},
                                           {OLSlideType::hotSpot, "HotSpot"}});
    expectRawValuesRoundTrip<OLResultsChartType>({{OLResultsChartType::unknown, "UNKNOWN"},
                                                  {OLResultsChartType::resultsOnly, "RESULTS_ONLY"},
                                                  {OLResultsChartType::vertical, "VERTICAL"},
                                                  {OLResultsChartType::pie, "PIE"},
                                                  {OLResultsChartType::doughnut, "DOUGHNUT"},
                                                  {OLResultsChartType::horizontal, "HORIZONTAL"}});
    expectRawValuesRoundTrip<OLShowResultsType>({{OLShowResultsType::afterPolling, "AFTER_POLLING"},
                                                 {OLShowResultsType::duringPolling, "DURING_POLLING"},
                                                 {OLShowResultsType::hide, "HIDE"}});
    expectRawValuesRoundTrip<OLChartValueFormatType>(
        {{OLChartValueFormatType::percent, "PERCENT"}, {OLChartValueFormatType::count, "COUNT"}});
    expectRawValuesRoundTrip<OLChartColorType>({{OLChartColorType::scheme, "SCHEME"},
                                                {OLChartColorType::correctIncorrect, "CORRECTINCORRECT"},
                                                {OLChartColorType::defined, "DEFINED"},
                                                {OLChartColorType::correctOnly, "CORRECTONLY"}});
    // Near misses: wrong case, another enumeration's spelling, empty text and a leading space.
    // Matching is exact, so "HotSpot" is accepted as a slide type but not as a question type,
    // whose text is "HOTSPOT".
    for (const char *raw : {"multichoiceslide", "MultipleChoice", "HotSpot", "Scheme", "", " HIDE"}) {
        EXPECT_EQ(fromRawValue<OLSlideType>(QString::fromLatin1(raw)).has_value(), QByteArray(raw) == "HotSpot");
        EXPECT_FALSE(fromRawValue<OLQuestionType>(QString::fromLatin1(raw))) << raw;
        EXPECT_FALSE(fromRawValue<OLChartColorType>(QString::fromLatin1(raw))) << raw;
        EXPECT_FALSE(fromRawValue<OLShowResultsType>(QString::fromLatin1(raw))) << raw;
    }
    // Tests both edges of the range: 0 and 3 are accepted, -1 and 4 are refused.
    const std::pair<qint64, bool> numberFormats[] = {{-1, false}, {0, true}, {3, true}, {4, false}};
    for (const auto &[raw, ok] : numberFormats)
        EXPECT_EQ(fromRawValue<OLNumberFormatTag>(raw).has_value(), ok) << raw;
    EXPECT_EQ(fromRawValue<OLNumberFormatTag>(3), OLNumberFormatTag::count);
    EXPECT_EQ(fromRawValue<OLLabelFormatTag>(1), OLLabelFormatTag::bullets);
    EXPECT_FALSE(fromRawValue<OLLabelFormatTag>(2));
    // Here -1 is a valid value, unlike for the number format above, so a common check for negative
    // numbers would be wrong.
    EXPECT_EQ(fromRawValue<OLAnswerValueType>(-1), OLAnswerValueType::incorrect);
    EXPECT_FALSE(fromRawValue<OLAnswerValueType>(2));
}

TEST(Question, ConstructionTakesTheDefaultsOfThatMoment)
{
    // Built before any defaults are installed by this test, so the expectations that follow
    // describe the built-in ones.
    OLQuestion question;
    static const QRegularExpression hyphenated(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    // The guid is kept in lower case with hyphens, while the repoll guid and source id are 32
    // upper-case hex digits without any.
    static const QRegularExpression unhyphenated(QStringLiteral("^[0-9A-F]{32}$"));
    EXPECT_TRUE(hyphenated.match(question.guid()).hasMatch()) << question.guid().toStdString();
    EXPECT_TRUE(unhyphenated.match(question.repollGuid()).hasMatch());
    EXPECT_TRUE(unhyphenated.match(question.sourceId()).hasMatch());
    EXPECT_NE(question.repollGuid(), question.sourceId());
    EXPECT_EQ(question.liveResultsInterval(), 5.0);
    EXPECT_EQ(question.chartType(), OLResultsChartType::vertical);
    EXPECT_FALSE(question.showResultsValue());
    EXPECT_EQ(question.numberFormatTag(), OLNumberFormatTag::zeroDecimal);
    EXPECT_FALSE(question.hasCountdownTimer());
    EXPECT_EQ(question.countdownTime(), 10);
    EXPECT_EQ(question.showResults(), OLShowResultsType::afterPolling);
    EXPECT_EQ(question.slideType(), OLSlideType::unknown);
    EXPECT_EQ(question.maxResultsPerPage(), 10);
    EXPECT_TRUE(question.initialResults()->initial());
    EXPECT_FALSE(question.results()->initial());

    auto defaults = std::make_shared<OLQuestionDefaults>();
    defaults->setShowCountdownTimer(true);
    defaults->setCountdownTime(30);
    defaults->setChartValueFormat(OLChartValueFormatType::count);
    defaults->setShowResultsValue(true);
    OLQuestionDefaults::setSharedDefaults(defaults);
    OLQuestion plain;
    // Built from an element that has no children, to contrast with the plain construction. The
    // timer flag ends up false because its child is absent, but the countdown time keeps the
    // default of 30.
    OLQuestion read(OLXMLNode::element(QStringLiteral("multichoice")));
    // Taken away before the checks, so the values expected below must be held by the questions
    // themselves.
    OLQuestionDefaults::setSharedDefaults(nullptr);
    EXPECT_TRUE(plain.hasCountdownTimer());
    EXPECT_EQ(plain.countdownTime(), 30);
    // The count format tag follows from the default chart value format, which was set to count
    // above.
    EXPECT_EQ(plain.numberFormatTag(), OLNumberFormatTag::count);
    EXPECT_TRUE(plain.showResultsValue());
    EXPECT_FALSE(read.hasCountdownTimer());
    EXPECT_EQ(read.countdownTime(), 30);
    // The first question was built before the defaults changed and must not pick them up
    // afterwards.
    EXPECT_FALSE(question.hasCountdownTimer());
}

TEST(Question, CorrectPointsKeepTheExactValueWhereRoundingChangesIt)
{
    // points is the adjusted value and exact is the one read, present only where the two differ.
    struct Case {
        const char *english;
        const char *german;
        double points;
        std::optional<double> exact;
        const char *writtenEnglish;
        const char *writtenGerman;
    };
    // 1.125 is rounded to 1.13 and -2 is raised to 0, so both keep their exact value and are
    // written from it. 2.5 and 3 need no exact value. Text that is no number gives 1 point.
    const Case cases[] = {
        {"2.5", "2,5", 2.5, std::nullopt, "2.5", "2,5"},
        {"1.125", "1,125", 1.13, 1.125, "1.125", "1,125"},
        {"-2", "-2", 0, -2.0, "-2", "-2"},
        {"3", "3", 3, std::nullopt, "3", "3"},
        {"abc", "abc", 1, std::nullopt, "1", "1"},
    };
    // The same rows run under both locales, since the decimal separator is a comma in German for
    // reading and for writing.
    for (bool german : {false, true}) {
        PointLocaleScope scope(german ? PointLocaleScope::german() : PointLocaleScope::english());
        for (const Case &c : cases) {
            OLQuestion question;
            // The return value tells that the element's name was recognised, not that its text
            // could be used: "abc" returns true as well.
            EXPECT_TRUE(question.setBaseProperties(
                child(QStringLiteral("correctvalue"), QString::fromUtf8(german ? c.german : c.english))));
            EXPECT_DOUBLE_EQ(question.correctPoints(), c.points) << c.english;
            EXPECT_EQ(question.correctPointValue(), c.exact) << c.english;
            // Writing prefers the exact value: 1.125 comes back as 1.125, not as the rounded 1.13,
            // so reading and saving loses nothing.
            EXPECT_EQ(writtenChild(question, QStringLiteral("correctvalue")),
                      QString::fromUtf8(german ? c.writtenGerman : c.writtenEnglish));
        }
        // A document written under a point locale still reads.
        OLQuestion question;
        question.setBaseProperties(child(QStringLiteral("correctvalue"), QStringLiteral("1.125")));
        EXPECT_EQ(question.correctPointValue(), 1.125);
        // Setting the points must drop the exact value read before. If it stayed, writing would
        // give 1.125 instead of 4.
        question.setCorrectPoints(4);
        EXPECT_FALSE(question.correctPointValue());
    }
}

TEST(Question, BaseChildrenReadByNameWithoutRegardToCase)
{
    OLQuestion question;
    // The texts probe the parsers too. "+4" is a valid integer, and true is accepted in three
    // spellings, but "1" does not count as true, so speed scoring stays off.
    const std::pair<const char *, const char *> children[] = {
        {"QuestionText", "What?"},
        {"guid", "0123456789ABCDEF0123456789ABCDEF"},
        {"repollguid", "r"},
        {"sourceid", "s"},
        {"responsegrid", "+4"},
        {"anonymous", "true"},
        {"readonly", "TRUE"},
        {"firstresponseonly", "True"},
        {"speedscoring", "1"},
        {"countdowntimer", "true"},
        {"countdowntime", "45"},
        {"incorrectvalue", "0.5"},
        {"correctanswerindicator", "True"},
        {"showresults", "false"},
    };
    for (const auto &[name, text] : children)
        EXPECT_TRUE(question.setBaseProperties(child(QString::fromLatin1(name), QString::fromLatin1(text)))) << name;
    // A longer name, a name that belongs elsewhere and an empty one are all refused, so a caller
    // can tell that the element was not consumed.
    for (const char *name : {"questiontexts", "answers", ""})
        EXPECT_FALSE(question.setBaseProperties(child(QString::fromLatin1(name), QStringLiteral("x")))) << name;
    // A comment node is refused even though its content is the name of a known child.
    EXPECT_FALSE(question.setBaseProperties(OLXMLNode::comment(QStringLiteral("guid"))));
    // The name is recognised, so this returns true, but "7.0" is not taken as an integer and the
    // grid keeps the 4 set earlier.
    EXPECT_TRUE(question.setBaseProperties(child(QStringLiteral("responsegrid"), QStringLiteral("7.0"))));

    EXPECT_EQ(question.text(), QStringLiteral("What?"));
    // 32 hex digits are turned into the lower-case hyphenated form on reading. Writing reverses
    // this, as checked further down.
    EXPECT_EQ(question.guid(), QStringLiteral("01234567-89ab-cdef-0123-456789abcdef"));
    EXPECT_EQ(question.repollGuid(), QStringLiteral("r"));
    EXPECT_EQ(question.responseGrid(), 4);
    EXPECT_TRUE(question.anonymous());
    EXPECT_TRUE(question.readOnly());
    EXPECT_TRUE(question.firstResponseOnly());
    EXPECT_FALSE(question.speedScoring());
    EXPECT_TRUE(question.hasCountdownTimer());
    EXPECT_EQ(question.countdownTime(), 45);
    EXPECT_EQ(question.incorrectPoints(), 0.5);
    EXPECT_TRUE(question.hasCorrectAnswerIndicator());
    EXPECT_FALSE(question.showResultsValue());
    // One element drives two properties: "false" clears the value flag and also sets the results
    // display to hide.
    EXPECT_EQ(question.showResults(), OLShowResultsType::hide);

    // Written in table order; flags only when true.
    QStringList names;
    const OLXMLNodePtr base = question.baseXMLRepresentation();
    for (const OLXMLNodePtr &element : base->childNodes())
        names.append(element->name());
    // speedscoring is missing because it is false. correctvalue appears although no such child was
    // read, as the question has a value for it from construction.
    EXPECT_EQ(names, (QStringList{"readonly", "guid", "repollguid", "sourceid", "questiontext", "responsegrid", "anonymous",
                                  "showresults", "firstresponseonly", "countdowntimer", "countdowntime", "correctvalue",
                                  "incorrectvalue", "correctanswerindicator"}));
    EXPECT_EQ(writtenChild(question, QStringLiteral("guid")), QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
    // showresults is written even when false, in contrast to flags such as speedscoring, which are
    // left out.
    EXPECT_EQ(writtenChild(question, QStringLiteral("showresults")), QStringLiteral("False"));

    // A guid of another length is kept and written upper-cased without hyphens.
    question.setBaseProperties(child(QStringLiteral("guid"), QStringLiteral("ab-cd")));
    // Too short to be reformatted, so the text is stored exactly as given.
    EXPECT_EQ(question.guid(), QStringLiteral("ab-cd"));
    EXPECT_EQ(writtenChild(question, QStringLiteral("guid")), QStringLiteral("ABCD"));
}

TEST(Question, JsonFormIsIdTypeAndText)
{
    // id stays null where the document gives none. The question must then have a generated guid,
    // which cannot be predicted.
    struct Case {
        const char *json;
        bool ok;
        OLQuestionType type = OLQuestionType::unknown;
        const char *text = "";
        const char *id = nullptr;
    };
    // The type is lenient: a wrong spelling or a number gives unknown. id and text are strict:
    // null counts as missing, but a number or boolean fails the decode.
    const Case cases[] = {
        {R"({"type":"HotSpot"})", true},
        {R"({"type":"HOTSPOT","text":"Where?","id":"Some-ID"})", true, OLQuestionType::hotSpot, "Where?", "Some-ID"},
        {R"({"type":5,"text":null,"id":null})", true},
        {R"({"id":5})", false},
        {R"({"text":true})", false},
        {R"([])", false},
    };
    for (const Case &c : cases) {
        auto question = OLQuestion::fromJson(json(c.json));
        ASSERT_EQ(question != nullptr, c.ok) << c.json;
        if (!question)
            continue;
        EXPECT_EQ(question->type(), c.type) << c.json;
        EXPECT_EQ(question->text(), QString::fromUtf8(c.text));
        // Without an expected id this compares the guid with itself, and the real check is the
        // length below: 36 characters for a generated one.
        EXPECT_EQ(question->guid(), c.id ? QString::fromUtf8(c.id) : question->guid());
        EXPECT_EQ(question->guid().size(), c.id ? qsizetype(qstrlen(c.id)) : 36);
        // Differs from a directly constructed question, which has zeroDecimal under the built-in
        // defaults.
        EXPECT_EQ(question->numberFormatTag(), OLNumberFormatTag::count);
    }
    OLQuestion question;
    question.setGuid(QStringLiteral("01234567-89ab-cdef-0123-456789abcdef"));
    // All three keys are written even when the type is unknown and the text is empty.
    EXPECT_EQ(OLJsonWriter::writeString(question.toJson()),
              QStringLiteral("{\"id\":\"01234567-89ab-cdef-0123-456789abcdef\",\"type\":\"UNKNOWN\",\"text\":\"\"}"));
}

TEST(Question, ResponsesAreOnePerDeviceAndCopiesAreDeep)
{
    OLQuestion question;
    question.addResponse(QStringLiteral("a"), QStringLiteral("1"));
    // The same device answers twice, so the second text replaces the first and the count stays at
    // 1. Clearing a device that never answered changes nothing.
    question.addResponse(QStringLiteral("a"), QStringLiteral("2"));
    question.clearResponse(QStringLiteral("nobody"));
    ASSERT_EQ(question.responseCount(), 1);
    EXPECT_EQ(question.responses().value(QStringLiteral("a"))->response(), QStringLiteral("2"));

    question.setText(QStringLiteral("Q"));
    question.setCorrectPointValue(1.125);
    question.setAnonymous(true);
    question.setHorizontalChartData(std::make_shared<OLHorizontalChartData>());
    question.chartColors()->setColorType(OLChartColorType::defined);
    auto copy = question.copy();
    EXPECT_EQ(copy->guid(), question.guid());
    EXPECT_EQ(copy->text(), QStringLiteral("Q"));
    EXPECT_EQ(copy->correctPointValue(), 1.125);
    EXPECT_TRUE(copy->anonymous());
    EXPECT_EQ(copy->chartColors()->colorType(), OLChartColorType::defined);
    ASSERT_TRUE(copy->horizontalChartData());
    // Comparing the pointers shows that the chart data was duplicated and not shared with the
    // source.
    EXPECT_NE(copy->horizontalChartData(), question.horizontalChartData());

    // Changes the copy through its options, colours and responses. Had any of these been shared,
    // the checks on the source below would see 99, scheme or "9".
    copy->options()->setCountdownTime(99);
    copy->chartColors()->setColorType(OLChartColorType::scheme);
    copy->addResponse(QStringLiteral("a"), QStringLiteral("9"));
    ASSERT_EQ(copy->responses().value(QStringLiteral("a"))->response(), QStringLiteral("9"));
    EXPECT_NE(question.countdownTime(), 99);
    EXPECT_EQ(question.chartColors()->colorType(), OLChartColorType::defined);
    EXPECT_EQ(question.responses().value(QStringLiteral("a"))->response(), QStringLiteral("2"));

    question.clearResponse(QStringLiteral("a"));
    EXPECT_EQ(question.responseCount(), 0);
    EXPECT_FALSE(question.includePoints());
}

// The table's count of each distinct text must match its devices after any mix of
// stores, replacements, removals and copies (tallies read only the counts), and every
// device must read back the text it last stored (texts freed by one device and taken by
// another must not cross).
TEST(ResponseTable, TextCountsFollowEveryChange)
{
    // Counts the texts independently by walking the devices, which gives the reference for the
    // counts the table maintains itself.
    const auto recount = [](const OLResponseTable &table) {
        QHash<QString, qint64> counts;
        for (const auto entry : table)
            ++counts[entry.response()];
        return counts;
    };
    // Takes over each entry as it is, including any count of zero. A text whose last device has
    // gone must therefore disappear from the table's counts, or the comparison with recount fails.
    const auto counts = [](const OLResponseTable &table) {
        QHash<QString, qint64> result;
        for (auto it = table.textCounts().cbegin(); it != table.textCounts().cend(); ++it)
            result.insert(it.key(), it->count);
        return result;
    };
    const auto stored = [](const OLResponseTable &table) {
        QHash<QString, QString> result;
        for (const auto entry : table)
            result.insert(entry.deviceId(), entry.response());
        return result;
    };
    OLResponseTable table;
    QHash<QString, QString> model;
    // The fixed seed makes each run repeat the same sequence, so a failing step can be reproduced.
    QRandomGenerator random(7);
    // Holds the empty text and both "B" and "b", which must be counted separately here because the
    // table does not fold case.
    const QStringList texts = {"A", "B", "AB", "", "b", "C", "DE"};
    for (int step = 0; step < 4000; ++step) {
        // With 40 devices over 4000 steps, most changes hit a device that has been used before,
        // which exercises replacement and removal.
        const QString device = QStringLiteral("d%1").arg(random.bounded(40));
        // Later steps use ever new texts too, so that freed places are taken again.
        const QString text = step > 2000 && random.bounded(3) == 0 ? QStringLiteral("t%1").arg(step)
                                                                   : texts.at(random.bounded(int(texts.size())));
        // 0 removes, 1 stores a point, 2 stores a response object, and 3 and 4 share the default
        // branch, so plain text storage is the most frequent change.
        switch (random.bounded(5)) {
        case 0:
            // Both containers must agree on whether the device was there. The argument is the
            // same, so the model stays in step.
            EXPECT_EQ(table.remove(device), model.remove(device) > 0);
            break;
        case 1:
            table.insert(OLResponse(device, OLPoint{0.5, 0.5}));
            // A point response reads back without text. The null string compares equal to "", so
            // these devices are counted together with those that stored the empty text.
            model.insert(device, QString());
            break;
        case 2:
            table.insert(std::make_shared<OLResponse>(device, text));
            model.insert(device, text);
            break;
        default:
            table.insertText(device, text);
            model.insert(device, text);
            break;
        }
        // Comparing after each step stops the test at the first change that breaks the table,
        // which the step number then names.
        ASSERT_EQ(counts(table), recount(table)) << "after step " << step;
        ASSERT_EQ(stored(table), model) << "after step " << step;
        ASSERT_EQ(table.size(), model.size());
    }
    for (auto it = model.cbegin(); it != model.cend(); ++it)
        EXPECT_EQ(table.value(it.key())->response(), it.value());
    // Changes the copy in two ways, by adding a device and removing one, and then checks that the
    // counts of both tables still match their own devices.
    OLResponseTable copy = table;
    copy.insertText(QStringLiteral("new"), QStringLiteral("A"));
    copy.remove(table.keys().value(0));
    EXPECT_EQ(counts(copy), recount(copy));
    EXPECT_EQ(counts(table), recount(table));
    EXPECT_EQ(stored(table), model);
    // Builds a table from the exported hash, so the counts must be created anew and come out the
    // same as in the source.
    const OLResponseTable fromHash(table.toHash());
    EXPECT_EQ(counts(fromHash), recount(table));
    EXPECT_EQ(stored(fromHash), model);
    table.clear();
    EXPECT_TRUE(table.textCounts().isEmpty());
}

// A device that changes its answer counts once, for its last answer, in every kind's tally,
// also when the table is changed directly.
// Devices come and go in random order, so that the table grows several times and
// removals fall inside long probe runs, also runs that wrap round the end of a small
// table: every device stays findable with its own text, no removed one is found, and a
// copy and a cleared table behave alike.
TEST(ResponseTable, EveryDeviceStaysFoundThroughGrowthAndRemovals)
{
    struct Case {
        int devices;
        int steps;
        int checkEvery;
    };
    // The assertions leave only this lambda, not the test that calls it, so the loop goes on after
    // a failed check.
    const auto check = [](const OLResponseTable &t, const QHash<QString, QString> &m, int step) {
        ASSERT_EQ(t.size(), m.size()) << "after step " << step;
        qsizetype seen = 0;
        for (const auto entry : t) {
            ++seen;
            // The fallback text makes a device unknown to the model fail even if its stored text
            // is empty.
            ASSERT_EQ(m.value(entry.deviceId(), QStringLiteral("<none>")), entry.response()) << "after step " << step;
        }
        // Together with the lookups below this rules out a device that is visited twice or skipped
        // while iterating.
        ASSERT_EQ(seen, m.size());
        for (auto it = m.cbegin(); it != m.cend(); ++it) {
            ASSERT_TRUE(t.contains(it.key())) << it.key().toStdString() << " after step " << step;
            ASSERT_EQ(t.value(it.key())->response(), it.value());
        }
    };
    // The large case makes the table grow and is checked every 5000 steps because a full check is
    // slow. The small one keeps at most 12 devices and is checked after each step.
    for (const Case c : {Case{3000, 30000, 5000}, Case{12, 20000, 1}}) {
        SCOPED_TRACE(c.devices);
        OLResponseTable table;
        QHash<QString, QString> model;
        QRandomGenerator random(11);
        for (int step = 0; step < c.steps; ++step) {
            const QString device = QStringLiteral("device-%1").arg(random.bounded(c.devices));
            // About a third of the steps remove, so the table settles at roughly two thirds of the
            // devices, around 8 of 12 in the small case.
            if (random.bounded(3) == 0) {
                ASSERT_EQ(table.remove(device), model.remove(device) > 0) << "step " << step;
                ASSERT_FALSE(table.contains(device));
                ASSERT_FALSE(table.value(device));
            } else {
                const QString text = QString::number(random.bounded(5));
                table.insertText(device, text);
                model.insert(device, text);
            }
            // With 5000 this holds at steps 4999, 9999 and so on. With 1 the remainder is 0 and
            // the check runs each time.
            if (step % c.checkEvery == c.checkEvery - 1)
                check(table, model, step);
        }
        // Negative numbers mark the checks outside the loop: -1 after the last step, -2 for the
        // copy.
        check(table, model, -1);
        // Taken before the source is emptied one device at a time. The copy is checked afterwards
        // and must still hold everything.
        const OLResponseTable copy = table;
        for (const QString &device : model.keys())
            table.remove(device);
        EXPECT_TRUE(table.isEmpty());
        EXPECT_TRUE(table.textCounts().isEmpty());
        check(copy, model, -2);
        // An emptied table must accept devices again, and so must one that was cleared and then
        // reserved. The key list shows that reserving adds no entries of its own.
        table.insertText(QStringLiteral("again"), QStringLiteral("1"));
        EXPECT_EQ(table.value(QStringLiteral("again"))->response(), QStringLiteral("1"));
        table.clear();
        EXPECT_FALSE(table.contains(QStringLiteral("again")));
        table.reserve(1000);
        table.insertText(QStringLiteral("after"), QStringLiteral("2"));
        EXPECT_EQ(table.keys(), QStringList{QStringLiteral("after")});
    }
}

TEST(ResponseTable, ADeviceCountsOnceForItsLastAnswer)
{
    OLMultipleChoiceQuestion choice;
    for (const char *text : {"Red", "Green", "Blue"})
        choice.addAnswer(std::make_shared<OLAnswer>(QString::fromLatin1(text)));
    // Answers are numbered from 1. Device d moves from Red to Blue, and e from Blue to Green.
    choice.addResponse(QStringLiteral("d"), QStringLiteral("1"));
    choice.addResponse(QStringLiteral("d"), QStringLiteral("3"));
    choice.addResponse(QStringLiteral("e"), QStringLiteral("3"));
    // Goes round the question and changes its table directly, and the tally must still see it.
    choice.responses().insertText(QStringLiteral("e"), QStringLiteral("2"));
    QList<qint64> counts;
    const auto tally = choice.results();
    for (const auto &row : tally->results())
        counts.append(row->count());
    // Red keeps a row with count 0: the choice tally has one row per answer, chosen or not.
    EXPECT_EQ(counts, (QList<qint64>{0, 1, 1}));

    OLShortAnswerQuestion words;
    words.addResponse(QStringLiteral("d"), QStringLiteral("cat"));
    words.addResponse(QStringLiteral("e"), QStringLiteral("cat"));
    // d leaves "cat" for "Dog" and e is removed, so no device holds "cat" any more and it gets no
    // row.
    words.addResponse(QStringLiteral("d"), QStringLiteral("Dog"));
    words.responses().remove(QStringLiteral("e"));
    words.addResponse(QStringLiteral("f"), QStringLiteral("DOG"));
    const auto wordTally = words.results();
    const auto &rows = wordTally->results();
    ASSERT_EQ(rows.size(), 1);
    // "Dog" and "DOG" fall together in one row named in upper case, counted twice.
    EXPECT_EQ(rows.at(0)->name(), QStringLiteral("DOG"));
    EXPECT_EQ(rows.at(0)->count(), 2);

    OLNumericResponseQuestion numbers;
    numbers.addResponse(QStringLiteral("d"), QStringLiteral("4"));
    numbers.addResponse(QStringLiteral("e"), QStringLiteral("4"));
    numbers.addResponse(QStringLiteral("e"), QStringLiteral("5"));
    // e has moved from 4 to 5 and now d is cleared, so 4 has no device left. A single row for 5
    // remains, without a zero row as in the choice tally.
    numbers.clearResponse(QStringLiteral("d"));
    const auto numberTally = numbers.results();
    const auto &values = numberTally->results();
    ASSERT_EQ(values.size(), 1);
    EXPECT_EQ(values.at(0)->name(), QStringLiteral("5"));
    EXPECT_EQ(values.at(0)->count(), 1);
}
