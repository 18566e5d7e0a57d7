/*
 * Pins down the JSON that the mobile-response records write and accept, mostly by comparing whole
 * texts, which fixes member names, their order and left-out members along with the values. Many
 * tests run a table of cases through decoded and encoded, with SCOPED_TRACE naming the row that
 * failed. The polling tests start from model questions and results and check what the records
 * derive from them, such as colours, shares and answer letters. Two tests change state that
 * outlives them, the clock offset and the shared number formatter, and put it back at their end.
 * The last test feeds malformed and oversized input to a list of decoders.
 */
#include "MobileRecordsTestSupport.h"

#include "BVDataObjects/DataObjects/Results/OLResults.h"
#include "BVDataObjects/Extensions/OLColor.h"
#include "BVDataObjects/Utilities/OLNumberFormatters.h"
#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLPXAcknowledgement.h"
#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLPXClearResponse.h"
#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLPXParticipantLeftSession.h"
#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLPXResponse.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXActiveSessions.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXBadRequestErrors.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXCreateSessionRequest.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXCreateSessionResponse.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXGetParticipantsResponse.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXGetReservedSessionsResponse.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXHotSpotQuestion.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXMultipleChoiceQuestion.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXNumericResponseQuestion.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXPollingClosedRequest.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXPresentationPollingRequest.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXReservedSessionRequest.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXReviewCorrectAnswerRequest.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXReviewResultsRequest.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXSession.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXSessionId.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXShortAnswerQuestion.h"
#include "platform/OLClock.h"

#include <gtest/gtest.h>

#include <functional>

using namespace MobileRecordsTest;

namespace {
// The %1 before the closing brace takes further members. The members stand in the order in which
// the record writes them, since the text is also compared with encoded output.
const char *const kActive = R"({"id":"S1","currentState":"POLLING","isOrphaned":true,"apiVersion":"2",)"
                            R"("pollingSessionId":"p1","webSocketUrl":"wss:h"%1})";

// A non-empty extra has to begin with a comma, as it follows directly after webSocketUrl. With the
// default the object is complete and has no cleanUpTime.
QString activeJson(const char *extra = "") { return QString::fromUtf8(kActive).arg(QLatin1String(extra)); }

// Sends a colour through the same conversion that the review values use, so that expected and
// actual colours can be compared as number lists. The conversion itself is checked against literal
// numbers in ChartValuesConvertColoursAndReadStrictly.
QList<qint64> rgb(const QColor &color) { return OLPXChartValue(std::nullopt, 0.0, color, QString()).color(); }

// Each row is name, bullet, count and whether it is correct. A null bullet becomes an empty
// optional, not an empty text, which is what makes a label fall back to the name. The response
// count is given separately from the rows, because the shares are taken from it: a count of 3 with
// 4 responses is 0.75.
std::shared_ptr<OLResults> results(qint64 responseCount,
                                   std::initializer_list<std::tuple<const char *, const char *, qint64, bool>> rows)
{
    auto results = std::make_shared<OLResults>();
    results->setResponseCount(responseCount);
    for (const auto &[name, bullet, count, correct] : rows)
        results->results().append(std::make_shared<OLResult>(
            QString::fromUtf8(name), bullet ? std::optional<QString>(QString::fromUtf8(bullet)) : std::nullopt, count, correct));
    return results;
}
} // namespace

// A mode that is missing, null, of the wrong type or an unknown word takes its default, and the
// record is still read. A missing boolean defaults to true, but a boolean of the wrong type, such
// as "false" in quotes or 0, refuses the whole record.
TEST(SessionRecords, OptionsFallBackOnModesButNotOnBooleans)
{
    // The expected values stand in the order displayQuestion, requireLogin, messagingMode,
    // firstName, lastName, userId, email. The third case shows it: "userId":"HIDDEN" lands in the
    // sixth place.
    const struct {
        const char *json;
        bool ok;
        OLPXSessionOptions expected;
    } cases[] = {
        {R"({"displayQuestion":false})",
         true,
         {false, true, OLPXMessagingMode::disabled, OLPXFieldDisplayMode::optional, OLPXFieldDisplayMode::optional,
          OLPXFieldDisplayMode::optional, OLPXFieldDisplayMode::optional}},
        {R"({"messagingMode":"LOUD","email":"SOMETIMES","firstName":"REQUIRED","lastName":3,"userId":null})",
         true,
         {true, true, OLPXMessagingMode::disabled, OLPXFieldDisplayMode::required, OLPXFieldDisplayMode::optional,
          OLPXFieldDisplayMode::optional, OLPXFieldDisplayMode::optional}},
        {R"({"messagingMode":"FEEDBACK_ONLY","requireLogin":false,"userId":"HIDDEN"})",
         true,
         {true, false, OLPXMessagingMode::feedbackOnly, OLPXFieldDisplayMode::optional, OLPXFieldDisplayMode::optional,
          OLPXFieldDisplayMode::hidden, OLPXFieldDisplayMode::optional}},
        {R"({"requireLogin":"false"})", false, {}},
        {R"({"displayQuestion":0})", false, {}},
        {R"([])", false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        const auto options = decoded<OLPXSessionOptions>(QString::fromUtf8(c.json));
        ASSERT_EQ(options.has_value(), c.ok);
        // Rows that must be refused leave expected at its defaults, so it is compared only where a
        // record was read.
        if (c.ok) {
            EXPECT_EQ(*options, c.expected);
        }
    }
    OLPXSessionOptions hidden;
    hidden.firstName = OLPXFieldDisplayMode::hidden;
    // Writing names every member, defaults included, so the other side does not have to know the
    // defaults.
    EXPECT_EQ(encoded(hidden),
              QStringLiteral(R"({"displayQuestion":true,"requireLogin":true,"messagingMode":"DISABLED",)"
                             R"("firstName":"HIDDEN","lastName":"OPTIONAL","userId":"OPTIONAL","email":"OPTIONAL"})"));
}

// These bodies are strict in what they require: a missing or wrongly typed member gives no record,
// while an unknown member is passed over.
TEST(SessionRecords, IdentifiersAndCreationTravelExactly)
{
    EXPECT_EQ(encoded(OLPXSessionId(QStringLiteral("ABC"))), QStringLiteral(R"({"id":"ABC"})"));
    // The field is called sessionId in the code, but only the member name id is read.
    EXPECT_FALSE(decoded<OLPXSessionId>(QStringLiteral(R"({"sessionId":"ABC"})")));
    EXPECT_EQ(encoded(OLPXReservedSessionRequest{QStringLiteral("R1")}), QStringLiteral(R"({"id":"R1"})"));
    EXPECT_FALSE(decoded<OLPXReservedSessionRequest>(QStringLiteral(R"({"id":1})")));

    // An empty list is a valid answer and differs from a missing one, which is refused. A single
    // element that is not a string refuses the whole list.
    const auto none = decoded<OLPXGetReservedSessionsResponse>(QStringLiteral(R"({"ids":[]})"));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->ids.isEmpty());
    EXPECT_FALSE(decoded<OLPXGetReservedSessionsResponse>(QStringLiteral("{}")));
    EXPECT_FALSE(decoded<OLPXGetReservedSessionsResponse>(QStringLiteral(R"({"ids":["a",2]})")));

    // courseId and questionListId are left unset on purpose: they are still written, as empty
    // texts.
    OLPXCreateSessionRequest request;
    request.sessionId = QStringLiteral("S1");
    request.message = QStringLiteral("Please wait for the presenter...");
    request.pollingSessionId = QStringLiteral("p1");
    const QString text = encoded(request);
    EXPECT_EQ(text, QStringLiteral(R"({"id":"S1","message":"Please wait for the presenter...","courseId":"",)"
                                   R"("pollingSessionId":"p1","questionListId":"","options":)")
                        + encoded(OLPXSessionOptions()) + QLatin1Char('}'));
    EXPECT_EQ(decoded<OLPXCreateSessionRequest>(text), request);
    // Only options is missing here. The options object may leave out its own members, yet the
    // request does not accept a body without the object.
    EXPECT_FALSE(decoded<OLPXCreateSessionRequest>(QStringLiteral(R"({"id":"S1","message":"","courseId":"",)"
                                                                  R"("pollingSessionId":"","questionListId":""})")));

    // The member extra is ignored, while a missing webSocketUrl is enough to refuse the answer.
    const auto created = decoded<OLPXCreateSessionResponse>(QStringLiteral(R"({"id":"S1","webSocketUrl":"wss://x","extra":1})"));
    ASSERT_TRUE(created);
    EXPECT_EQ(created->sessionId, QStringLiteral("S1"));
    EXPECT_FALSE(decoded<OLPXCreateSessionResponse>(QStringLiteral(R"({"id":"S1"})")));

    // With the clock moved ahead, a start time taken from the system clock instead of OLClock
    // would lie before the value read next and fail the lower bound.
    OLClock::advance(120);
    const QDateTime before = OLClock::now();
    const OLPXSession session;
    EXPECT_TRUE(session.sessionId.isEmpty() && session.webSocketUrl.isEmpty() && session.pollingSessionId.isEmpty()
                && session.sessionName.isEmpty());
    EXPECT_FALSE(session.course);
    EXPECT_GE(session.startTime, before);
    EXPECT_LE(session.startTime, OLClock::now());
    // The offset belongs to the clock and not to this test, so it would carry over into later
    // ones.
    OLClock::resetOffset();
}

// cleanUpTime may be absent, but one that cannot be read refuses the session, and one refused
// session refuses the whole list.
TEST(SessionRecords, ActiveSessionsNeedEveryRequiredMember)
{
    const auto plain = decoded<OLPXActiveSession>(activeJson());
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->isOrphaned);
    EXPECT_FALSE(plain->cleanUpTime);
    // Without a cleanUpTime the member is left out altogether, not written as null, so the text
    // comes back unchanged.
    EXPECT_EQ(encoded(*plain).toStdString(), activeJson().toStdString());

    // The offset is written without a colon, and the milliseconds must survive: 13:26:17.042 at
    // -0500 is 18:26:17.042 in UTC.
    const auto dated = decoded<OLPXActiveSession>(activeJson(R"(,"cleanUpTime":"2026-12-21T13:26:17.042-0500")"));
    ASSERT_TRUE(dated);
    ASSERT_TRUE(dated->cleanUpTime);
    EXPECT_EQ(dated->cleanUpTime->toUTC(), QDateTime::fromString(QStringLiteral("2026-12-21T18:26:17.042Z"), Qt::ISODateWithMs));
    EXPECT_TRUE(encoded(*dated).contains(QStringLiteral("\"cleanUpTime\":\"2026-12-21T")));

    // The course lives in the record only. Setting it leaves the text as it was.
    OLPXActiveSession withCourse = *plain;
    withCourse.course = OLServerCourse();
    EXPECT_EQ(encoded(withCourse), activeJson());

    // Of the refused lists, the first has a second session without isOrphaned, although its other
    // texts may be empty. The next has a cleanUpTime that is no date, then comes a boolean turned
    // into the text "true", and last a null in place of the array.
    const struct {
        QString json;
        bool ok;
    } lists[] = {
        {QStringLiteral(R"({"sessions":[]})"), true},
        {QStringLiteral(R"({"sessions":[%1,%1]})").arg(activeJson()), true},
        {QStringLiteral(R"({"sessions":[%1,{"id":"S2","currentState":"","apiVersion":"","pollingSessionId":"",)"
                        R"("webSocketUrl":""}]})")
             .arg(activeJson()),
         false},
        {QStringLiteral(R"({"sessions":[%1]})").arg(activeJson(R"(,"cleanUpTime":"soon")")), false},
        {QStringLiteral(R"({"sessions":[%1]})").arg(QString(activeJson()).replace("true", "\"true\"")), false},
        {QStringLiteral(R"({"sessions":null})"), false},
    };
    for (const auto &c : lists) {
        SCOPED_TRACE(c.json.toStdString());
        EXPECT_EQ(decoded<OLPXActiveSessions>(c.json).has_value(), c.ok);
    }

    // A participant may come without fields or with an empty list of them. A deviceId that is a
    // number refuses the whole answer.
    const auto participants = decoded<OLPXGetParticipantsResponse>(
        QStringLiteral(R"({"participants":[{"deviceId":"a"},{"deviceId":"b","fields":[]}]})"));
    ASSERT_TRUE(participants);
    ASSERT_EQ(participants->participants.size(), 2);
    EXPECT_EQ(participants->participants.at(1)->deviceId(), QStringLiteral("b"));
    EXPECT_FALSE(decoded<OLPXGetParticipantsResponse>(QStringLiteral(R"({"participants":[{"deviceId":3}]})")));
}

// The opening body wraps a question, which has to be written and read as its own kind; the closing
// body needs both of its members.
TEST(PollingRecords, OpeningAndClosingBodies)
{
    const auto model = multipleChoice(QStringLiteral("Q"), {QStringLiteral("a")}, {0});
    OLPXPresentationPollingRequest open;
    open.question = std::make_shared<OLPXMultipleChoiceQuestion>(*model);
    const QString text = encoded(open);
    EXPECT_EQ(text, QStringLiteral(R"({"question":%1})").arg(encoded(*open.question)));
    // The comparison above would also hold if both sides lost the answers, so their presence is
    // checked separately.
    EXPECT_TRUE(text.contains(QStringLiteral("\"answers\":[")));
    const auto read = decoded<OLPXPresentationPollingRequest>(text);
    ASSERT_TRUE(read);
    // The kind is not passed to the decoder: it has to be recovered from the JSON.
    EXPECT_EQ(read->question->type(), OLPXQuestionType::multipleChoice);
    EXPECT_FALSE(decoded<OLPXPresentationPollingRequest>(QStringLiteral("{}")));
    EXPECT_FALSE(decoded<OLPXPresentationPollingRequest>(QStringLiteral(R"({"question":{"anonymous":1}})")));
    // A request that was given no question carries a plain OLPXQuestion, not a null.
    EXPECT_EQ(encoded(OLPXPresentationPollingRequest()), QStringLiteral(R"({"question":%1})").arg(encoded(OLPXQuestion())));

    EXPECT_EQ(encoded(OLPXPollingClosedRequest{QStringLiteral("S1"), QStringLiteral("Polling Closed")}),
              QStringLiteral(R"({"id":"S1","message":"Polling Closed"})"));
    EXPECT_FALSE(decoded<OLPXPollingClosedRequest>(QStringLiteral(R"({"id":"S1"})")));
}

// Each row of the results becomes one value, whose colour depends on the chart's colour type and
// whose number and label depend on the two flags passed to the constructor.
TEST(PollingRecords, ReviewResultsValuesFollowTheChartSettings)
{
    const auto red = QColor::fromRgbF(1, 0, 0), green = QColor::fromRgbF(0, 1, 0), blue = QColor::fromRgbF(0, 0, 1);
    const QList<qint64> black = {0, 0, 0};
    // Five rows against at most three colours force the colour lists to wrap. With the scheme red,
    // green, blue, row 3 takes colour 0 and row 4 colour 1. With the defined colours blue and red,
    // the rows go blue, red, blue, red, blue. Only the Green row is marked correct.
    const auto rows = results(4, {{"Red", "A", 3, false},
                                  {"Green", "B", 1, true},
                                  {"Blue", nullptr, 0, false},
                                  {"Grey", "D", 0, false},
                                  {"Pink", "E", 0, false}});
    // questionHasCorrect controls the question's answers, while the Green row stays marked correct
    // in the results. So the cases without correct answers show that the row's mark alone does not
    // earn it the correct colour: every row gets noValue or customGray4. Defined colours without a
    // list give black.
    const struct {
        const char *name;
        OLChartColorType colorType;
        QList<QColor> defined;
        bool questionHasCorrect;
        QList<QList<qint64>> colors;
    } cases[] = {
        {"scheme repeats", OLChartColorType::scheme, {}, true, {rgb(red), rgb(green), rgb(blue), rgb(red), rgb(green)}},
        {"defined", OLChartColorType::defined, {blue, red}, true, {rgb(blue), rgb(red), rgb(blue), rgb(red), rgb(blue)}},
        {"defined without colours", OLChartColorType::defined, {}, true, {black, black, black, black, black}},
        {"correct / incorrect",
         OLChartColorType::correctIncorrect,
         {},
         true,
         {rgb(OLColor::incorrect()), rgb(OLColor::correct()), rgb(OLColor::incorrect()), rgb(OLColor::incorrect()),
          rgb(OLColor::incorrect())}},
        {"correct / incorrect without correct answers",
         OLChartColorType::correctIncorrect,
         {},
         false,
         QList<QList<qint64>>(5, rgb(OLColor::noValue()))},
        {"correct only",
         OLChartColorType::correctOnly,
         {},
         true,
         {rgb(OLColor::customGray4()), rgb(OLColor::correct()), rgb(OLColor::customGray4()), rgb(OLColor::customGray4()),
          rgb(OLColor::customGray4())}},
        {"correct only without correct answers",
         OLChartColorType::correctOnly,
         {},
         false,
         QList<QList<qint64>>(5, rgb(OLColor::customGray4()))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Index 1 marks "b" as correct; the empty list leaves the question without a correct
        // answer.
        const auto question = multipleChoice(QStringLiteral("Q"), {QStringLiteral("a"), QStringLiteral("b")},
                                             c.questionHasCorrect ? std::initializer_list<int>{1} : std::initializer_list<int>{});
        question->chartColors()->setColorType(c.colorType);
        question->chartColors()->setDefinedColors(c.defined);
        // The first flag chooses counts instead of shares, the second chooses bullets instead of
        // names as labels. The list at the end is the scheme, which only the scheme colour type
        // uses in these cases.
        const OLPXReviewResultsRequest request(QStringLiteral("S1"), *rows, *question, false, true, {red, green, blue});
        EXPECT_EQ(request.sessionId, QStringLiteral("S1"));
        ASSERT_EQ(request.values.size(), 5);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(request.values.at(i)->color(), c.colors.at(i)) << "row " << i;
    }

    const auto question = multipleChoice(QStringLiteral("Q"), {QStringLiteral("a")}, {});
    question->chartColors()->setColorType(OLChartColorType::scheme);
    // Shares with bullets: 3 of 4 responses give 0.75, and the count is not written at all.
    const OLPXReviewResultsRequest shares(QStringLiteral("S1"), *rows, *question, false, true, {red});
    EXPECT_EQ(encoded(*shares.values.at(0)), QStringLiteral(R"({"percent":0.75,"color":[255,0,0],"label":"A"})"));
    EXPECT_EQ(shares.values.at(2)->label(), QStringLiteral("Blue")); // no bullet: the name
    // The same rows with both flags turned round: now count is written in place of percent, and
    // the label is the name although the row has a bullet.
    const OLPXReviewResultsRequest counts(QStringLiteral("S1"), *rows, *question, true, false, {red});
    EXPECT_EQ(encoded(*counts.values.at(0)), QStringLiteral(R"({"count":3,"color":[255,0,0],"label":"Red"})"));
    EXPECT_EQ(counts.values.at(1)->label(), QStringLiteral("Green"));

    // No responses yet: every share is 0, and the body still encodes.
    const auto empty = results(0, {{"Red", "A", 0, false}});
    // The scheme is empty too, so the colour falls back to black rather than indexing into an
    // empty list.
    const OLPXReviewResultsRequest zero(QStringLiteral("S1"), *empty, *question, false, false, {});
    EXPECT_EQ(encoded(zero), QStringLiteral(R"({"id":"S1","values":[{"percent":0,"color":[0,0,0],"label":"Red"}]})"));
    EXPECT_EQ(encoded(OLPXReviewResultsRequest(QStringLiteral("S1"), OLResults(), *question, false, false, {})),
              QStringLiteral(R"({"id":"S1","values":[]})"));
    // The count has to come back as the number 3, through a decoder that builds the values without
    // question or results.
    const auto read = decoded<OLPXReviewResultsRequest>(encoded(counts));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->values.size(), 5);
    EXPECT_EQ(read->values.at(0)->count(), 3);
}

// The first half checks the conversion to whole numbers, the second which members a chart value
// needs and which types they must have.
TEST(PollingRecords, ChartValuesConvertColoursAndReadStrictly)
{
    // Each channel is multiplied by 255 and rounded, without being held to 0 to 255: 0.5 gives
    // 127.5 and so 128, 1.25 gives 318.75 and so 319, -0.125 gives -31.875 and so -32. Alpha is
    // dropped, an HSV colour is converted to RGB first, and an invalid colour comes out black.
    const struct {
        QColor color;
        QList<qint64> expected;
    } colours[] = {
        {QColor::fromRgbF(80 / 255.0, 95 / 255.0, 181 / 255.0), {80, 95, 181}},
        {QColor::fromRgbF(0.5, 0, 1, 0.2), {128, 0, 255}},
        {QColor::fromHsvF(0, 1, 1), {255, 0, 0}},
        {QColor::fromRgbF(1.25f, -0.125f, 0.5f), {319, -32, 128}},
        {QColor(), {0, 0, 0}},
    };
    for (const auto &c : colours)
        EXPECT_EQ(rgb(c.color), c.expected) << c.color.name().toStdString();

    // A null count reads as no count, and the colour list may be empty, but label and color are
    // required. A fraction among the colours, a share given as text or a colour given by name
    // refuses the value.
    const struct {
        const char *json;
        bool ok;
        std::optional<qint64> count;
    } values[] = {
        {R"({"count":null,"color":[1,2,3],"label":"A"})", true, std::nullopt},
        {R"({"count":7,"color":[],"label":""})", true, 7},
        {R"({"count":7,"color":[1,2,3]})", false, {}},
        {R"({"color":[1,2.5,3],"label":"A"})", false, {}},
        {R"({"percent":"0.5","color":[1,2,3],"label":"A"})", false, {}},
        {R"({"color":"red","label":"A"})", false, {}},
    };
    for (const auto &c : values) {
        SCOPED_TRACE(c.json);
        const auto value = decoded<OLPXChartValuePtr>(QString::fromUtf8(c.json));
        ASSERT_EQ(value.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ((*value)->count(), c.count);
            // None of the accepted rows has a percent, and it must stay absent instead of turning
            // into 0.
            EXPECT_FALSE((*value)->percent());
        }
    }
}

// Turns every question kind into the body that shows its correct answer, or into nothing when
// there is none to show.
TEST(PollingRecords, CorrectAnswerRequestsForEveryKind)
{
    // A German formatter makes the number format visible in the texts: 1.5 becomes "1,5". The hot
    // spot coordinates are JSON numbers and keep their point. The previous formatter is kept so
    // that it can be put back at the end.
    auto shared = OLNumberFormatters::sharedFormatter();
    OLNumberFormatters::setSharedFormatter(std::make_shared<OLNumberFormatters>(QLocale(QLocale::German, QLocale::Germany)));

    // Correct answers are sent as letters by position, so the indices 1 and 3 become "B" and "D".
    auto indicated = multipleChoice(QStringLiteral("Q"),
                                    {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}, {1, 3});
    indicated->setCorrectAnswerIndicators(true);
    // This question has a correct answer but its indicators are off, the next one has them on but
    // no correct answer. Either lack is enough for nothing to be sent.
    auto notIndicated = multipleChoice(QStringLiteral("Q"), {QStringLiteral("a"), QStringLiteral("b")}, {1});
    notIndicated->setCorrectAnswerIndicators(false);
    auto noneCorrect = multipleChoice(QStringLiteral("Q"), {QStringLiteral("a"), QStringLiteral("b")}, {});
    noneCorrect->setCorrectAnswerIndicators(true);
    // The two ones are the points and the response limit, spelled out only to reach the anonymous
    // flag.
    auto anonymous = multipleChoice(QStringLiteral("Q"), {QStringLiteral("a"), QStringLiteral("b")}, {0}, 1, 1, true);
    anonymous->setCorrectAnswerIndicators(true);

    // Points matter for some kinds only: a short answer worth 0 still sends its keywords, a
    // numeric question worth 0 sends nothing. Hot spot rectangles are cut to the image, 0 to 1 on
    // both axes, so {-1, 0.5, 0.5, 2} becomes (0, 0.5) to (0.5, 1). The second group is marked
    // incorrect and its rectangle is sent all the same. A shape that ends at x = -0.1 has nothing
    // left inside the image.
    const struct {
        const char *name;
        std::shared_ptr<OLQuestion> question;
        const char *json; // nullptr: nothing is sent
    } cases[] = {
        {"multiple choice", indicated, R"({"id":"S1","correctAnswerList":["B","D"]})"},
        {"anonymous multiple choice", anonymous, R"({"id":"S1","correctAnswerList":["A"]})"},
        {"indicators off", notIndicated, nullptr},
        {"no correct answer", noneCorrect, nullptr},
        {"short answer", shortAnswer({QStringLiteral("Oslo"), QStringLiteral("oslo")}, 0),
         R"({"id":"S1","correctAnswerList":["Oslo","oslo"]})"},
        {"short answer without keywords", shortAnswer({}, 2), nullptr},
        {"numeric range", numeric(OLNumericScoringMethod::range, 0, 1.5, 3, 1), R"({"id":"S1","rangeMin":"1,5","rangeMax":"3"})"},
        {"numeric value", numeric(OLNumericScoringMethod::value, 0.1, 0, 1, 1), R"({"id":"S1","correctAnswerList":["0,1"]})"},
        {"numeric without points", numeric(OLNumericScoringMethod::value, 2, 0, 1, 0), nullptr},
        {"numeric without method", numeric(std::nullopt, 2, 0, 1, 1), nullptr},
        {"hot spot", hotSpot({{rectangleShape({-1, 0.5, 0.5, 2})}, {rectangleShape({0.1, 0.1, 0.2, 0.2})}}),
         R"({"id":"S1","correctAnswerRectangles":[{"topLeft":{"x":0,"y":0.5},"bottomRight":{"x":0.5,"y":1}},)"
         R"({"topLeft":{"x":0.1,"y":0.1},"bottomRight":{"x":0.2,"y":0.2}}]})"},
        {"hot spot left of the image", hotSpot({{rectangleShape({-0.5, 0.1, -0.1, 0.4})}}), nullptr},
        {"other kind", std::make_shared<OLQuestion>(), nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The question is passed as a plain OLQuestion, so its kind has to be found at run time.
        const auto request = OLPXReviewCorrectAnswerRequest::fromQuestion(QStringLiteral("S1"), *c.question);
        ASSERT_EQ(request.has_value(), c.json != nullptr);
        if (request) {
            EXPECT_EQ(encoded(*request), QString::fromUtf8(c.json));
        }
    }
    // The formatter is shared by the whole process; left in place, it would change number texts in
    // later tests.
    OLNumberFormatters::setSharedFormatter(shared);
}

// A refusal is read as far as possible: any object gives an error, if need be of type unknown, so
// that a new or odd type does not hide that the request was refused.
TEST(PollingRecords, RefusalBodiesDecodeForgivingly)
{
    // The match is on the exact word: OVER_LIMIT_ERROR is known, OVER_LIMIT is not. A type inside
    // an array and a missing type also read as unknown. An empty optional marks bodies that are no
    // object and give no error at all.
    const struct {
        const char *json;
        std::optional<OLPXBadRequestErrorType> type;
    } single[] = {
        {R"({"type":"SESSION_IN_USE"})", OLPXBadRequestErrorType::sessionInUse},
        {R"({"type":"OVER_LIMIT_ERROR"})", OLPXBadRequestErrorType::overLimit},
        {R"({"type":"OVER_LIMIT"})", OLPXBadRequestErrorType::unknown},
        {R"({"type":["LIMIT_REACHED"]})", OLPXBadRequestErrorType::unknown},
        {R"({})", OLPXBadRequestErrorType::unknown},
        {R"(["SESSION_IN_USE"])", std::nullopt},
        {R"(Bad Request)", std::nullopt},
    };
    for (const auto &c : single) {
        SCOPED_TRACE(c.json);
        const auto error = decoded<OLPXBadRequestError>(QString::fromUtf8(c.json));
        ASSERT_EQ(error.has_value(), c.type.has_value());
        if (error) {
            EXPECT_EQ(error->type, *c.type);
        }
    }
    // The empty object stays in the list as an unknown error, so the length of the list is kept.
    const auto list = decoded<OLPXBadRequestErrors>(QStringLiteral(R"({"errors":[{"type":"OVER_LIMIT_ERROR"},{}]})"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->errors,
              (QList<OLPXBadRequestError>{{OLPXBadRequestErrorType::overLimit}, {OLPXBadRequestErrorType::unknown}}));
    EXPECT_FALSE(list->contains(OLPXBadRequestErrorType::limitReached));
    EXPECT_TRUE(decoded<OLPXBadRequestErrors>(QStringLiteral(R"({"errors":[{"type":"LIMIT_REACHED"}]})"))
                    ->contains(OLPXBadRequestErrorType::limitReached));
    // A single error is not taken for a list, and inside a list an element that is no object
    // refuses the whole.
    EXPECT_FALSE(decoded<OLPXBadRequestErrors>(QStringLiteral(R"({"type":"LIMIT_REACHED"})")));
    EXPECT_FALSE(decoded<OLPXBadRequestErrors>(QStringLiteral(R"({"errors":[1]})")));
    // An unknown type is written as the word UNKNOWN, whatever the original said, or if it said
    // nothing.
    EXPECT_EQ(encoded(*list), QStringLiteral(R"({"errors":[{"type":"OVER_LIMIT_ERROR"},{"type":"UNKNOWN"}]})"));
}

// Whatever arrives, every decoder answers with a record or nothing.
TEST(MobileRecords, HostileJsonNeverCrashesADecoder)
{
    // Gives count objects and one empty object at the end, which takes up the trailing comma:
    // array(2) is [{"type":1},{"type":1},{}].
    const auto array = [](int count) {
        QString text = QStringLiteral("[");
        for (int i = 0; i < count; ++i)
            text += QStringLiteral("{\"type\":1},");
        return text + QStringLiteral("{}]");
    };
    const QString hugeArray = array(10000);
    // The brackets are balanced, so the only thing unusual about this text is its depth.
    const QString deep = QString(100000, QLatin1Char('[')) + QString(100000, QLatin1Char(']'));
    // The order matters, because the check below goes by index: the first ten inputs are broken
    // JSON or no objects, the objects follow. A new input that is not an object has to go before
    // them and the limit of 10 has to rise. The last one holds numbers just outside 64 bits:
    // 18446744073709551616 is 2 to the power of 64, and -9223372036854775809 is one below the
    // smallest qint64.
    const QString inputs[] = {
        QString(),
        QStringLiteral("null"),
        QStringLiteral("true"),
        QStringLiteral("-1"),
        QStringLiteral("\"x\""),
        QStringLiteral("[]"),
        QStringLiteral("{"),
        QStringLiteral("{\"type\":\"ACK\"}garbage"),
        deep,
        hugeArray,
        QStringLiteral(R"({"answers":%1,"values":%1,"sessions":%1,"errors":%1,"participants":%1,"fields":%1,"responses":%1})")
            .arg(array(2000)),
        QStringLiteral(R"({"question":{"answers":[{}]},"options":[],"topLeft":{},"numberOfMessages":1e400})"),
        QStringLiteral(R"({"numberOfMessages":18446744073709551616,"elapsedTime":1e300,"responseLimit":-9223372036854775809})"),
    };
    // The lambdas give decoders of different record types one signature, so that they fit in one
    // table. Only whether a record came back is kept.
    const std::function<bool(const QString &)> decoders[] = {
        [](const QString &t) { return decoded<OLAtmosphereMessagePtr>(t).has_value(); },
        [](const QString &t) { return decoded<std::shared_ptr<OLPXAcknowledgement>>(t).has_value(); },
        [](const QString &t) { return decoded<std::shared_ptr<OLPXResponse>>(t).has_value(); },
        [](const QString &t) { return decoded<std::shared_ptr<OLPXClearResponse>>(t).has_value(); },
        [](const QString &t) { return decoded<OLPXParticipantConnectedToSessionPtr>(t).has_value(); },
        [](const QString &t) { return decoded<std::shared_ptr<OLPXParticipantLeftSession>>(t).has_value(); },
        [](const QString &t) { return decoded<OLPXSessionOptions>(t).has_value(); },
        [](const QString &t) { return decoded<OLPXCreateSessionRequest>(t).has_value(); },
        [](const QString &t) { return decoded<OLPXActiveSessions>(t).has_value(); },
        [](const QString &t) { return decoded<OLPXGetParticipantsResponse>(t).has_value(); },
        [](const QString &t) { return decoded<OLPXGetReservedSessionsResponse>(t).has_value(); },
        [](const QString &t) { return decoded<OLPXPresentationPollingRequest>(t).has_value(); },
        [](const QString &t) { return decoded<OLPXReviewResultsRequest>(t).has_value(); },
        [](const QString &t) { return decoded<OLPXReviewCorrectAnswerRequest>(t).has_value(); },
        [](const QString &t) { return decoded<OLPXBadRequestErrors>(t).has_value(); },
        [](const QString &t) { return decoded<std::shared_ptr<OLPXMultipleChoiceQuestion>>(t).has_value(); },
        [](const QString &t) { return decoded<std::shared_ptr<OLPXShortAnswerQuestion>>(t).has_value(); },
        [](const QString &t) { return decoded<std::shared_ptr<OLPXNumericResponseQuestion>>(t).has_value(); },
        [](const QString &t) { return decoded<std::shared_ptr<OLPXHotSpotQuestion>>(t).has_value(); },
        [](const QString &t) { return decoded<OLPXChartValuePtr>(t).has_value(); },
    };
    for (std::size_t i = 0; i < std::size(inputs); ++i) {
        for (std::size_t d = 0; d < std::size(decoders); ++d) {
            // Only objects can ever decode; none of these objects is a valid record of
            // the kinds that need members, and none may crash.
            const bool ok = decoders[d](inputs[i]);
            // From index 10 on, a record without required members, such as OLPXSessionOptions, may
            // well accept the object. For those inputs it is enough that the call returns.
            if (i < 10) {
                EXPECT_FALSE(ok) << "input " << i << " decoder " << d;
            }
        }
    }
}
