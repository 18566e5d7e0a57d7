// The dashboard against the hosted stand-in: the sign-in window, the update offer
// after a sign-in, and the instructor pages opened signed in.
#include "WebAppTestSupport.h"

#include "AppDelegate.h"
#include "Dashboard/OLDashboardViewController.h"
#include "MainWindow/OLMainWindowController.h"
#include "MainWindow/OLWebApplication.h"

#include "BVDataObjects/Account/OLAccountInfo.h"
#include "BVMobileResponses/MobileResponses/OLMobileResponsesCourseSelectionViewController.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVSignIn/Regions/OLRegionsController.h"
#include "BVSignIn/SignIn/OLSignInController.h"
#include "BVUI/UI/Windows/OLModalSession.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "BVWebService/WebServices/OLGatewayAPIWebService.h"
#include "BVWebService/WebServices/Regions/OLServerURLs.h"
#include "platform/OLBundle.h"
#include "platform/OLNotificationCenter.h"
#include "platform/OLPreferences.h"
#include "platform/OLWorkspace.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QUrlQuery>

#ifdef BW_BUNDLE

namespace {

class DashboardOnStandin : public HostedWebFixture {
protected:
    void SetUp() override
    {
        HostedWebFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        OLBundle::setMain(OLBundle::fromPath(QStringLiteral(BW_BUNDLE)));
        const auto software = OLSettingsController::sharedInstance()->softwareSettings();
        software->setRememberMe(false);
        software->setSuppressRememberMe(true);
        software->setAutoUpdateCheck(false);
        // The update test stores 9.1.0 as the skipped version and leaves it set. Without this
        // reset the Start Zephyl test, which also offers 9.1.0, could get no offer when it runs
        // later in the same process.
        software->setIgnoreMacVersionUpdate(std::nullopt);
        OLSettingsController::sharedInstance()->systemSettings()->setRememberedUserData(std::nullopt);
        // The recorder captures the fixture, so TearDown must put the previous opener back before
        // the fixture is destroyed. Returning true reports the page as opened.
        m_previousOpener = OLWorkspace::setUrlOpener([this](const QUrl &url) {
            opened.push_back(url);
            return true;
        });
        // A quit requested during a test then returns to the test instead of ending the process
        // with the remaining tests.
        m_previousExit = OLWebApplication::setExitFunction([](int) {});
        delegate = std::make_unique<AppDelegate>();
        window = std::make_unique<OLMainWindowController>();
        window->mainWindow()->resize(900, 660);
        window->showWindow();
        // Borrowed from the window: the pointer is good only until TearDown resets the window.
        dashboard = window->contentViewController();
    }
    void TearDown() override
    {
        // The window goes before the delegate, the reverse of their creation. The opener and exit
        // function are restored only afterwards, so whatever the closing window triggers still
        // reaches the test's replacements.
        window.reset();
        delegate.reset();
        OLWorkspace::setUrlOpener(m_previousOpener);
        OLWebApplication::setExitFunction(m_previousExit);
        OLBundle::setMain(nullptr);
        HostedWebFixture::TearDown();
    }

    bool signInAutomatically()
    {
        OLSignInController::handleAutoSignIn(QList<QNetworkCookie>{signInCookie()});
        return waitFor([&] { return dashboard->signInButton()->text() == QStringLiteral("Sign Out"); }, 20000);
    }
    // The "next" address of a one-time sign-in link of the account server.
    static QString nextOf(const QUrl &url) { return QUrlQuery(url).queryItemValue(QStringLiteral("next"), QUrl::FullyDecoded); }

    // Declared before the window, so that even without TearDown the window would be destroyed
    // first.
    std::unique_ptr<AppDelegate> delegate;
    std::unique_ptr<OLMainWindowController> window;
    OLDashboardViewController *dashboard = nullptr;
    // Pages in the order they were opened; tests wait on the size and then read the newest entry.
    std::vector<QUrl> opened;

private:
    OLWorkspace::UrlOpener m_previousOpener;
    OLWebApplication::ExitFunction m_previousExit;
};

} // namespace

TEST_F(DashboardOnStandin, SignInButtonSignsInThroughTheSignInWindowAndKeepsTheCookiesForTheAddIn)
{
    dashboard->buttonClicked(dashboard->signInButton());
    ASSERT_NE(dashboard->signInWindowController(), nullptr);
    // The stand-in's sign-in page submits itself; the sign-in window then goes.
    ASSERT_TRUE(waitFor([&] { return dashboard->signInButton()->text() == QStringLiteral("Sign Out"); }, 60000));
    // Waited for separately, because the button's title may change before the sign-in window's
    // controller is let go.
    EXPECT_TRUE(waitFor([&] { return dashboard->signInWindowController() == nullptr; }));
    EXPECT_EQ(dashboard->userButton()->text(), QStringLiteral("Ada Lovelace"));
    const std::optional<QList<QNetworkCookie>> handOver = dashboard->handOverCookies();
    ASSERT_TRUE(handOver.has_value());
    bool session = false;
    // Any one matching cookie is enough; the others and their order do not matter.
    for (const QNetworkCookie &cookie : *handOver)
        session = session || cookie.name() == "osterlin_session";
    EXPECT_TRUE(session);
    // The hand-over must work without anything being stored under this key, since remembering is
    // switched off in SetUp.
    EXPECT_FALSE(OLPreferences::shared()->hasStoredValue(QStringLiteral("dashboardRememberedUserData")));

    // Sign Out ends the sign-in and the hand-over with it.
    dashboard->buttonClicked(dashboard->signInButton());
    ASSERT_TRUE(waitFor([&] { return dashboard->signInButton()->text() == QStringLiteral("Sign In"); }, 20000));
    EXPECT_FALSE(dashboard->handOverCookies().has_value());
    EXPECT_EQ(OLAccountInfo::sharedInfo()->account(), nullptr);
}

TEST_F(DashboardOnStandin, NewerVersionAfterASignInIsOfferedUnlessItWasSkipped)
{
    // The version is given in parts but compared as text further down: 9, 1 and 0 must match the
    // skipped "9.1.0". It also has to be higher than the version of the bundle under test.
    control("POST", QStringLiteral("catalogue"),
            QJsonDocument::fromJson(R"({"catalogue": {"products": [
        {"product": "BREVANO_WEB_ADD_IN_MAC", "name": "Brevano web", "version": {"major": 9, "minor": 1, "patch": 0},
         "updateFileUrl": "http://127.0.0.1:1/updates/u.sh", "updateCommand": "b3Blbg=="}]}})")
                .object());
    const auto software = OLSettingsController::sharedInstance()->softwareSettings();
    software->setAutoUpdateCheck(true);
    // The offer is a modal window that waits for an answer, so a timer has to find and close it
    // while the modal session runs.
    QTimer poll;
    poll.setInterval(20);
    int offers = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = OLModalSession::currentWindow();
        // Requiring the update controller as well keeps another modal window, such as an alert,
        // from being counted as an offer.
        if (!modal || !modal->isVisible() || !dashboard->updateWindowController())
            return;
        ++offers;
        // Runs the event loop so the window is painted before the render. Qt does not re-enter a
        // timer's handler while it is still running, so one window adds one to the count.
        spinFor(100);
        webRender(modal, QStringLiteral("OLDashboardViewController-updateOffered"));
        modal->close();
    });
    poll.start();
    ASSERT_TRUE(signInAutomatically());
    // The depth check makes sure the modal session has fully ended, not merely that its window was
    // seen.
    ASSERT_TRUE(waitFor([&] { return offers == 1 && OLModalSession::depth() == 0; }, 20000));
    EXPECT_NE(dashboard->softwareUpdater(), nullptr);

    // The same version, skipped by the presenter, is not offered at the next sign-in.
    software->setIgnoreMacVersionUpdate(QStringLiteral("9.1.0"));
    // A different updater after the next sign-in proves that a new check was started, so the
    // missing offer below is not just a missing check.
    const auto updaterBefore = dashboard->softwareUpdater();
    // Stands in for a second sign-in without a round trip; the dashboard reacts to the
    // notification alone.
    OLNotificationCenter::defaultCenter().post(kNotificationUserSignedIn, OLSignInInfo{});
    ASSERT_TRUE(waitFor([&] { return dashboard->softwareUpdater() != updaterBefore; }));
    // An offer that must not come cannot be waited for, so the test allows time for a wrong one
    // and then compares the count.
    spinFor(1500);
    EXPECT_EQ(offers, 1);

    // Without the automatic check no updater is made.
    software->setAutoUpdateCheck(false);
    const auto updaterLast = dashboard->softwareUpdater();
    OLNotificationCenter::defaultCenter().post(kNotificationUserSignedIn, OLSignInInfo{});
    spinFor(300);
    EXPECT_EQ(dashboard->softwareUpdater(), updaterLast);
}

// Start Zephyl while signed out signs in first; the entry follows the interactive sign-in
// once the update check is through, also when it ended in error, but not when an update
// is offered instead, and never after an automatic sign-in.
TEST_F(DashboardOnStandin, StartZephylEntersAfterTheSignInsUpdateCheckUnlessAnUpdateIsOffered)
{
    OLSettingsController::sharedInstance()->softwareSettings()->setAutoUpdateCheck(true);
    int offers = 0;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = OLModalSession::currentWindow();
        if (!modal || !modal->isVisible() || !dashboard->updateWindowController())
            return;
        ++offers;
        modal->close();
    });
    poll.start();
    // Returns whether the title went back to Sign In, so each phase below can assert that it
    // starts signed out.
    const auto signOut = [&] {
        dashboard->buttonClicked(dashboard->signInButton());
        return waitFor([&] { return dashboard->signInButton()->text() == QStringLiteral("Sign In"); }, 20000);
    };

    // The check fails: treated as no update, Zephyl mode is entered (its session window).
    control("POST", QStringLiteral("faults"),
            {{"service", "api"}, {"path", "account-api/users/productUpdates"}, {"kind", "status"}, {"status", 500}});
    // The presenter is signed out, so the press starts an interactive sign-in. The wish to enter
    // Zephyl mode is kept in a flag that is already set when the handler returns.
    dashboard->buttonClicked(dashboard->startZephylButton());
    EXPECT_TRUE(dashboard->launchZephylAfterSignIn());
    ASSERT_TRUE(waitFor([&] { return dashboard->mobileResponsesWindowController() != nullptr; }, 60000));
    // Proves that the check was really requested, so the entry came after a failed check and not
    // because the check was left out.
    EXPECT_FALSE(requests(QStringLiteral("api"), QStringLiteral("account-api/users/productUpdates")).isEmpty());
    EXPECT_EQ(offers, 0);
    // Closes the session window as a cancelled connection would. It must be gone before the next
    // phase, which takes a null controller as proof that Zephyl mode was not entered.
    OLNotificationCenter::defaultCenter().post(kMobileResponseConnectionCancelled);
    ASSERT_TRUE(waitFor([&] { return dashboard->mobileResponsesWindowController() == nullptr; }));
    ASSERT_TRUE(signOut());

    // An automatic sign-in never enters Zephyl mode, whatever was pressed before.
    ASSERT_TRUE(signInAutomatically());
    spinFor(1500);
    EXPECT_EQ(dashboard->mobileResponsesWindowController(), nullptr);
    EXPECT_EQ(dashboard->zephylWindowController(), nullptr);
    ASSERT_TRUE(signOut());

    // An offered update stops the entry.
    control("POST", QStringLiteral("catalogue"),
            QJsonDocument::fromJson(R"({"catalogue": {"products": [
        {"product": "BREVANO_WEB_ADD_IN_MAC", "name": "Brevano web", "version": {"major": 9, "minor": 1, "patch": 0},
         "updateFileUrl": "http://127.0.0.1:1/updates/u.sh", "updateCommand": "b3Blbg=="}]}})")
                .object());
    // The same press as in the first phase, with the catalogue now the only intended difference.
    dashboard->buttonClicked(dashboard->startZephylButton());
    // The count was still zero after the first phase. An unexpected offer during the automatic
    // sign-in would make it 2 here and fail the wait.
    ASSERT_TRUE(waitFor([&] { return offers == 1 && OLModalSession::depth() == 0; }, 60000));
    // Leaves time for an entry that wrongly follows once the offer has been closed.
    spinFor(500);
    EXPECT_EQ(dashboard->mobileResponsesWindowController(), nullptr);
    EXPECT_EQ(dashboard->zephylWindowController(), nullptr);
}

TEST_F(DashboardOnStandin, InstructorSiteResultsAndRecentSessionPagesOpenSignedInInTheBrowser)
{
    ASSERT_TRUE(signInAutomatically());
    dashboard->buttonClicked(dashboard->userButton());
    ASSERT_TRUE(waitFor([&] { return opened.size() == 1; }, 10000));
    // The browser is sent to the token page first, and the real target travels in the link's
    // "next" value.
    EXPECT_EQ(opened[0].path(), QStringLiteral("/authenticate/token")) << opened[0].toString().toStdString();
    EXPECT_EQ(nextOf(opened[0]), OLServerURLs::instructorServerURL());

    OLServerCourse course;
    course.name = QStringLiteral("Biology 101");
    course.courseId = QStringLiteral("c-17");
    OLGatewayAPIWebService::sharedInstance()->setCourses({course});
    dashboard->updateResultsMenu();
    QAction *item = nullptr;
    for (QAction *candidate : dashboard->resultsMenu()->actions())
        if (candidate->text() == course.name)
            item = candidate;
    ASSERT_NE(item, nullptr);
    item->trigger();
    ASSERT_TRUE(waitFor([&] { return opened.size() == 2; }, 10000));
    // The target has its own "#", which must be percent-encoded inside "next"; left bare, it would
    // begin the link's own fragment and nextOf would return only the part before it.
    EXPECT_EQ(nextOf(opened[1]), OLServerURLs::instructorServerURL() + QStringLiteral("#/courseId/c-17/results"));

    // The recent session opens its results page in its course; without a course it is
    // listed, and choosing it does nothing.
    const auto service = OLMobileResponsesWebService::sharedInstance();
    OLPXSession session;
    session.sessionName = QStringLiteral("Monday lecture");
    session.pollingSessionId = QStringLiteral("ps-9");
    session.course = course;
    // Rebuilds the menu on every call, because a changed last session appears only after
    // updateResultsMenu. Look the action up again after each change instead of keeping an old one.
    const auto recentItem = [&] {
        dashboard->updateResultsMenu();
        for (QAction *candidate : dashboard->resultsMenu()->actions())
            if (candidate->text() == session.sessionName)
                return candidate;
        // The cast gives both returns the type QAction *, which a lambda without a declared return
        // type needs.
        return static_cast<QAction *>(nullptr);
    };
    service->setLastRunSession(session);
    QAction *recent = recentItem();
    ASSERT_NE(recent, nullptr);
    recent->trigger();
    ASSERT_TRUE(waitFor([&] { return opened.size() == 3; }, 10000));
    EXPECT_EQ(nextOf(opened[2]),
              OLServerURLs::instructorServerURL() + QStringLiteral("#/courseId/c-17/results/gradebookSessionId/ps-9"));
    session.course.reset();
    service->setLastRunSession(session);
    recent = recentItem();
    ASSERT_NE(recent, nullptr);
    // The entry stays enabled without a course, so the unchanged page count below comes from its
    // handler and not from a disabled action.
    EXPECT_TRUE(recent->isEnabled());
    recent->trigger();
    spinFor(1000);
    EXPECT_EQ(opened.size(), 3u);
    // Both services outlive the test; without this, later tests in the process would find this
    // session and course in their menus.
    service->setLastRunSession(std::nullopt);
    OLGatewayAPIWebService::sharedInstance()->setCourses({});
}

#endif

#ifdef BW_BUNDLE
TEST_F(DashboardOnStandin, FirstSignInWithoutASavedRegionAsksForTheRegionFirst)
{
    const auto system = OLSettingsController::sharedInstance()->systemSettings();
    // The saved choice and the region in use are separate, so both are cleared to imitate a first
    // start.
    system->setSelectedRegion(nullptr);
    OLServerURLs::setCurrentRegion(nullptr);
    bool settled = false;
    OLRegionsController::setupRegions([&] { settled = true; });
    ASSERT_TRUE(waitFor([&] { return settled; }, 15000));
    // Loading the regions must not choose one by itself, or the sign-in would have no reason to
    // ask.
    EXPECT_EQ(system->selectedRegion(), nullptr);

    // The region window comes first; the presenter picks the first region.
    QTimer poll;
    poll.setInterval(20);
    bool asked = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = OLModalSession::currentWindow();
        // Matched by object name, so that the sign-in window or an alert is not taken for the
        // region window.
        if (!modal || !modal->isVisible() || modal->objectName() != QStringLiteral("SelectRegionWindow"))
            return;
        // Stopped before the choice is made, so the handler cannot act on the window twice.
        poll.stop();
        asked = true;
        auto *popUp = modal->findChild<QComboBox *>(QStringLiteral("regionPopUp"));
        ASSERT_NE(popUp, nullptr);
        popUp->setCurrentIndex(0);
        modal->findChild<QPushButton *>(QStringLiteral("closeButton"))->click();
    });
    // Must run before the click: the region window opens inside the button's handler, which
    // returns only after the timer has closed it. That is why the flag is checked right afterwards
    // without waiting.
    poll.start();
    dashboard->buttonClicked(dashboard->signInButton());
    EXPECT_TRUE(asked);
    ASSERT_NE(system->selectedRegion(), nullptr);
    // Then the sign-in window, whose page signs the presenter in.
    ASSERT_TRUE(waitFor([&] { return dashboard->signInButton()->text() == QStringLiteral("Sign Out"); }, 60000));
    EXPECT_EQ(dashboard->userButton()->text(), QStringLiteral("Ada Lovelace"));
}
#endif
