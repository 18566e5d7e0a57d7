// The dashboard in this process: its states, the sign-in handling, the settings and
// feedback, and the renders of each state.
#include "WebAppTestSupport.h"

#include "AppDelegate.h"
#include "Dashboard/OLDashboardViewController.h"
#include "Dashboard/OLMarketingViewController.h"
#include "Dashboard/OLPowerPointDisabledViewController.h"
#include "MainWindow/OLWebApplication.h"
#include "MainWindow/OLMainWindowController.h"

#include "BVClikra/Clikra/OLClikraController.h"
#include "BVClikra/Clikra/OLClikraNotifications.h"
#include "BVDataObjects/Account/OLAccountInfo.h"
#include "BVDataObjects/Extensions/OLColor.h"
#include "BVDataObjects/Utilities/OLJsonReader.h"
#include "BVPowerPoint/PowerPoint/OLPowerPointUtility.h"
#include "BVPowerPoint/PowerPoint/OLPowerPointVersionWrapper.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVSettings/Settings/ViewControllers/OLSettingsMode.h"
#include "BVSettings/Settings/ViewControllers/OLSettingsViewController.h"
#include "BVSignIn/SignIn/OLSignInController.h"
#include "BVSignIn/SignIn/OLSignInInfo.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "BVUI/UI/Buttons/OLThemeButtonCell.h"
#include "BVUI/UI/Windows/OLModalSession.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "BVWebService/WebServices/OLGatewayAPIWebService.h"
#include "BVWebService/WebServices/OLServerUserInfo.h"
#include "platform/OLBundle.h"
#include "platform/OLNotificationCenter.h"
#include "platform/OLWorkspace.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>

#include <functional>

namespace {

// Checks the dashboard's states, menus, notice, settings and quitting inside the test process,
// faking a sign-in by setting the shared account and posting the notification that the dashboard
// listens to. The fixture records opened addresses and exit codes and makes the delegate, but
// leaves the window to openDashboard, so a test can first set what the dashboard reads while it is
// built. Modal windows are closed by timers started beforehand. The account, PowerPoint version,
// bundle and termination state belong to the process, so TearDown resets them; tests that change
// courses, sessions or the clicker setting put those back themselves.
std::shared_ptr<OLServerUserInfo> adaLovelace()
{
    const auto json = OLJsonReader::parse(
        QStringLiteral(R"({"id": "instructor-1", "firstName": "Ada", "lastName": "Lovelace", "marketType": "HIGHER_ED"})"));
    return json ? OLServerUserInfo::fromJson(*json) : nullptr;
}

// The program's delegate and its main window, without the start-up sequence.
class DashboardFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
#ifdef BW_BUNDLE
        OLBundle::setMain(OLBundle::fromPath(QStringLiteral(BW_BUNDLE)));
#endif
        useSharedSettingsDomain();
        useFreeClickerPort();
        // An account left by an earlier test would make the dashboard start as if signed in.
        OLAccountInfo::sharedInfo()->setAccount(nullptr);
        OLWebApplication::shared().resetTermination();
        // terminate() then returns to the test, which can count the exits and read their codes.
        // The lambda captures the fixture, so TearDown has to remove it.
        m_previousExit = OLWebApplication::setExitFunction([this](int code) { exits.push_back(code); });
        m_previousOpener = OLWorkspace::setUrlOpener([this](const QUrl &url) {
            opened.push_back(url);
            return true;
        });
        // Made last, so the bundle, settings and recorders are in place before any code of the
        // delegate runs.
        delegate = std::make_unique<AppDelegate>();
    }
    void TearDown() override
    {
        // The window is released before the delegate, and both before the recorders are removed,
        // so a late quit or opened page cannot reach the real functions.
        window.reset();
        delegate.reset();
        // A quit a test made keeps refusing modal windows: later tests' alerts would never show.
        OLWebApplication::shared().resetTermination();
        OLWebApplication::setExitFunction(m_previousExit);
        OLWorkspace::setUrlOpener(m_previousOpener);
        OLAccountInfo::sharedInfo()->setAccount(nullptr);
        // Without this, a test that sets a version would leave the Start button enabled for the
        // next test, which expects no PowerPoint.
        OLPowerPointUtility::sharedUtility()->setCompatiblePowerPointVersion(nullptr);
        OLBundle::setMain(nullptr);
    }

    OLDashboardViewController *openDashboard()
    {
        // Replaces any earlier window. Account or PowerPoint state meant to be seen at the start
        // has to be set before this call.
        window = std::make_unique<OLMainWindowController>();
        window->mainWindow()->resize(900, 660);
        window->showWindow();
        // Lets the show and layout events run, so visibility and positions can be read straight
        // away.
        spinFor(50);
        // The window keeps ownership; the pointer must not be used after TearDown or after the
        // window's content is replaced.
        return window->contentViewController();
    }

    // Runs `trigger` (what makes the dashboard load its page) and waits until the page
    // shows, so that a render shows the dashboard as users see it.
    [[nodiscard]] static bool pageShownAfter(OLDashboardViewController *dashboard, const std::function<void()> &trigger)
    {
        bool pageShown = false;
        // Connected before the trigger runs, so a page that shows immediately is not missed.
        const QMetaObject::Connection connection = QObject::connect(
            dashboard->marketingViewController(), &OLMarketingViewController::pageShown, [&] { pageShown = true; });
        trigger();
        const bool shown = waitFor([&] { return pageShown; }, 15000);
        // The lambda writes to a local variable, so a page shown after this function has returned
        // would otherwise write to memory that is gone.
        QObject::disconnect(connection);
        // The signal can come before the page is painted; the pause lets the painting finish
        // before a render.
        spinFor(200);
        return shown;
    }

    std::unique_ptr<AppDelegate> delegate;
    std::unique_ptr<OLMainWindowController> window;
    std::vector<int> exits;
    std::vector<QUrl> opened;

private:
    OLWebApplication::ExitFunction m_previousExit;
    OLWorkspace::UrlOpener m_previousOpener;
};

} // namespace

TEST_F(DashboardFixture, SignedOutWithoutPowerPointShowsTheNoticeButtonAndTheTrademark)
{
    OLDashboardViewController *dashboard = openDashboard();
    ASSERT_NE(dashboard, nullptr);
    EXPECT_EQ(dashboard->signInButton()->text(), QStringLiteral("Sign In"));
    // No compatible PowerPoint version is set in this test, so the tile is disabled and the button
    // that explains why takes its place.
    EXPECT_FALSE(dashboard->startPowerPointButton()->isEnabled());
    EXPECT_TRUE(dashboard->powerPointDisabledButton()->isVisible());
    // text() gives the label's markup, not what is drawn, so the registered sign is looked for as
    // its HTML entity together with the style that raises it.
    EXPECT_TRUE(dashboard->powerPointLabel()->text().contains(QStringLiteral("&#174;")));
    EXPECT_TRUE(dashboard->powerPointLabel()->text().contains(QStringLiteral("vertical-align:super")));
    EXPECT_EQ(dashboard->versionButton()->text(),
              QStringLiteral("v") + OLBundle::main()->infoValue("CFBundleVersion").toString());
    for (QPushButton *hidden : {dashboard->userButton(), dashboard->feedbackButton(), dashboard->resultsButton()})
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    // While signed out, this notification is what makes the dashboard load its page.
    ASSERT_TRUE(pageShownAfter(
        dashboard, [] { OLNotificationCenter::defaultCenter().post(kNotificationAutoSignInNotAttempted); }));
    webRender(window->mainWindow(), QStringLiteral("OLDashboardViewController-signedOut"));

    dashboard->buttonClicked(dashboard->powerPointDisabledButton());
    OLPowerPointDisabledViewController *notice = dashboard->powerPointDisabledViewController();
    ASSERT_NE(notice, nullptr);
    ASSERT_TRUE(waitFor([&] { return notice->isVisible(); }));
    notice->resize(480, 240);
    spinFor(30);
    webRender(notice, QStringLiteral("OLPowerPointDisabledViewController"));
    // Plain text drops the markup, so the phone number and mail address can be compared as one
    // run, and a placeholder left unreplaced would be visible.
    const QString text = notice->textView()->toPlainText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Brevano was unable to find the location of the PowerPoint executable.")));
    EXPECT_TRUE(text.contains(QStringLiteral("+1 800 555 0142 or support@osterlin.com."))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("[OL_SUPPORT_EMAIL]")));
    // The address is a mail link with the notice's subject.
    const QUrl mail = OLPowerPointDisabledViewController::supportEmailUrl();
    // Compared in encoded form, where each space of the subject is %20; the decoded form would not
    // show whether the link itself is valid.
    EXPECT_EQ(mail.toString(QUrl::FullyEncoded),
              QStringLiteral("mailto:support@osterlin.com?subject=Brevano%20web%20-%20PowerPoint%20Disabled"));
    EXPECT_TRUE(notice->textView()->toHtml().contains(mail.toString(QUrl::FullyEncoded)));
    // Sends the signal that a click on the link would send, without having to find the link's
    // position in the text.
    emit notice->textView()->anchorClicked(mail);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], mail);
    // Closing may delete the notice. The guarded pointer turns null in that case, so the wait
    // accepts a hidden notice as well as a deleted one.
    QPointer<OLPowerPointDisabledViewController> guard(notice);
    notice->okButton()->click();
    EXPECT_TRUE(waitFor([&] { return !guard || !guard->isVisible(); }));
}

TEST_F(DashboardFixture, TilesStandLevelAndTheNoticeIsALinkWithAFlatOK)
{
    OLDashboardViewController *dashboard = openDashboard();
    ASSERT_NE(dashboard, nullptr);
    spinFor(50);
    // Measures in the dashboard's coordinates, because the tiles' widgets may have different
    // parents and their own y values would not be comparable.
    auto top = [&](QWidget *w) { return w->mapTo(dashboard, QPoint(0, 0)).y(); };
    EXPECT_EQ(top(dashboard->startPowerPointButton()), top(dashboard->startZephylButton())) << "the Start buttons stand level";
    EXPECT_EQ(top(dashboard->powerPointLabel()), top(dashboard->zephylLabel()));

    // The notice's opener reads as a link: underlined, in the theme's link colour.
    QPushButton *why = dashboard->powerPointDisabledButton();
    QImage picture(why->size(), QImage::Format_ARGB32);
    picture.fill(Qt::white);
    // Draws without the window background, so the white fill stays behind the text and the only
    // colours in the picture are the button's own.
    why->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    int linkPixels = 0;
    const QColor link = OLColor::primary();
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            // Adds up the differences of the three channels: 10 + 15 + 10 = 35 counts as the link
            // colour, 20 + 15 + 10 = 45 does not. The tolerance keeps slightly blended pixels at
            // the edges of letters.
            if (std::abs(c.red() - link.red()) + std::abs(c.green() - link.green()) + std::abs(c.blue() - link.blue()) < 40)
                ++linkPixels;
        }
    // A minimum rather than an exact number, since the count changes with the font and its
    // smoothing.
    EXPECT_GT(linkPixels, 40);

    dashboard->buttonClicked(why);
    OLPowerPointDisabledViewController *notice = dashboard->powerPointDisabledViewController();
    ASSERT_NE(notice, nullptr);
    // The search is by the base type and the name; the cast then gives null if the button is not
    // the themed class.
    auto *ok = qobject_cast<OLButton *>(notice->findChild<QPushButton *>(QStringLiteral("okButton")));
    ASSERT_NE(ok, nullptr) << "a flat theme button, not the platform's bevel";
    EXPECT_TRUE(std::dynamic_pointer_cast<OLThemeButtonCell>(ok->cell()));
    notice->close();
}

TEST_F(DashboardFixture, PowerPointFoundEnablesTheStartButtonAndHidesTheNotice)
{
    // Set before the window is made. The test sends no notification of a new version, so the
    // dashboard has to pick it up while it is built.
    OLPowerPointUtility::sharedUtility()->setCompatiblePowerPointVersion(
        std::make_shared<OLPowerPointVersionWrapper>(QStringLiteral("/Applications/Microsoft PowerPoint.app")));
    OLDashboardViewController *dashboard = openDashboard();
    EXPECT_TRUE(dashboard->startPowerPointButton()->isEnabled());
    EXPECT_FALSE(dashboard->powerPointDisabledButton()->isVisible());
    ASSERT_TRUE(pageShownAfter(
        dashboard, [] { OLNotificationCenter::defaultCenter().post(kNotificationAutoSignInNotAttempted); }));
    webRender(window->mainWindow(), QStringLiteral("OLDashboardViewController-powerPointReady"));
}

TEST_F(DashboardFixture, SignInAndSignOutSwitchTheButtonsAndKeepTheNameWhileHidden)
{
    OLDashboardViewController *dashboard = openDashboard();
    // The posted info is empty, so the name shown can only come from the shared account, which
    // therefore has to be set first.
    OLAccountInfo::sharedInfo()->setAccount(adaLovelace());
    ASSERT_TRUE(pageShownAfter(
        dashboard, [] { OLNotificationCenter::defaultCenter().post(kNotificationUserAutoSignedIn, OLSignInInfo{}); }));
    ASSERT_TRUE(waitFor([&] { return dashboard->signInButton()->text() == QStringLiteral("Sign Out"); }));
    EXPECT_EQ(dashboard->userButton()->text(), QStringLiteral("Ada Lovelace"));
    for (QPushButton *shown : {dashboard->userButton(), dashboard->feedbackButton(), dashboard->resultsButton()})
        EXPECT_TRUE(shown->isVisible()) << shown->objectName().toStdString();
    webRender(window->mainWindow(), QStringLiteral("OLDashboardViewController-signedIn"));

    // Cleared before the notice is posted, so the dashboard does not find the old account while it
    // handles the sign-out.
    OLAccountInfo::sharedInfo()->setAccount(nullptr);
    OLNotificationCenter::defaultCenter().post(kNotificationUserSignedOut);
    ASSERT_TRUE(waitFor([&] { return dashboard->signInButton()->text() == QStringLiteral("Sign In"); }));
    // Signing out changes only the button's visibility. Its old title stays, so the title alone
    // must not be taken as a sign that someone is signed in.
    EXPECT_EQ(dashboard->userButton()->text(), QStringLiteral("Ada Lovelace"));
    for (QPushButton *hidden : {dashboard->userButton(), dashboard->feedbackButton(), dashboard->resultsButton()})
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
}

TEST_F(DashboardFixture, FeedbackMailCarriesTheVersion)
{
    OLDashboardViewController *dashboard = openDashboard();
    // The button is hidden while signed out. Calling the handler directly reaches the mail code
    // without a sign-in.
    dashboard->buttonClicked(dashboard->feedbackButton());
    ASSERT_EQ(opened.size(), 1u);
    const QString version = OLBundle::main()->infoValue("CFBundleVersion").toString();
    const QStringList parts = version.split(QLatin1Char('.'));
    // Guards the two indexes below, as the subject carries only the first two parts: a version
    // 4.2.1 would give "Brevano Web V 4.2".
    ASSERT_GE(parts.size(), 2);
    EXPECT_EQ(opened[0].scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(opened[0].query(QUrl::FullyDecoded), QStringLiteral("subject=Brevano Web V %1.%2").arg(parts[0], parts[1]));
}

TEST_F(DashboardFixture, ShowPreferencesOpensTheSettingsInDashboardModeUnlessZephylIsOpen)
{
    OLDashboardViewController *dashboard = openDashboard();
    // Zephyl mode answers the menu item itself: no settings window from the dashboard.
    delegate->setZephylPolling(true);
    OLNotificationCenter::defaultCenter().post(kNotificationShowPreferences);
    // Gives a wrongly opened settings window time to appear before its absence is checked.
    spinFor(100);
    EXPECT_EQ(dashboard->settingsWindowController(), nullptr);
    EXPECT_EQ(OLModalSession::depth(), 0);
    delegate->setZephylPolling(false);

    // Starts from a different mode, so that finding the dashboard mode at the end proves that
    // opening the settings set it.
    OLSettingsViewController::setSettingsMode(OLSettingsMode::powerPoint);
    bool seen = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *window = OLModalSession::currentWindow();
        if (!window || !window->isVisible())
            return;
        poll.stop();
        // Has to be read while the window is open, because the dashboard drops the controller once
        // the window closes, as the last check confirms.
        seen = dashboard->settingsWindowController() != nullptr;
        window->resize(720, 560);
        spinFor(30);
        webRender(window, QStringLiteral("OLDashboardViewController-settings"));
        window->close();
    });
    // Started before the menu item is chosen, since the settings are modal and nothing else in the
    // test would close them.
    poll.start();
    delegate->menuClicked(delegate->preferencesMenuItem());
    ASSERT_TRUE(waitFor([&] { return seen && OLModalSession::depth() == 0; }, 10000));
    EXPECT_EQ(OLSettingsViewController::settingsMode(), OLSettingsMode::dashboard);
    EXPECT_EQ(dashboard->settingsWindowController(), nullptr);
}

TEST_F(DashboardFixture, ResultsMenuListsRecentSessionAndCoursesOnceEach)
{
    OLDashboardViewController *dashboard = openDashboard();
    const auto gateway = OLGatewayAPIWebService::sharedInstance();
    const auto service = OLMobileResponsesWebService::sharedInstance();
    // Both sources of the menu are emptied first, because the shared services may still hold
    // entries.
    gateway->setCourses({});
    service->setLastRunSession(std::nullopt);
    dashboard->updateResultsMenu();
    QList<QAction *> items = dashboard->resultsMenu()->actions();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0]->text(), QStringLiteral("No Courses Available"));
    // The placeholder only informs, so it must not be possible to choose it.
    EXPECT_FALSE(items[0]->isEnabled());

    OLServerCourse biology;
    biology.name = QStringLiteral("Biology 101");
    biology.courseId = QStringLiteral("c-1");
    OLServerCourse chemistry;
    chemistry.name = QStringLiteral("Chemistry");
    chemistry.courseId = QStringLiteral("c-2");
    gateway->setCourses({biology, chemistry});
    OLPXSession session;
    session.sessionName = QStringLiteral("Monday lecture");
    session.pollingSessionId = QStringLiteral("ps-9");
    session.course = biology;
    service->setLastRunSession(session);
    dashboard->updateResultsMenu();
    // Called a second time on purpose: the menu has to be rebuilt, not extended, or every entry
    // would be listed twice.
    dashboard->updateResultsMenu();
    items = dashboard->resultsMenu()->actions();
    QStringList titles;
    for (QAction *item : items)
        titles << (item->isSeparator() ? QStringLiteral("---") : item->text());
    EXPECT_EQ(titles, (QStringList{"Recent Session", "Monday lecture", "---", "Courses", "Biology 101", "Chemistry"}));
    // Entries 0 and 3 are the headings "Recent Session" and "Courses"; they are disabled so that
    // only real sessions and courses can be chosen.
    EXPECT_FALSE(items[0]->isEnabled());
    EXPECT_FALSE(items[3]->isEnabled());

    // The address is the base followed by the course's route, so the base must already end in a
    // slash.
    EXPECT_EQ(OLDashboardViewController::coursePageAddress(QStringLiteral("http://x/instructor/"), chemistry),
              QStringLiteral("http://x/instructor/#/courseId/c-2/results"));
    EXPECT_EQ(OLDashboardViewController::recentSessionPageAddress(QStringLiteral("http://x/instructor/"), session),
              QStringLiteral("http://x/instructor/#/courseId/c-1/results/gradebookSessionId/ps-9"));

    // popup() returns at once, unlike exec(), so the test can go on to render the open menu.
    dashboard->resultsMenu()->popup(dashboard->resultsButton()->mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(waitFor([&] { return dashboard->resultsMenu()->isVisible(); }));
    webRender(dashboard->resultsMenu(), QStringLiteral("OLDashboardViewController-resultsMenu"));
    dashboard->resultsMenu()->hide();
    gateway->setCourses({});
    service->setLastRunSession(std::nullopt);
}

TEST_F(DashboardFixture, QuitWhileZephylIsOpenBecomesTheZephylExitOncePerRequest)
{
    openDashboard();
    int posts = 0;
    // Declared after the counter, so it is destroyed first and the observer does not outlive the
    // variable it increments.
    OLObserverGuard guard(
        OLNotificationCenter::defaultCenter().addObserver(kNotificationQuitZephyl, [&](const OLNotification &) { ++posts; }));
    delegate->setZephylPolling(true);
    // Asked twice, because the first refused quit must leave the application able to handle
    // another. With nothing waited for in between, the count of 2 also shows that each post is
    // delivered before terminate() returns.
    OLWebApplication::shared().terminate(nullptr);
    OLWebApplication::shared().terminate(nullptr);
    EXPECT_EQ(posts, 2);
    EXPECT_TRUE(exits.empty());
    EXPECT_TRUE(window->mainWindow()->isVisible());

    // Once Zephyl mode has ended the next request quits, with the shut-down.
    delegate->setZephylPolling(false);
    OLWebApplication::shared().terminate(nullptr);
    EXPECT_EQ(posts, 2);
    // The recorder returns instead of ending the process, so the application stays in its
    // terminating state until TearDown resets it.
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_TRUE(OLWebApplication::shared().isTerminating());
}

TEST_F(DashboardFixture, ClosingTheDashboardWindowQuits)
{
    openDashboard();
    // The exit is checked without running the event loop, so the quit has to happen within close()
    // itself.
    window->mainWindow()->close();
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0], 0);
}

TEST_F(DashboardFixture, MenuItemsAboutHelpAndPreferences)
{
    openDashboard();
    int preferences = 0;
    OLObserverGuard guard(OLNotificationCenter::defaultCenter().addObserver(kNotificationShowPreferences,
                                                                            [&](const OLNotification &) { ++preferences; }));
    ASSERT_NE(delegate->aboutMenuItem(), nullptr);
    ASSERT_NE(delegate->helpMenuItem(), nullptr);
    // Help and the two calls after it share the counter check below: none of them may be taken for
    // Preferences.
    delegate->menuClicked(delegate->helpMenuItem());
    // Without the main window's content, About does nothing.
    window->setContentViewController(nullptr);
    delegate->menuClicked(delegate->aboutMenuItem());
    delegate->menuClicked(nullptr);
    EXPECT_EQ(preferences, 0);
    // Zephyl mode answers Preferences itself, so the dashboard opens nothing.
    delegate->setZephylPolling(true);
    delegate->menuClicked(delegate->preferencesMenuItem());
    // The menu item still posts its notification in Zephyl mode; only the dashboard's answer to it
    // is held back.
    EXPECT_EQ(preferences, 1);
    spinFor(100);
    EXPECT_EQ(OLModalSession::depth(), 0);
}

TEST_F(DashboardFixture, SignInStartsOrStopsTheClickerLinkOnlyWhenTheServerChangedTheSetting)
{
    openDashboard();
    const auto software = OLSettingsController::sharedInstance()->softwareSettings();
    // The posted sign-ins would otherwise start an update check as well, which has nothing to do
    // with the clicker link.
    software->setAutoUpdateCheck(false);
    const auto clikra = OLClikraController::sharedController();
    std::vector<OLClikraState> states;
    // Stores the controller's state at the moment of each change, so the first reaction can be
    // told from those that follow.
    OLObserverGuard guard(OLNotificationCenter::defaultCenter().addObserver(
        kNotificationClikraStateChanged, [&](const OLNotification &) { states.push_back(clikra->state()); }));
    // One row per pair of the setting before and after the sign-in. They run in order on one
    // shared controller, so the third row, true to false, disconnects the link that the first row,
    // false to true, started.
    struct Case {
        bool original;
        bool now;
        std::optional<OLClikraState> firstState; // nothing: the link is left alone
    } cases[] = {
        {false, true, OLClikraState::connecting},
        {true, true, std::nullopt},
        {true, false, OLClikraState::disconnected},
        {false, false, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.original << " -> " << c.now);
        // Changed before the list is cleared, so a state change caused by the setting itself is
        // not counted as a reaction to the sign-in.
        software->setSupportsClickers(c.now);
        states.clear();
        OLSignInInfo info;
        // Carries the value from before the sign-in. The dashboard compares it with the current
        // setting: false against true starts the link, equal values leave it alone.
        info.originalSupportsClickersValue = c.original;
        OLNotificationCenter::defaultCenter().post(kNotificationUserAutoSignedIn, info);
        spinFor(50);
        if (c.firstState) {
            ASSERT_FALSE(states.empty());
            // Only the first state is fixed; what follows a connection attempt depends on how the
            // attempt goes.
            EXPECT_EQ(states.front(), *c.firstState);
        } else {
            EXPECT_TRUE(states.empty());
        }
    }
    // The controller and the setting outlive the test, so the link is stopped and clicker support
    // is switched on again for the tests that follow.
    clikra->stopClikra();
    software->setSupportsClickers(true);
}
