#include "BVClikra/Clikra/Messages/Stagekey/OLCKPresenterMessage.h"
#include "BVClikra/Clikra/OLClikraController.h"
#include "BVClikra/Clikra/OLClikraNotifications.h"
#include "ClikraTestSupport.h"
#include "platform/OLBundle.h"
#include "platform/OLPreferences.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

enum class HelperPlace { none, resources, besideBundle };

// A bundle-shaped application folder of its own per test, made the main bundle, with
// the stand-in helper where the launcher looks for it.
QString makeBundle(const QString &name, HelperPlace place)
{
    const QString root = testRoot() + QStringLiteral("/bundles/") + name;
    QString app = root + QStringLiteral("/Brevano.app");
    QDir().mkpath(app + QStringLiteral("/Contents/MacOS"));
    QDir().mkpath(app + QStringLiteral("/Contents/Resources"));
    QString helper;
    if (place == HelperPlace::resources)
        helper = app + QStringLiteral("/Contents/Resources/Clikra.app");
    else if (place == HelperPlace::besideBundle)
        helper = root + QStringLiteral("/Clikra.app");
    // With HelperPlace::none the path stays empty, so not even an empty Clikra.app folder exists
    // for the launcher to find.
    if (!helper.isEmpty()) {
        QDir().mkpath(helper + QStringLiteral("/Contents/MacOS"));
        // QFile::link makes a symbolic link and does nothing when the name is already taken, so a
        // link left by an earlier run simply stays in use.
        QFile::link(QStringLiteral(BV_CLIKRA_STANDIN), helper + QStringLiteral("/Contents/MacOS/Clikra"));
    }
    // The main bundle stays set after the test ends. A test that launches something therefore
    // calls this function first, or it would look in the previous test's folder.
    OLBundle::setMain(OLBundle::fromPath(app));
    return app;
}

// The control connection of a stand-in that the launcher started; it finds the port in
// the file named by BV_CLIKRA_STANDIN_INFO.
class StandinControl {
public:
    explicit StandinControl(const QString &infoPath)
    {
        waitFor([&] { return QFile::exists(infoPath); }, 10000);
        QFile file(infoPath);
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray &line : file.readAll().split('\n')) {
                // Cuts at the first space only, so a value may hold spaces itself: "args port
                // 12345" gives the key "args" and the value "port 12345". Lines without a space,
                // or starting with one, are skipped.
                const qsizetype space = line.indexOf(' ');
                if (space > 0)
                    info.insert(line.left(space), line.mid(space + 1));
            }
        // Connected before connectToHost, so that no early line is missed. canReadLine leaves half
        // a line in the socket until the rest has come.
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [this] {
            while (socket.canReadLine())
                lines << socket.readLine().trimmed();
        });
        socket.connectToHost(QHostAddress::LocalHost, info.value("control").toUShort());
        // The first line has to be in before the constructor returns; otherwise command() could
        // count it among the answers to its own order.
        waitFor([&] { return !lines.isEmpty(); });
    }
    // Does not wait for an answer. For orders whose effect the test waits for in another way.
    void send(const QByteArray &line) { socket.write(line + '\n'); }
    // Sends an order and waits for an "OK" that arrives after it. The search begins at the number
    // of lines held before sending: with three lines already there it starts at index 3, so the
    // "OK" of an earlier order does not count.
    bool command(const QByteArray &line)
    {
        const qsizetype before = lines.size();
        socket.write(line + '\n');
        return waitFor([&] {
            for (qsizetype i = before; i < lines.size(); ++i)
                if (lines[i] == "OK")
                    return true;
            return false;
        });
    }
    // Searches all lines since the connection was made, unlike command(), so a line that came
    // before the call satisfies it at once.
    bool waitLine(const QByteArray &prefix, int ms = 5000)
    {
        return waitFor(
            [&] {
                for (const QByteArray &l : lines)
                    if (l.startsWith(prefix))
                        return true;
                return false;
            },
            ms);
    }
    // Gives the first match, which is the oldest one, or an empty array when there is none.
    QByteArray line(const QByteArray &prefix) const
    {
        for (const QByteArray &l : lines)
            if (l.startsWith(prefix))
                return l;
        return {};
    }
    QMap<QByteArray, QByteArray> info;
    // Only ever appended to, so an index or a count taken earlier stays valid for comparing later.
    QList<QByteArray> lines;
    // Declared last and so destroyed first: its handler appends to lines, which must still exist
    // while the socket does.
    QTcpSocket socket;
};

// Sets an environment variable for the helpers started while it lives.
class EnvScope {
public:
    // Keeps the pointer and not a copy of the name, so the name must outlive the object, as a
    // string literal does. The destructor removes the variable and does not bring back an earlier
    // value.
    EnvScope(const char *name, const QByteArray &value) : m_name(name) { qputenv(name, value); }
    ~EnvScope() { qunsetenv(m_name); }

private:
    const char *m_name;
};

// Gives each test its own controller with a recording logger, delegate and state recorder. No
// session is hosted until a test calls hosted.startSession.
class ClikraControllerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Controller, server and launcher each take a logger of their own; giving them the same
        // one lets a test find the lines of all three in one place.
        controller->setLogger(logger);
        controller->clikraServer()->setLogger(logger);
        controller->clikraLauncher()->setLogger(logger);
        controller->setDelegate(delegate);
        // Reads the state at the moment of each notification, so the tests see what an observer
        // would see then and not just the final state.
        states.setProbe([this] { return int(controller->state()); });
    }
    void TearDown() override
    {
        // The stop does not wait for the helper to end, so the process is waited for here;
        // otherwise it could run on into the next test. The stored port goes last, as it would
        // outlive the controller.
        controller->stopClikra();
        waitFor([&] { return !controller->clikraLauncher()->hasClikraProcess(); }, 10000);
        OLClikraController::standardPreferences()->remove(OLClikraController::kClikraPortKey);
    }
    // Has to come before startClikra for the port to be used for listening and passed to the
    // helper.
    void usePort(qint64 port) { OLClikraController::standardPreferences()->setValue(OLClikraController::kClikraPortKey, port); }
    // The probes are recorded as plain integers, so expected states are converted the same way.
    static int raw(OLClikraState s) { return int(s); }

    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
    std::shared_ptr<RecordingControllerDelegate> delegate = std::make_shared<RecordingControllerDelegate>();
    OLClikraControllerPtr controller = OLClikraController::create();
    NotificationRecorder states{kNotificationClikraStateChanged};
    HostedSessionScope hosted;
};

} // namespace

TEST_F(ClikraControllerTest, PortComesFromTheApplicationsOwnPreferences)
{
    // A missing, zero or negative value falls back to 12345, and 20000 is taken as it is. An
    // invalid QVariant stands for "no value stored", which is a different case from a stored 0.
    const struct {
        QVariant stored;
        qint64 port;
    } cases[] = {{QVariant(), 12345}, {QVariant(0), 12345}, {QVariant(-4), 12345}, {QVariant(20000), 20000}};
    for (const auto &c : cases) {
        if (c.stored.isValid())
            usePort(c.stored.toLongLong());
        else
            OLClikraController::standardPreferences()->remove(OLClikraController::kClikraPortKey);
        EXPECT_EQ(controller->clikraPort(), c.port) << c.stored.toString().toStdString();
    }
    EXPECT_EQ(OLClikraController::standardPreferences()->domain(), OLPreferences::sharedDomain());
}

TEST_F(ClikraControllerTest, StopPostsTheStateEachTime)
{
    EXPECT_EQ(controller->state(), OLClikraState::notConnected);
    controller->stopClikra();
    controller->stopClikra();
    // Nothing was ever started, yet both stops post: a stop notifies even when the state does not
    // change.
    EXPECT_EQ(states.probes(), (QList<int>{raw(OLClikraState::disconnected), raw(OLClikraState::disconnected)}));
    EXPECT_TRUE(states.postedOnMainThreadOnly());
    EXPECT_TRUE(controller->receivers().isEmpty());
    EXPECT_FALSE(controller->retry()); // no hosted session
    // There is no expectation after this call; it only has to return without a helper or a
    // session.
    controller->setChannel(4, OLCKReceiver(QStringLiteral("R"), 1)); // nothing to send it to
}

TEST_F(ClikraControllerTest, MissingHelperIsReportedAndTheListenerKeepsListening)
{
    makeBundle(QStringLiteral("missing"), HelperPlace::none);
    usePort(freePort());
    controller->startClikra();
    // No event loop runs between the start and these checks, so both states, the error and the log
    // line must be there when startClikra returns.
    EXPECT_EQ(states.probes(), (QList<int>{raw(OLClikraState::connecting), raw(OLClikraState::disconnected)}));
    EXPECT_EQ(delegate->errors(), QStringList{QStringLiteral("Clikra client not found")});
    const auto line = logger->find(QStringLiteral("Clikra client not found"));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->level, OLLogLevel::error);
    EXPECT_EQ(line->component, QStringLiteral("Clikra"));
    EXPECT_TRUE(line->writeToFile);
    EXPECT_TRUE(controller->clikraServer()->isListening());
    EXPECT_FALSE(controller->clikraLauncher()->hasClikraProcess());
    EXPECT_EQ(logger->count(QStringLiteral("Unable to find Clikra")), 1);

    // The listener is still open from the first start and is kept, but the helper is searched for
    // again, so the count goes from 1 to 2.
    controller->startClikra();
    EXPECT_TRUE(logger->find(QStringLiteral("Clikra server already running")));
    EXPECT_EQ(logger->count(QStringLiteral("Unable to find Clikra")), 2);
    EXPECT_EQ(controller->state(), OLClikraState::disconnected);
}

TEST_F(ClikraControllerTest, TakenPortIsReportedAndNothingIsLaunched)
{
    // The helper is in place here, so the absence of a process shows that the launch was skipped
    // and not that nothing was found.
    makeBundle(QStringLiteral("taken"), HelperPlace::resources);
    QTcpServer holder;
    // Port 0 lets the system choose a free port, and holder keeps it for the whole test, so the
    // controller cannot listen on the same one.
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    usePort(holder.serverPort());
    controller->startClikra();
    EXPECT_EQ(states.probes(), (QList<int>{raw(OLClikraState::connecting), raw(OLClikraState::disconnected)}));
    const QString expected = QStringLiteral("Error starting Clikra server with port %1").arg(holder.serverPort());
    EXPECT_EQ(delegate->errors(), QStringList{expected});
    EXPECT_FALSE(controller->clikraLauncher()->hasClikraProcess());
    // These two lines are breadcrumbs only, never written to the log file.
    for (const QString &text : {QStringLiteral("Starting Clikra Server"), expected}) {
        const auto line = logger->find(text);
        ASSERT_TRUE(line) << text.toStdString();
        EXPECT_FALSE(line->writeToFile) << text.toStdString();
        EXPECT_EQ(line->component, QStringLiteral("Clikra"));
    }
}

TEST_F(ClikraControllerTest, RunsTheHelperEndToEnd)
{
    makeBundle(QStringLiteral("e2e"), HelperPlace::resources);
    const QString info = testRoot() + QStringLiteral("/clikra-e2e.info");
    EnvScope infoEnv("BV_CLIKRA_STANDIN_INFO", info.toUtf8());
    // Each entry is a receiver name and its channel: "RX-1:41" comes back below as receiver RX-1
    // on channel 41.
    EnvScope receiversEnv("BV_CLIKRA_STANDIN_RECEIVERS", "RX-1:41,RX-2:7");
    // The helper resends a frame only after 20 s without its acknowledgement: on a loaded
    // machine an answer later than a second would otherwise bring back an older status or
    // a second presenter key, and the exact states and counts below would go by chance.
    EnvScope scaleEnv("BV_CLIKRA_STANDIN_SCALE", "20");
    const quint16 port = freePort();
    usePort(port);
    // Started before the helper connects, so that the join sent on connection already carries
    // SESSION-9, which the STATE line then confirms.
    hosted.startSession(QStringLiteral("SESSION-9"));

    controller->startClikra();
    // The connection can only be noticed once events are processed, which first happens in the
    // wait below.
    EXPECT_EQ(controller->state(), OLClikraState::connecting);
    ASSERT_TRUE(waitFor([&] { return controller->state() == OLClikraState::connected; }, 10000));
    EXPECT_EQ(states.probes().first(), raw(OLClikraState::connecting));
    StandinControl helper(info);
    // Shows that the port from the preferences reached the helper's command line.
    EXPECT_EQ(helper.info.value("args"), "port " + QByteArray::number(port));

    // Joined on connection: the helper answers with its receivers.
    ASSERT_TRUE(waitFor([&] { return controller->receivers().size() == 2; }));
    EXPECT_EQ(controller->receivers().first(), OLCKReceiver(QStringLiteral("RX-1"), 41));
    helper.send("state");
    ASSERT_TRUE(helper.waitLine("STATE"));
    EXPECT_TRUE(helper.line("STATE").contains("session=SESSION-9 url=" + HostedSessionScope::kPollingServerUrl.toUtf8()));

    // Presenter remote.
    NotificationRecorder stagekey(kNotificationStagekeyMessage);
    ASSERT_TRUE(helper.command("command START_STOP"));
    ASSERT_TRUE(waitFor([&] { return stagekey.count() == 1; }));
    // any_cast needs the exact type that was posted; a pointer to a base class would throw instead
    // of converting.
    auto message = std::any_cast<OLCKPresenterMessagePtr>(stagekey.notifications().first().object);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->messageType(), OLControlMessageType::presenterStartStop);

    // A channel change goes to the helper; a session error moves the state.
    controller->setChannel(12, controller->receivers().at(1));
    ASSERT_TRUE(helper.waitLine(R"(RECEIVED 5 )"));
    // The second receiver, RX-2, goes from channel 7 to 12. The size is tested first because at(1)
    // on a shorter list is out of range.
    EXPECT_TRUE(waitFor([&] { return controller->receivers().size() == 2 && controller->receivers().at(1).channel == 12; }));
    // The channel change acknowledged first: resent after that, it would draw a fresh
    // status that hides the rejection.
    ASSERT_TRUE(waitFor([&] {
        // The client is fetched anew on each try and may be null, so it is tested before its table
        // is read.
        auto client = controller->clikraServer()->connectedClient();
        return client && client->ackHandler().unacknowledgedMessageCount() == 0;
    }));
    ASSERT_TRUE(helper.command("status JOIN_REJECTED"));
    ASSERT_TRUE(waitFor([&] { return controller->state() == OLClikraState::mobileResponsesDisconnected; }));
    // The state changes just before the delegate hears of it.
    EXPECT_TRUE(waitFor([&] { return delegate->sessionErrors.load() == 1; }));
    EXPECT_EQ(controller->lastServerErrorCode(), OLControlErrorCode::joinRejected);
    // The join made on connection is already among the lines, so only a higher number than this
    // one shows that retry sent another.
    const int joinsBefore = int(
        std::count_if(helper.lines.begin(), helper.lines.end(), [](const QByteArray &l) { return l.contains("JOIN_SESSION"); }));
    EXPECT_TRUE(controller->retry());
    ASSERT_TRUE(waitFor([&] {
        return std::count_if(helper.lines.begin(), helper.lines.end(),
                             [](const QByteArray &l) { return l.contains("JOIN_SESSION"); })
               > joinsBefore;
    }));
    EXPECT_EQ(controller->state(), OLClikraState::mobileResponsesDisconnected); // a retry alone does not change it

    // A second start while the helper runs is connected at once.
    controller->startClikra();
    EXPECT_EQ(controller->state(), OLClikraState::connected);

    // The helper quitting by itself is reported once; a new start launches a new one.
    const QByteArray firstPid = helper.info.value("pid");
    // Removed before the helper quits: the next StandinControl waits only for the file to exist
    // and would otherwise read the old process id and control port.
    QFile::remove(info);
    ASSERT_TRUE(helper.command("exit 0"));
    ASSERT_TRUE(waitFor([&] { return delegate->exited.load() == 1; }, 10000));
    // The exit is reported on a thread other than the main one, so a delegate must not assume the
    // main thread; the test reads its counters as atomics.
    EXPECT_FALSE(delegate->exitedOnMain.load());
    EXPECT_EQ(controller->state(), OLClikraState::disconnected);
    // The helper's end and the loss of its connection are reported apart, in either order.
    EXPECT_TRUE(waitFor([&] { return controller->receivers().isEmpty(); }));
    controller->startClikra();
    ASSERT_TRUE(waitFor([&] { return controller->state() == OLClikraState::connected; }, 10000));
    StandinControl second(info);
    // A different process id proves that a new process was launched.
    EXPECT_NE(second.info.value("pid"), firstPid);

    // A stop terminates it without reporting an exit.
    controller->stopClikra();
    EXPECT_EQ(controller->state(), OLClikraState::disconnected);
    ASSERT_TRUE(waitFor([&] { return !controller->clikraLauncher()->hasClikraProcess(); }, 10000));
    // Gives a wrong exit report time to arrive. The count must stay at 1, from the helper that
    // quit by itself.
    spinFor(100);
    EXPECT_EQ(delegate->exited.load(), 1);
    EXPECT_TRUE(controller->receivers().isEmpty());
    // A stop also closes the listener, whereas a failed launch leaves it open.
    EXPECT_FALSE(controller->clikraServer()->isListening());
}

TEST_F(ClikraControllerTest, AQuickStopAndStartEndsWithANewWorkingHelperAndNoExitReport)
{
    makeBundle(QStringLiteral("restart"), HelperPlace::resources);
    const QString info = testRoot() + QStringLiteral("/clikra-restart.info");
    EnvScope infoEnv("BV_CLIKRA_STANDIN_INFO", info.toUtf8());
    EnvScope receiversEnv("BV_CLIKRA_STANDIN_RECEIVERS", "RX-1:3");
    usePort(freePort());

    controller->startClikra();
    ASSERT_TRUE(waitFor([&] { return controller->state() == OLClikraState::connected; }, 10000));
    // The temporary object is needed only for the process id; its control connection closes at the
    // end of this statement.
    const QByteArray firstPid = StandinControl(info).info.value("pid");
    ASSERT_FALSE(firstPid.isEmpty());

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // With the old file gone, its return shows that the new helper has started.
        QFile::remove(info);
        controller->stopClikra();
        // No wait and no event processing come between stop and start, so the old helper may still
        // be ending while the new one is launched.
        controller->startClikra();
        // The helper being stopped is no connected helper.
        EXPECT_EQ(controller->state(), OLClikraState::connecting);
        // Asserted here because the wait inside StandinControl would pass over a time-out
        // silently.
        ASSERT_TRUE(waitFor([&] { return QFile::exists(info); }, 10000));
        StandinControl helper(info);
        EXPECT_NE(helper.info.value("pid"), firstPid);
        ASSERT_TRUE(waitFor([&] { return controller->state() == OLClikraState::connected; }, 10000));
        // A working link: the new helper takes a channel change.
        ASSERT_TRUE(helper.command("status"));
        ASSERT_TRUE(waitFor([&] { return controller->receivers().size() == 1; }));
        controller->setChannel(9, controller->receivers().first());
        // The channel starts at 3, so 9 can only come from this change. The size is tested first
        // because first() must not be called on an empty list.
        EXPECT_TRUE(waitFor([&] { return controller->receivers().size() == 1 && controller->receivers().first().channel == 9; }));
    }
    spinFor(500); // the stopped helpers are gone by now
    // Three helpers were stopped and none may be reported as an exit, neither to the delegate nor
    // in the log.
    EXPECT_EQ(delegate->exited.load(), 0);
    EXPECT_EQ(controller->state(), OLClikraState::connected);
    EXPECT_EQ(logger->count(QStringLiteral("Clikra client exited")), 0);
}

TEST_F(ClikraControllerTest, AStartWhileTheRunningHelperHasLostItsLinkWaitsForItToConnect)
{
    makeBundle(QStringLiteral("lost"), HelperPlace::resources);
    const QString info = testRoot() + QStringLiteral("/clikra-lost.info");
    EnvScope infoEnv("BV_CLIKRA_STANDIN_INFO", info.toUtf8());
    EnvScope receiversEnv("BV_CLIKRA_STANDIN_RECEIVERS", "RX-1:3");
    usePort(freePort());
    controller->startClikra();
    ASSERT_TRUE(waitFor([&] { return controller->state() == OLClikraState::connected; }, 10000));
    StandinControl helper(info);
    ASSERT_TRUE(helper.command("status"));
    ASSERT_TRUE(waitFor([&] { return controller->receivers().size() == 1; }));

    // The link is lost while the helper keeps running.
    ASSERT_TRUE(helper.command("drop"));
    ASSERT_TRUE(waitFor([&] { return controller->state() == OLClikraState::disconnected; }));
    // Read without a wait: the receivers must already be cleared when the state shows the lost
    // link.
    EXPECT_TRUE(controller->receivers().isEmpty());

    // The helper still runs, but nothing is connected: not "connected".
    controller->startClikra();
    EXPECT_TRUE(logger->find(QStringLiteral("Clikra already running")));
    EXPECT_EQ(controller->state(), OLClikraState::connecting);
    // Lets events run, so that a "connected" arriving late without a real connection would be
    // caught.
    spinFor(200);
    EXPECT_EQ(controller->state(), OLClikraState::connecting);

    // The listener is still open, so the same process can come back, and the waiting start ends as
    // connected without a new launch.
    ASSERT_TRUE(helper.command("connect"));
    ASSERT_TRUE(waitFor([&] { return controller->state() == OLClikraState::connected; }, 10000));
    EXPECT_EQ(delegate->exited.load(), 0);
}

namespace {
// Counts exit reports for the launcher used without a controller. Atomic because the report may
// come from another thread than the one that reads it.
struct ExitCounter : OLClikraLauncherDelegate {
    std::atomic<int> exited{0};
    void clikraExited() override { ++exited; }
};
} // namespace

TEST(ClikraLauncher, FindsTheHelperBesideTheBundleAndReportsItsEnd)
{
    makeBundle(QStringLiteral("beside"), HelperPlace::besideBundle);
    const QString info = testRoot() + QStringLiteral("/clikra-beside.info");
    EnvScope infoEnv("BV_CLIKRA_STANDIN_INFO", info.toUtf8());
    EnvScope reconnectEnv("BV_CLIKRA_STANDIN_RECONNECT", "0");
    const qint64 port = freePort(); // nobody listens there: the helper only runs
    auto logger = std::make_shared<RecordingLogger>();
    auto launcher = OLClikraLauncher::create();
    launcher->setLogger(logger);
    auto delegate = std::make_shared<ExitCounter>();
    launcher->setDelegate(delegate);

    // Resources holds no helper here, so the launcher has to go on to the folder beside the
    // bundle.
    EXPECT_TRUE(launcher->clikraPath().endsWith(QStringLiteral("/beside/Clikra.app/Contents/MacOS/Clikra")));
    EXPECT_EQ(launcher->launchClikra(port), OLClikraLaunchStatus::launched);
    EXPECT_EQ(launcher->launchClikra(port), OLClikraLaunchStatus::alreadyRunning);
    EXPECT_TRUE(logger->find(QStringLiteral("Clikra already running")));
    StandinControl helper(info);
    EXPECT_EQ(helper.info.value("args"), "port " + QByteArray::number(port));

    // Terminated with the delegate cleared: logged, not reported.
    launcher->setDelegate({});
    launcher->terminteClikra();
    ASSERT_TRUE(waitFor([&] { return !launcher->hasClikraProcess(); }, 10000));
    // The log line has its own wait, since it may come after the process is no longer held.
    EXPECT_TRUE(waitFor([&] { return logger->count(QStringLiteral("Clikra exited")) == 1; }));
    spinFor(100);
    EXPECT_EQ(delegate->exited.load(), 0);
    launcher->terminteClikra(); // nothing running: only its log line
    EXPECT_EQ(logger->count(QStringLiteral("Terminating Clikra...")), 2);

    // A bundle whose helper executable cannot start ends like an exit.
    makeBundle(QStringLiteral("broken"), HelperPlace::none);
    // The Clikra.app folder exists but holds no executable. That is enough to be found, so the
    // launch returns launched and the failure shows up only later, through the delegate.
    QDir().mkpath(testRoot() + QStringLiteral("/bundles/broken/Clikra.app/Contents/MacOS"));
    // Set again for this part. The counter is still 0, so the 1 expected below comes from the
    // broken helper alone.
    launcher->setDelegate(delegate);
    EXPECT_EQ(launcher->launchClikra(port), OLClikraLaunchStatus::launched);
    EXPECT_TRUE(waitFor([&] { return delegate->exited.load() == 1; }, 10000));
    EXPECT_FALSE(launcher->hasClikraProcess());
}
