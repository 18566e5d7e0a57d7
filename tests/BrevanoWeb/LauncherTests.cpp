// The PowerPoint button's launcher, with the stand-in add-in application from the
// program's bundle as the child.
#include "WebAppTestSupport.h"

#include "AppDelegate.h"
#include "BWA/BWALauncher.h"
#include "Dashboard/OLDashboardViewController.h"
#include "MainWindow/OLMainWindowController.h"
#include "MainWindow/OLWebApplication.h"

#include "BVAlert/Alerts/OLAlertWindow.h"
#include "BVAlert/Alerts/OLAlertWindowController.h"
#include "BVClikra/Clikra/OLClikraController.h"
#include "BVClikra/Clikra/IP/OLClikraServer.h"
#include "BVDataObjects/Logger/OLLogger.h"
#include "BVDataObjects/Utilities/OLModuleConstants.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVSignIn/SignIn/OLSignInController.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "platform/OLBundle.h"
#include "platform/OLNotificationCenter.h"
#include "platform/OLPreferences.h"
#include "support/RecordingLogger.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTcpServer>

#include <csignal>
#include <mutex>

#ifdef BW_STANDIN_BUNDLE

namespace {

// Runs the launcher behind the real main window, dashboard and application delegate of this
// process, while the child is a process of its own that tests see only through its report file.
// SetUp replaces state shared by the whole process (main bundle, logger, exit function, activation
// policy, environment), and TearDown undoes it once the child is gone.
class LauncherOnStandin : public HostedWebFixture {
protected:
    void SetUp() override
    {
        HostedWebFixture::SetUp();
        // A skip or fatal failure raised in the base SetUp only returns from that function, so it
        // has to be asked for here before anything is built on it.
        if (IsSkipped() || HasFatalFailure())
            return;
        OLBundle::setMain(OLBundle::fromPath(QStringLiteral(BW_STANDIN_BUNDLE)));
        m_previousLogger = OLLogger::sharedLogger();
        OLLogger::setSharedLogger(logger);
        OLWebApplication::shared().resetTermination();
        m_previousPolicy = OLWebApplication::shared().activationPolicy();
        // Starting from regular makes the change to accessory visible when a launch succeeds, and
        // its absence when one fails.
        OLWebApplication::shared().setActivationPolicy(OLActivationPolicy::regular);
        // A quit would otherwise end the test process itself. The recorder turns it into an entry
        // in exits, and the function it replaces is kept for TearDown.
        m_previousExit = OLWebApplication::setExitFunction([this](int code) { exits.push_back(code); });
        reportPath = QDir(testRoot()).filePath(QStringLiteral("child-report.txt"));
        // Lines left in an old report would satisfy waitForReport too early and add to
        // startedChildren.
        QFile::remove(reportPath);
        // Set ahead of any press, because a child gets its environment at the moment it starts.
        qputenv("BWA_STANDIN_REPORT", reportPath.toLocal8Bit());
        qunsetenv("BWA_STANDIN_EXIT_CODE");
        const auto settings = OLSettingsController::sharedInstance();
        settings->softwareSettings()->setRememberMe(false);
        settings->softwareSettings()->setAutoUpdateCheck(false);
        settings->systemSettings()->setRememberedUserData(std::nullopt);
        delegate = std::make_unique<AppDelegate>();
        window = std::make_unique<OLMainWindowController>();
        window->showWindow();
        dashboard = window->contentViewController();
        quitGuard = OLObserverGuard(OLNotificationCenter::defaultCenter().addObserver(
            kNotificationQuitZephyl, [this](const OLNotification &) { ++quitZephylPosts; }));
    }
    void TearDown() override
    {
        // Comes first because childPid goes through dashboard, a plain pointer obtained from
        // window. The exit recorder is also still in place here, so a quit caused by the child's
        // end is recorded and not carried out.
        endChild();
        quitGuard.reset();
        window.reset();
        delegate.reset();
        OLWebApplication::setExitFunction(m_previousExit);
        // A launch that ended the run leaves the application terminated, and the later
        // tests of this process need it running, as it was.
        OLWebApplication::shared().resetTermination();
        OLWebApplication::shared().setActivationPolicy(m_previousPolicy);
        if (m_previousLogger)
            OLLogger::setSharedLogger(m_previousLogger);
        OLBundle::setMain(nullptr);
        qunsetenv("BWA_STANDIN_REPORT");
        qunsetenv("BWA_STANDIN_EXIT_CODE");
        HostedWebFixture::TearDown();
    }

    QStringList report() const { return addInReport(reportPath); }
    // Reads the report again on each poll and matches a whole line, so "handover 1" is not
    // satisfied by a longer line that merely begins with it.
    bool waitForReport(const QString &line, int timeoutMs = 20000)
    {
        return waitFor([&] { return report().contains(line); }, timeoutMs);
    }
    int startedChildren() const { return startedAddIns(reportPath); }
    // The result is 0 both before the dashboard has a launcher and while its launcher holds no
    // process, so callers can use 0 as "no child" in either case.
    qint64 childPid() const
    {
        const BWALauncher *launcher = dashboard->bwaLauncher();
        return launcher && launcher->bwaProcess() ? launcher->bwaProcess()->processId() : 0;
    }
    // Sends SIGTERM and then waits until the launcher itself has let go of the process, not merely
    // until the signal is sent. Without a child it returns at once, so TearDown can call it after
    // a test already has.
    void endChild()
    {
        if (const qint64 pid = childPid()) {
            ::kill(pid_t(pid), SIGTERM);
            waitFor([&] { return childPid() == 0; }, 10000);
        }
    }
    // Goes through the dashboard's button handler and not straight to the launcher, so the
    // hand-over of the cookies is part of what is tested.
    void press() { dashboard->buttonClicked(dashboard->startPowerPointButton()); }

    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
    std::unique_ptr<AppDelegate> delegate;
    std::unique_ptr<OLMainWindowController> window;
    // Not owned: it is valid only as long as window is.
    OLDashboardViewController *dashboard = nullptr;
    // The codes passed to the exit function, one entry per call; empty means that no quit has got
    // that far.
    std::vector<int> exits;
    int quitZephylPosts = 0;
    OLObserverGuard quitGuard;
    QString reportPath;

private:
    std::shared_ptr<OLLoggerProtocol> m_previousLogger;
    OLWebApplication::ExitFunction m_previousExit;
    OLActivationPolicy m_previousPolicy = OLActivationPolicy::regular;
};

} // namespace

TEST_F(LauncherOnStandin, SignInWithoutRememberMeHandsTheCookiesToTheChildOnlyThroughTheLaunch)
{
    // A sign-in that is not remembered on this machine.
    bool signedIn = false;
    // Registered before the sign-in starts, so the notification cannot be missed.
    OLObserverGuard signInGuard(OLNotificationCenter::defaultCenter().addObserver(
        kNotificationUserAutoSignedIn, [&](const OLNotification &) { signedIn = true; }));
    const QNetworkCookie cookie = signInCookie();
    OLSignInController::handleAutoSignIn(QList<QNetworkCookie>{cookie});
    // The notification alone is not enough: the press below needs the cookies to be in the
    // dashboard already.
    ASSERT_TRUE(waitFor([&] { return signedIn && dashboard->handOverCookies().has_value(); }, 15000));
    ASSERT_EQ(dashboard->handOverCookies()->size(), 1);
    EXPECT_EQ(dashboard->handOverCookies()->first().value(), cookie.value());
    // Never in the preferences, where any later program could read them.
    EXPECT_FALSE(OLPreferences::shared()->hasStoredValue(QStringLiteral("dashboardRememberedUserData")));

    press();
    ASSERT_NE(dashboard->bwaLauncher(), nullptr);
    EXPECT_EQ(dashboard->bwaLauncher()->bwaLocation(),
              QStringLiteral(BW_STANDIN_BUNDLE "/Contents/Resources/Brevano web for PowerPoint.app"));
    // The child reads the hand-over, signs in with it against the stand-in, and finds
    // nothing stored.
    ASSERT_TRUE(waitForReport(QStringLiteral("auto-signed-in Ada Lovelace"))) << report().join('\n').toStdString();
    EXPECT_TRUE(report().contains(QStringLiteral("handover 1")));
    EXPECT_TRUE(waitForReport(QStringLiteral("stored-handover absent")));
    EXPECT_EQ(OLWebApplication::shared().activationPolicy(), OLActivationPolicy::accessory);
    EXPECT_FALSE(OLPreferences::shared()->hasStoredValue(QStringLiteral("dashboardRememberedUserData")));

    // A second press only logs.
    press();
    EXPECT_EQ(logger->texts().count(QStringLiteral("BWALauncher: Brevano web for PowerPoint already running")), 1);
    // Gives a wrongly started second child time to write to the report before the children are
    // counted.
    spinFor(300);
    EXPECT_EQ(startedChildren(), 1);
    EXPECT_TRUE(exits.empty());

    // The child's end quits the web application.
    endChild();
    ASSERT_TRUE(waitFor([&] { return exits.size() == 1; }, 10000));
    EXPECT_EQ(logger->texts().count(QStringLiteral("BWALauncher: Brevano web for PowerPoint exited")), 1);
}

// The counterpart of the ordinary end of a child: with polling on, the delegate answers the quit
// with the notification and the exit function is not called.
TEST_F(LauncherOnStandin, ChildEndingDuringZephylModeTurnsTheQuitIntoTheZephylExitAndAllowsAnotherLaunch)
{
    qputenv("BWA_STANDIN_EXIT_CODE", "3");
    delegate->setZephylPolling(true);
    press();
    // Without a hand-over the child has nothing to sign in with; it then exits with 3.
    ASSERT_TRUE(waitForReport(QStringLiteral("handover none")));
    // The launcher object outlives its process, so it can be asked whether the process has been
    // cleared; only then can the next press start a new child.
    ASSERT_TRUE(
        waitFor([&] { return quitZephylPosts == 1 && childPid() == 0 && !dashboard->bwaLauncher()->bwaProcess(); }, 15000));
    // A late exit call or a second notification would show up in this interval.
    spinFor(100);
    EXPECT_TRUE(exits.empty());
    EXPECT_EQ(quitZephylPosts, 1);
    EXPECT_EQ(OLWebApplication::shared().activationPolicy(), OLActivationPolicy::accessory);

    // Removed before the second press so that the new child does not inherit the exit code 3.
    qunsetenv("BWA_STANDIN_EXIT_CODE");
    press();
    // Both children write to the same report, so the count goes from 1 to 2.
    ASSERT_TRUE(waitFor([&] { return startedChildren() == 2; }, 15000));
}

TEST_F(LauncherOnStandin, MissingAddInApplicationAlertsAtEveryPressAndChangesNothing)
{
    // A bundle without the add-in application in its resources.
    const QString bare = QDir(testRoot()).filePath(QStringLiteral("Bare.app"));
    QDir().mkpath(bare + QStringLiteral("/Contents/Resources"));
    QDir().mkpath(bare + QStringLiteral("/Contents/MacOS"));
    OLBundle::setMain(OLBundle::fromPath(bare));
    QStringList seen;
    for (int press = 0; press < 2; ++press) {
        // Set up again in each round and before the press, so the alert finds its handler waiting.
        whenWebAlertShows([&](OLAlertWindowController &alert) {
            seen << alert.window()->windowTitle() + QStringLiteral(" | ") + alert.messageLabel()->text();
            if (press == 0)
                webRender(alert.window(), QStringLiteral("BWALauncher-notFoundAlert"));
            alert.button1()->click();
        });
        // The loop counter hides the fixture's press(), hence the direct call.
        dashboard->buttonClicked(dashboard->startPowerPointButton());
        // One alert per round: the list holds 1 entry after press 0 and 2 after press 1.
        ASSERT_TRUE(waitFor([&] { return seen.size() == press + 1; }, 10000));
    }
    EXPECT_EQ(seen, QStringList(2, kAppName + QStringLiteral(" | Unable to launch Brevano web for PowerPoint")));
    EXPECT_EQ(logger->texts().count(QStringLiteral("BWALauncher: Brevano web for PowerPoint not found")), 2);
    EXPECT_EQ(dashboard->bwaLauncher()->bwaProcess(), nullptr);
    EXPECT_EQ(OLWebApplication::shared().activationPolicy(), OLActivationPolicy::regular);
    EXPECT_TRUE(exits.empty());
}

// Here the add-in's bundle directory exists but its MacOS folder is empty, so the launch fails for
// want of a program and not of a bundle. The launcher is built directly on that path, without the
// dashboard.
TEST_F(LauncherOnStandin, AddInBundleWithoutItsProgramIsReportedAndTheLauncherStaysReady)
{
    const QString bundle =
        QDir(testRoot()).filePath(QStringLiteral("Broken.app/Contents/Resources/Brevano web for PowerPoint.app"));
    QDir().mkpath(bundle + QStringLiteral("/Contents/MacOS"));
    BWALauncher launcher(bundle);
    QString message;
    whenWebAlertShows([&](OLAlertWindowController &alert) {
        message = alert.messageLabel()->text();
        alert.button1()->click();
    });
    launcher.launchBWA();
    ASSERT_TRUE(waitFor([&] { return !message.isEmpty(); }, 10000));
    EXPECT_EQ(message, QStringLiteral("Unable to launch Brevano web for PowerPoint"));
    // No process may be left behind, since a launcher that still holds one treats the add-in as
    // running.
    EXPECT_EQ(launcher.bwaProcess(), nullptr);
    EXPECT_TRUE(exits.empty());
    EXPECT_EQ(OLWebApplication::shared().activationPolicy(), OLActivationPolicy::regular);
}

// The add-in application runs its own clicker link: the web application's link stops
// for the launch, stays when there is nothing to launch, and comes back when the launch
// fails.
TEST_F(LauncherOnStandin, TheClickerLinkStopsForTheLaunchStaysWithoutTheAddInAndReturnsAfterAFailedStart)
{
    OLSettingsController::sharedInstance()->softwareSettings()->setSupportsClickers(true);
    // Listening on port 0 lets the system pick a free port. The number is read before close(), as
    // a closed server reports 0, and closing frees the port for the clicker server.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    OLClikraController::standardPreferences()->setValue(OLClikraController::kClikraPortKey, port);
    const auto clikra = OLClikraController::sharedController();
    const auto listening = [&] { return clikra->clikraServer()->isListening(); };
    clikra->startClikra();
    ASSERT_TRUE(waitFor(listening, 20000));

    // Nothing to launch: the link is left alone.
    const QString bare = QDir(testRoot()).filePath(QStringLiteral("Bare.app"));
    QDir().mkpath(bare + QStringLiteral("/Contents/Resources"));
    OLBundle::setMain(OLBundle::fromPath(bare));
    int alerts = 0;
    whenWebAlertShows([&](OLAlertWindowController &alert) {
        ++alerts;
        alert.button1()->click();
    });
    BWALauncher missing(QString{});
    missing.launchBWA();
    ASSERT_TRUE(waitFor([&] { return alerts == 1; }, 10000));
    // Checked without waiting: the link must not have been stopped at all, so there is no restart
    // to wait for.
    EXPECT_TRUE(listening());

    // A launch that fails to start gives the link back.
    const QString broken =
        QDir(testRoot()).filePath(QStringLiteral("Broken.app/Contents/Resources/Brevano web for PowerPoint.app"));
    QDir().mkpath(broken + QStringLiteral("/Contents/MacOS"));
    whenWebAlertShows([&](OLAlertWindowController &alert) {
        ++alerts;
        alert.button1()->click();
    });
    BWALauncher failing(broken);
    failing.launchBWA();
    // The counter carries on from the first alert, so 2 means that this launch raised its own.
    ASSERT_TRUE(waitFor([&] { return alerts == 2; }, 10000));
    // This time the link has been stopped, and the restart may still be under way when the alert
    // is dismissed.
    EXPECT_TRUE(waitFor(listening, 20000));

    // A launch that starts stops the link for the child.
    OLBundle::setMain(OLBundle::fromPath(QStringLiteral(BW_STANDIN_BUNDLE)));
    press();
    // Neither failed launch wrote to the report, so this child is the first one counted. Once it
    // has reported, the link must already be down.
    ASSERT_TRUE(waitFor([&] { return startedChildren() == 1; }, 20000));
    EXPECT_FALSE(listening());
    EXPECT_EQ(clikra->state(), OLClikraState::disconnected);
    // The settings object is shared by the whole process, so later tests would otherwise start
    // with clickers switched on.
    OLSettingsController::sharedInstance()->softwareSettings()->setSupportsClickers(false);
}

#endif
