#include "WebServiceTestSupport.h"

#include "BVDataObjects/Account/OLAccountInfo.h"
#include "BVWebService/WebServices/OLGatewayAPIWebService.h"
#include "BVWebService/WebServices/OLMobileResponsesHooks.h"
#include "BVWebService/WebServices/Regions/OLServerURLs.h"
#include "platform/OLCookieStore.h"
#include "platform/OLNotificationCenter.h"
#include "platform/OLQueue.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimeZone>
#include <QUrlQuery>

namespace {
// Builds the JSON of one course page. IDs count on from first, so coursePage(50, 50, 120) yields
// c50 to c99 under a maxResults of 120. The names list is indexed from 0 whatever first is, and
// when given it needs at least count entries.
QByteArray coursePage(int first, int count, qint64 maxResults, const QStringList &names = {})
{
    QByteArray courses;
    for (int i = 0; i < count; ++i) {
        const QString name = names.isEmpty() ? QStringLiteral("Course %1").arg(first + i, 3, 10, QLatin1Char('0')) : names[i];
        // A name that starts with '*' makes the course a favourite, and the star stays part of the
        // name. For other names the isFavorite key is left out instead of being sent as false.
        courses += (i ? "," : "")
                   + QStringLiteral(R"({"id":"c%1","name":"%2"%3})")
                         .arg(first + i)
                         .arg(name)
                         .arg(name.startsWith(QLatin1Char('*')) ? QStringLiteral(R"(,"isFavorite":true)") : QString())
                         .toUtf8();
    }
    return R"({"courses":[)" + courses + R"(],"pagingInfo":{"maxResults":)" + QByteArray::number(maxResults) + "}}";
}

// A request without a query gives -1, which no expected list contains, so a page request that lost
// its query cannot pass for offset 0.
int offsetOf(const FakeTransport::Request &request)
{
    return request.query ? request.query->value(QStringLiteral("offset")).toInt() : -1;
}

class GatewayWithFakeTransport : public ::testing::Test {
protected:
    // Replaces m_transport on each call, so the recorded requests belong to the gateway built
    // last. A test that loops over cases therefore starts each one with an empty record.
    std::shared_ptr<OLGatewayAPIWebService> gatewayWith(FakeTransport::Script script)
    {
        auto gateway = std::make_shared<OLGatewayAPIWebService>(QStringLiteral("http://gateway.test/"));
        m_transport = std::make_shared<FakeTransport>(std::move(script));
        gateway->setWebService(m_transport);
        return gateway;
    }
    // Gives the recorded requests in order as "METHOD path". The base address is cut off by its
    // length alone and is not compared, so the result is meaningful only for URLs that begin with
    // it.
    QStringList urls() const
    {
        QStringList list;
        for (const auto &request : m_transport->requests())
            list << request.method + QLatin1Char(' ') + request.url.mid(QStringLiteral("http://gateway.test/").size());
        return list;
    }
    // Kept by the fixture so that a test can read the requests after it has handed the transport
    // to the gateway.
    std::shared_ptr<FakeTransport> m_transport;
};
} // namespace

TEST_F(GatewayWithFakeTransport, PagesTheCourseListByOffsetUntilAStopRuleHolds)
{
    // Each case maps an offset to a reply and lists the offsets that must be asked for, in order.
    // With 120 courses the pages hold 50, 50 and min(50, 120 - 100) = 20, and no request for
    // offset 120 may follow.
    const struct {
        const char *what;
        std::function<FakeTransport::Reply(int offset)> page;
        QList<int> offsets;
        int courses;
    } cases[] = {
        {"120 in pages of 50",
         [](int o) { return FakeTransport::Reply::json(200, coursePage(o, std::min(50, 120 - o), 120)); },
         {0, 50, 100},
         120},
        {"maxResults 0", [](int o) { return FakeTransport::Reply::json(200, coursePage(o, 3, 0)); }, {0}, 3},
        {"second page fails",
         [](int o) {
             return o ? FakeTransport::Reply::json(500, "{}") : FakeTransport::Reply::json(200, coursePage(0, 50, 120));
         },
         {0, 50},
         50},
        {"a page adds nothing",
         [](int o) { return FakeTransport::Reply::json(200, coursePage(o, o ? 0 : 50, 120)); },
         {0, 50},
         50},
        {"a page does not decode",
         [](int o) {
             return o ? FakeTransport::Reply::json(200, R"({"courses":[{"isFavorite":1}]})")
                      : FakeTransport::Reply::json(200, coursePage(0, 50, 120));
         },
         {0, 50},
         50},
        {"the first page fails",
         [](int) {
             FakeTransport::Reply r;
             r.status = -1;
             r.error = OLError(QStringLiteral("OLNetworkErrorDomain"), -1004);
             return r;
         },
         {0},
         0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto gateway = gatewayWith([&c](const FakeTransport::Request &request, int) { return c.page(offsetOf(request)); });
        // Seeds one course, so that the list can be seen to be replaced. In the case where the
        // first page fails, the size must go from 1 to 0.
        gateway->setCourses({OLServerCourse()});
        std::atomic<int> posted{0};
        // Declared after the counter, since locals are destroyed in reverse order: the guard goes
        // before the counter that its callback refers to.
        OLObserverGuard observer(OLNotificationCenter::defaultCenter().addObserver(
            kNotificationCourseListUpdated, [&posted](const OLNotification &) { ++posted; }));
        Outcome<QList<OLServerCourse>> outcome;
        // The completion captures the Outcome by value and the test reads its own copy, so this
        // relies on copies sharing one state.
        gateway->getCourseList([outcome](const QList<OLServerCourse> &courses) { outcome.set(courses); });
        ASSERT_TRUE(outcome.wait());
        EXPECT_FALSE(outcome.onMainThread.load());
        // Read straight after the completion with no further wait, so the notification must
        // already have been posted by then, and once only, however many pages were fetched.
        EXPECT_EQ(posted.load(), 1);
        QList<int> offsets;
        for (const auto &request : m_transport->requests()) {
            offsets << offsetOf(request);
            EXPECT_EQ(request.url, QStringLiteral("http://gateway.test/courses"));
            EXPECT_EQ(request.header(QStringLiteral("Api-Version")), QStringLiteral("03"));
        }
        EXPECT_EQ(offsets, c.offsets);
        EXPECT_EQ(outcome.get().size(), c.courses);
        EXPECT_EQ(gateway->courses().size(), c.courses); // replaced, also after a failure
    }
}

TEST_F(GatewayWithFakeTransport, SortsFavouritesFirstThenByNameWithoutCase)
{
    auto gateway = gatewayWith([](const FakeTransport::Request &, int) {
        // The replies' order gives the IDs: "b" is c0, "*A" c1, "a" c2, "C" c3 and "*0" c4. A
        // comparison that respects case would put "C" before "a" and "b" and break the expected
        // order.
        return FakeTransport::Reply::json(200, coursePage(0, 5, 5, {"b", "*A", "a", "C", "*0"}));
    });
    Outcome<QList<OLServerCourse>> outcome;
    gateway->getCourseList([outcome](const QList<OLServerCourse> &courses) { outcome.set(courses); });
    ASSERT_TRUE(outcome.wait());
    QStringList names;
    for (const OLServerCourse &course : gateway->courses())
        names << course.name;
    EXPECT_EQ(names, (QStringList{"*0", "*A", "a", "b", "C"}));
    EXPECT_EQ(gateway->courses()[2].courseId, QStringLiteral("c2")); // "a" stays after "*A": stable
}

TEST_F(GatewayWithFakeTransport, ReadsEnrolledThenPendingParticipantsFromTheCoursesKind)
{
    // An empty lmsType selects the "manual" path with version 01, while "CANVAS" selects "managed"
    // with version 02. The enrolled reply holds two participants and the pending reply one, which
    // gives 3, or 2 when the pending request fails.
    const struct {
        const char *lmsType;
        bool pendingFails;
        QStringList urls;
        QStringList versions;
        int participants;
    } cases[] = {
        {"",
         false,
         {"GET courses/manual/a%2Fb%3F/participants/enrolled", "GET courses/manual/a%2Fb%3F/participants/pending"},
         {"01", "01"},
         3},
        {"CANVAS",
         false,
         {"GET courses/managed/a%2Fb%3F/participants/enrolled", "GET courses/managed/a%2Fb%3F/participants/pending"},
         {"02", "02"},
         3},
        {"",
         true,
         {"GET courses/manual/a%2Fb%3F/participants/enrolled", "GET courses/manual/a%2Fb%3F/participants/pending"},
         {"01", "01"},
         2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lmsType);
        auto gateway = gatewayWith([&c](const FakeTransport::Request &request, int) {
            if (request.url.endsWith(QLatin1String("pending")))
                return c.pendingFails ? FakeTransport::Reply::json(404, "{}")
                                      : FakeTransport::Reply::json(
                                          200, R"({"participants":[{"pulsaroId":"p3","id":"x"}],"pagingInfo":{"maxResults":1}})");
            return FakeTransport::Reply::json(
                200, R"({"participants":[{"firstName":"A"},{"id":"ignored"}],"pagingInfo":{"maxResults":2}})");
        });
        OLServerCourse course;
        // The slash and the question mark would otherwise change the path or start a query, so the
        // ID must arrive encoded as a%2Fb%3F, as one path segment.
        course.courseId = QStringLiteral("a/b?");
        course.lmsType = QString::fromUtf8(c.lmsType);
        Outcome<OLGatewayAPIWebService::Participants> outcome;
        gateway->getParticipants(course, [outcome](const OLGatewayAPIWebService::Participants &p) { outcome.set(p); });
        ASSERT_TRUE(outcome.wait());
        EXPECT_EQ(urls(), c.urls);
        QStringList versions;
        for (const auto &request : m_transport->requests())
            versions << request.header(QStringLiteral("Api-Version"));
        EXPECT_EQ(versions, c.versions);
        const auto participants = outcome.get();
        ASSERT_EQ(participants.size(), c.participants);
        EXPECT_EQ(participants[0]->firstName(), QStringLiteral("A"));
        // Index 2 exists only when the pending request succeeded. It must be the pending
        // participant, which proves the order of the two lists, and its osterlinId must come from
        // the "id" key and not from "pulsaroId".
        if (c.participants == 3) {
            EXPECT_EQ(participants[2]->osterlinId(), QStringLiteral("x"));
        }
    }
}

TEST_F(GatewayWithFakeTransport, CreatesAManualCourseOnlyOnStatus200)
{
    // The reply body is the same for all three statuses, so only the status decides. Even 201 with
    // a usable ID must give no course.
    const struct {
        int status;
        bool created;
    } cases[] = {{200, true}, {201, false}, {500, false}};
    // A creation's reload runs on after the completion: each one is awaited here, so that
    // none is left to post its list into a later test.
    std::atomic<int> reloads{0};
    OLObserverGuard observer(OLNotificationCenter::defaultCenter().addObserver(
        kNotificationCourseListUpdated, [&reloads](const OLNotification &) { ++reloads; }));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        reloads = 0;
        // One script serves both requests: the POST gets the status under test, and the reload's
        // GET gets an empty list, which ends after one page.
        auto gateway = gatewayWith([&c](const FakeTransport::Request &request, int) {
            if (request.method == QLatin1String("POST"))
                return FakeTransport::Reply::json(c.status, R"({"id":"new-1"})");
            return FakeTransport::Reply::json(200, coursePage(0, 0, 0));
        });
        Outcome<std::optional<OLServerCourse>> outcome;
        gateway->createManualCourse(QStringLiteral("Biology"),
                                    [outcome](const std::optional<OLServerCourse> &course) { outcome.set(course); });
        ASSERT_TRUE(outcome.wait());
        if (c.created)
            ASSERT_TRUE(waitFor([&reloads] { return reloads.load() == 1; }));
        else
            spinFor(50); // time for a reload that must not start
        EXPECT_EQ(reloads.load(), c.created ? 1 : 0);
        const auto course = outcome.get();
        ASSERT_EQ(course.has_value(), c.created);
        // Copied only after the wait for the reload, so that the record holds the GET as well as
        // the POST. Copied earlier, the count of 2 would depend on timing.
        const auto requests = m_transport->requests();
        EXPECT_EQ(requests[0].url, QStringLiteral("http://gateway.test//courses/manual"));
        EXPECT_EQ(requests[0].body, QByteArray(R"({"name":"Biology"})"));
        EXPECT_EQ(requests.size(), c.created ? 2 : 1); // a creation reloads the course list
        if (course) {
            // The reply carries only an ID, so the name must come from the argument of the call.
            // The remaining fields keep their empty defaults.
            EXPECT_EQ(course->name, QStringLiteral("Biology"));
            EXPECT_EQ(course->courseId, QStringLiteral("new-1"));
            EXPECT_TRUE(course->lmsType.isEmpty() && !course->isFavorite && course->allowedActions.isEmpty());
        }
    }

    auto gateway = gatewayWith([](const FakeTransport::Request &request, int) {
        return request.method == QLatin1String("POST") ? FakeTransport::Reply::json(200, R"({"id":"sync-1"})")
                                                       : FakeTransport::Reply::json(200, coursePage(0, 0, 0));
    });
    reloads = 0;
    Outcome<std::optional<OLServerCourse>> sync;
    // This variant returns the course directly instead of through a completion. It runs on a
    // queue, so that the test thread is free to wait, and the lambda holds the gateway to keep it
    // alive meanwhile.
    OLQueue::global()->async([sync, gateway] { sync.set(gateway->synchronousCreateCourse(QStringLiteral("Chemistry"))); });
    ASSERT_TRUE(sync.wait());
    ASSERT_TRUE(sync.get());
    EXPECT_EQ(sync.get()->courseId, QStringLiteral("sync-1"));
    // The reload is awaited for this variant too, as it may end after the course has been
    // returned.
    EXPECT_TRUE(waitFor([&reloads] { return reloads.load() == 1; }));
}

TEST_F(GatewayWithFakeTransport, NamesResultsSessionsByTheLocalDateAndTime)
{
    // The times carry an explicit zone and must be printed as they read there, whatever the zone
    // of the machine. Converted to UTC, the July time of 14:05 would come out as 06:05 PM.
    const QTimeZone zone(QByteArrayLiteral("America/New_York"));
    EXPECT_EQ(OLGatewayAPIWebService::resultsSessionName(QDateTime(QDate(2024, 7, 3), QTime(14, 5), zone),
                                                         QLocale(QStringLiteral("en_US"))),
              QStringLiteral("07-03-2024 02:05 PM"));
    // The edges of the 12-hour clock: hour 0 prints as 12 AM and hour 12 as 12 PM, never as 00.
    // The fixed locale keeps the AM and PM texts independent of the machine.
    EXPECT_EQ(OLGatewayAPIWebService::resultsSessionName(QDateTime(QDate(2026, 1, 2), QTime(0, 9), zone),
                                                         QLocale(QStringLiteral("en_US"))),
              QStringLiteral("01-02-2026 12:09 AM"));
    EXPECT_EQ(OLGatewayAPIWebService::resultsSessionName(QDateTime(QDate(2026, 1, 2), QTime(12, 0), zone),
                                                         QLocale(QStringLiteral("en_US"))),
              QStringLiteral("01-02-2026 12:00 PM"));
}

TEST_F(GatewayWithFakeTransport, FetchesTheLastPolledQuestionWithHtmlFilledIn)
{
    // The last entry of the list is the one returned: "three" out of three. No result comes from
    // an empty list, from a 404 even though its body holds a question, or from a reply without
    // pagingInfo.
    const struct {
        QByteArray reply;
        int status;
        std::optional<QString> text;
    } cases[] = {
        {R"({"pagingInfo":{"maxResults":3},"questions":[{"text":"one"},{"text":"two"},{"text":"three","answers":[{"id":"a","text":"A","isCorrect":true},{"id":"b","text":"B","html":"<b>B</b>","isCorrect":false}]}]})",
         200, QStringLiteral("three")},
        {R"({"pagingInfo":{"maxResults":0},"questions":[]})", 200, std::nullopt},
        {R"({"pagingInfo":{"maxResults":1},"questions":[{"text":"one"}]})", 404, std::nullopt},
        {R"({"questions":[{"text":"one"}]})", 200, std::nullopt},
    };
    for (const auto &c : cases) {
        auto gateway =
            gatewayWith([&c](const FakeTransport::Request &, int) { return FakeTransport::Reply::json(c.status, c.reply); });
        Outcome<std::optional<OLResultsQuestion>> outcome;
        gateway->getLastPolledQuestion(QStringLiteral("rs 1"), QStringLiteral("q-9"),
                                       [outcome](const std::optional<OLResultsQuestion> &q) { outcome.set(q); });
        ASSERT_TRUE(outcome.wait());
        // value(0) gives a default request when none was recorded, so a missing request shows up
        // as failed comparisons instead of an out-of-range access.
        const auto request = m_transport->requests().value(0);
        EXPECT_EQ(request.url, QStringLiteral("http://gateway.test/results/sessions/rs%201/questions"));
        // The question ID travels in the query, while the session ID is part of the path and has
        // its space encoded as %20.
        EXPECT_EQ(request.query, (OLQueryParameters{{QStringLiteral("questionId"), QStringLiteral("q-9")}}));
        EXPECT_EQ(request.header(QStringLiteral("Api-Version")), QStringLiteral("17"));
        const auto question = outcome.get();
        ASSERT_EQ(question.has_value(), c.text.has_value());
        // The cases without a question end here, because the checks below dereference it.
        if (!question)
            continue;
        EXPECT_EQ(question->text, *c.text);
        // Neither the question nor answer "a" has html in the reply, so both must read back as
        // empty text, while answer "b" keeps what was sent.
        EXPECT_EQ(question->html, QString());
        EXPECT_EQ(question->answers->value(0).html, QString());
        EXPECT_EQ(question->answers->value(1).html, QStringLiteral("<b>B</b>"));
    }
}

TEST_F(GatewayWithFakeTransport, EditsAQuestionWithThePathOfItsKind)
{
    using Edit =
        void (OLGatewayAPIWebService::*)(const QString &, const OLResultsQuestion &, OLGatewayAPIWebService::BoolCompletion);
    // The four edit methods share one signature, so pointers to members let a single loop drive
    // them. Only the path differs by kind; method, version and body must be the same. The statuses
    // vary to show that 200 alone means success, so 201 reports false.
    const struct {
        Edit edit;
        const char *path;
        int status;
    } cases[] = {
        {&OLGatewayAPIWebService::editMultipleChoiceQuestion, "results/sessions/rs/questions/multipleChoice/q%2F1", 200},
        {&OLGatewayAPIWebService::editHotspotQuestion, "results/sessions/rs/questions/hotspot/q%2F1", 404},
        {&OLGatewayAPIWebService::editNumericResponseQuestion, "results/sessions/rs/questions/numeric/q%2F1", 200},
        {&OLGatewayAPIWebService::editShortAnswerQuestion, "results/sessions/rs/questions/shortAnswer/q%2F1", 201},
    };
    OLResultsQuestion question;
    question.questionId = QStringLiteral("q/1");
    question.text = QStringLiteral("Which?");
    question.correctValue = OLPXCorrectValue(1, 2);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        auto gateway =
            gatewayWith([&c](const FakeTransport::Request &, int) { return FakeTransport::Reply::json(c.status, "{}"); });
        Outcome<bool> outcome;
        ((*gateway).*(c.edit))(QStringLiteral("rs"), question, [outcome](bool ok) { outcome.set(ok); });
        ASSERT_TRUE(outcome.wait());
        EXPECT_EQ(outcome.get(), c.status == 200);
        EXPECT_EQ(urls(), QStringList{QStringLiteral("PUT ") + QString::fromUtf8(c.path)});
        EXPECT_EQ(m_transport->requests()[0].header(QStringLiteral("Api-Version")), QStringLiteral("16"));
        // Compared byte for byte, so key order and the escaped slash count. Fields that were not
        // set, such as the answers, must be left out. The ID is plain in the body but encoded as
        // q%2F1 in the path.
        EXPECT_EQ(m_transport->requests()[0].body,
                  QByteArray(R"({"id":"q\/1","text":"Which?","correctValue":{"min":1,"max":2}})"));
    }
    // Without a question ID: no request, and one completion with false.
    auto gateway = gatewayWith([](const FakeTransport::Request &, int) { return FakeTransport::Reply::json(200, "{}"); });
    Outcome<bool> refused;
    question.questionId.reset();
    gateway->editHotspotQuestion(QStringLiteral("rs"), question, [refused](bool ok) { refused.set(ok); });
    // Runs for a fixed time instead of waiting for the completion, so that a second completion or
    // a late request would still be seen by the checks below.
    spinFor(100);
    EXPECT_EQ(refused.calls.load(), 1);
    EXPECT_FALSE(refused.get());
    EXPECT_EQ(m_transport->requestCount(), 0);
}

// Against the stand-in: cookies, the account, settings and results sessions.
class GatewayOnStandin : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests may use m_region without
    // checking it for null.
    void SetUp() override
    {
        ASSERT_TRUE(m_standin.isRunning()) << m_standin.output().toStdString();
        resetWebServiceState();
        m_region = m_standin.region();
        ASSERT_TRUE(m_region);
        OLServerURLs::setCurrentRegion(m_region);
    }
    void TearDown() override { resetWebServiceState(); }

    // The address under which the tests look up cookies after a sign-in or sign-out.
    QUrl accountUrl() const { return QUrl(m_region->osterlinAccountUrl()); }
    static std::shared_ptr<OLGatewayAPIWebService> gateway() { return OLGatewayAPIWebService::sharedInstance(); }
    int count(const QString &path) { return int(m_standin.requests(QStringLiteral("api"), path).size()); }

    HostedStandin m_standin;
    OLRegionPtr m_region;
};

TEST_F(GatewayOnStandin, RefusedCookiesAreRemovedAgain)
{
    QNetworkCookie refused("osterlin_session", "not-a-sign-in");
    Outcome<std::pair<bool, QList<QNetworkCookie>>> outcome;
    gateway()->checkAuthentication({refused}, [outcome](bool ok, const QList<QNetworkCookie> &cookies) {
        outcome.set({ok, cookies});
    });
    ASSERT_TRUE(outcome.wait());
    EXPECT_FALSE(outcome.get().first);
    EXPECT_TRUE(outcome.get().second.isEmpty());
    // An empty store alone would also fit a cookie that was never stored. The recorded request at
    // the end of the test rules that out: the cookie was sent first and removed after the refusal.
    EXPECT_TRUE(OLCookieStore::shared().cookies(accountUrl()).isEmpty());
    EXPECT_FALSE(OLAccountInfo::sharedInfo()->account());
    // The refused request did carry the cookie.
    const auto users = m_standin.requests(QStringLiteral("api"), QStringLiteral("account-api/users"));
    ASSERT_EQ(users.size(), 1);
    EXPECT_TRUE(OLJsonCoding::jsonString(users[0])->contains(QLatin1String("osterlin_session=not-a-sign-in")));
}

TEST_F(GatewayOnStandin, AcceptedCookiesCompleteTheSignInAndReloadTheCourses)
{
    // Set up before the sign-in, because completing it reloads the courses. The server's order is
    // Zoology, Algebra, so finding Algebra first shows that the list was sorted on arrival.
    m_standin.control(
        "POST", QStringLiteral("courses"),
        R"({"userId":"instructor-1","courses":[{"id":"c1","name":"Zoology"},{"id":"c2","name":"Algebra","isFavorite":true}]})");
    const QNetworkCookie cookie("osterlin_session", m_standin.signIn().toUtf8());
    std::atomic<int> posted{0};
    OLObserverGuard observer(OLNotificationCenter::defaultCenter().addObserver(kNotificationCourseListUpdated,
                                                                               [&posted](const OLNotification &) { ++posted; }));
    Outcome<std::pair<bool, QList<QNetworkCookie>>> outcome;
    gateway()->checkAuthentication({cookie}, [outcome](bool ok, const QList<QNetworkCookie> &cookies) {
        outcome.set({ok, cookies});
    });
    ASSERT_TRUE(outcome.wait());
    EXPECT_TRUE(outcome.get().first);
    ASSERT_EQ(outcome.get().second.size(), 1);
    EXPECT_EQ(outcome.get().second[0].value(), cookie.value());
    // An accepted sign-in asks for the user twice, where a refused one asks once.
    EXPECT_EQ(count(QStringLiteral("account-api/users")), 2);
    // The completion comes after the course reload, so the courses can be read below without
    // another wait.
    EXPECT_EQ(posted.load(), 1);
    const auto account = OLAccountInfo::sharedInfo()->account();
    ASSERT_TRUE(account);
    EXPECT_EQ(account->osterlinId(), QStringLiteral("instructor-1"));
    EXPECT_EQ(account->organizationName(), QStringLiteral("Example University"));
    const auto courses = gateway()->courses();
    ASSERT_EQ(courses.size(), 2);
    EXPECT_EQ(courses[0].name, QStringLiteral("Algebra"));
}

TEST_F(GatewayOnStandin, AFailedSignInSignsOutAndClearsBothURLsCookies)
{
    // An account is set beforehand, so that its absence afterwards shows that it was cleared.
    OLAccountInfo::sharedInfo()->setAccount(
        *OLJsonCoding::objectFromJsonString<OLServerUserInfoPtr>(QStringLiteral(R"({"id":"old"})")));
    std::atomic<bool> lastRunSessionCleared{false};
    // The mobile-response service's own handler comes back afterwards: later tests rely on it.
    const auto restore =
        qScopeGuard([previous = OLMobileResponsesHooks::setClearLastRunSessionHandler([&] { lastRunSessionCleared = true; })] {
            OLMobileResponsesHooks::setClearLastRunSessionHandler(previous);
        });
    storeSignInCookie(QStringLiteral("expired-sign-in")); // for 127.0.0.1: both URLs' host
    Outcome<bool> outcome;
    // No cookies are passed in, so the expired one in the store is what the server gets to see.
    // The completion folds both arguments into one value: false means that the sign-in failed and
    // that no cookies were handed back.
    gateway()->completeSignIn(
        {}, [outcome](bool ok, const QList<QNetworkCookie> &cookies) { outcome.set(ok || !cookies.isEmpty()); });
    ASSERT_TRUE(outcome.wait());
    EXPECT_FALSE(outcome.get());
    EXPECT_TRUE(lastRunSessionCleared);
    EXPECT_FALSE(OLAccountInfo::sharedInfo()->account());
    EXPECT_EQ(count(QStringLiteral("authentication/signOut")), 1);
    EXPECT_TRUE(OLCookieStore::shared().cookies(accountUrl()).isEmpty());
    EXPECT_TRUE(OLCookieStore::shared().cookies(QUrl(m_region->apiServerUrl())).isEmpty());
}

TEST_F(GatewayOnStandin, SignOutClearsLocallyAlsoWhenTheServerCannotBeReached)
{
    storeSignInCookie(m_standin.signIn());
    OLAccountInfo::sharedInfo()->setAccount(*OLJsonCoding::objectFromJsonString<OLServerUserInfoPtr>(QStringLiteral("{}")));
    // The fault resets the connection for the sign-out request, so the gateway gets no answer. The
    // cookie and the account were set first, to leave something to clear.
    m_standin.addFault(R"({"service":"api","path":"authentication/signOut","kind":"reset","count":-1})");
    Outcome<bool> outcome;
    // The completion takes no arguments, so the stored true says only that it was called.
    gateway()->signOut([outcome] { outcome.set(true); });
    ASSERT_TRUE(outcome.wait());
    EXPECT_FALSE(OLAccountInfo::sharedInfo()->account());
    EXPECT_TRUE(OLCookieStore::shared().cookies(accountUrl()).isEmpty());
}

TEST_F(GatewayOnStandin, WritesAndReadsTheSettingsDocument)
{
    storeSignInCookie(m_standin.signIn());
    // Holds a key under a name such as "futureKey" and an array of mixed types, and must come back
    // equal as a whole: the settings are carried as plain JSON and unknown keys are not dropped.
    const OLJsonValue document(
        OLJsonObject{{QStringLiteral("countdownTimeZP"), 30}, {QStringLiteral("futureKey"), OLJsonArray{1, "x"}}});
    Outcome<bool> written;
    gateway()->writeSettings(document, QStringLiteral("ridodivuzudozozo"), [written](bool ok) { written.set(ok); });
    ASSERT_TRUE(written.wait());
    EXPECT_TRUE(written.get());

    Outcome<std::optional<OLJsonValue>> read;
    gateway()->readSettings<OLJsonValue>(QStringLiteral("ridodivuzudozozo"),
                                         [read](const std::optional<OLJsonValue> &v) { read.set(v); });
    ASSERT_TRUE(read.wait());
    EXPECT_EQ(read.get(), std::optional<OLJsonValue>(document));

    // Another shape than the caller's record, a missing document, a 201 on write.
    Outcome<std::optional<OLServerCourse>> wrongShape;
    m_standin.control("POST", QStringLiteral("settings"), R"({"userId":"instructor-1","name":"other","document":[1,2]})");
    // The template argument decides what the document is decoded as. The stored array [1,2] cannot
    // become a course, so the result is empty, just as for a document that does not exist.
    gateway()->readSettings<OLServerCourse>(QStringLiteral("other"), [wrongShape](const auto &v) { wrongShape.set(v); });
    ASSERT_TRUE(wrongShape.wait());
    EXPECT_FALSE(wrongShape.get());
    Outcome<std::optional<OLJsonValue>> missing;
    gateway()->readSettings<OLJsonValue>(QStringLiteral("none"), [missing](const auto &v) { missing.set(v); });
    ASSERT_TRUE(missing.wait());
    EXPECT_FALSE(missing.get());
    // Added last, because it would also catch the first write above, which has to reach the real
    // settings path.
    m_standin.addFault(R"({"service":"api","path":"userSettings/*","method":"POST","kind":"status","status":201,"body":"{}"})");
    Outcome<bool> created;
    gateway()->writeSettings(document, QStringLiteral("ridodivuzudozozo"), [created](bool ok) { created.set(ok); });
    ASSERT_TRUE(created.wait());
    EXPECT_FALSE(created.get());
}

TEST_F(GatewayOnStandin, PagesRealCourseListsAndCreatesCourses)
{
    QByteArray courses;
    // The numbers are padded to three digits, from c000 to c119, so that sorting by name keeps the
    // numeric order.
    for (int i = 0; i < 120; ++i)
        courses += (i ? "," : "") + QStringLiteral(R"({"id":"c%1","name":"Course %1"})").arg(i, 3, 10, QLatin1Char('0')).toUtf8();
    m_standin.control("POST", QStringLiteral("courses"), R"({"userId":"instructor-1","courses":[)" + courses + "]}");
    storeSignInCookie(m_standin.signIn());
    Outcome<QList<OLServerCourse>> listed;
    gateway()->getCourseList([listed](const QList<OLServerCourse> &list) { listed.set(list); });
    ASSERT_TRUE(listed.wait());
    EXPECT_EQ(listed.get().size(), 120);
    // Collected before a course is created, since the reload after a creation adds further
    // requests to the same path. 120 courses in pages of 50 need the offsets 0, 50 and 100.
    QStringList targets;
    for (const OLJsonValue &entry : m_standin.requests(QStringLiteral("api"), QStringLiteral("courses")))
        targets << entry.objectValue()->value(QStringLiteral("target"))->stringValue().value_or(QString());
    EXPECT_EQ(targets, (QStringList{"/courses?offset=0", "/courses?offset=50", "/courses?offset=100"}));

    Outcome<std::optional<OLServerCourse>> sync;
    OLQueue::global()->async([sync] { sync.set(gateway()->synchronousCreateCourse(QStringLiteral("New course"))); });
    ASSERT_TRUE(sync.wait());
    ASSERT_TRUE(sync.get());
    EXPECT_FALSE(sync.get()->courseId.isEmpty());
    // The course is returned before the list is sure to be up to date, so the growth from 120 to
    // 121 has to be awaited.
    EXPECT_TRUE(waitFor([&] { return gateway()->courses().size() == 121; }));
}

TEST_F(GatewayOnStandin, CreatesRenamesAndDeletesAResultsSession)
{
    storeSignInCookie(m_standin.signIn());
    Outcome<std::pair<QString, QString>> created;
    gateway()->createResultsSession([created](const QString &id, const QString &name) { created.set({id, name}); });
    ASSERT_TRUE(created.wait());
    const auto [id, name] = created.get();
    // Stops the test at once, as the ID is used in the paths of the calls that follow.
    ASSERT_FALSE(id.isEmpty());
    // The name is made from the current time, so only its shape can be checked. The last part
    // accepts any text without spaces, as no locale is fixed here.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d\d-\d\d-\d{4} \d\d:\d\d \S+$)")).match(name).hasMatch())
        << name.toStdString();

    Outcome<bool> renamed;
    gateway()->renameResultsSession(id, QStringLiteral("Week 1"), [renamed](bool ok) { renamed.set(ok); });
    ASSERT_TRUE(renamed.wait());
    EXPECT_TRUE(renamed.get());
    // Looks at the server's own state, because the completion's true does not show that the new
    // name was stored.
    const auto state = m_standin.control("GET", QStringLiteral("resultsSessions"));
    ASSERT_TRUE(state);
    EXPECT_TRUE(OLJsonCoding::jsonString(*state)->contains(QLatin1String(R"("name":"Week 1")")));

    Outcome<bool> deleted;
    gateway()->deleteResultsSession(id, [deleted](bool ok) { deleted.set(ok); });
    ASSERT_TRUE(deleted.wait());
    EXPECT_TRUE(deleted.get());
    Outcome<bool> again;
    // The same ID a second time: the session is gone, and that must be reported as false and not
    // taken for a successful deletion.
    gateway()->deleteResultsSession(id, [again](bool ok) { again.set(ok); });
    ASSERT_TRUE(again.wait());
    EXPECT_FALSE(again.get());
    // A status of 204 must also give false, so for deletion too only 200 counts as success.
    m_standin.addFault(R"({"service":"api","path":"results/sessions/*","method":"DELETE","kind":"status","status":204})");
    Outcome<bool> noContent;
    gateway()->deleteResultsSession(id, [noContent](bool ok) { noContent.set(ok); });
    ASSERT_TRUE(noContent.wait());
    EXPECT_FALSE(noContent.get());
}

TEST_F(GatewayOnStandin, SendsAnEditedQuestionBackWhole)
{
    storeSignInCookie(m_standin.signIn());
    m_standin.control(
        "POST", QStringLiteral("resultsSessions"),
        R"({"userId":"instructor-1","id":"rs-1","name":"S","questions":[{"id":"q1","text":"Pick","answers":[{"id":"a","text":"A","isCorrect":false}]}]})");
    Outcome<std::optional<OLResultsQuestion>> fetched;
    gateway()->getLastPolledQuestion(QStringLiteral("rs-1"), QStringLiteral("q1"), [fetched](const auto &q) { fetched.set(q); });
    ASSERT_TRUE(fetched.wait());
    auto question = fetched.get();
    // Both the question and its answers may be absent, and the next line dereferences both.
    ASSERT_TRUE(question && question->answers);
    (*question->answers)[0].isCorrect = true;
    Outcome<bool> edited;
    // The fetched question goes back with one flag changed and its other fields as they were read.
    gateway()->editMultipleChoiceQuestion(QStringLiteral("rs-1"), *question, [edited](bool ok) { edited.set(ok); });
    ASSERT_TRUE(edited.wait());
    EXPECT_TRUE(edited.get());
    const auto state = m_standin.control("GET", QStringLiteral("resultsSessions"));
    ASSERT_TRUE(state);
    // The only answer was stored with isCorrect false, so a true in the server's state can only
    // come from the edit.
    EXPECT_TRUE(OLJsonCoding::jsonString(*state)->contains(QLatin1String(R"("isCorrect":true)")));
}
