/*
 * Drives a short-answer question through its public interface and pins how responses become ranked
 * rows, how keywords mark rows correct, and how the question survives XML, JSON and copying. The
 * table-driven tests build a fresh question for each case, set the case flag and keywords, and
 * then compare what comes back. Rows are compared as whole ordered lists, so their order counts as
 * much as their content. The word-cloud flag cuts across several tests, because type, slide type,
 * page size, colours and sample results depend on it. Keywords and the case flag live in the
 * options object, so exchanging that object changes what the question can judge.
 */
#include "BVDataObjects/DataObjects/QuestionOptions/OLShortAnswerQuestionOptions.h"
#include "BVDataObjects/DataObjects/Questions/OLShortAnswerQuestion.h"
#include "BVDataObjects/Utilities/OLJsonWriter.h"

#include "ModelKindsTestSupport.h"
#include "PointLocaleScope.h"

#include <gtest/gtest.h>

namespace {

using namespace modelkinds;

// One input and its whole outcome. The responses are pairs of device id and text in order of
// arrival, and the expected rows hold name, count and correctness. keywordMatches counts responses
// rather than rows: "Yes" and "yes" share one row but add 2.
struct GroupingCase {
    const char *name;
    bool caseSensitive;
    QStringList keywords;
    QList<std::pair<QString, QString>> responses;
    QList<Row> expected;
    qint64 keywordMatches;
};

// Grouping works on a key made from the text. Without case sensitivity the key is the upper-case
// form, which is also the name the row shows; otherwise the text keeps its case. Blanks are part
// of the key in both modes, so "Yes " stays apart from "yes".
TEST(ShortAnswerQuestion, GroupsRanksAndJudgesResponses)
{
    const QString grinning = QString::fromUtf8("\xF0\x9F\x98\x80"); // U+1F600, two UTF-16 units
    // Together with the emoji this tells the two sort orders apart. The emoji's first UTF-16 unit,
    // 0xD83D, is below 0xFF61, so comparing units would put it first; comparing code points puts
    // 0x1F600 after 0xFF61.
    const QString halfwidth = QString::fromUtf8("\xEF\xBD\xA1"); // U+FF61
    // Some cases traced: d1 sends "red" and then "blue", so red leaves no row and BLUE counts 2
    // with d2. Upper-casing ß gives SS, which joins "straße" with "strasse". The sigmas σ, ς and Σ
    // share the upper case Σ and count 3, while "A", "Ä" and "ÄA" tie at 2 and fall back to name
    // order. Composed and decomposed é meet in one row even when case matters.
    const GroupingCase cases[] = {
        {"no responses", false, {"yes"}, {}, {}, 0},
        {"case folded, blanks kept",
         false,
         {"yes"},
         {{"d1", "Yes"}, {"d2", "yes"}, {"d3", "Yes "}},
         {{"YES", 2, true}, {"YES ", 1, false}},
         2},
        {"case-sensitive", true, {"yes"}, {{"d1", "Yes"}, {"d2", "yes"}}, {{"Yes", 1, false}, {"yes", 1, true}}, 1},
        {"a device's later response replaces its earlier one",
         false,
         {},
         {{"d1", "red"}, {"d1", "blue"}, {"d2", "blue"}},
         {{"BLUE", 2, false}},
         0},
        {"larger count first, then by name",
         false,
         {},
         {{"1", "banana"}, {"2", "apple"}, {"3", "cherry"}, {"4", "apple"}, {"5", "banana"}, {"6", "apple"}, {"7", "banana"}},
         {{"APPLE", 3, false}, {"BANANA", 3, false}, {"CHERRY", 1, false}},
         0},
        {"full upper-case mapping",
         false,
         {QString::fromUtf8("Straße")},
         {{"1", QString::fromUtf8("straße")}, {"2", "STRASSE"}, {"3", "strasse"}},
         {{"STRASSE", 3, true}},
         3},
        {"code points, not UTF-16 units",
         true,
         {},
         {{"1", grinning}, {"2", halfwidth}},
         {{halfwidth, 1, false}, {grinning, 1, false}},
         0},
        {"canonically equivalent texts are one",
         true,
         {QString::fromUtf8("caf\xC3\xA9")},
         {{"1", QString::fromUtf8("caf\xC3\xA9")}, {"2", QString::fromUtf8("cafe\xCC\x81")}},
         {{QString::fromUtf8("caf\xC3\xA9"), 2, true}},
         2},
        {"upper case sorts before lower case",
         true,
         {},
         {{"1", "b"}, {"2", "B"}, {"3", "a"}},
         {{"B", 1, false}, {"a", 1, false}, {"b", 1, false}},
         0},
        {"empty text is a key like any other", false, {""}, {{"1", ""}, {"2", " "}}, {{"", 1, true}, {" ", 1, false}}, 1},
        {"letters beyond ASCII fold with their own case, among ASCII texts",
         false,
         {QString::fromUtf8("\xCF\x83")}, // σ
         {{"1", QString::fromUtf8("\xC3\x84")},      // Ä
          {"2", "a"},
          {"3", QString::fromUtf8("\xC3\xA4")},      // ä
          {"4", QString::fromUtf8("\xCF\x82")},      // final ς
          {"5", QString::fromUtf8("\xC3\xA4" "A")},  // äA
          {"6", "A"},
          {"7", QString::fromUtf8("\xCE\xA3")},      // Σ
          {"8", QString::fromUtf8("\xC3\x84" "a")},  // Äa
          {"9", QString::fromUtf8("\xCF\x83")}},     // σ
         {{QString::fromUtf8("\xCE\xA3"), 3, true},
          {"A", 2, false},
          {QString::fromUtf8("\xC3\x84"), 2, false},
          {QString::fromUtf8("\xC3\x84" "A"), 2, false}},
         3},
        {"diacritics are not folded",
         false,
         {"resume"},
         {{"1", QString::fromUtf8("résumé")}, {"2", "RESUME"}},
         {{"RESUME", 1, true}, {QString::fromUtf8("RÉSUMÉ"), 1, false}},
         1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new question for each case keeps responses stored under reused ids such as d1 from
        // leaking into the next one.
        OLShortAnswerQuestion question;
        question.setCaseSensitive(c.caseSensitive);
        question.setKeywords(c.keywords);
        addTextResponses(question, c.responses);
        const auto results = question.results();
        EXPECT_EQ(rows(*results), c.expected);
        // With no responses the results have no rows but still report a count of 1, not 0.
        // Otherwise they agree with the question's own count.
        EXPECT_EQ(results->responseCount(), c.responses.isEmpty() ? 1 : question.responseCount());
        // Computed results are not marked initial even when they are empty; that mark belongs to
        // the samples from initialResults().
        EXPECT_FALSE(results->initial());
        EXPECT_EQ(question.keywordMatchCount(), c.keywordMatches);
    }
}

// Asks about single texts directly, without storing a response. The whole text has to equal a
// keyword under the same folding that grouping uses, and blanks at either end are not trimmed.
TEST(ShortAnswerQuestion, KeywordRule)
{
    struct Case {
        bool caseSensitive;
        QStringList keywords;
        QString text;
        bool matches;
    };
    // An empty keyword is a real one: {""} matches "", but an empty list matches nothing, and {"",
    // "x"} does not match a single blank. Folding goes through the full upper case, so the
    // title-case digraph ǅ meets Ǆ, and the one-character ligature ﬀ equals the two letters FF.
    const Case cases[] = {
        {false, {"Paris"}, "PARIS", true},
        {false, {"Paris"}, "paris", true},
        {false, {"Paris"}, "Paris ", false},
        {false, {"Paris"}, " Paris", false},
        {true, {"Paris"}, "paris", false},
        {true, {"Paris"}, "Paris", true},
        {false, {}, "anything", false},
        {false, {}, "", false},
        {false, {""}, "", true},
        {false, {"", "x"}, " ", false},
        {false, {QString::fromUtf8("ΣΟΦΊΑ")}, QString::fromUtf8("σοφία"), true},
        {false, {QString::fromUtf8("Ǆ")}, QString::fromUtf8("ǅ"), true},
        {false, {QString::fromUtf8("ﬀ")}, "FF", true},
        {false, {"abc"}, QString::fromUtf8("ａｂｃ"), false}, // width is not folded
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        OLShortAnswerQuestion question;
        question.setCaseSensitive(c.caseSensitive);
        question.setKeywords(c.keywords);
        EXPECT_EQ(question.isResponseInKeywords(c.text), c.matches);
        // Having correct answers depends only on the keyword list being non-empty, so even {""}
        // counts.
        EXPECT_EQ(question.hasCorrectAnswers(), !c.keywords.isEmpty());
    }
}

// Without any response the question can still supply sample results, marked as initial. A short
// answer gives one row, a word cloud ten.
TEST(ShortAnswerQuestion, InitialResults)
{
    OLShortAnswerQuestion question;
    const auto shortAnswer = question.initialResults();
    EXPECT_TRUE(shortAnswer->initial());
    EXPECT_EQ(shortAnswer->responseCount(), 1);
    EXPECT_EQ(rows(*shortAnswer), (QList<Row>{{"Response", 1, false}}));

    question.setWordCloud(true);
    // The sample word is "hiking" in lower case. It is marked correct because the question ignores
    // case by default, which shows that samples are judged by the keyword rule too.
    question.setKeywords({"HIKING"});
    const auto cloud = question.initialResults();
    EXPECT_TRUE(cloud->initial());
    EXPECT_EQ(cloud->responseCount(), 100);
    const QList<Row> sample = rows(*cloud);
    // Stops the test here on a wrong size, since the loop below indexes ten elements.
    ASSERT_EQ(sample.size(), 10);
    // The counts fall from 25 to 2 and add up to the reported 100. Equal counts are not in name
    // order here: "rock climbing" comes before "jogging", both with 5, unlike the rows computed
    // from responses.
    const qint64 counts[] = {25, 23, 20, 10, 5, 5, 4, 3, 3, 2};
    qint64 total = 0;
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(sample[i].count, counts[i]);
        EXPECT_EQ(sample[i].correct, sample[i].name == QLatin1String("hiking")) << sample[i].name.toStdString();
        total += sample[i].count;
    }
    EXPECT_EQ(total, 100);
    EXPECT_EQ(sample[1].name, QStringLiteral("hiking"));
    EXPECT_EQ(sample[4].name, QStringLiteral("rock climbing"));
    EXPECT_EQ(sample[5].name, QStringLiteral("jogging"));
    EXPECT_EQ(sample[7].name, QStringLiteral("ice fishing"));
}

// Switching the flag changes type, slide type, page size and chart format choice at once. Whether
// it also replaces the chart colours depends on the forced-colours default, so the test goes
// through both settings.
TEST(ShortAnswerQuestion, WordCloudFlagDrivesTheKind)
{
    auto defaults = std::make_shared<OLQuestionDefaults>();
    defaults->setForceDefinedColors(true);
    defaults->setDefinedColors({QColor(Qt::red)});
    defaults->setDefinedWordCloudColors({QColor(Qt::green), QColor(Qt::blue)});
    // Declared before the question, so it is also destroyed after it.
    DefaultsScope scope(defaults);

    OLShortAnswerQuestion question;
    EXPECT_EQ(question.type(), OLQuestionType::shortAnswer);
    EXPECT_EQ(question.slideType(), OLSlideType::shortAnswer);
    EXPECT_EQ(question.maxResultsPerPage(), 6);
    EXPECT_TRUE(question.allowsChartFormatToggle());

    question.setWordCloud(true);
    EXPECT_EQ(question.type(), OLQuestionType::wordCloud);
    EXPECT_EQ(question.slideType(), OLSlideType::wordCloud);
    EXPECT_EQ(question.maxResultsPerPage(), 10);
    EXPECT_FALSE(question.allowsChartFormatToggle());
    EXPECT_EQ(question.chartColors()->definedColors(), defaults->definedWordCloudColors());

    // With forced colours on, a colour set by hand does not outlast the next switch: yellow gives
    // way to the default red.
    question.chartColors()->setDefinedColors({QColor(Qt::yellow)});
    question.setWordCloud(false);
    EXPECT_EQ(question.type(), OLQuestionType::shortAnswer);
    EXPECT_EQ(question.chartColors()->definedColors(), defaults->definedColors());

    // The change made through this pointer takes effect on the existing question. With forcing
    // off, the switch to a word cloud leaves yellow alone.
    defaults->setForceDefinedColors(false);
    question.chartColors()->setDefinedColors({QColor(Qt::yellow)});
    question.setWordCloud(true);
    EXPECT_EQ(question.chartColors()->definedColors(), QList<QColor>{QColor(Qt::yellow)});
}

// Keywords and the case flag need options of the short-answer class. With plain base options the
// getters return empty and false, and the setters change nothing instead of failing.
TEST(ShortAnswerQuestion, OptionsOfAnotherClass)
{
    OLShortAnswerQuestion question;
    question.setKeywords({"yes"});
    // The keyword "yes" goes away with the old options, so neither response below can be correct.
    question.setOptions(std::make_shared<OLQuestionOptions>());
    question.setKeywords({"no"});
    question.setCaseSensitive(true);
    EXPECT_TRUE(question.keywords().isEmpty());
    EXPECT_FALSE(question.caseSensitive());
    EXPECT_FALSE(question.hasCorrectAnswers());
    addTextResponses(question, {{"d1", "yes"}, {"d2", "no"}});
    for (const auto &row : rows(*question.results()))
        EXPECT_FALSE(row.correct);
    EXPECT_EQ(question.keywordMatchCount(), 0);
}

// Children at their default value are left out, so a new question writes none of the three.
// Reading restores the guid as well, and writing again gives the identical text.
TEST(ShortAnswerQuestion, XmlWritesAndReadsItsChildren)
{
    OLShortAnswerQuestion plain;
    const QString plainXml = plain.xmlRepresentation()->toXmlString();
    EXPECT_TRUE(plainXml.startsWith(QStringLiteral("<shortanswer>")));
    for (const char *absent : {"<keywords", "<casesensitive", "<wordcloud"})
        EXPECT_FALSE(plainXml.contains(QLatin1String(absent))) << absent;

    OLShortAnswerQuestion full;
    full.setKeywords({"Paris", "", " x "});
    full.setCaseSensitive(true);
    full.setWordCloud(true);
    const QString fullXml = full.xmlRepresentation()->toXmlString();
    // Only the end is compared, because other children come before these. The order keywords,
    // casesensitive, wordcloud is fixed; an empty keyword becomes a self-closing element, and
    // blanks around x stay.
    EXPECT_TRUE(fullXml.endsWith(QStringLiteral("<keywords><keyword>Paris</keyword><keyword/><keyword> x </keyword></keywords>"
                                                "<casesensitive>True</casesensitive><wordcloud>True</wordcloud></shortanswer>")))
        << fullXml.toStdString();

    const OLShortAnswerQuestion read(parse(fullXml));
    EXPECT_EQ(read.keywords(), (QStringList{"Paris", "", " x "}));
    EXPECT_TRUE(read.caseSensitive());
    EXPECT_TRUE(read.wordCloud());
    EXPECT_EQ(read.guid(), full.guid());
    EXPECT_EQ(read.xmlRepresentation()->toXmlString(), fullXml);
}

TEST(ShortAnswerQuestion, ReadsFlagsAsStoredAndKeepsUnknownChildren)
{
    // Element names match in any case. The flag value "true" is accepted, but "yes" is not and
    // reads as false. The second, empty keywords element does not clear a and b, and the foreign
    // element inside the first one is lost.
    const OLShortAnswerQuestion read(parse(QStringLiteral(
        "<ShortAnswer><questiontext>Capital?</questiontext><WordCloud>true</WordCloud><note a=\"1\"><b>x</b></note>"
        "<keywords><keyword>a</keyword><other>dropped</other><KEYWORD>b</KEYWORD></keywords><keywords/>"
        "<casesensitive>yes</casesensitive><!-- kept --><countdowntimer>True</countdowntimer></ShortAnswer>")));
    EXPECT_EQ(read.text(), QStringLiteral("Capital?"));
    EXPECT_TRUE(read.wordCloud());
    EXPECT_EQ(read.type(), OLQuestionType::shortAnswer); // the flag is stored as read
    // The slide type follows the stored flag even though the type above has not changed.
    EXPECT_EQ(read.slideType(), OLSlideType::wordCloud);
    EXPECT_EQ(read.keywords(), (QStringList{"a", "b"}));
    EXPECT_FALSE(read.caseSensitive());
    EXPECT_TRUE(read.hasCountdownTimer());

    const QString xml = read.xmlRepresentation()->toXmlString();
    // Writing puts known children in their fixed order and appends unknown elements and comments
    // after them. The note came before the keywords in the input and ends up last but one,
    // followed by the comment.
    EXPECT_TRUE(
        xml.endsWith(QStringLiteral("<wordcloud>True</wordcloud><note a=\"1\"><b>x</b></note><!-- kept --></shortanswer>")))
        << xml.toStdString();
    EXPECT_FALSE(xml.contains(QStringLiteral("dropped")));

    // The copy goes through the setter: its kind follows the flag; kept children travel.
    const auto copy = read.copy();
    EXPECT_EQ(copy->type(), OLQuestionType::wordCloud);
    EXPECT_EQ(copy->keywords(), read.keywords());
    EXPECT_TRUE(copy->xmlRepresentation()->toXmlString().contains(QStringLiteral("<note a=\"1\"><b>x</b></note>")));

    // A root element of another kind contributes nothing, so even its valid wordcloud child is
    // ignored.
    const OLShortAnswerQuestion other(parse(QStringLiteral("<numeric><wordcloud>True</wordcloud></numeric>")));
    EXPECT_FALSE(other.wordCloud());
    EXPECT_EQ(other.type(), OLQuestionType::shortAnswer);
    EXPECT_FALSE(other.hasCountdownTimer());
}

// Numbers in the document must not depend on the locale: a German decimal comma in 2.5 would break
// the reading. The text and keywords add characters that XML has to escape and a letter beyond
// ASCII.
TEST(ShortAnswerQuestion, DocumentRoundTripInEveryLocale)
{
    for (const QLocale &locale : {PointLocaleScope::english(), PointLocaleScope::german()}) {
        SCOPED_TRACE(locale.name().toStdString());
        PointLocaleScope scope(locale);
        OLShortAnswerQuestion question;
        question.setText(QStringLiteral("Name a <city> & a \"river\""));
        question.setKeywords({QString::fromUtf8("Köln"), "Rhein"});
        question.setCorrectPoints(2.5);
        question.setIncorrectPoints(-0.125);
        question.setWordCloud(true);
        const QString document = question.xmlString();
        const auto read = OLXMLObject::fromXmlString<OLShortAnswerQuestion>(document);
        EXPECT_EQ(read->xmlString(), document);
        // Exact comparison works because 2.5 and -0.125 are both exact in binary.
        EXPECT_EQ(read->correctPoints(), 2.5);
        EXPECT_EQ(read->incorrectPoints(), -0.125);
        EXPECT_EQ(read->keywords(), question.keywords());
    }
}

// Changes to the copy must not reach the original. The response reuses id d1 on purpose, so a
// shared response table would show "changed" in both. The guid stays the same, so a copy keeps its
// identity.
TEST(ShortAnswerQuestion, CopyIsDeep)
{
    OLShortAnswerQuestion question;
    question.setKeywords({"a"});
    question.addResponse(QStringLiteral("d1"), QStringLiteral("a"));
    const auto copy = question.copy();
    copy->setKeywords({"b"});
    copy->setCaseSensitive(true);
    copy->addResponse(QStringLiteral("d1"), QStringLiteral("changed"));
    EXPECT_EQ(question.keywords(), QStringList{"a"});
    EXPECT_FALSE(question.caseSensitive());
    EXPECT_EQ(question.responses().value(QStringLiteral("d1"))->response(), QStringLiteral("a"));
    EXPECT_EQ(copy->guid(), question.guid());
}

// A missing key and an explicit null both give the default, while a value of the wrong type
// rejects the whole object. One number among the keywords is enough for that. Duplicate and empty
// keywords are kept.
TEST(ShortAnswerQuestion, JsonDecoding)
{
    struct Case {
        const char *json;
        bool decodes;
        bool caseSensitive;
        QStringList keywords;
    };
    const Case cases[] = {
        {"{}", true, false, {}},
        {R"({"caseSensitive":true,"keywords":["a","a",""]})", true, true, {"a", "a", ""}},
        {R"({"caseSensitive":null,"keywords":null})", true, false, {}},
        {R"({"caseSensitive":"true"})", false, false, {}},
        {R"({"keywords":"a"})", false, false, {}},
        {R"({"keywords":["a",1]})", false, false, {}},
        {R"({"countdownTime":"30"})", false, false, {}},
        {R"([])", false, false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        const auto options = OLShortAnswerQuestionOptions::fromJson(json(c.json));
        ASSERT_EQ(bool(options), c.decodes);
        if (!options)
            continue;
        EXPECT_EQ(options->caseSensitive(), c.caseSensitive);
        EXPECT_EQ(options->keywords(), c.keywords);
        // These two settings are read from JSON but not written back to it.
        const QByteArray encoded = OLJsonWriter::write(options->toJson()).value_or(QByteArray());
        EXPECT_FALSE(encoded.contains("keywords"));
        EXPECT_FALSE(encoded.contains("caseSensitive"));
    }

    // The type name is accepted in upper case and sets the type alone. Without options in the JSON
    // there is no short-answer options object, hence the flag reads false and the keywords are
    // empty.
    const auto question = OLShortAnswerQuestion::fromJson(json(R"({"id":"x","type":"WORDCLOUD","text":"t"})"));
    ASSERT_TRUE(question);
    EXPECT_EQ(question->type(), OLQuestionType::wordCloud);
    EXPECT_FALSE(question->wordCloud());
    EXPECT_FALSE(std::dynamic_pointer_cast<OLShortAnswerQuestionOptions>(question->options()));
    EXPECT_TRUE(question->keywords().isEmpty());
    EXPECT_FALSE(OLShortAnswerQuestion::fromJson(json(R"({"text":5})")));
}

} // namespace
