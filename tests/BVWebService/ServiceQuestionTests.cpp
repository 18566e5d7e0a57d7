/*
 * Checks how question models become the JSON and XHTML forms sent to participants' devices, and
 * how those forms are read back. A typical test builds a model with a helper such as
 * multipleChoice or numeric, constructs the matching form from it, and compares the encoded text
 * with an exact string, so the order of members and the spelling of numbers count as much as the
 * values. Reading runs the other way through decoded, whose result is empty when the form refuses
 * the input. The tests share no changing state; baseJson gives the common leading members, and the
 * tests that use it append the members of their kind.
 */
#include "MobileRecordsTestSupport.h"

#include "BVDataObjects/DataObjects/Questions/OLPriorityRankingQuestion.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXAnswer.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXCorrectValue.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXHotSpotQuestion.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXHtml.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXInfoSlide.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXMultipleChoiceQuestion.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXNumericResponseQuestion.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXShortAnswerQuestion.h"

#include <gtest/gtest.h>

using namespace MobileRecordsTest;

namespace {
// The base members as every kind writes them first.
QString baseJson(const QString &points, const QString &html, const QString &text, const char *type, const char *scoring,
                 qint64 responseLimit = 1, bool anonymous = false)
{
    // The object is left open on purpose: the caller adds a comma and more members, or just the
    // closing brace. Empty points leave the member out altogether, while "10" becomes "points":10
    // followed by a comma. html and text go in as they are, so callers pass them already escaped
    // for JSON. The single arg call with several values replaces the markers in one pass, so a
    // percent sign and digit inside a text would not be replaced again.
    return QStringLiteral(R"({"id":"%1",%2"html":"%3","text":"%4","anonymous":%5,"firstResponseOnly":false,)"
                          R"("responseLimit":%6,"allowDuplicates":false,"type":"%7","scoringType":"%8")")
        .arg(kGuid, points.isEmpty() ? QString() : QStringLiteral("\"points\":%1,").arg(points), html, text,
             anonymous ? QStringLiteral("true") : QStringLiteral("false"), QString::number(responseLimit), QLatin1String(type),
             QLatin1String(scoring));
}

// Lets a test ask for a key without first checking that the value is an object. The empty object
// is static because the function returns a reference, which must stay valid after the return. A
// value of another type therefore looks like an object without keys, so a check that a key is
// absent passes for it too.
const OLJsonObject &object(const OLJsonValue &value)
{
    static const OLJsonObject empty;
    return value.objectValue() ? *value.objectValue() : empty;
}
} // namespace

// The correct answers are given as zero-based indexes: {1} marks Green, so Green alone carries the
// 10 points, and the question itself reports 10 as well. The other answers write 0 and false
// instead of leaving the members out.
TEST(ServiceQuestion, MultipleChoiceWritesItsExactForm)
{
    const auto model =
        multipleChoice(QStringLiteral("Pick one"),
                       {QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue"), QStringLiteral("Grey")}, {1}, 10);
    const OLPXMultipleChoiceQuestion form(*model);
    const QString answers = QStringLiteral(
        R"("answers":[)"
        R"({"displayValue":"A","transmitValue":"1","text":"Red","html":"<p>Red<\/p>","points":0,"correctAnswer":false},)"
        R"({"displayValue":"B","transmitValue":"2","text":"Green","html":"<p>Green<\/p>","points":10,"correctAnswer":true},)"
        R"({"displayValue":"C","transmitValue":"3","text":"Blue","html":"<p>Blue<\/p>","points":0,"correctAnswer":false},)"
        R"({"displayValue":"D","transmitValue":"4","text":"Grey","html":"<p>Grey<\/p>","points":0,"correctAnswer":false}]})");
    EXPECT_EQ(encoded(form), baseJson(QStringLiteral("10"), QStringLiteral("<p>Pick one<\\/p>"), QStringLiteral("Pick one"),
                                      "MULTIPLE_CHOICE", "SINGLE_RESPONSE")
                                 + QLatin1Char(',') + answers);
    // Held as the base, the question still writes its kind's members.
    const OLPXQuestionPtr asBase = std::make_shared<OLPXMultipleChoiceQuestion>(*model);
    // If the kind were lost behind the base pointer, the text would stop after scoringType and
    // lack the answers.
    EXPECT_EQ(encoded(asBase), encoded(form));
}

// Three rules are separated here. The response limit alone decides the scoring type: 1 is single,
// 2 or 3 is multiple. Correct marks appear as soon as the model has a correct answer, even in an
// anonymous question. Points need a correct answer and a question that is not anonymous.
TEST(ServiceQuestion, MultipleChoiceScoringFollowsTheModel)
{
    const struct {
        const char *name;
        // The lists refer to arrays that live as long as cases, because they are initialized in
        // its own declaration. A row copied to outlive the table would be left with a dangling
        // list.
        std::initializer_list<int> correct;
        double points;
        qint64 limit;
        bool anonymous;
        const char *scoring;
        // Empty means that the question is not scored, which differs from 0: the last row is
        // scored with 0 points and must still report them.
        std::optional<double> questionPoints;
        bool answerPoints; // every answer carries "points"
        bool correctMarks; // every answer carries "correctAnswer"
    } cases[] = {
        {"scored", {0}, 2.5, 1, false, "SINGLE_RESPONSE", 2.5, true, true},
        {"no correct answer", {}, 5, 1, false, "SINGLE_RESPONSE", std::nullopt, false, false},
        {"anonymous with a correct answer", {2}, 5, 1, true, "SINGLE_RESPONSE", std::nullopt, false, true},
        {"limit 3", {0, 1}, 1, 3, false, "MULTIPLE_RESPONSE", 1, true, true},
        {"limit 2", {}, 1, 2, false, "MULTIPLE_RESPONSE", std::nullopt, false, false},
        {"scored with 0 points", {0}, 0, 1, false, "SINGLE_RESPONSE", 0, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto model = multipleChoice(QStringLiteral("Q"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                                          c.correct, c.points, c.limit, c.anonymous);
        const OLPXMultipleChoiceQuestion form(*model);
        EXPECT_EQ(toRawValue(form.scoringType()), QLatin1String(c.scoring));
        EXPECT_EQ(form.responseLimit(), c.limit);
        EXPECT_EQ(form.points(), c.questionPoints);
        // Fatal, because the loop below indexes three answers and would run past the end of a
        // shorter list.
        ASSERT_EQ(form.answers().size(), 3);
        for (int i = 0; i < 3; ++i) {
            const bool correct = std::find(c.correct.begin(), c.correct.end(), i) != c.correct.end();
            const auto &answer = *form.answers().at(i);
            // In the "limit 3" row answers 0 and 1 are correct with 1 point, so the answers carry
            // 1, 1 and 0. The question still reports 1, not the sum of 2.
            EXPECT_EQ(answer.points(), c.answerPoints ? std::optional<double>(correct ? c.points : 0) : std::nullopt);
            EXPECT_EQ(answer.correctAnswer(), c.correctMarks ? std::optional<bool>(correct) : std::nullopt);
            const OLJsonValue json = answer.toJson();
            // The written form is checked apart from the accessors, because an unset value has to
            // leave its key out, not write it as null.
            EXPECT_EQ(object(json).contains(QStringLiteral("points")), c.answerPoints);
            EXPECT_EQ(object(json).contains(QStringLiteral("correctAnswer")), c.correctMarks);
        }
    }
}

// Ten answers use up the digits of a keypad: the first nine send 1 to 9 and the tenth sends 0,
// while the letters simply run from A to J.
TEST(ServiceQuestion, MultipleChoiceLettersAndKeysFollowTheModelsKeypad)
{
    QStringList texts;
    for (int i = 0; i < 10; ++i)
        texts << QStringLiteral("answer %1").arg(i + 1);
    const auto model = multipleChoice(QStringLiteral("Ten"), texts, {9});
    const OLPXMultipleChoiceQuestion form(*model);
    ASSERT_EQ(form.answers().size(), 10);
    EXPECT_EQ(form.answers().at(0)->displayValue(), QStringLiteral("A"));
    EXPECT_EQ(form.answers().at(0)->transmitValue(), QStringLiteral("1"));
    EXPECT_EQ(form.answers().at(8)->transmitValue(), QStringLiteral("9"));
    EXPECT_EQ(form.answers().at(9)->displayValue(), QStringLiteral("J"));
    EXPECT_EQ(form.answers().at(9)->transmitValue(), QStringLiteral("0"));

    // The transmit values are exactly the keys the model tallies.
    for (const auto &answer : form.answers())
        model->addResponse(answer->transmitValue(), answer->transmitValue());
    // One response was added for each of the ten keys, so each row must count exactly 1. A key
    // that the model did not know, or two answers sharing a key, would leave some row at another
    // count.
    const auto results = model->results();
    ASSERT_EQ(results->results().size(), 10);
    for (const auto &row : results->results())
        EXPECT_EQ(row->count(), 1) << row->name().toStdString();

    // A ranking question is sent as a multiple-choice question. Its limit of 3 makes it a
    // multiple-response one, by the same rule as for ordinary questions.
    const auto ranking = multipleChoice<OLPriorityRankingQuestion>(QStringLiteral("Rank"), texts.mid(0, 3), {0}, 1, 3);
    const OLPXMultipleChoiceQuestion rankingForm(*ranking);
    EXPECT_EQ(rankingForm.type(), OLPXQuestionType::multipleChoice);
    EXPECT_EQ(rankingForm.scoringType(), OLPXScoringType::multipleResponse);
    EXPECT_EQ(rankingForm.answers().size(), 3);
}

// A form without a model writes "points":0, whereas a form built from an unscored model leaves the
// member out. The multiple-choice form starts with UNKNOWN for both type and scoring type, but the
// short-answer form names its own kind from the start and brings a length of 500.
TEST(ServiceQuestion, EmptyFormsWriteTheirDefaults)
{
    EXPECT_EQ(
        encoded(OLPXMultipleChoiceQuestion()),
        QStringLiteral(R"({"id":"","points":0,"html":"","text":"","anonymous":false,"firstResponseOnly":false,)"
                       R"("responseLimit":1,"allowDuplicates":false,"type":"UNKNOWN","scoringType":"UNKNOWN","answers":[]})"));
    EXPECT_EQ(encoded(OLPXQuestion()),
              QStringLiteral(R"({"id":"","points":0,"html":"","text":"","anonymous":false,"firstResponseOnly":false,)"
                             R"("responseLimit":1,"allowDuplicates":false,"type":"UNKNOWN","scoringType":"UNKNOWN"})"));
    EXPECT_EQ(encoded(OLPXShortAnswerQuestion()),
              QStringLiteral(R"({"id":"","points":0,"html":"","text":"","anonymous":false,"firstResponseOnly":false,)"
                             R"("responseLimit":1,"allowDuplicates":false,"type":"TEXT","scoringType":"SHORT_ANSWER",)"
                             R"("responseType":"ALPHA_NUMERIC","autoCapitalization":"NONE","length":500})"));
}

// Constructs the base form directly from a model. The html is the escaped text in a paragraph
// unless the model has html of its own, which is then kept unchanged; the text stays as the
// presenter typed it in both cases.
TEST(ServiceQuestion, BaseConstructionTakesTextHtmlAndPoints)
{
    // A model question of a kind without a service form still gives the base fields.
    auto plain = modelQuestion<OLShortAnswerQuestion>(QStringLiteral("Plain"), 3);
    const OLPXQuestion fromPlain(*plain);
    EXPECT_EQ(fromPlain.questionId(), kGuid);
    EXPECT_EQ(fromPlain.html(), QStringLiteral("<p>Plain</p>"));
    EXPECT_EQ(fromPlain.points(), std::nullopt); // no keywords: not scored
    EXPECT_EQ(fromPlain.type(), OLPXQuestionType::unknown);

    auto withHtml = modelQuestion<OLShortAnswerQuestion>(QStringLiteral("a < b"));
    // Without this html the text "a < b" would be escaped and wrapped in a paragraph. With it, the
    // two members may say different things, and neither is derived from the other.
    withHtml->setHtml(QStringLiteral("<p><b>bold</b></p>"));
    const OLPXQuestion kept(*withHtml);
    EXPECT_EQ(kept.html(), QStringLiteral("<p><b>bold</b></p>"));
    EXPECT_EQ(kept.text(), QStringLiteral("a < b"));

    // Presenter text never becomes markup on participants' devices.
    auto markup = multipleChoice(QStringLiteral("<script>x()</script> & \"q\""), {QStringLiteral("<img src=x onerror=y>")}, {});
    const OLPXMultipleChoiceQuestion escaped(*markup);
    EXPECT_EQ(escaped.text(), QStringLiteral("<script>x()</script> & \"q\""));
    EXPECT_EQ(escaped.html(), QStringLiteral("<p>&lt;script&gt;x()&lt;/script&gt; &amp; &quot;q&quot;</p>"));
    EXPECT_EQ(escaped.answers().at(0)->text(), QStringLiteral("<img src=x onerror=y>"));
    EXPECT_EQ(escaped.answers().at(0)->html(), QStringLiteral("<p>&lt;img src=x onerror=y&gt;</p>"));
    // The page is put together separately from html(), so it needs its own check that the escaping
    // also happens there, for the question and for its answers.
    EXPECT_FALSE(escaped.generatedHTML().contains(QStringLiteral("<script>")));
    EXPECT_FALSE(escaped.generatedHTML().contains(QStringLiteral("<img")));
    // For URLs that go into attributes of such pages.
    EXPECT_EQ(OLPXHtml::escapedAttribute(QStringLiteral("https://h/?a=1&b='x\"<y>")),
              QStringLiteral("https://h/?a=1&amp;b=&#39;x&quot;&lt;y&gt;"));
}

// Compares whole pages, line breaks included, so any change to the markup or the styles must be
// repeated here. start and end frame both the base page and the multiple-choice page; only the
// part between them depends on the kind.
TEST(ServiceQuestion, PagesAreExactXhtml)
{
    const QString start = QStringLiteral(
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" \"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n"
        "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head>\n<title></title>\n"
        "<meta http-equiv=\"content-type\" content=\"text/html;charset=utf-8\" />\n<base target='_blank' />\n"
        "</head>\n<body style=\"font-size: 22px;\">\n<div style=\"word-wrap: break-word;\">\n");
    const QString end = QStringLiteral("</div>\n</body>\n</html>");

    // Only the text is set and html stays empty, which shows that the page is built from the text
    // and escapes it by itself.
    OLPXQuestion base;
    base.setText(QStringLiteral("Tom & Jerry"));
    EXPECT_EQ(base.generatedHTML(),
              start + "<div style=\"padding-bottom:14px; font-family: Tahoma; font-size: 30px;\">Tom &amp; Jerry</div>\n" + end);

    const auto model = multipleChoice(QStringLiteral("Best?"), {QStringLiteral("x<y"), QStringLiteral("Both")}, {});
    const OLPXMultipleChoiceQuestion form(*model);
    const QString letter =
        QStringLiteral("<td style='vertical-align: top; text-align:right; font-family: Tahoma; font-size: 22px; width:1.5em;'>");
    const QString text =
        QStringLiteral("<td style='padding-left:0.5em; padding-bottom: 14px; font-family: Tahoma; font-size: 22px;'>");
    EXPECT_EQ(form.generatedHTML(),
              start + "<div style=\"padding-bottom:14px; font-family: Tahoma; font-size: 30px;\">Best?</div>\n"
                  + "<table style=\"width: 100%; table-layout:fixed;\">\n" + "<tr>\n" + letter + "A. </td>\n" + text
                  + "x&lt;y</td>\n</tr>\n" + "<tr>\n" + letter + "B. </td>\n" + text + "Both</td>\n</tr>\n" + "</table>\n" + end);

    // A form read from outside may hold more answers than there are letters.
    QString answers;
    // Puts a comma before each answer but the first. Twelve answers are two more than the ten
    // display values that a form holds.
    for (int i = 0; i < 12; ++i)
        answers += QStringLiteral(R"(%1{"displayValue":"","transmitValue":"","text":"t","html":""})").arg(i ? "," : "");
    const auto many = decoded<std::shared_ptr<OLPXMultipleChoiceQuestion>>(QStringLiteral(R"({"answers":[%1]})").arg(answers));
    ASSERT_TRUE(many);
    EXPECT_EQ((*many)->generatedHTML().count(QStringLiteral("<tr>")), 12);
    // The last row must be complete and be followed directly by the end of the table, so the rows
    // beyond the tenth are neither dropped nor cut short. What stands in their letter cells is
    // left open.
    EXPECT_TRUE((*many)->generatedHTML().contains(text + "t</td>\n</tr>\n</table>"));
}

// The members depend on each other crosswise. With keywords but 0 points, "points":0 is written
// and the keywords and caseSensitive are left out. With 2 points but no keywords, points is left
// out and caseSensitive stays.
TEST(ServiceQuestion, ShortAnswerCarriesKeywordsOnlyWhenScored)
{
    const struct {
        const char *name;
        QStringList keywords;
        double points;
        bool caseSensitive;
        // The members expected after length, without a leading comma. An empty string means none,
        // and the loop then adds no comma either.
        const char *ownMembers;
        const char *points_;
    } cases[] = {
        {"keywords, 2 points",
         {QStringLiteral("Paris"), QStringLiteral("paris")},
         2,
         true,
         R"("keywords":["Paris","paris"],"caseSensitive":true)",
         "2"},
        {"keywords, 0 points", {QStringLiteral("Paris")}, 0, true, "", "0"},
        {"no keywords, 2 points", {}, 2, false, R"("caseSensitive":false)", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The model is a temporary that is gone after this statement, so the form has to hold what
        // it needs for the encoding below.
        const OLPXShortAnswerQuestion form(*shortAnswer(c.keywords, c.points, c.caseSensitive));
        QString expected = baseJson(QLatin1String(c.points_), QStringLiteral("<p>Name it<\\/p>"), QStringLiteral("Name it"),
                                    "TEXT", "SHORT_ANSWER")
                           + QStringLiteral(R"(,"responseType":"ALPHA_NUMERIC","autoCapitalization":"NONE","length":500)");
        if (*c.ownMembers)
            expected += QLatin1Char(',') + QLatin1String(c.ownMembers);
        EXPECT_EQ(encoded(form), expected + QLatin1Char('}'));
    }
}

// An exact value is sent as a range whose ends are equal, here 2.25 to 2.25. A range of 5 to 1
// goes out as the model has it, without swapping the ends. correctValue is written in each of
// these cases, as null when there is no scoring method or there are no points.
TEST(ServiceQuestion, NumericCarriesItsCorrectValueAsARange)
{
    const struct {
        const char *name;
        std::optional<OLNumericScoringMethod> method;
        double points;
        const char *points_;
        const char *correctValue;
    } cases[] = {
        {"range 5 to 1", OLNumericScoringMethod::range, 1, "1", R"({"min":5,"max":1})"},
        {"exact value", OLNumericScoringMethod::value, 1, "1", R"({"min":2.25,"max":2.25})"},
        {"not scored", std::nullopt, 1, "", "null"},
        {"no points", OLNumericScoringMethod::value, 0, "0", "null"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const OLPXNumericResponseQuestion form(*numeric(c.method, 2.25, 5, 1, c.points));
        EXPECT_EQ(encoded(form), baseJson(QLatin1String(c.points_), QStringLiteral("<p>How many?<\\/p>"),
                                          QStringLiteral("How many?"), "TEXT", "NUMERIC")
                                     + QStringLiteral(R"(,"responseType":"NUMERIC","length":16,"correctValue":%1})")
                                           .arg(QLatin1String(c.correctValue)));
    }
}

TEST(ServiceQuestion, HotSpotKeepsTheRectanglesOnTheImage)
{
    const auto model = hotSpot({
        {rectangleShape({-0.1, 0.2, 0.5, 1.3}), std::make_shared<OLHotSpotShape>()},
        {rectangleShape({-0.5, 0.1, -0.1, 0.4}), rectangleShape({0.1, 0.1, 0.2, 0.2})},
    });
    const OLPXHotSpotQuestion form(*model);
    EXPECT_EQ(
        encoded(form),
        baseJson(QStringLiteral("2"), QStringLiteral("<p>Where?<\\/p>"), QStringLiteral("Where?"), "HOT_SPOT", "SINGLE_ANSWER")
            + QStringLiteral(R"(,"correctAnswerRectangles":[{"topLeft":{"x":0,"y":0.2},"bottomRight":{"x":0.5,"y":1}},)"
                             R"({"topLeft":{"x":0.1,"y":0.1},"bottomRight":{"x":0.2,"y":0.2}}]})"));

    // Only other shapes, or only rectangles off the image: no key at all.
    for (const auto &groups : {QList<QList<std::shared_ptr<OLHotSpotShape>>>{{std::make_shared<OLHotSpotShape>()}},
                               QList<QList<std::shared_ptr<OLHotSpotShape>>>{{rectangleShape({1.2, 0, 1.5, 1})}}}) {
        const OLPXHotSpotQuestion none(*hotSpot(groups));
        // Nothing usable gives an unset value, not an empty list, and this is what keeps the key
        // out of the JSON.
        EXPECT_FALSE(none.correctAnswerRectangles());
        EXPECT_FALSE(object(none.toJson()).contains(QStringLiteral("correctAnswerRectangles")));
    }

    OLPXHotSpotQuestion uploaded(*model);
    uploaded.setHotspotFileId(QStringLiteral("file-7"));
    // The file identifier is set after construction and comes last; the closing brace in the
    // expected ending proves that nothing follows it.
    EXPECT_TRUE(encoded(uploaded).endsWith(QStringLiteral(R"(,"hotspotFileId":"file-7"})")));
    EXPECT_TRUE(uploaded.fileSystem());
}

TEST(ServiceQuestion, InformationSlidesGetNewIdentifiers)
{
    const OLPXInfoSlide first;
    const OLPXInfoSlide second;
    // 36 characters are the 32 hexadecimal digits and 4 hyphens of a UUID without braces. The next
    // line rules out upper-case digits.
    EXPECT_EQ(first.questionId().size(), 36);
    EXPECT_EQ(first.questionId(), first.questionId().toLower());
    EXPECT_NE(first.questionId(), second.questionId());
    EXPECT_EQ(encoded(first),
              QStringLiteral(R"({"id":"%1","points":0,"html":"","text":"","anonymous":false,"firstResponseOnly":false,)"
                             R"("responseLimit":1,"allowDuplicates":false,"type":"INFO_SLIDE","scoringType":"INFO_SLIDE"})")
                  .arg(first.questionId()));
    OLPXInfoSlide withFiles;
    withFiles.setFiles(QStringList{QStringLiteral("f1")});
    EXPECT_TRUE(encoded(withFiles).endsWith(QStringLiteral(R"("scoringType":"INFO_SLIDE","files":["f1"]})")));
}

// Absent and null members fall back to defaults, and a type or scoringType that is not recognized
// becomes unknown, even when it is a number or an object. A wrong JSON type in the other members
// tested refuses the whole question. Names are matched with their case, so "hot_spot" is unknown.
TEST(ServiceQuestion, ReadingIsLenientOnlyWhereItMayBe)
{
    const struct {
        const char *json;
        bool ok;
        OLPXQuestionType type;
        std::optional<double> points;
        qint64 responseLimit;
    } baseCases[] = {
        {"{}", true, OLPXQuestionType::unknown, 0, 1},
        {R"({"type":"HOT_SPOT","points":null,"responseLimit":4})", true, OLPXQuestionType::hotspot, 0, 4},
        {R"({"type":"hot_spot","points":1.5})", true, OLPXQuestionType::unknown, 1.5, 1},
        {R"({"type":7,"scoringType":{}})", true, OLPXQuestionType::unknown, 0, 1},
        {R"({"anonymous":"yes"})", false, {}, {}, 0},
        {R"({"points":"1"})", false, {}, {}, 0},
        {R"({"responseLimit":1.5})", false, {}, {}, 0},
        {R"({"files":[1]})", false, {}, {}, 0},
        {R"([{}])", false, {}, {}, 0},
    };
    for (const auto &c : baseCases) {
        SCOPED_TRACE(c.json);
        const auto question = decoded<OLPXQuestionPtr>(QString::fromUtf8(c.json));
        ASSERT_EQ(question.has_value(), c.ok);
        // Rows that must be refused have only filler in their remaining fields, and there is no
        // question to look at.
        if (!c.ok)
            continue;
        EXPECT_EQ((*question)->type(), c.type);
        EXPECT_EQ((*question)->points(), c.points);
        EXPECT_EQ((*question)->responseLimit(), c.responseLimit);
        EXPECT_EQ((*question)->scoringType(), OLPXScoringType::unknown);
        EXPECT_FALSE((*question)->files());
    }

    // The two enumerations differ: an unrecognized responseType is accepted, while an unrecognized
    // autoCapitalization, even just "words" in lower case, fails the read. Null is accepted for
    // length and caseSensitive.
    const struct {
        const char *json;
        bool ok;
    } kindCases[] = {
        {R"({"responseType":"SHOUTING","length":null})", true},
        {R"({"autoCapitalization":"WORDS","keywords":["a"],"caseSensitive":null})", true},
        {R"({"autoCapitalization":"words"})", false},
        {R"({"autoCapitalization":1})", false},
        {R"({"length":"500"})", false},
        {R"({"keywords":"a"})", false},
        {R"({"caseSensitive":1})", false},
    };
    for (const auto &c : kindCases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(decoded<std::shared_ptr<OLPXShortAnswerQuestion>>(QString::fromUtf8(c.json)).has_value(), c.ok);
    }
    const auto text = decoded<std::shared_ptr<OLPXShortAnswerQuestion>>(
        QStringLiteral(R"({"type":"TEXT","autoCapitalization":"WORDS","keywords":["a"]})"));
    ASSERT_TRUE(text);
    // Members missing from the input do not get the values of a freshly constructed form: the
    // response type is unknown instead of alphanumeric, and the length is 0 instead of 500.
    EXPECT_EQ((*text)->responseType(), OLPXResponseType::unknown);
    EXPECT_EQ((*text)->autoCapitalization(), OLPXAutoCapitalizationType::words);
    EXPECT_EQ((*text)->length(), 0);
    EXPECT_EQ((*text)->keywords(), QStringList{QStringLiteral("a")});

    // Each kind reads back what it wrote.
    const auto mcModel = multipleChoice(QStringLiteral("Q"), {QStringLiteral("a"), QStringLiteral("b")}, {1}, 3, 2);
    const OLPXMultipleChoiceQuestion mc(*mcModel);
    const auto mcRead = decoded<std::shared_ptr<OLPXMultipleChoiceQuestion>>(encoded(mc));
    ASSERT_TRUE(mcRead);
    EXPECT_EQ(encoded(*mcRead), encoded(mc));
    // The display values are not part of the JSON, so a form that was read must bring all ten by
    // itself, although it has only two answers.
    EXPECT_EQ((*mcRead)->displayValues().size(), 10);
    const OLPXNumericResponseQuestion num(*numeric(OLNumericScoringMethod::range, 0, 1.5, 3, 1));
    const auto numRead = decoded<std::shared_ptr<OLPXNumericResponseQuestion>>(encoded(num));
    ASSERT_TRUE(numRead);
    // The model's exact value of 0 plays no part when the method is a range; only the ends 1.5 and
    // 3 are sent and read back.
    EXPECT_EQ((*numRead)->correctValue(), OLPXCorrectValue(1.5, 3));
    const OLPXHotSpotQuestion hs(*hotSpot({{rectangleShape({0.1, 0.2, 0.3, 0.4})}}));
    const auto hsRead = decoded<std::shared_ptr<OLPXHotSpotQuestion>>(encoded(hs));
    ASSERT_TRUE(hsRead);
    EXPECT_EQ(encoded(*hsRead), encoded(hs));
    EXPECT_TRUE((*hsRead)->fileSystem());

    // One bad answer fails the whole multiple-choice read; a missing list gives none.
    EXPECT_FALSE(decoded<std::shared_ptr<OLPXMultipleChoiceQuestion>>(
        QStringLiteral(R"({"answers":[{"displayValue":"A","transmitValue":"1","text":"a"}]})")));
    const auto noAnswers = decoded<std::shared_ptr<OLPXMultipleChoiceQuestion>>(QStringLiteral(R"({"answers":null})"));
    ASSERT_TRUE(noAnswers);
    EXPECT_TRUE((*noAnswers)->answers().isEmpty());
}

// The four texts of an answer are required and must be strings; points and correctAnswer may be
// missing or null, but not of another type. This is stricter than for a question, where missing
// members get defaults.
TEST(ServiceAnswers, AnswersAndCorrectValuesReadStrictly)
{
    const struct {
        const char *json;
        bool ok;
    } answerCases[] = {
        {R"({"displayValue":"A","transmitValue":"1","text":"a","html":"<p>a</p>"})", true},
        {R"({"displayValue":"A","transmitValue":"1","text":"a","html":"<p>a</p>","points":null,"correctAnswer":true})", true},
        {R"({"displayValue":"A","transmitValue":"1","text":"a"})", false},
        {R"({"displayValue":"A","transmitValue":1,"text":"a","html":""})", false},
        {R"({"displayValue":"A","transmitValue":"1","text":"a","html":"","correctAnswer":"true"})", false},
    };
    for (const auto &c : answerCases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(decoded<OLPXAnswerPtr>(QString::fromUtf8(c.json)).has_value(), c.ok);
    }
    const auto sparse = decoded<OLPXAnswerPtr>(QString::fromUtf8(answerCases[0].json));
    ASSERT_TRUE(sparse);
    EXPECT_FALSE((*sparse)->points());
    EXPECT_FALSE((*sparse)->correctAnswer());

    EXPECT_EQ(encoded(OLPXCorrectValue(5, 1)), QStringLiteral(R"({"min":5,"max":1})"));
    // Both ends are required, and a number written as a string is refused. In the same way, a
    // corner without its y fails the whole rectangle below.
    EXPECT_FALSE(decoded<OLPXCorrectValue>(QStringLiteral(R"({"min":5})")));
    EXPECT_FALSE(decoded<OLPXCorrectValue>(QStringLiteral(R"({"min":5,"max":"1"})")));
    EXPECT_FALSE(
        decoded<OLPXHotSpotCorrectAnswerRectanglePtr>(QStringLiteral(R"({"topLeft":{"x":0,"y":0},"bottomRight":{"x":1}})")));
}
