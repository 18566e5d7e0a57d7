/*
 * Feeds literal JSON replies to the web service records and checks which decode, what fills the
 * gaps, and which are rejected as a whole. User and course records tolerate missing keys, whereas
 * pages and result questions insist on some. Several tests encode a decoded record and read it
 * again to show that nothing is lost. Absent dates are taken from OLClock and compared with
 * readings taken around the decoding. The last test needs no JSON and builds a rectangle from a
 * shape.
 */
#include "WebServiceTestSupport.h"

#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotRectangleShape.h"
#include "BVWebService/WebServices/OLCourseListResponse.h"
#include "BVWebService/WebServices/OLCreateResultsSessionResponse.h"
#include "BVWebService/WebServices/OLEmptyCodable.h"
#include "BVWebService/WebServices/OLParticipantListResponse.h"
#include "BVWebService/WebServices/OLResultsQuestionList.h"
#include "BVWebService/WebServices/OLServerCreateCourseResponse.h"
#include "BVWebService/WebServices/OLServerUserInfo.h"
#include "BVWebService/WebServices/OLSignOutResponse.h"
#include "platform/OLClock.h"

#include <gtest/gtest.h>

namespace {
template <typename T>
auto decoded(const char *json)
{
    return OLJsonCoding::objectFromJsonString<T>(QString::fromUtf8(json));
}

// A failed encoding becomes a text that is not JSON, so it shows up as a mismatch in a comparison
// instead of an access to an empty optional.
QString encoded(const auto &record) { return OLJsonCoding::jsonString(record).value_or(QStringLiteral("<none>")); }
} // namespace

TEST(UserRecords, DecodeSparseRepliesAndFailOnWrongKinds)
{
    // Missing and null members fall back to defaults, and a role of the wrong kind or spelling
    // becomes unknown. Other members of the wrong kind fail, and a failure inside a licence or the
    // organization takes the whole user with it: an organization without hasSSO is enough, and so
    // is a date without milliseconds.
    const struct {
        const char *json;
        bool ok;
        OLServerUserRole role;
        const char *roleName;
        const char *organization;
        // Seats are summed over unexpired licences for the account product. In the row with four
        // licences, 5 and 2 count, 3 is marked expired and 7 belongs to another product, giving 7.
        // The licence with 2 seats is dated 2001 but not marked, so the flag decides and not the
        // date.
        qint64 seats;
    } cases[] = {
        {"{}", true, OLServerUserRole::unknown, "Osterlin Account", "", 0},
        {R"({"role":"PARTICIPANT"})", true, OLServerUserRole::participant, "Student Account", "", 0},
        {R"({"role":"INSTRUCTOR","organization":{"id":"o","name":"Uni","role":"MEMBER","hasSSO":true}})", true,
         OLServerUserRole::instructor, "Instructor Account", "Uni", 0},
        {R"({"role":"instructor"})", true, OLServerUserRole::unknown, "Osterlin Account", "", 0},
        {R"({"role":"ADMIN"})", true, OLServerUserRole::unknown, "Osterlin Account", "", 0},
        {R"({"role":4,"id":null,"organization":null,"licenses":null})", true, OLServerUserRole::unknown, "Osterlin Account", "",
         0},
        {R"({"licenses":[
            {"product":"OSTERLIN_ACCOUNT","type":"INSTRUCTOR","seats":5,"isExpired":false},
            {"product":"OSTERLIN_ACCOUNT","type":"INSTRUCTOR","seats":3,"isExpired":true},
            {"product":"SOMETHING","type":"INSTRUCTOR","seats":7},
            {"product":"OSTERLIN_ACCOUNT","type":"INSTRUCTOR","seats":2,"expirationDate":"2001-01-01T00:00:00.000+0000"}]})",
         true, OLServerUserRole::unknown, "Osterlin Account", "", 7},
        {R"({"id":12})", false, {}, "", "", 0},
        {R"({"firstName":true})", false, {}, "", "", 0},
        {R"({"organization":{"id":"o","name":"Uni","role":"MEMBER"}})", false, {}, "", "", 0},
        {R"({"licenses":[{"expirationDate":"2026-12-21T18:26:17+0000"}]})", false, {}, "", "", 0},
        {R"({"licenses":[{"seats":"5"}]})", false, {}, "", "", 0},
        {R"({"licenses":[{"isExpired":1}]})", false, {}, "", "", 0},
        {R"({"licenses":{}})", false, {}, "", "", 0},
        {R"("user")", false, {}, "", "", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        const auto user = decoded<OLServerUserInfoPtr>(c.json);
        ASSERT_EQ(user.has_value(), c.ok);
        if (!user)
            continue;
        EXPECT_EQ((*user)->role(), c.role);
        EXPECT_EQ((*user)->roleName(), QString::fromUtf8(c.roleName));
        EXPECT_EQ((*user)->organizationName(), QString::fromUtf8(c.organization));
        EXPECT_EQ((*user)->seatCount(), c.seats);
    }
}

TEST(UserRecords, ALicenceWithoutDateGetsTheMomentOfDecodingAndEncodingRoundTrips)
{
    // The range is widened by a millisecond at both ends, so a date rounded to whole milliseconds
    // still falls inside.
    const QDateTime before = OLClock::now().addMSecs(-1);
    const auto user = decoded<OLServerUserInfoPtr>(
        R"({"id":"u1","firstName":"Ada","lastName":"L","email":"a@x","marketType":"K12","role":"INSTRUCTOR",
            "licenses":[{"id":"l1","product":"OSTERLIN_ACCOUNT","type":"INSTRUCTOR","seats":9007199254740993}]})");
    ASSERT_TRUE(user);
    const auto license = (*user)->licenses().value(0);
    ASSERT_TRUE(license);
    EXPECT_GE(license->expirationDate(), before);
    EXPECT_LE(license->expirationDate(), OLClock::now().addMSecs(1));
    // This number is 2 to the power of 53 plus 1, which a double cannot hold. Reading it through
    // one would give a value ending in 992.
    EXPECT_EQ(license->seats(), 9007199254740993LL);

    const QString text = encoded(*user);
    // The absent organization is written as an explicit null, which the second decoding has to
    // read as no organization again.
    EXPECT_TRUE(text.contains(QLatin1String(R"("organization":null)"))) << text.toStdString();
    const auto again = decoded<OLServerUserInfoPtr>(text.toUtf8().constData());
    ASSERT_TRUE(again);
    EXPECT_EQ((*again)->osterlinId(), QStringLiteral("u1"));
    EXPECT_EQ((*again)->marketType(), QStringLiteral("K12"));
    EXPECT_EQ((*again)->role(), OLServerUserRole::instructor);
    EXPECT_FALSE((*again)->organization());
    ASSERT_EQ((*again)->licenses().size(), 1);
    // The date filled in by the first decoding is written out like one that was sent. The second
    // decoding must therefore return that same moment and not take a new one from the clock.
    EXPECT_EQ((*again)->licenses()[0]->expirationDate().toMSecsSinceEpoch(), license->expirationDate().toMSecsSinceEpoch());
    EXPECT_EQ((*again)->seatCount(), 9007199254740993LL);
}

TEST(UserRecords, EmptyAndSignOutReplies)
{
    // Any object or array is accepted whatever it holds, as the content is not looked at. A bare
    // number, string or null, an empty text and a truncated object are refused.
    for (const char *json : {"{}", R"({"a":[1,{"b":null}]})", "[]", "[1,2]"})
        EXPECT_TRUE(decoded<OLEmptyCodable>(json)) << json;
    for (const char *json : {"3", R"("x")", "null", "", "{"})
        EXPECT_FALSE(decoded<OLEmptyCodable>(json)) << json;
    EXPECT_EQ(encoded(OLEmptyCodable()), QStringLiteral("{}"));
    EXPECT_EQ(decoded<OLSignOutResponse>(R"({"callbackUrl":"https://x/"})")->callbackUrl, QStringLiteral("https://x/"));
    // The callback URL has no default, so an object without it is no valid reply.
    EXPECT_FALSE(decoded<OLSignOutResponse>("{}"));
}

TEST(CourseRecords, DecodeCoursesWithDefaultsAndPagesStrictly)
{
    // A course may be an empty object and may have null actions, but a flag given as text, a date
    // without milliseconds or an action without uri fails the whole page. The page itself needs
    // both courses and maxResults. The latter is not compared with the number of courses, as the
    // row with 120 and two courses shows, and the extra key next is ignored.
    const struct {
        const char *json;
        bool ok;
        int courses;
        qint64 maxResults;
    } cases[] = {
        {R"({"courses":[],"pagingInfo":{"maxResults":0}})", true, 0, 0},
        {R"({"courses":[{},{"name":"B","id":"2","isFavorite":true,"allowedActions":null,"lmsType":"CANVAS"}],"pagingInfo":{"maxResults":120}})",
         true, 2, 120},
        {R"({"courses":[{"allowedActions":[{"name":"view","uri":"/v"}]}],"pagingInfo":{"maxResults":1,"next":"x"}})", true, 1, 1},
        {R"({"courses":[{"isFavorite":"yes"}],"pagingInfo":{"maxResults":1}})", false, 0, 0},
        {R"({"courses":[{"lastUpdated":"2026-12-21T18:26:17+0000"}],"pagingInfo":{"maxResults":1}})", false, 0, 0},
        {R"({"courses":[{"allowedActions":[{"name":"view"}]}],"pagingInfo":{"maxResults":1}})", false, 0, 0},
        {R"({"courses":[]})", false, 0, 0},
        {R"({"courses":[],"pagingInfo":{}})", false, 0, 0},
        {R"({"pagingInfo":{"maxResults":0}})", false, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        const auto page = decoded<OLCourseListResponse>(c.json);
        ASSERT_EQ(page.has_value(), c.ok);
        if (!page)
            continue;
        EXPECT_EQ(page->courses.size(), c.courses);
        EXPECT_EQ(page->pagingInfo.maxResults, c.maxResults);
    }

    const QDateTime before = OLClock::now().addMSecs(-1);
    const auto empty = decoded<OLServerCourse>("{}");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->name.isEmpty() && empty->courseId.isEmpty() && !empty->isFavorite && empty->allowedActions.isEmpty());
    // Without lastUpdated a course gets the time of decoding, like a licence without a date.
    EXPECT_GE(empty->lastUpdated, before);

    const auto course = decoded<OLServerCourse>(
        R"({"name":"Physics","id":"c1","isFavorite":true,"syncKey":"k","allowedActions":[{"name":"a","uri":"u"}],
            "lmsType":"BB","lastUpdated":"2026-12-21T18:26:17.042+0000","status":"s","error":"e"})");
    ASSERT_TRUE(course);
    // The UTF-8 bytes are a temporary that lives until the end of this statement, long enough for
    // the decoding that reads through the pointer.
    const auto again = decoded<OLServerCourse>(encoded(*course).toUtf8().constData());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->name, course->name);
    EXPECT_EQ(again->courseId, QStringLiteral("c1"));
    EXPECT_EQ(again->lastUpdated.toMSecsSinceEpoch(), course->lastUpdated.toMSecsSinceEpoch());
    EXPECT_EQ(again->allowedActions, course->allowedActions);
    // Comparing string lists depends on order, so this fixes the sequence of the written keys as
    // well as their names.
    EXPECT_EQ(
        OLJsonCoding::encode(*course)->objectValue()->keys(),
        (QStringList{"name", "id", "isFavorite", "syncKey", "allowedActions", "lmsType", "lastUpdated", "status", "error"}));

    // The member is called courseId but is read from the key id, and a reply that uses the
    // member's name is refused.
    EXPECT_FALSE(decoded<OLServerCreateCourseResponse>(R"({"courseId":"c9"})"));
    EXPECT_EQ(decoded<OLServerCreateCourseResponse>(R"({"id":"c9"})")->courseId, QStringLiteral("c9"));
    EXPECT_FALSE(decoded<OLParticipantListResponse>(R"({"pagingInfo":{"maxResults":0}})"));
    // As with courses, an entry may be empty although the list itself must be present.
    const auto participants = decoded<OLParticipantListResponse>(R"({"participants":[{}],"pagingInfo":{"maxResults":1}})");
    ASSERT_TRUE(participants);
    EXPECT_EQ(participants->participants.size(), 1);
}

TEST(ResultsRecords, QuestionsKeepAbsentFieldsAbsent)
{
    // Only text is required, but an optional part that is present must be complete and of the
    // right kind: a range needs both ends, a corner both coordinates, an answer its isCorrect. The
    // ends of a range are not compared, so a min of 5 with a max of 1 is accepted.
    const struct {
        const char *json;
        bool ok;
    } cases[] = {
        {R"({"text":"Q"})", true},
        {R"({"text":"Q","points":2,"answers":[{"id":"a","text":"A","isCorrect":false}]})", true},
        {R"({"text":"Q","correctValue":{"min":5,"max":1},"correctAnswerRectangles":[{"topLeft":{"x":0,"y":0},"bottomRight":{"x":1,"y":0.5}}]})",
         true},
        {R"({})", false},
        {R"({"text":null})", false},
        {R"({"text":"Q","points":"2"})", false},
        {R"({"text":"Q","answers":[{"id":"a","text":"A"}]})", false},
        {R"({"text":"Q","answers":[{"id":1,"text":"A","isCorrect":true}]})", false},
        {R"({"text":"Q","correctValue":{"min":5}})", false},
        {R"({"text":"Q","correctAnswerRectangles":[{"topLeft":{"x":0},"bottomRight":{"x":1,"y":1}}]})", false},
        {R"({"text":"Q","keywords":["a",1]})", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(decoded<OLResultsQuestion>(c.json).has_value(), c.ok) << c.json;

    const auto onlyText = decoded<OLResultsQuestion>(R"({"text":"Q"})");
    // Absent members are left out of the output and not written as null, which differs from the
    // organization of a user.
    EXPECT_EQ(encoded(*onlyText), QStringLiteral(R"({"text":"Q"})"));
    const auto scored =
        decoded<OLResultsQuestion>(R"({"text":"Q","points":2,"answers":[{"id":"a","text":"A","isCorrect":true}]})");
    EXPECT_EQ(scored->points, 2.0);
    EXPECT_EQ(encoded(*scored), QStringLiteral(R"({"text":"Q","points":2,"answers":[{"id":"a","text":"A","isCorrect":true}]})"));

    OLResultsQuestion keywords;
    keywords.questionId = QStringLiteral("q1");
    keywords.text = QStringLiteral("T");
    keywords.keywords = QStringList{"x", "y"};
    // Members that were never set leave no trace here either, and questionId appears under the key
    // id.
    EXPECT_EQ(encoded(keywords), QStringLiteral(R"({"id":"q1","text":"T","keywords":["x","y"]})"));

    EXPECT_FALSE(decoded<OLResultsQuestionList>(R"({"questions":[]})"));
    // One question without text rejects the list, including the valid one before it.
    EXPECT_FALSE(decoded<OLResultsQuestionList>(R"({"pagingInfo":{"maxResults":1},"questions":[{"text":"a"},{}]})"));
    EXPECT_FALSE(decoded<OLCreateResultsSessionResponse>("{}"));
}

// Left and top are only raised to 0, and right and bottom only lowered to 1. In the second row the
// right edge goes from 1.5 to 1 while the left stays at 1.2, which puts the area outside. In the
// last row the right edge stays at -0.2, outside again. A right edge of exactly 0 still counts as
// inside, and so do crossed edges such as 0.8 and 0.2.
TEST(ResultsRecords, CorrectAreasClampOnlyTowardsTheUnitSquare)
{
    const struct {
        double left, top, right, bottom;
        double tlx, tly, brx, bry;
        bool outside;
    } cases[] = {
        {-0.1, 0.2, 0.5, 1.3, 0, 0.2, 0.5, 1, false},     {1.2, 0.1, 1.5, 0.4, 1.2, 0.1, 1, 0.4, true},
        {-0.5, 0.1, 0.0, 0.4, 0, 0.1, 0, 0.4, false},     {0.8, 0.1, 0.2, 0.4, 0.8, 0.1, 0.2, 0.4, false},
        {0.1, 0.1, -0.2, 0.4, 0.1, 0.1, -0.2, 0.4, true},
    };
    for (const auto &c : cases) {
        OLHotSpotRectangleShape shape;
        shape.setLeft(c.left);
        shape.setTop(c.top);
        shape.setRight(c.right);
        shape.setBottom(c.bottom);
        const OLPXHotSpotCorrectAnswerRectangle rectangle(shape);
        // Expected values are either the input itself or exactly 0 or 1, so the doubles can be
        // compared without a tolerance.
        EXPECT_EQ(rectangle.topLeft().x, c.tlx);
        EXPECT_EQ(rectangle.topLeft().y, c.tly);
        EXPECT_EQ(rectangle.bottomRight().x, c.brx);
        EXPECT_EQ(rectangle.bottomRight().y, c.bry);
        EXPECT_EQ(rectangle.isOutsideBounds(), c.outside) << c.left << " " << c.right;
    }
}
