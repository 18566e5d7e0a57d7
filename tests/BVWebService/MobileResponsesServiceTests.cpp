/*
 * Runs the mobile-responses service against a HostedStandin server and follows polling sessions
 * from sign-in through sockets, responses and questions to the close. The fixture gives each test
 * a fresh service pointed at that server and a NotificationLog that records what the service
 * posts. A test shapes the server with control(), calls the service, and then compares the
 * completion's result, the logged notifications and the server's own record of sessions, sockets,
 * frames and uploads. Server settings have to be posted before the call they should affect.
 * Several tests shorten waits through OLClock, whose scale and offset outlive a test and are
 * therefore put back in TearDown.
 */
#include "WebServiceTestSupport.h"

#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotImage.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLNumericResponseQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLPriorityRankingQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLShortAnswerQuestion.h"
#include "BVDataObjects/DataObjects/Responses/OLResponse.h"
#include "BVDataObjects/DataObjects/Results/OLResults.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "BVWebService/WebServices/OLMobileResponsesHooks.h"
#include "BVWebService/WebServices/Regions/OLServerURLs.h"
#include "platform/OLClock.h"
#include "platform/OLNotificationCenter.h"
#include "platform/OLWebSocket.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <mutex>

namespace {

// Every mobile-response notification in order, and the responses by device.
class NotificationLog {
public:
    // Registers one observer and filters by name prefix inside it, so that notifications of
    // different names land in a single list. Tests rely on that list to compare which of two
    // notifications came first.
    NotificationLog()
    {
        m_token = OLNotificationCenter::defaultCenter().addObserver(QString(), [this](const OLNotification &n) {
            if (!n.name.startsWith(QLatin1String("OLMobileResponses")))
                return;
            // Notifications can arrive while a test is polling the log, so the callback and the
            // accessors take the same mutex.
            std::lock_guard lock(m_mutex);
            m_names << n.name;
            if (n.name == kNotificationMobileResponsesResponse) {
                // The pointer form of any_cast gives null when the payload has another type; the
                // name is then still counted, but no response is stored.
                if (const auto *r = std::any_cast<std::shared_ptr<OLResponse>>(&n.object)) {
                    const auto &response = *r;
                    QString text = response->response();
                    // A point response takes the place of the text: x 0.25 and y 0.5 are stored as
                    // "(0.25,0.5)".
                    if (response->pointResponse())
                        text = QStringLiteral("(%1,%2)").arg(response->pointResponse()->x).arg(response->pointResponse()->y);
                    // The last response of a device wins. A later clear does not remove the entry,
                    // because it arrives under another notification name.
                    m_latest[response->deviceId()] = text;
                    ++m_deliveries[response->deviceId()];
                }
            }
            // Keeps one flag per disconnect, so a test can check both how many there were and what
            // each one reported.
            if (n.name == kNotificationMobileResponsesDisconnected) {
                if (const auto *clean = std::any_cast<bool>(&n.object))
                    m_disconnectedClean << *clean;
            }
        });
    }
    // The callback holds a raw this pointer, so it must be unregistered before the members it
    // writes to are destroyed.
    ~NotificationLog() { OLNotificationCenter::defaultCenter().removeObserver(m_token); }

    // Counts since the log was created and never resets. Tests that loop over cases therefore
    // compare with a count taken beforehand.
    int count(const QString &name)
    {
        std::lock_guard lock(m_mutex);
        return int(m_names.count(name));
    }
    // Hands out a copy made under the lock, so the caller can search it while new notifications
    // are being added.
    QStringList names()
    {
        std::lock_guard lock(m_mutex);
        return m_names;
    }
    QMap<QString, QString> latest()
    {
        std::lock_guard lock(m_mutex);
        return m_latest;
    }
    QMap<QString, int> deliveries()
    {
        std::lock_guard lock(m_mutex);
        return m_deliveries;
    }
    QList<bool> disconnectedClean()
    {
        std::lock_guard lock(m_mutex);
        return m_disconnectedClean;
    }

private:
    OLNotificationCenter::Token m_token;
    std::mutex m_mutex;
    QStringList m_names;
    QMap<QString, QString> m_latest;
    QMap<QString, int> m_deliveries;
    QList<bool> m_disconnectedClean;
};

// Converts by writing the value to text and parsing it again. A missing value, a failed write or
// JSON that is not an object all give an empty object, on which lookups return defaults such as
// false, 0 or an empty array.
QJsonObject parse(const std::optional<OLJsonValue> &value)
{
    if (!value)
        return {};
    const auto text = OLJsonWriter::write(*value);
    return text ? QJsonDocument::fromJson(*text).object() : QJsonObject();
}

QByteArray json(const QJsonObject &object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

// Holds the server, the service under test and the log, together with helpers that turn
// callback-based calls into blocking ones.
class MobileResponsesService : public ::testing::Test {
protected:
    // Shared state is reset first, then the region and sign-in cookie are set, and the service is
    // created last so that it starts with both in place. A failed assertion here makes GoogleTest
    // skip the test body.
    void SetUp() override
    {
        resetWebServiceState();
        ASSERT_TRUE(m_standin.isRunning());
        OLServerURLs::setCurrentRegion(m_standin.region());
        storeSignInCookie(m_standin.signIn());
        service = OLMobileResponsesWebService::create(m_standin.url(QStringLiteral("polling")));
    }
    // Disconnects before the clock and shared state are put back, so that the connection does not
    // go on working across the change.
    void TearDown() override
    {
        service->atmosphereService()->disconnect();
        // Without this, a scale of 0.1 set by one test would shorten the service's waits in the
        // tests that follow.
        OLClock::setScale(1.0);
        OLClock::resetOffset();
        resetWebServiceState();
    }

    // Posts a JSON body to the server's control interface and returns its answer as an object,
    // empty if there is none.
    QJsonObject control(const QString &path, const QJsonObject &body = {})
    {
        return parse(m_standin.control("POST", path, json(body)));
    }
    QJsonObject get(const QString &path) { return parse(m_standin.control("GET", path)); }
    // Searches the server's session list by id. An unknown id gives an empty object, so its flags
    // read as false and its lists as empty.
    QJsonObject sessionState(const QString &id)
    {
        for (const QJsonValue s : get(QStringLiteral("polling/state")).value(QStringLiteral("sessions")).toArray())
            if (s.toObject().value(QStringLiteral("id")).toString() == id)
                return s.toObject();
        return {};
    }
    // Counts the frames of one type that the server has received from the client. The number only
    // grows while frames are recorded, so a test takes it before an action and compares
    // afterwards.
    int framesIn(const QString &type)
    {
        return int(
            get(QStringLiteral("polling/frames?direction=in&type=") + type).value(QStringLiteral("frames")).toArray().size());
    }

    // A timeout gives false, just like a refused authentication.
    bool authenticate()
    {
        Outcome<bool> done;
        // The callback owns its own copy of the Outcome, so one that fires after the wait has
        // timed out does not touch a dead local variable.
        service->authenticate([done](bool ok) { done.set(ok); });
        return done.wait() && done.get();
    }
    // Creates a session without a course and also checks that the completion ran exactly once.
    OLPXCreateSessionResult createSession(const QString &id, int timeoutMs = 10000)
    {
        Outcome<OLPXCreateSessionResult> done;
        // Set beforehand so that a completion that never comes reads as a failure and not as an
        // unset value.
        done.value = OLPXCreateSessionResult::unknownError;
        service->createSession(id, std::nullopt, [done](OLPXCreateSessionResult r) { done.set(r); });
        EXPECT_TRUE(done.wait(timeoutMs));
        EXPECT_EQ(done.calls.load(), 1);
        return done.get();
    }
    bool running(const QString &id) { return createSession(id) == OLPXCreateSessionResult::success; }
    // Passes a bool callback to the given starter and blocks until it fires. Both a timeout and a
    // reported failure give false. Callers use a generic lambda, so the callback's type need not
    // be spelled out.
    template <typename F>
    bool call(F &&start, int timeoutMs = 10000)
    {
        Outcome<bool> done;
        start([done](bool ok) { done.set(ok); });
        return done.wait(timeoutMs) && done.get();
    }

    HostedStandin m_standin;
    std::shared_ptr<OLMobileResponsesWebService> service;
    // Shared, so that a completion that outlives the test still finds it.
    std::shared_ptr<NotificationLog> m_log = std::make_shared<NotificationLog>();
    // Refers to the object owned by m_log and must be declared after it, since members are
    // initialised in declaration order.
    NotificationLog &log = *m_log;
};

// Follows one session from authentication to its end, then repeats the end with a course to show
// when a session is offered again.
TEST_F(MobileResponsesService, CreatesSessionConfirmsItsSocketAndEndsIt)
{
    ASSERT_TRUE(authenticate());
    EXPECT_TRUE(service->connected());
    EXPECT_TRUE(service->isTokenRefreshRunning());
    ASSERT_EQ(createSession(QStringLiteral("S-1")), OLPXCreateSessionResult::success);

    const auto session = service->currentSession();
    ASSERT_TRUE(session);
    // The presenter URL is the service's base URL, a fixed path and the session id as its last
    // segment.
    EXPECT_EQ(session->webSocketUrl,
              m_standin.url(QStringLiteral("polling")) + QStringLiteral("polling-server/legacy/pollingPresenter/S-1"));
    EXPECT_FALSE(session->pollingSessionId.isEmpty());
    EXPECT_TRUE(service->atmosphereService()->isHeartbeatRunning());
    EXPECT_TRUE(waitFor([&] { return framesIn(QStringLiteral("HEARTBEAT")) >= 1; })) << "the first heartbeat follows SOCKET_OPEN";
    EXPECT_EQ(log.count(kNotificationMobileResponsesConnected), 1);
    EXPECT_TRUE(sessionState(QStringLiteral("S-1")).value(QStringLiteral("presenterConnected")).toBool());

    // The socket went up with the sign-in cookie.
    const QJsonArray sockets = get(QStringLiteral("polling/sockets")).value(QStringLiteral("sockets")).toArray();
    ASSERT_FALSE(sockets.isEmpty());
    EXPECT_TRUE(QJsonDocument(sockets.last().toObject().value(QStringLiteral("headers")).toArray())
                    .toJson()
                    .contains("osterlin_session"));

    // Taken by someone else: the refusal's type decides.
    control(QStringLiteral("faults"), {{"service", "polling"},
                                       {"path", "instructor-polling/legacy/sessionApi/create"},
                                       {"kind", "status"},
                                       {"status", 400},
                                       {"body", "{\"type\":\"SESSION_NOT_AVAILABLE\"}"}});
    EXPECT_EQ(createSession(QStringLiteral("S-2")), OLPXCreateSessionResult::sessionNotAvailable);

    Outcome<bool> ended;
    // The refused S-2 has not replaced the current session, so this ends S-1; the check of S-1's
    // active flag further down confirms it.
    service->endSession(QStringLiteral("Kept"), false, [ended] { ended.set(true); });
    ASSERT_TRUE(ended.wait());
    EXPECT_TRUE(waitFor([&] { return log.count(kNotificationMobileResponsesSessionEnded) == 1; }));
    EXPECT_FALSE(service->currentSession());
    EXPECT_FALSE(service->connected());
    EXPECT_FALSE(service->isTokenRefreshRunning());
    EXPECT_FALSE(service->lastRunSession()) << "no course, so nothing to offer again";
    // Comparing the whole list requires exactly one disconnect, and that one marked clean; a
    // second disconnect would fail here.
    EXPECT_EQ(log.disconnectedClean(), QList<bool>{true});
    EXPECT_FALSE(sessionState(QStringLiteral("S-1")).value(QStringLiteral("active")).toBool());
    const QStringList names = log.names();
    // Both names are known to be present by now, so neither index is -1 and the comparison really
    // tells the order.
    EXPECT_LT(names.indexOf(kNotificationMobileResponsesDisconnected), names.indexOf(kNotificationMobileResponsesSessionEnded));

    // With a course the results session is kept under the given name and offered again.
    OLServerCourse course;
    course.courseId = QStringLiteral("course-7");
    Outcome<OLPXCreateSessionResult> created;
    service->createSession(QStringLiteral("S-3"), course, [created](OLPXCreateSessionResult r) { created.set(r); });
    ASSERT_TRUE(created.wait());
    ASSERT_EQ(created.get(), OLPXCreateSessionResult::success);
    EXPECT_EQ(sessionState(QStringLiteral("S-3")).value(QStringLiteral("courseId")).toString(), QStringLiteral("course-7"));
    // Has to be read before endSession, which leaves no current session to take the id from.
    const QString resultsId = service->currentSession()->pollingSessionId;
    Outcome<bool> endedAgain;
    service->endSession(QStringLiteral("Week 3"), false, [endedAgain] { endedAgain.set(true); });
    ASSERT_TRUE(endedAgain.wait());
    ASSERT_TRUE(service->lastRunSession());
    EXPECT_EQ(service->lastRunSession()->sessionName, QStringLiteral("Week 3"));
    // Id and name must match within the same entry, so a results session that merely has the same
    // name does not count.
    bool renamed = false;
    for (const QJsonValue r : get(QStringLiteral("resultsSessions")).value(QStringLiteral("resultsSessions")).toArray())
        renamed |= r.toObject().value(QStringLiteral("id")).toString() == resultsId
                   && r.toObject().value(QStringLiteral("name")).toString() == QStringLiteral("Week 3");
    EXPECT_TRUE(renamed);
}

// Goes through three ways in which a socket fails to be confirmed and checks that the loss is
// posted before the completion reports failure.
TEST_F(MobileResponsesService, UnconfirmedOrDeniedOpenReportsTheLossBeforeTheFailure)
{
    OLClock::setScale(0.1); // the 15 s watchdog takes 1.5 s
    struct Case {
        const char *name;
        QJsonObject config;
    };
    const QList<Case> cases = {
        {"no SOCKET_OPEN", {{"sendSocketOpen", false}}},
        {"SOCKET_DENIED", {{"socketDenied", true}}},
        {"upgrade refused with 401", {{"refuseUpgradeStatus", 401}}},
    };
    int n = 0;
    for (const Case &c : cases) {
        control(QStringLiteral("polling/config"), c.config);
        // The log runs on across the cases, so each case measures its own increase: with 0 losses
        // before, the completion must see 1.
        const int lostBefore = log.count(kNotificationMobileResponsesLostConnection);
        // Starts at -1, which no real count can equal, and is shared so that a late completion
        // still has somewhere to write.
        auto lostAtCompletion = std::make_shared<std::atomic<int>>(-1);
        Outcome<OLPXCreateSessionResult> done;
        service->createSession(QStringLiteral("W-%1").arg(++n), std::nullopt,
                               [done, lostAtCompletion, logs = m_log](OLPXCreateSessionResult r) {
                                   *lostAtCompletion = logs->count(kNotificationMobileResponsesLostConnection);
                                   // The loss count is taken before the Outcome is set. Counting
                                   // after the wait would also accept a loss posted after the
                                   // completion.
                                   done.set(r);
                               });
        ASSERT_TRUE(done.wait(8000)) << c.name;
        EXPECT_EQ(done.get(), OLPXCreateSessionResult::unknownError) << c.name;
        EXPECT_EQ(lostAtCompletion->load(), lostBefore + 1) << c.name;
        // The session stays current although its creation was reported as failed.
        EXPECT_TRUE(service->currentSession()) << c.name;
        // At this scale 800 ms stands for 8 s of service time, room for a second completion or
        // another socket to show up.
        spinFor(800);
        EXPECT_EQ(done.calls.load(), 1) << c.name;
        // At most one and not exactly one, because in the refused case no socket needs to have
        // opened.
        EXPECT_EQ(int(sessionState(QStringLiteral("W-%1").arg(n)).value(QStringLiteral("socketsOpened")).toInt()) <= 1, true)
            << c.name;
        // Drops this case's server settings so they do not add to the next one's, and signs in
        // again so that the next case has a cookie issued after the reset.
        control(QStringLiteral("reset"));
        storeSignInCookie(m_standin.signIn());
    }
}

// Breaks an established session for good, then checks how long it is still offered and that it can
// be brought back.
TEST_F(MobileResponsesService, DroppedSocketsReconnectUntilTheSeriesRunsOut)
{
    OLClock::setScale(0.1);
    ASSERT_TRUE(running(QStringLiteral("R-1")));
    // The refusal must be in place before the drop, or the first reconnect would succeed and no
    // loss would be posted.
    control(QStringLiteral("polling/config"), {{"refuseUpgradeStatus", 503}});
    control(QStringLiteral("polling/drop"), {{"mode", "abort"}});
    ASSERT_TRUE(waitFor([&] { return log.count(kNotificationMobileResponsesLostConnection) == 1; }, 8000));
    EXPECT_FALSE(service->connected());
    const OLJsonArray upgrades =
        m_standin.requests(QStringLiteral("polling"), QStringLiteral("polling-server/legacy/pollingPresenter/R-1"));
    EXPECT_EQ(upgrades.size(), 1 + 5) << "the first open and five reconnects";

    // The lost session is offered as orphaned until 900 s after the loss, also when the
    // server no longer lists it.
    auto listed = [&] {
        // Each call uses a new Outcome, so a second listing cannot pick up the first one's result.
        Outcome<QList<OLPXActiveSession>> done;
        service->getActiveSessions([done](const QList<OLPXActiveSession> &s) { done.set(s); });
        EXPECT_TRUE(done.wait());
        return done.get();
    };
    // Lets upgrades through again, which the retry at the end of the test needs.
    control(QStringLiteral("polling/config"), {{"refuseUpgradeStatus", 0}});
    // The empty list is served twice, once for each call of listed(). What the first call returns
    // therefore comes from the service's own memory of the lost session.
    control(QStringLiteral("faults"), {{"service", "polling"},
                                       {"path", "instructor-polling/legacy/sessionApi/activeList"},
                                       {"kind", "status"},
                                       {"status", 200},
                                       {"body", "{\"sessions\":[]}"},
                                       {"count", 2}});
    // Moves the clock to just inside the limit of 900 s. The further 2 s below bring it to 901 s,
    // where the entry has to be gone.
    OLClock::advance(899.0);
    const QList<OLPXActiveSession> within = listed();
    ASSERT_EQ(within.size(), 1);
    EXPECT_EQ(within.first().sessionId, QStringLiteral("R-1"));
    EXPECT_TRUE(within.first().isOrphaned);
    // The server listed nothing, so there is no state to report for this entry.
    EXPECT_EQ(within.first().currentState, QString());
    OLClock::advance(2.0);
    EXPECT_TRUE(listed().isEmpty());

    // Retry brings it back, without the token refresh.
    service->reconnectToSession();
    // The first Connected was posted when the session was created, so the retry makes it two.
    ASSERT_TRUE(waitFor([&] { return log.count(kNotificationMobileResponsesConnected) == 2; }));
    EXPECT_TRUE(service->connected());
    EXPECT_FALSE(service->isTokenRefreshRunning());
}

TEST_F(MobileResponsesService, AServerThatBreaksEverySocketAfterConfirmingItEndsInALostConnection)
{
    // Each socket is confirmed and then broken by a message beyond the client's limit: the
    // reconnects back off and run out instead of going on for ever.
    OLClock::setScale(0.1);
    control(QStringLiteral("polling/config"),
            {{"frameAfterOpenChars", double(OLWebSocket::kDefaultMaxIncomingMessageBytes + 1)}});
    const QString presenterPath = QStringLiteral("polling-server/legacy/pollingPresenter/B-1");
    // Started before the session opens so that it spans all the reconnect waits: 0 + 1 + 2 + 3 + 4
    // = 10 s, which is 1000 ms at a scale of 0.1.
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(running(QStringLiteral("B-1"))) << "the first socket was confirmed";
    ASSERT_TRUE(waitFor([&] { return log.count(kNotificationMobileResponsesLostConnection) == 1; }, 20000))
        << m_standin.requests(QStringLiteral("polling"), presenterPath).size() << " sockets opened without giving up";
    // Waits of 0, 1, 2, 3 and 4 s before the five reconnects, on a tenth of the clock.
    EXPECT_GE(timer.elapsed(), 1000);
    EXPECT_FALSE(service->connected());
    EXPECT_EQ(m_standin.requests(QStringLiteral("polling"), presenterPath).size(), 1 + 5) << "the first open and five reconnects";
    // One real second is 10 s of service time, more than the longest reconnect wait of 4 s, so a
    // further attempt would show up in the request count.
    spinFor(1000);
    EXPECT_EQ(m_standin.requests(QStringLiteral("polling"), presenterPath).size(), 1 + 5);
    EXPECT_EQ(log.count(kNotificationMobileResponsesLostConnection), 1);

    // Once the server behaves, retrying brings the session back, and an ordinary drop is
    // reconnected at once as before.
    control(QStringLiteral("polling/config"), {{"frameAfterOpenChars", 0}});
    service->reconnectToSession();
    // Also waits for connected(), since the notification and the flag are two separate signs of
    // the same recovery.
    ASSERT_TRUE(waitFor([&] { return log.count(kNotificationMobileResponsesConnected) == 2 && service->connected(); }));
    control(QStringLiteral("polling/drop"), {{"mode", "abort"}});
    ASSERT_TRUE(waitFor([&] {
        // Six upgrades from the failed series, one for the retry and one for the reconnect after
        // the drop make eight.
        return m_standin.requests(QStringLiteral("polling"), presenterPath).size() == 1 + 5 + 2
               && sessionState(QStringLiteral("B-1")).value(QStringLiteral("presenterConnected")).toBool();
    }));
    EXPECT_TRUE(service->connected());
    // Gives a late loss 5 s of service time to appear; the count must still be the one from the
    // first series.
    spinFor(500);
    EXPECT_EQ(log.count(kNotificationMobileResponsesLostConnection), 1);
}

// Covers the refresh that starts with authentication as well as the one a caller asks for.
TEST_F(MobileResponsesService, TokenRefreshAnswered401LosesTheSession)
{
    // Set before authenticating, because the token refresh starts with the authentication and has
    // to meet the 401.
    control(QStringLiteral("polling/config"), {{"continueSessionStatus", 401}});
    ASSERT_TRUE(authenticate());
    ASSERT_TRUE(waitFor([&] { return log.count(kNotificationMobileResponsesLostConnection) == 1; }));
    EXPECT_FALSE(service->connected());
    EXPECT_FALSE(service->isTokenRefreshRunning());

    // A later failed authentication is a failure, not the earlier success.
    control(QStringLiteral("faults"),
            {{"service", "account"}, {"path", "authenticate/device"}, {"kind", "status"}, {"status", 401}});
    EXPECT_FALSE(authenticate());

    // An explicit refresh reports success only when the server took it.
    struct Case {
        const char *name;
        int status;
        bool expected;
    };
    for (const Case &c : {Case{"accepted", 200, true}, Case{"refused", 401, false}, Case{"server error", 500, false}}) {
        // Replaces the 401 set at the start of the test, so that in the accepted case nothing
        // refuses the refresh. The other two cases put a fault with their own status on top.
        control(QStringLiteral("polling/config"), {{"continueSessionStatus", 200}});
        if (c.status != 200)
            control(
                QStringLiteral("faults"),
                {{"service", "polling"}, {"path", "polling-server/continueSession"}, {"kind", "status"}, {"status", c.status}});
        EXPECT_EQ(call([&](auto done) { service->refreshToken(done); }), c.expected) << c.name;
    }
}

// Checks the participant count, the decoding of responses and the handling of a bundle that is
// delivered twice.
TEST_F(MobileResponsesService, ResponsesParticipantsAndRepeatedBundles)
{
    ASSERT_TRUE(running(QStringLiteral("P-1")));
    control(QStringLiteral("polling/join"), {{"deviceId", "dev"}, {"count", 3}});
    ASSERT_TRUE(waitFor([&] { return service->connectedParticipantCount() == 3; }));
    control(QStringLiteral("polling/leave"), {{"deviceId", "dev-2"}});
    control(QStringLiteral("polling/leave"), {{"deviceId", "nobody"}});
    control(QStringLiteral("polling/join"), {{"deviceId", "dev-1"}}); // the same device again
    // Three joins, two leaves and one repeated join post six updates. The unknown device and the
    // repeat change nothing, so the count ends at 3 - 1 = 2.
    ASSERT_TRUE(waitFor([&] { return log.count(kNotificationMobileResponsesConnectionCountUpdated) == 6; }));
    EXPECT_EQ(service->connectedParticipantCount(), 2);

    // Keys are joined in order; characters beyond ASCII are framed by character count.
    control(QStringLiteral("polling/respond"), {{"deviceId", "dev-1"}, {"responses", QJsonArray{"A", "C"}}});
    // This text has 6 code points, 7 UTF-16 units and 10 UTF-8 bytes, so a frame length taken in
    // the wrong unit would cut it off or run past its end.
    control(QStringLiteral("polling/respond"),
            {{"deviceId", "dev-3"}, {"responses", QJsonArray{QString::fromUtf8("caf\xC3\xA9 \xF0\x9F\x98\x80")}}});
    control(QStringLiteral("polling/respond"), {{"deviceId", "spot"}, {"pointResponse", QJsonObject{{"x", 0.25}, {"y", 0.5}}}});
    control(QStringLiteral("polling/respond"), {{"deviceId", "dev-1"}, {"clear", true}});
    // The clear is sent last and so marks the point at which the three responses before it have
    // been logged.
    ASSERT_TRUE(waitFor([&] { return log.count(kNotificationMobileResponsesResponseCleared) == 1; }));
    const auto latest = log.latest();
    // Still the keys "A" and "C" joined, as the log keeps the last response when a clear follows.
    EXPECT_EQ(latest.value(QStringLiteral("dev-1")), QStringLiteral("AC"));
    EXPECT_EQ(latest.value(QStringLiteral("dev-3")), QString::fromUtf8("caf\xC3\xA9 \xF0\x9F\x98\x80"));
    EXPECT_EQ(latest.value(QStringLiteral("spot")), QStringLiteral("(0.25,0.5)"));

    // The same bundle again on the same socket is only acknowledged. Count the echoes once
    // every earlier bundle has been echoed.
    ASSERT_TRUE(
        waitFor([&] { return sessionState(QStringLiteral("P-1")).value(QStringLiteral("unackedBundles")).toArray().isEmpty(); }));
    // Taken only once nothing is left unacknowledged; a late echo of an earlier bundle would
    // otherwise be taken for the answer to the resend.
    const int acks = framesIn(QStringLiteral("ACK"));
    control(QStringLiteral("polling/resend"));
    ASSERT_TRUE(waitFor([&] { return framesIn(QStringLiteral("ACK")) == acks + 1; }));
    // Leaves time for a wrongly repeated notification to arrive before the counts are checked.
    spinFor(200);
    EXPECT_EQ(log.count(kNotificationMobileResponsesResponseCleared), 1);
    // One each from dev-1, dev-3 and spot. The clear is counted under its own name, and the resent
    // bundle adds none.
    EXPECT_EQ(log.count(kNotificationMobileResponsesResponse), 3);
}

// Opens five kinds of question in one session, then measures how long each way of closing takes
// and finally sends reviews.
TEST_F(MobileResponsesService, OpensEachKindAndClosesWithTheQueueClearHandshake)
{
    ASSERT_TRUE(running(QStringLiteral("Q-1")));

    // A hot-spot image goes to the content server first.
    const QString imagePath = QDir(testRoot()).filePath(QStringLiteral("photo.JPG"));
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // The upper-case extension matters: the upload's name is expected to keep it, as hotspot.JPG.
    ASSERT_TRUE(image.save(imagePath, "JPG"));
    auto hotSpot = std::make_shared<OLHotSpotQuestion>();
    auto hotSpotImage = std::make_shared<OLHotSpotImage>();
    hotSpotImage->setPath(imagePath);
    hotSpotImage->setSize(QSizeF(40, 30));
    hotSpot->setImage(hotSpotImage);

    struct Case {
        const char *name;
        std::shared_ptr<OLQuestion> question;
        QString apiVersion;
        QString type;
    };
    // Priority ranking goes out as MULTIPLE_CHOICE and numeric as TEXT, so five kinds map to three
    // wire types. Hot spot is the one row with Api-Version 01.
    const QList<Case> cases = {
        {"multiple choice", std::make_shared<OLMultipleChoiceQuestion>(), "02", "MULTIPLE_CHOICE"},
        {"priority ranking", std::make_shared<OLPriorityRankingQuestion>(), "02", "MULTIPLE_CHOICE"},
        {"short answer", std::make_shared<OLShortAnswerQuestion>(), "02", "TEXT"},
        {"numeric", std::make_shared<OLNumericResponseQuestion>(), "02", "TEXT"},
        {"hot spot", hotSpot, "01", "HOT_SPOT"},
    };
    for (const Case &c : cases) {
        // Empties the server's request record, so that the first PUT found below belongs to this
        // case and not to an earlier one.
        m_standin.control("DELETE", QStringLiteral("requests"));
        Outcome<bool> opened;
        service->openPolling(c.question, [opened](bool ok, const std::optional<OLError> &) { opened.set(ok); });
        ASSERT_TRUE(opened.wait()) << c.name;
        EXPECT_TRUE(opened.get()) << c.name;
        const OLJsonArray puts =
            m_standin.requests(QStringLiteral("polling"), QStringLiteral("instructor-polling/session/Q-1/presentation/polling"));
        ASSERT_FALSE(puts.isEmpty()) << c.name;
        const QJsonObject put = parse(puts.first());
        QString apiVersion;
        // Headers are recorded as name and value pairs. HTTP header names ignore case, hence the
        // case-insensitive comparison.
        for (const QJsonValue h : put.value(QStringLiteral("headers")).toArray())
            if (h.toArray().at(0).toString().compare(QStringLiteral("Api-Version"), Qt::CaseInsensitive) == 0)
                apiVersion = h.toArray().at(1).toString();
        EXPECT_EQ(apiVersion, c.apiVersion) << c.name;
        const QJsonObject question = sessionState(QStringLiteral("Q-1")).value(QStringLiteral("question")).toObject();
        EXPECT_EQ(question.value(QStringLiteral("type")).toString(), c.type) << c.name;
        EXPECT_TRUE(waitFor([&] { return service->currentQuestion() != nullptr; })) << c.name;
    }
    EXPECT_TRUE(service->polledQuestion());
    const QJsonArray uploads = get(QStringLiteral("uploads")).value(QStringLiteral("uploads")).toArray();
    // Five questions were opened but a single upload is expected, since the hot spot is the one
    // with an image.
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_EQ(uploads.first().toObject().value(QStringLiteral("filename")).toString(), QStringLiteral("hotspot.JPG"));
    EXPECT_TRUE(uploads.first().toObject().value(QStringLiteral("uploaded")).toBool());

    OLClock::setScale(0.2); // the 5 s queue-clear wait takes 1 s
    // One way of closing, with the real-time bounds in milliseconds between which it must finish.
    struct Close {
        const char *name;
        bool review;
        bool waitForQueueClear;
        bool sendQueueClear;
        qint64 minMs;
        qint64 maxMs;
    };
    // The full wait takes about 1000 ms at this scale. An upper bound of 800 shows that it was cut
    // short or skipped, a lower bound of 900 that it was waited out.
    const QList<Close> closes = {
        {"queue clear arrives", false, true, true, 0, 800},
        {"no queue clear: waits it out", false, true, false, 900, 4000},
        {"no wait asked for", false, false, false, 0, 800},
        {"review, queue clear arrives", true, true, true, 0, 800},
    };
    // Polling is not reopened between the rows, and each later close still has to report success.
    for (const Close &c : closes) {
        control(QStringLiteral("polling/config"), {{"sendQueueClear", c.sendQueueClear}});
        QElapsedTimer clock;
        clock.start();
        Outcome<bool> closed;
        // The review variant takes no wait argument, so waitForQueueClear has no effect in its
        // row.
        if (c.review)
            service->closePollingWithReview([closed](bool ok) { closed.set(ok); });
        else
            service->closePolling(c.waitForQueueClear, [closed](bool ok) { closed.set(ok); });
        ASSERT_TRUE(closed.wait()) << c.name;
        EXPECT_TRUE(closed.get()) << c.name;
        EXPECT_GE(clock.elapsed(), c.minMs) << c.name;
        EXPECT_LE(clock.elapsed(), c.maxMs) << c.name;
    }

    // Reviews reach the devices; a question without a correct answer sends nothing.
    OLResults results;
    EXPECT_TRUE(call([&](auto done) { service->reviewResults(results, *cases[0].question, true, false, {}, done); }));
    auto shortAnswer = std::make_shared<OLShortAnswerQuestion>();
    // The keyword gives the question a correct answer to send; the plain multiple-choice question
    // below has none and yields false.
    shortAnswer->setKeywords({QStringLiteral("paris")});
    EXPECT_TRUE(call([&](auto done) { service->reviewCorrectAnswer(*shortAnswer, done); }));
    EXPECT_FALSE(call([&](auto done) { service->reviewCorrectAnswer(OLMultipleChoiceQuestion(), done); }));
    // Read from the server, so this shows that the reviews arrived and not merely that the calls
    // reported success.
    const QJsonArray reviews = sessionState(QStringLiteral("Q-1")).value(QStringLiteral("reviews")).toArray();
    QStringList kinds;
    for (const QJsonValue r : reviews)
        kinds << r.toObject().value(QStringLiteral("kind")).toString();
    EXPECT_TRUE(kinds.contains(QStringLiteral("reviewResults")));
    EXPECT_TRUE(kinds.contains(QStringLiteral("reviewCorrectAnswer")));
}

// The close waits for the server's queue clear in short steps up to a bound; a clear that
// arrives in the middle of a step must end the wait then, not when the step runs out.
TEST_F(MobileResponsesService, AQueueClearDuringTheCloseWaitEndsItAtOnce)
{
    ASSERT_TRUE(running(QStringLiteral("Q-3")));
    Outcome<bool> opened;
    service->openPolling(std::make_shared<OLMultipleChoiceQuestion>(),
                         [opened](bool ok, const std::optional<OLError> &) { opened.set(ok); });
    ASSERT_TRUE(opened.wait());
    // Turns off the automatic queue clear, so that the one sent by hand below is what ends the
    // wait.
    control(QStringLiteral("polling/config"), {{"sendQueueClear", false}});
    // Each step lasts five seconds, the bound over three minutes.
    OLClock::setScale(5.0 / OLMobileResponsesWebService::kQueueClearStepSeconds);
    // Both ways of closing have a wait of their own to end early, so each is tried.
    for (const bool review : {false, true}) {
        Outcome<bool> closed;
        if (review)
            service->closePollingWithReview([closed](bool ok) { closed.set(ok); });
        else
            service->closePolling(true, [closed](bool ok) { closed.set(ok); });
        // The close's request is answered well within this; its wait has begun.
        spinFor(500);
        // No completion yet means that the close is still waiting, without which the timing below
        // would prove nothing.
        EXPECT_EQ(closed.calls.load(), 0) << "review " << review;
        QElapsedTimer sinceClear;
        sinceClear.start();
        control(QStringLiteral("polling/queueClear"), {{"sessionId", "Q-3"}});
        // Waits far longer than a step, so that a close which is merely late fails on the measured
        // time below and not on a timeout.
        ASSERT_TRUE(closed.wait(60000)) << "review " << review;
        EXPECT_TRUE(closed.get()) << "review " << review;
        // The clear arrives about 0.5 s into a 5 s step. A close that sat out the step would need
        // some 4.5 s more, so 2.5 s separates the two.
        EXPECT_LT(sinceClear.elapsed(), 2500) << "review " << review;
    }
}

// Writes each file to disk, opens a hot-spot question on it and compares the upload with the file
// byte for byte.
TEST_F(MobileResponsesService, HotSpotUploadSendsTheImageFileItselfNamedAndTypedByItsExtension)
{
    ASSERT_TRUE(running(QStringLiteral("Q-2")));
    // Encodes in memory, so that the same bytes can be written to the file and later compared with
    // the upload.
    auto encoded = [](const char *format) {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return bytes;
    };
    // File name and content are chosen separately. The map.gif row holds PNG data: its upload
    // keeps the .gif ending but is typed image/png. The notes.png row has an image's ending
    // without an image inside, so opening must fail.
    const struct {
        const char *file;
        QByteArray bytes;
        bool opens;
        const char *uploadedName;
        const char *contentType;
    } cases[] = {
        {"photo.JPG", encoded("JPG"), true, "hotspot.JPG", "image/jpeg"},
        {"scan.jpeg", encoded("JPG"), true, "hotspot.jpeg", "image/jpeg"},
        {"map.png", encoded("PNG"), true, "hotspot.png", "image/png"},
        {"map.gif", encoded("PNG"), true, "hotspot.gif", "image/png"},
        {"notes.png", QByteArray("not an image at all"), false, "", ""},
    };
    for (const auto &c : cases) {
        // Adds the file name to any failure reported inside the loop.
        SCOPED_TRACE(c.file);
        const QString path = QDir(testRoot()).filePath(QString::fromLatin1(c.file));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        // Closing flushes the data, so the service reads the complete file when the question is
        // opened.
        file.close();
        auto image = std::make_shared<OLHotSpotImage>();
        image->setPath(path);
        image->setSize(QSizeF(64, 48));
        auto question = std::make_shared<OLHotSpotQuestion>();
        question->setImage(image);

        // Uploads pile up over the rows, so each row is judged by the growth: one more for an
        // image, none for the refused file.
        const qsizetype before = get(QStringLiteral("uploads")).value(QStringLiteral("uploads")).toArray().size();
        Outcome<bool> opened;
        service->openPolling(question, [opened](bool ok, const std::optional<OLError> &) { opened.set(ok); });
        ASSERT_TRUE(opened.wait());
        EXPECT_EQ(opened.get(), c.opens);
        const QJsonArray uploads = get(QStringLiteral("uploads")).value(QStringLiteral("uploads")).toArray();
        if (!c.opens) {
            EXPECT_EQ(uploads.size(), before); // a file the validator refuses is never sent
            continue;
        }
        ASSERT_EQ(uploads.size(), before + 1);
        const QJsonObject upload = uploads.last().toObject();
        EXPECT_EQ(upload.value(QStringLiteral("filename")).toString(), QString::fromLatin1(c.uploadedName));
        EXPECT_EQ(upload.value(QStringLiteral("contentType")).toString(), QString::fromLatin1(c.contentType));
        EXPECT_TRUE(upload.value(QStringLiteral("uploaded")).toBool());
        // Equal bytes show that the image was passed on as it was, not decoded and encoded again.
        EXPECT_EQ(QByteArray::fromBase64(upload.value(QStringLiteral("dataBase64")).toString().toLatin1()), c.bytes);
    }
}

// Takes over a session that exists only on the server, then shows that a failed takeover leaves
// the current one in place.
TEST_F(MobileResponsesService, ReclaimsAnOrphanedSession)
{
    control(QStringLiteral("polling/sessions"), {{"id", "O-1"}, {"pollingSessionId", "ps-9"}, {"orphaned", true}});
    Outcome<QList<OLPXActiveSession>> listed;
    service->getActiveSessions([listed](const QList<OLPXActiveSession> &s) { listed.set(s); });
    ASSERT_TRUE(listed.wait());
    ASSERT_EQ(listed.get().size(), 1);
    const OLPXActiveSession orphan = listed.get().first();
    EXPECT_TRUE(orphan.isOrphaned);

    // The participants join before the reclaim, when this client has no socket for the session, so
    // the count of 2 has to be fetched.
    control(QStringLiteral("polling/join"), {{"sessionId", "O-1"}, {"deviceId", "p"}, {"count", 2}});
    ASSERT_TRUE(call([&](auto done) { service->reclaimOrphanedSession(orphan, done); }));
    EXPECT_EQ(service->connectedParticipantCount(), 2);
    // No question was opened in this test, so the flag is set by the reclaim itself.
    EXPECT_TRUE(service->polledQuestion());
    ASSERT_TRUE(service->currentSession());
    EXPECT_EQ(service->currentSession()->pollingSessionId, QStringLiteral("ps-9"));
    EXPECT_EQ(log.count(kNotificationMobileResponsesConnected), 1);
    EXPECT_FALSE(service->connected()) << "a reclaim leaves the authentication as it was";

    // A reclaim whose participant call fails changes nothing.
    control(QStringLiteral("faults"), {{"service", "polling"},
                                       {"path", "instructor-polling/legacy/sessionApi/getParticipants"},
                                       {"kind", "status"},
                                       {"status", 500}});
    // Differs from the reclaimed session by its id alone, which is what the last check uses to
    // tell whether the service switched over.
    OLPXActiveSession other = orphan;
    other.sessionId = QStringLiteral("O-2");
    EXPECT_FALSE(call([&](auto done) { service->reclaimOrphanedSession(other, done); }));
    EXPECT_EQ(service->currentSession()->sessionId, QStringLiteral("O-1"));
}

// Checks what each server answer to a reservation is turned into, then the listing, default and
// removal of reserved ids.
TEST_F(MobileResponsesService, ReservedSessionIds)
{
    struct Case {
        const char *name;
        QJsonObject fault;
        QString expected;
    };
    // A 400 gives the type in its body, UNKNOWN if the body does not decode and BAD_REQUEST if
    // there is none. Another status is passed on as its number, so 503 becomes "503". The first
    // row sets no fault.
    const QList<Case> cases = {
        {"reserved", {}, QString()},
        {"refusal type",
         {{"kind", "status"}, {"status", 400}, {"body", "{\"type\":\"LIMIT_REACHED\"}"}},
         QStringLiteral("LIMIT_REACHED")},
        {"refusal that does not decode", {{"kind", "status"}, {"status", 400}, {"body", "not json"}}, QStringLiteral("UNKNOWN")},
        {"empty refusal", {{"kind", "status"}, {"status", 400}}, QStringLiteral("BAD_REQUEST")},
        {"other status", {{"kind", "status"}, {"status", 503}}, QStringLiteral("503")},
    };
    // Matched to the cases by index. Only b2 meets no fault and is reserved in the loop; the other
    // four are refused.
    const QStringList ids = {QStringLiteral("b2"), QStringLiteral("B2"), QStringLiteral("A1"), QStringLiteral("a0"),
                             QStringLiteral("c3")};
    for (int i = 0; i < cases.size(); ++i) {
        // A copy, because the service and path shared by all the faults are added here and the
        // table itself stays constant.
        QJsonObject fault = cases[i].fault;
        if (!fault.isEmpty()) {
            fault.insert(QStringLiteral("service"), QStringLiteral("polling"));
            fault.insert(QStringLiteral("path"),
                         QStringLiteral("instructor-polling/legacy/participantApi/createReservedSessionId"));
            control(QStringLiteral("faults"), fault);
        }
        Outcome<QString> done;
        service->createReservedSession(ids[i], [done](const QString &r) { done.set(r); });
        ASSERT_TRUE(done.wait()) << cases[i].name;
        EXPECT_EQ(done.get(), cases[i].expected) << cases[i].name;
    }
    // Reserves three of the ids refused before, which with b2 makes four. They are passed without
    // a completion, so the server's list is polled to learn when they are in.
    for (const char *id : {"B2", "A1", "a0"})
        service->createReservedSession(QString::fromLatin1(id), nullptr);
    ASSERT_TRUE(waitFor([&] {
        return sessionState(QString()).isEmpty()
               && get(QStringLiteral("polling/state")).value(QStringLiteral("reserved")).toArray().size() == 4;
    }));

    Outcome<QStringList> listed;
    service->getReservedSessionIds([listed](const QStringList &l) { listed.set(l); });
    ASSERT_TRUE(listed.wait());
    // The order is case-sensitive: capitals sort before small letters, so B2 comes before a0
    // although it would follow it alphabetically.
    EXPECT_EQ(listed.get(),
              (QStringList{QStringLiteral("A1"), QStringLiteral("B2"), QStringLiteral("a0"), QStringLiteral("b2")}));

    EXPECT_TRUE(call([&](auto done) { service->setDefaultSession(QStringLiteral("B2"), done); }));
    Outcome<QString> defaultId;
    // The default id is read on the global queue and handed back through an Outcome. The lambda
    // keeps its own reference to the service while it is queued.
    OLQueue::global()->async([defaultId, service = service] { defaultId.set(service->getDefaultReservedSessionId()); });
    ASSERT_TRUE(defaultId.wait());
    EXPECT_EQ(defaultId.get(), QStringLiteral("B2"));
    EXPECT_TRUE(call([&](auto done) { service->clearDefaultSession(done); }));
    EXPECT_TRUE(call([&](auto done) { service->removeReservedSession(QStringLiteral("a0"), done); }));
    // An id that was never reserved cannot become the default.
    EXPECT_FALSE(call([&](auto done) { service->setDefaultSession(QStringLiteral("never-reserved"), done); }));
}

// Sends 2000 simulated responses while the socket is cut ten times and checks that none is missing
// at the end.
TEST_F(MobileResponsesService, EveryAcknowledgedDeviceCountsOnceThroughTenDrops)
{
    ASSERT_TRUE(running(QStringLiteral("C-1")));
    control(QStringLiteral("polling/config"), {{"bundleSize", 50}});
    // Ten drops 150 ms apart last about 1.5 s, while 2000 devices at 1000 per second need about 2
    // s, so the drops fall while responses are flowing.
    control(QStringLiteral("polling/drop"), {{"mode", "abort"}, {"times", 10}, {"intervalMs", 150}});
    const QJsonObject run = control(QStringLiteral("polling/simulate"),
                                    {{"devices", 2000}, {"ratePerSecond", 1000}, {"kind", "multipleChoice"}, {"seed", 7}});
    const int runId = run.value(QStringLiteral("runId")).toInt();
    ASSERT_TRUE(waitFor(
        [&] {
            const QJsonArray runs =
                get(QStringLiteral("polling/simulate?runId=%1").arg(runId)).value(QStringLiteral("runs")).toArray();
            return !runs.isEmpty() && runs.first().toObject().value(QStringLiteral("done")).toBool();
        },
        30000));
    // Re-sent bundles arrive after each reconnect; wait until the server holds none.
    ASSERT_TRUE(waitFor(
        [&] {
            // Three conditions together: the socket is back, the server has no bundle outstanding
            // and the log holds 2000 devices. The log is keyed by device, so a bundle sent twice
            // cannot make up for a missing one.
            const QJsonObject s = sessionState(QStringLiteral("C-1"));
            return s.value(QStringLiteral("presenterConnected")).toBool()
                   && s.value(QStringLiteral("unackedBundles")).toArray().isEmpty() && log.latest().size() == 2000;
        },
        30000));
    // Ten drops are more than the five reconnects after which the tests above lose the connection,
    // so drops that are recovered from must not add up to a loss.
    EXPECT_EQ(log.count(kNotificationMobileResponsesLostConnection), 0);
    const auto latest = log.latest();
    for (auto it = latest.cbegin(); it != latest.cend(); ++it)
        EXPECT_FALSE(it.value().isEmpty()) << it.key().toStdString();
    // The first socket and one for each of the ten drops make 11; more are allowed, as a reconnect
    // may need another attempt.
    EXPECT_GE(int(get(QStringLiteral("polling/sockets")).value(QStringLiteral("sockets")).toArray().size()), 11);
}

// Works on the shared instance and not on the fixture's own service, since region changes and the
// sign-out hook act on the shared one.
TEST_F(MobileResponsesService, RegionChangeRepointsTheSharedServiceAndSignOutForgetsTheLastRun)
{
    const QString polling = m_standin.url(QStringLiteral("polling"));
    auto shared = OLMobileResponsesWebService::sharedInstance();
    EXPECT_EQ(shared->baseServiceURL(), polling);
    OLServerURLs::setCurrentRegion(nullptr);
    // Without a region the service falls back to the normalised form of an empty address.
    EXPECT_EQ(shared->baseServiceURL(), OLBaseAPIWebService::normalizedBaseURL(QString()));
    OLServerURLs::setCurrentRegion(m_standin.region());
    // The same object is repointed and not replaced, so code that already holds the shared
    // instance follows the region change.
    EXPECT_EQ(OLMobileResponsesWebService::sharedInstance(), shared);
    EXPECT_EQ(shared->baseServiceURL(), polling);

    // Stores a session first, so that the hook has something to forget.
    shared->setLastRunSession(OLPXSession());
    OLMobileResponsesHooks::clearLastRunSession();
    EXPECT_FALSE(shared->lastRunSession());
}

} // namespace
