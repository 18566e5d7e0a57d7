// The toolbar in its window: its buttons through sign-in, a hosted session and a
// disconnection (against the hosted stand-in), the slide refresh and its echo rule, the
// refresh that PowerPoint never answers, and the slide show that gives way to the Redoziv
// (against the PowerPoint stand-in, through the real proxy and messenger).
#include "HostedAddInFixture.h"
#include "PowerPointStandinSupport.h"
#include "TaskPaneTestSupport.h"
#include "WindowRender.h"

#include "Alerts/OLProgressDisplayController.h"
#include "Toolbar/OLMobileResponsesWindows.h"
#include "Extensions/OLRunningApplicationExtensions.h"
#include "MainWindow/OLMainWindowController.h"
#include "Polling/OLPowerPointPollingSession.h"
#include "PowerPointSetup/OLAddInMacro.h"
#include "DataObjects/Polling/OLSlideData.h"
#include "PowerPointSetup/OLPowerPointNotifications.h"
#include "PowerPointSetup/OLPowerPointProxy.h"
#include "Redoziv/OLRedozivViewController.h"
#include "Redoziv/OLRedozivWindowController.h"
#include "Toolbar/OLToolbarAddSlideMenuController.h"
#include "Toolbar/OLToolbarViewController.h"
#include "OtherWindowControllers/OLUserInfoViewController.h"
#include "UI/OLFloatingWindow.h"
#include "UI/OLToolbarPopUpButton.h"

#include "BVCharts/Charts/OLChartGenerator.h"
#include "BVDataObjects/DataObjects/Answers/OLAnswer.h"
#include "BVDataObjects/DataObjects/QuestionLists/OLQuestionList.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVClikra/Clikra/Messages/Status/OLCKControlStatus.h"
#include "BVClikra/Clikra/OLClikraController.h"
#include "BVClikra/Clikra/OLClikraNotifications.h"
#include "BVDataObjects/Account/OLAccountInfo.h"
#include "BVDataObjects/Extensions/OLBundleVersion.h"
#include "BVDataObjects/Logger/OLLogger.h"
#include "BVSettings/Settings/DataObjects/OLSoftwareSettings.h"
#include "BVSettings/Settings/DataObjects/OLSystemSettings.h"
#include "BVSettings/Settings/ViewControllers/OLSettingsViewController.h"
#include "BVSettings/Settings/ViewControllers/OLSettingsWindowController.h"
#include "BVSignIn/SignIn/OLSignInController.h"
#include "BVSignIn/SignIn/OLSignInContainerViewController.h"
#include "BVSignIn/SignIn/OLSignInWindowController.h"
#include "BVMobileResponses/MobileResponses/OLEndMobileResponsesAction.h"
#include "BVMobileResponses/MobileResponses/OLMobileResponsesContainerViewController.h"
#include "BVMobileResponses/MobileResponses/OLMobileResponsesCourseSelectionViewController.h"
#include "BVUI/UI/Windows/OLWindowController.h"
#include "BVAlert/Alerts/OLAlertHandler.h"
#include "BVAlert/Alerts/OLAlertWindow.h"
#include "BVAlert/Alerts/OLAlertWindowController.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesNotifications.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "platform/OLBundle.h"
#include "platform/OLClock.h"
#include "platform/OLNotificationCenter.h"
#include "platform/OLQueue.h"
#include "support/RecordingLogger.h"
#include "support/RefusedPort.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QStackedWidget>
#include <QMenu>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

namespace {

const QString kGuid1 = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
const QString kGuid2 = QStringLiteral("7c9e6679-7425-40de-944b-e07fc1f90ae7");

// A question slide as the add-in reports it: a multiple-choice question in its XML.
QJsonObject questionSlide(const QString &guid, const QString &text)
{
    auto question = std::make_shared<OLMultipleChoiceQuestion>();
    for (const QString &answer : {QStringLiteral("Yes"), QStringLiteral("No")})
        question->addAnswer(std::make_shared<OLAnswer>(answer));
    question->setShowResultsValue(true);
    OLQuestionList list;
    list.questions().append(question);
    return {{"guid", guid}, {"type", "MultiChoiceSlide"}, {"title", text}, {"questionText", text},
            {"questionXml", list.xmlString()}, {"chartType", 0}, {"numberFormat", 3}, {"labelFormat", 1}};
}

// What the table of button states says of one state.
struct Buttons {
    QString signIn;
    QString signInImage;
    bool mobileResponsesEnabled;
    QString mobileResponses;
    QString mobileResponsesImage;
    bool saveVisible;
    QString save;
    int pollingTag;
    bool pollingEnabled;
    bool signedInOnly; // results, user information and feedback enabled
    bool allowSimulated;
};

std::string describe(const Buttons &b)
{
    return QStringLiteral("%1 [%2] mobile %3 %4 [%5] save %6 %7 polling %8 %9 signed-in-only %10 simulated %11")
        .arg(b.signIn, b.signInImage)
        .arg(b.mobileResponsesEnabled)
        .arg(b.mobileResponses, b.mobileResponsesImage)
        .arg(b.saveVisible)
        .arg(b.save)
        .arg(b.pollingTag)
        .arg(b.pollingEnabled)
        .arg(b.signedInOnly)
        .arg(b.allowSimulated)
        .toStdString();
}

Buttons buttonsOf(const OLToolbarViewController &t)
{
    return {t.signInSignOutButton()->text(),
            t.signInSignOutButton()->property("imageName").toString(),
            t.mobileResponsesButton()->isEnabled(),
            t.mobileResponsesButton()->text(),
            t.mobileResponsesButton()->property("imageName").toString(),
            t.saveButton()->isVisible(),
            t.saveButton()->text(),
            t.pollingModePopUpButton()->selectedTag(),
            t.pollingModePopUpButton()->isEnabled(),
            t.resultsPopUpButton()->isEnabled() && t.userInfoButton()->isEnabled() && t.feedbackButton()->isEnabled(),
            OLPowerPointPollingSession::sharedSession()->allowSimulated()};
}

bool operator==(const Buttons &a, const Buttons &b) { return describe(a) == describe(b); }

void notify(const QString &name, const std::any &object = {}) { OLNotificationCenter::defaultCenter().post(name, object); }

// The clicker helper's status report with receivers on these channels.
void reportReceivers(const QList<qint64> &channels)
{
    auto status = std::make_shared<OLCKControlStatus>();
    QList<OLCKReceiver> receivers;
    for (qint64 channel : channels)
        receivers.append(OLCKReceiver(QStringLiteral("RX-%1").arg(channel), channel));
    status->setReceivers(receivers);
    OLClikraController::sharedController()->clikraServer()->receivedControlStatus(status);
}

class Toolbar : public HostedAddInFixture {
protected:
    void SetUp() override
    {
        HostedAddInFixture::SetUp();
        if (HasFatalFailure())
            return;
        OLLogger::setSharedLogger(logger);
        OLBundle::setMain(OLBundle::fromPath(QStringLiteral(BWA_TEST_BUNDLE)));
        main = std::make_unique<OLMainWindowController>();
        toolbar = main->contentViewController();
        main->showWindow();
        ASSERT_TRUE(waitFor([&] { return main->window()->isVisible(); }));
    }
    void TearDown() override
    {
        main.reset();
        const auto service = OLMobileResponsesWebService::sharedInstance();
        service->setConnected(false);
        service->setCurrentSession(std::nullopt);
        service->setPolledQuestion(false);
        OLClock::setScale(1.0);
        HostedAddInFixture::TearDown();
    }

    // The signed-in notification after a real sign-in on the stand-in.
    void signInAndTell()
    {
        ASSERT_NO_FATAL_FAILURE(signIn());
        OLAccountInfo::sharedInfo()->setAccount(*OLJsonCoding::objectFromJsonString<OLServerUserInfoPtr>(
            QStringLiteral(R"({"id":"instructor-1","firstName":"Ada","lastName":"Lovelace"})")));
        notify(kNotificationUserSignedIn);
        ASSERT_TRUE(waitFor([&] { return toolbar->signInSignOutButton()->text() == QStringLiteral("Sign Out"); }));
    }

    ::testing::AssertionResult shows(const Buttons &expected)
    {
        if (waitFor([&] { return buttonsOf(*toolbar) == expected; }, 5000))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "shows " << describe(buttonsOf(*toolbar)) << "\n expected "
                                             << describe(expected);
    }

    // A hosted session, current and connected, as once it has started (TearDown ends it).
    static void useConnectedSession()
    {
        const auto service = OLMobileResponsesWebService::sharedInstance();
        OLPXSession session;
        session.sessionId = QStringLiteral("123456");
        session.pollingSessionId = QStringLiteral("ps-9");
        service->setCurrentSession(session);
        service->setConnected(true);
    }

    // Runs the button's action from the event loop, as a click does, so that a modal run
    // inside it leaves the test's wait going.
    static void clickSoon(QAbstractButton *button)
    {
        QTimer::singleShot(0, button, [button] { button->click(); });
    }

    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
    std::unique_ptr<OLMainWindowController> main;
    OLToolbarViewController *toolbar = nullptr;
};

const Buttons kSignedOut{"Sign In", "sign_in", false, "Connect", "mobile_responses", false, "End", 1, true, false, true};
const Buttons kSignedIn{"Sign Out", "sign_out", true, "Connect", "mobile_responses", false, "End", 0, true, true, false};
const Buttons kConnected{"Sign Out", "sign_out", true, "Information", "mobile_responses_connected", true, "End", 0, false, true,
                         false};

} // namespace

TEST_F(Toolbar, ButtonsFollowSignInTheSessionAndADisconnection)
{
    EXPECT_TRUE(shows(kSignedOut));
    EXPECT_EQ(toolbar->mobileResponsesButton()->toolTip(), QStringLiteral("Please sign in to access this function"));
    EXPECT_EQ(toolbar->signInSignOutButton()->toolTip(), QStringLiteral("Sign in to the software"));
    EXPECT_TRUE(toolbar->refreshButton()->isEnabled() && toolbar->slideShowButton()->isEnabled()
                && toolbar->preferencesButton()->isEnabled() && toolbar->receiverButton()->isEnabled());
    renderWindow(main->window(), QStringLiteral("OLToolbarViewController-signedOut"));
    // Add Slide opens the Add Slide controller's menu, every entry listed.
    QMenu *slides = toolbar->addSlideMenuController()->menu();
    ASSERT_TRUE(toolbar->addSlideButton()->isEnabled());
    EXPECT_EQ(toolbar->addSlideButton()->itemMenu(), slides);
    toolbar->addSlideButton()->click();
    ASSERT_TRUE(waitFor([&] { return slides->isVisible(); }));
    for (QAction *item : slides->actions())
        EXPECT_TRUE(item->isVisible()) << item->text().toStdString();
    renderWindow(slides, QStringLiteral("OLToolbarViewController-addSlideMenu"));
    slides->hide();

    ASSERT_NO_FATAL_FAILURE(signInAndTell());
    EXPECT_TRUE(shows(kSignedIn));
    EXPECT_EQ(toolbar->userInfoButton()->text(), QStringLiteral("Ada Lovelace"));
    EXPECT_EQ(toolbar->resultsPopUpButton()->toolTip(), QStringLiteral("Open a course to view results in your account"));
    renderWindow(main->window(), QStringLiteral("OLToolbarViewController-signedIn"));
    toolbar->userInfoButton()->click();
    ASSERT_TRUE(waitFor([&] { return toolbar->userInfoViewController() && toolbar->userInfoViewController()->isVisible(); }));
    EXPECT_EQ(toolbar->userInfoViewController()->nameLabel()->text(), QStringLiteral("Ada Lovelace"));
    toolbar->userInfoViewController()->close();

    // The presenter picks simulated polling by hand, then a session connects: live again,
    // and the choice is locked while it runs.
    QMenu *modes = toolbar->pollingModePopUpButton()->itemMenu();
    toolbar->pollingModePopUpButton()->popUpMenu();
    ASSERT_TRUE(waitFor([&] { return modes->isVisible(); }));
    renderWindow(modes, QStringLiteral("OLToolbarViewController-pollingModeMenu"));
    modes->actions().at(1)->trigger();
    modes->hide();
    EXPECT_EQ(toolbar->pollingModePopUpButton()->text(), QStringLiteral("Simulated Polling"));
    EXPECT_TRUE(OLPowerPointPollingSession::sharedSession()->allowSimulated());
    notify(kNotificationMobileResponsesConnected);
    EXPECT_TRUE(shows(kConnected));
    renderWindow(main->window(), QStringLiteral("OLToolbarViewController-connected"));
    OLMobileResponsesWebService::sharedInstance()->setPolledQuestion(true);
    Buttons saved = kConnected;
    saved.save = QStringLiteral("Save");
    EXPECT_TRUE(shows(saved));
    renderWindow(main->window(), QStringLiteral("OLToolbarViewController-connectedAfterPoll"));

    // A disconnection without its Bool changes nothing; one that was not clean shows the error.
    notify(kNotificationMobileResponsesDisconnected, QStringLiteral("true"));
    spinFor(300);
    EXPECT_TRUE(shows(saved));
    notify(kNotificationMobileResponsesDisconnected, false);
    Buttons lost = kSignedIn;
    lost.mobileResponsesImage = QStringLiteral("mobile_responses_connection_error");
    lost.save = QStringLiteral("Save");
    EXPECT_TRUE(shows(lost));
    renderWindow(main->window(), QStringLiteral("OLToolbarViewController-connectionError"));
    notify(kNotificationMobileResponsesDisconnected, true);
    lost.mobileResponsesImage = QStringLiteral("mobile_responses");
    EXPECT_TRUE(shows(lost));

    // The receiver image follows the receivers the clicker helper reports; with none, the
    // disconnected image, whatever the link's state.
    const auto image = [&] { return toolbar->receiverButton()->property("imageName").toString(); };
    notify(kNotificationClikraStateChanged);
    spinFor(100);
    EXPECT_EQ(image(), QStringLiteral("receiver_disconnected"));
    reportReceivers({41});
    EXPECT_TRUE(waitFor([&] { return image() == QStringLiteral("receiver_connected"); })) << image().toStdString();
    renderWindow(main->window(), QStringLiteral("OLToolbarViewController-receiverConnected"));
    reportReceivers({});
    EXPECT_TRUE(waitFor([&] { return image() == QStringLiteral("receiver_disconnected"); })) << image().toStdString();

    OLAccountInfo::sharedInfo()->setAccount(nullptr);
    notify(kNotificationUserSignedOut);
    Buttons out = kSignedOut;
    out.save = QStringLiteral("Save");
    EXPECT_TRUE(shows(out));
}

// The session window's code loads when it is first needed; a library that cannot be
// loaded is told to the presenter, opens nothing, and a later try with it in place works.
TEST_F(Toolbar, ASessionWindowThatCannotBeLoadedIsReportedAndOpensNothing)
{
    ASSERT_NO_FATAL_FAILURE(signInAndTell());
    // Another test of this process may have loaded it already: set aside what it registered.
    const OLMobileResponsesWindows::Functions loaded = OLMobileResponsesWindows::registeredFunctions();
    const QString path = OLMobileResponsesWindows::libraryPath();
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    OLMobileResponsesWindows::setFunctions({});
    OLMobileResponsesWindows::setLibraryPath(testRoot() + QStringLiteral("/missing/libBrevanoWebForPowerPointMobileResponses.so"));

    QString message;
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        const auto alert = OLAlertHandler::currentController();
        if (!alert || !alert->window()->isVisible())
            return;
        answer.stop();
        message = alert->messageLabel() ? alert->messageLabel()->text() : QString();
        renderWindow(alert->window(), QStringLiteral("OLMobileResponsesWindows-loadFailedAlert"));
        alert->window()->close();
    });
    answer.start();
    toolbar->mobileResponsesButton()->click();
    EXPECT_EQ(message, QStringLiteral("The session window could not be opened: a part of this application is missing or "
                                      "damaged. Please reinstall the application."));
    EXPECT_FALSE(toolbar->mobileResponsesWindowController());
    const auto failure = logger->find(QStringLiteral("The mobile-response windows could not be loaded: "));
    ASSERT_TRUE(failure) << logger->texts().join('\n').toStdString();
    EXPECT_EQ(failure->component, QStringLiteral("OLMobileResponsesWindows"));
    EXPECT_EQ(failure->level, OLLogLevel::error);

    OLMobileResponsesWindows::setLibraryPath({});
    if (loaded)
        OLMobileResponsesWindows::setFunctions(loaded);
    toolbar->mobileResponsesButton()->click();
    ASSERT_TRUE(waitFor([&] {
        return toolbar->mobileResponsesWindowController() && toolbar->mobileResponsesWindowController()->window()->isVisible();
    }));
    EXPECT_TRUE(qobject_cast<OLMobileResponsesContainerViewController *>(
        toolbar->mobileResponsesWindowController()->contentViewController()));
    toolbar->mobileResponsesWindowController()->close();
}

TEST_F(Toolbar, SignInShowsTheSignInWindowUntilTheSignedInNotificationClosesIt)
{
    toolbar->signInSignOutButton()->click();
    auto *signIn = qobject_cast<OLSignInWindowController *>(toolbar->signInWindowController());
    ASSERT_TRUE(signIn);
    ASSERT_TRUE(waitFor([&] { return signIn->window()->isVisible(); }));
    // Its web pane comes from the library the window loads when it first needs it.
    ASSERT_TRUE(signIn->contentViewController());
    const OLSignInPane *pane = signIn->contentViewController()->signInController();
    ASSERT_TRUE(pane);
    EXPECT_TRUE(pane->findChild<QWidget *>(QStringLiteral("webView")));
    // A second press shows the same window again.
    toolbar->signInSignOutButton()->click();
    EXPECT_EQ(toolbar->signInWindowController(), signIn);
    ASSERT_NO_FATAL_FAILURE(signInAndTell());
    EXPECT_TRUE(waitFor([&] { return !toolbar->signInWindowController(); }));
}

TEST_F(Toolbar, WithoutARegionSignInAsksForOneAndAWindowClosedWithoutAChoiceDoesNothing)
{
    OLSettingsController::sharedInstance()->systemSettings()->setSelectedRegion(nullptr);
    bool asked = false;
    QTimer during;
    during.setInterval(20);
    QObject::connect(&during, &QTimer::timeout, [&] {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->objectName() == QStringLiteral("SelectRegionWindow") && window->isVisible() && !asked) {
                asked = true;
                window->close();
            }
    });
    during.start();
    clickSoon(toolbar->signInSignOutButton());
    ASSERT_TRUE(waitFor([&] { return asked; }, 10000));
    spinFor(300);
    EXPECT_FALSE(toolbar->signInWindowController());
    EXPECT_FALSE(OLSettingsController::sharedInstance()->systemSettings()->selectedRegion());
    EXPECT_EQ(toolbar->signInSignOutButton()->text(), QStringLiteral("Sign In"));
}

TEST_F(Toolbar, SigningOutDuringASessionAsksTheSessionWindowToEndItFirst)
{
    ASSERT_NO_FATAL_FAILURE(signInAndTell());
    OLPXSession session;
    session.sessionId = QStringLiteral("123456");
    OLMobileResponsesWebService::sharedInstance()->setCurrentSession(session);
    std::vector<OLEndMobileResponsesAction> prompts;
    const OLObserverGuard guard(OLNotificationCenter::defaultCenter().addObserver(
        kNotificationEndSessionPrompt, [&](const OLNotification &n) {
            if (const auto *action = std::any_cast<OLEndMobileResponsesAction>(&n.object))
                prompts.push_back(*action);
        }));
    toolbar->signInSignOutButton()->click();
    EXPECT_EQ(prompts, std::vector<OLEndMobileResponsesAction>{OLEndMobileResponsesAction::signOut});
    spinFor(300);
    EXPECT_TRUE(OLAccountInfo::sharedInfo()->account() != nullptr);
    EXPECT_EQ(toolbar->signInSignOutButton()->text(), QStringLiteral("Sign Out"));
}

TEST_F(Toolbar, SaveEndsASessionWithoutPollsAtOnceAndOpensTheEndPaneAfterAPoll)
{
    ASSERT_NO_FATAL_FAILURE(signInAndTell());
    const auto service = OLMobileResponsesWebService::sharedInstance();
    useConnectedSession();
    notify(kNotificationMobileResponsesConnected);
    ASSERT_TRUE(waitFor([&] { return toolbar->saveButton()->isVisible(); }));

    // A poll ran: the presenter names the results session in the end pane first.
    service->setPolledQuestion(true);
    ASSERT_TRUE(waitFor([&] { return toolbar->saveButton()->text() == QStringLiteral("Save"); }));
    toolbar->saveButton()->click();
    ASSERT_TRUE(toolbar->mobileResponsesWindowController());
    const auto *container = qobject_cast<OLMobileResponsesContainerViewController *>(
        toolbar->mobileResponsesWindowController()->contentViewController());
    ASSERT_TRUE(container);
    EXPECT_TRUE(waitFor([&] { return container->endSessionViewController() != nullptr; }));
    EXPECT_TRUE(toolbar->mobileResponsesWindowController()->window()->isVisible());
    spinFor(300);
    EXPECT_TRUE(service->currentSession().has_value());
    toolbar->mobileResponsesWindowController()->close();

    // Nothing polled: "End" ends it at once and removes its empty results session.
    service->setPolledQuestion(false);
    ASSERT_TRUE(waitFor([&] { return toolbar->saveButton()->text() == QStringLiteral("End"); }));
    toolbar->saveButton()->click();
    ASSERT_TRUE(waitFor([&] { return !service->currentSession(); }, 20000));
    EXPECT_EQ(control.requests(QStringLiteral("polling"), QStringLiteral("instructor-polling/legacy/sessionApi/end")).size(), 1);
    EXPECT_TRUE(QJsonDocument(control.requests(QStringLiteral("api"))).toJson().contains("ps-9"))
        << QJsonDocument(control.requests(QStringLiteral("api"))).toJson().toStdString();
}

TEST_F(Toolbar, TheWindowIsPlacedInTheTopLeftCornerOnlyAtItsFirstShowing)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(toolbar->updatedWindow());
    EXPECT_EQ(main->window()->frameGeometry().topLeft(), available.topLeft());
    main->window()->hide();
    main->window()->move(available.topLeft() + QPoint(200, 150));
    main->showWindow();
    ASSERT_TRUE(waitFor([&] { return main->window()->isVisible(); }));
    EXPECT_EQ(main->window()->frameGeometry().topLeft(), available.topLeft() + QPoint(200, 150));
}

TEST_F(Toolbar, FeedbackPreferencesAndReceiversOpenWhatTheyName)
{
    ASSERT_NO_FATAL_FAILURE(signInAndTell());
    toolbar->feedbackButton()->click();
    ASSERT_TRUE(waitFor([&] { return opened.size() == 1; }));
    EXPECT_EQ(opened[0].scheme(), QStringLiteral("mailto"));
    const QString version = OLBundleVersion::fullVersion();
    ASSERT_FALSE(version.isEmpty());
    EXPECT_EQ(QUrlQuery(opened[0]).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
              QStringLiteral("PowerPoint for web v") + version.section('.', 0, 0) + '.' + version.section('.', 1, 1));

    // The receiver button opens the preferences on the clickers' tab, modally; the window
    // is let go once it closes.
    struct Case {
        QAbstractButton *button;
        int segment;
    };
    for (const Case &c : {Case{toolbar->receiverButton(), 1}, Case{toolbar->preferencesButton(), 0}}) {
        int shownSegment = -1;
        QTimer during;
        during.setInterval(20);
        QObject::connect(&during, &QTimer::timeout, [&] {
            auto *settings = qobject_cast<OLSettingsWindowController *>(toolbar->settingsWindowController());
            if (!settings || !settings->window()->isVisible() || shownSegment >= 0)
                return;
            shownSegment = settings->contentViewController()->tabView()->currentIndex();
            settings->window()->close();
        });
        during.start();
        clickSoon(c.button);
        ASSERT_TRUE(waitFor([&] { return shownSegment >= 0 && !toolbar->settingsWindowController(); }, 10000));
        EXPECT_EQ(shownSegment, c.segment);
    }
}

// A new hosted session brings the clicker link to what the settings want, against the
// clicker helper's stand-in: started when clickers are wanted and it is not running,
// stopped when they are not and it runs, left alone when it already matches (connecting
// counts as running: a second session then launches no second helper).
TEST_F(Toolbar, ANewSessionStartsOrStopsTheClickerLinkOnlyWhenItDiffersFromTheSetting)
{
    ClickerHelperBundle helper;
    ASSERT_TRUE(helper.isReady());
    const auto clikra = OLClikraController::sharedController();
    helper.stopAtEnd(clikra);
    clikra->setLogger(logger);
    const auto software = OLSettingsController::sharedInstance()->softwareSettings();
    const auto starts = [&] {
        return logger->texts().filter(QRegularExpression(QStringLiteral("Starting Clikra Server|Clikra server already running"))).size();
    };
    std::atomic<int> stateChanges{0};
    OLNotificationCenter &centre = OLNotificationCenter::defaultCenter();
    const auto token = centre.addObserver(kNotificationClikraStateChanged, [&](const OLNotification &) { ++stateChanges; });
    // The observer acts as the notification is posted: each step is settled when notify returns.

    software->setSupportsClickers(false);
    notify(kMobileResponseSessionCreated);
    EXPECT_EQ(clikra->state(), OLClikraState::notConnected);
    EXPECT_EQ(stateChanges, 0) << "not wanted, not running: nothing";
    EXPECT_FALSE(clikra->clikraLauncher()->hasClikraProcess());

    software->setSupportsClickers(true);
    notify(kMobileResponseSessionCreated);
    EXPECT_EQ(starts(), 1);
    ASSERT_NE(clikra->state(), OLClikraState::disconnected);
    notify(kMobileResponseSessionCreated);
    EXPECT_EQ(starts(), 1) << "a session while the link connects starts nothing more";
    ASSERT_TRUE(waitFor([&] { return clikra->state() == OLClikraState::connected && helper.info("pid") > 0; }, 15000))
        << logger->texts().join('\n').toStdString();
    const qint64 pid = helper.info("pid");
    const int changes = stateChanges;
    notify(kMobileResponseSessionCreated);
    EXPECT_EQ(starts(), 1) << "wanted and connected: nothing";
    EXPECT_EQ(stateChanges, changes);
    EXPECT_EQ(clikra->state(), OLClikraState::connected);
    EXPECT_TRUE(clikra->clikraLauncher()->hasClikraProcess());
    EXPECT_EQ(helper.info("pid"), pid) << "the same helper runs on";

    // The helper is up but could not join the hosted session: it runs, and a new session
    // starts no second link (the clicker alert offers the rejoin).
    QTcpSocket helperControl;
    helperControl.connectToHost(QHostAddress::LocalHost, quint16(helper.info("control")));
    ASSERT_TRUE(waitFor([&] { return helperControl.state() == QAbstractSocket::ConnectedState; }, 5000));
    helperControl.write("status JOIN_REJECTED\n");
    ASSERT_TRUE(waitFor([&] { return clikra->state() == OLClikraState::mobileResponsesDisconnected; }, 10000));
    notify(kMobileResponseSessionCreated);
    EXPECT_EQ(starts(), 1) << "the helper that could not join is running";
    EXPECT_EQ(clikra->state(), OLClikraState::mobileResponsesDisconnected);
    EXPECT_EQ(helper.info("pid"), pid);

    // Not wanted, it is stopped like a connected one.
    software->setSupportsClickers(false);
    notify(kMobileResponseSessionCreated);
    EXPECT_EQ(clikra->state(), OLClikraState::disconnected);
    EXPECT_FALSE(clikra->clikraServer()->isListening());
    // Gone, or ended and not yet reaped.
    const auto ended = [pid] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        return !stat.open(QIODevice::ReadOnly) || stat.readAll().contains(") Z ");
    };
    EXPECT_TRUE(waitFor(ended, 10000)) << "the helper ends";
    EXPECT_EQ(starts(), 1);
    centre.removeObserver(token);
    clikra->setLogger(OLLogger::sharedLogger());
}

// The toolbar against the PowerPoint stand-in, launched as at start-up.
class ToolbarOnPowerPoint : public Toolbar {
protected:
    void SetUp() override
    {
        Toolbar::SetUp();
        if (HasFatalFailure())
            return;
        // The questions are this deck's alone, whatever ran before in this process.
        OLPowerPointPollingSession::sharedSession()->clearQuestions();
        usePowerPointBundle();
        const auto settings = OLSettingsController::sharedInstance();
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        settings->systemSettings()->setPowerPointSocketPort(probe.serverPort());
        probe.close();
        settings->softwareSettings()->setUsePowerPointSockets(true);
        // A fresh link and an empty table, whatever an earlier test of this process left.
        resetPowerPointLink();
        OLPowerPointPollingSession::sharedSession()->forgetPresentation();
        powerPoint = startPowerPoint();
        ASSERT_TRUE(powerPoint->isRunning()) << powerPoint->output().toStdString();
        powerPointControl = StandinControl(*powerPoint);
        const QJsonObject deck{
            {"slides", QJsonArray{questionSlide(kGuid1, QStringLiteral("Ready?")),
                                  questionSlide(kGuid2, QStringLiteral("Steady?")), QJsonObject{{"title", "No question here"}}}},
            {"currentSlide", 2}};
        ASSERT_TRUE(powerPointControl.post(QStringLiteral("deck"), deck).value("ok").toBool());
        // The session knows only this deck's questions: questions an earlier test filed
        // would be written back by the refresh.
        OLPowerPointPollingSession::sharedSession()->clearQuestions();
        ASSERT_TRUE(waitFor([] { return OLRunningApplicationExtensions::isCompatiblePowerPointRunning(); }, 10000));
        ASSERT_TRUE(proxy().launchPowerPoint());
        ASSERT_TRUE(waitFor([] { return OLChartGenerator::sharedGenerator()->schemeChartColors().size() == 10; }, 10000));
        powerPointControl.send("POST", QStringLiteral("log/clear"));
    }
    void TearDown() override
    {
        if (powerPointControl.isValid())
            powerPointControl.send("POST", QStringLiteral("quit"));
        Toolbar::TearDown();
    }

    static OLPowerPointProxy &proxy() { return *OLPowerPointProxy::sharedProxy(); }
    static OLProgressDisplayController &progress() { return *OLProgressDisplayController::sharedController(); }
    QStringList log() const { return scriptSummary(scriptLog(powerPointControl)); }
    qsizetype questionCount() const
    {
        const auto session = OLPowerPointPollingSession::sharedSession();
        std::lock_guard lock(session->threadLock());
        return session->questions().size();
    }
    // The add-in answers to a port nobody listens on from now on.
    void silenceTheAddIn(const RefusedPort &refused)
    {
        ASSERT_TRUE(proxy().runMacro(OLAddInMacro::setUseSocket(true, refused.port())));
        powerPointControl.send("POST", QStringLiteral("log/clear"));
    }

    std::unique_ptr<StandinProcess> powerPoint;
    StandinControl powerPointControl;
};

TEST_F(ToolbarOnPowerPoint, RefreshAsksForTheThemeThenThePresentationAndItsEchoAsksForSlideAndSelection)
{
    clickSoon(toolbar->refreshButton());
    ASSERT_TRUE(waitFor([&] { return log().contains(QStringLiteral("SendSelectedSlides()")); }, 20000))
        << log().join(' ').toStdString();
    EXPECT_FALSE(progress().isRunning());
    EXPECT_FALSE(toolbar->isRefreshing());
    // The session writes each question slide back (and draws the initial charts) at the
    // same end of the refresh; whether
    // before or after the toolbar's requests depends only on which observer came first.
    const auto withoutWriteBack = [&] {
        QStringList lines = log();
        lines.removeIf([](const QString &line) {
            for (const char *sessionMacro : {"UpdateQuestionXML(", "AddChart(", "AddTables(", "AddResponsesOnly(",
                                             "AddWordCloudImageToSlidesWithGUID(", "ReAlignHorizontalChartForSlide("})
                if (line.startsWith(QLatin1String(sessionMacro)))
                    return true;
            return false;
        });
        return lines;
    };
    EXPECT_EQ(withoutWriteBack(), (QStringList{"SendThemeColors(refreshRequestThemeColors)", "GetPresentationInfo(OLToolbarRefresh)",
                                               "ConvertPCSlides()", "RefreshSlides(OLToolbarRefresh)",
                                               "SendCurrentSlideInfo(OLNotificationRefreshFinished)", "SendSelectedSlides()"}));
    // The refresh filed the deck's two question slides and wrote them back.
    EXPECT_TRUE(waitFor([&] { return questionCount() == 2; })) << questionCount();
    EXPECT_TRUE(waitFor([&] { return log().filter(QStringLiteral("UpdateQuestionXML(")).size() == 2; }))
        << log().join(' ').toStdString();
    ASSERT_TRUE(waitFor([&] { return !progress().window()->isVisible(); }));
}

// Edits in the task pane still on their way to PowerPoint: the toolbar's refresh reads the
// slides only after them, and a sign-out happens only after them (the presenter may leave).
TEST_F(ToolbarOnPowerPoint, TheRefreshAndTheSignOutWaitForTheTaskPanesEditsQueuedBefore)
{
    ASSERT_NO_FATAL_FAILURE(signInAndTell());
    QList<std::shared_ptr<OLQuestion>> questions;
    for (const QString &guid : {kGuid1, kGuid2}) {
        auto q = std::make_shared<OLMultipleChoiceQuestion>();
        q->setGuid(guid);
        q->addAnswer(std::make_shared<OLAnswer>(QStringLiteral("Yes")));
        questions.append(q);
    }
    auto model = selectionOf(questions, OLPowerPointProxy::sharedProxy());
    // The macros' names only: their parameters are whole question lists.
    auto names = [&] {
        QStringList out;
        for (const QJsonValue &entry : scriptLog(powerPointControl))
            out << entry[QStringLiteral("macro")].toString();
        return out;
    };

    struct Step {
        const char *what;
        QAbstractButton *button;
        std::function<bool()> waiting; // true while the step has not gone ahead
        std::function<bool()> done;
    };
    // The sign-out first: it sends no macro of its own, and the refresh's question
    // write-backs come after it.
    const Step steps[] = {
        {"sign-out", toolbar->signInSignOutButton(), [&] { return OLAccountInfo::sharedInfo()->account() != nullptr; },
         [&] { return toolbar->signInSignOutButton()->text() == QStringLiteral("Sign In"); }},
        {"refresh", toolbar->refreshButton(), [&] { return !names().contains(QStringLiteral("SendThemeColors")); },
         [&] { return names().contains(QStringLiteral("SendSelectedSlides")) && !toolbar->isRefreshing(); }},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        powerPointControl.send("POST", QStringLiteral("log/clear"));
        auto held = std::make_shared<HeldPushQueue>();
        model->setAnonymous(!questions[0]->anonymous());
        // The button's action waits inside the event loop; the check and the release run there.
        bool waited = false;
        QTimer::singleShot(400, [&, held] {
            waited = step.waiting();
            held->release();
        });
        clickSoon(step.button);
        ASSERT_TRUE(waitFor(step.done, 20000)) << names().join(' ').toStdString();
        EXPECT_TRUE(waited);
        // The two edits reached PowerPoint first.
        EXPECT_EQ(names().mid(0, 2), (QStringList{"UpdateQuestionXML", "UpdateQuestionXML"})) << names().join(' ').toStdString();
    }
    ASSERT_TRUE(waitFor([&] { return !progress().window()->isVisible(); }));
}

TEST_F(ToolbarOnPowerPoint, OnlyTheToolbarsOwnEchoEndsItsRefresh)
{
    const RefusedPort refused;
    ASSERT_NO_FATAL_FAILURE(silenceTheAddIn(refused));
    // While the refresh waits, another exchange's end arrives; later the toolbar's own.
    int phase = 0;
    bool runningAfterOtherEcho = false;
    QElapsedTimer since;
    QTimer during;
    during.setInterval(10);
    QObject::connect(&during, &QTimer::timeout, [&] {
        if (phase == 0 && progress().isRunning()) {
            notify(kNotificationRefreshFinished, QStringLiteral("RefreshTaskPane"));
            notify(kNotificationRefreshFinished, QStringLiteral("OLToolbarRefreshed"));
            since.start();
            phase = 1;
        } else if (phase == 1 && since.elapsed() > 500) {
            runningAfterOtherEcho = progress().isRunning() && toolbar->isRefreshing();
            notify(kNotificationRefreshFinished, QStringLiteral("OLToolbarRefresh"));
            phase = 2;
        }
    });
    during.start();
    clickSoon(toolbar->refreshButton());
    ASSERT_TRUE(waitFor([&] { return phase == 2 && !progress().isRunning(); }, 20000));
    EXPECT_TRUE(runningAfterOtherEcho);
    EXPECT_FALSE(toolbar->isRefreshing());
    ASSERT_TRUE(waitFor([&] { return log().contains(QStringLiteral("SendSelectedSlides()")); }, 10000))
        << log().join(' ').toStdString();
    EXPECT_EQ(log(), (QStringList{"SendThemeColors(refreshRequestThemeColors)", "GetPresentationInfo(OLToolbarRefresh)",
                                  "SendCurrentSlideInfo(OLNotificationRefreshFinished)", "SendSelectedSlides()"}));
}

TEST_F(ToolbarOnPowerPoint, ARefreshThatIsNeverAnsweredTimesOutAndLeavesTheToolbarUsable)
{
    OLClock::setScale(0.01);
    const RefusedPort refused;
    ASSERT_NO_FATAL_FAILURE(silenceTheAddIn(refused));
    clickSoon(toolbar->refreshButton());
    ASSERT_TRUE(waitFor([&] { return log().contains(QStringLiteral("GetPresentationInfo(OLToolbarRefresh)")); }, 10000));
    ASSERT_TRUE(waitFor([&] { return !progress().isRunning() && !progress().window()->isVisible(); }, 10000));
    EXPECT_FALSE(toolbar->isRefreshing());
    EXPECT_TRUE(logger->texts().contains(
        QStringLiteral("OLToolbarViewController: The slides were not refreshed: PowerPoint did not answer in time")))
        << logger->texts().join('\n').toStdString();

    // The toolbar takes the next click.
    clickSoon(toolbar->refreshButton());
    ASSERT_TRUE(waitFor([&] { return log().count(QStringLiteral("GetPresentationInfo(OLToolbarRefresh)")) == 2; }, 10000));
    ASSERT_TRUE(waitFor([&] { return !progress().isRunning(); }, 10000));

    // The late echo of a refresh that gave up leaves another exchange's window alone.
    OLClock::setScale(1.0);
    bool otherStillRunning = false;
    QTimer during;
    during.setInterval(10);
    int phase = 0;
    QElapsedTimer since;
    QObject::connect(&during, &QTimer::timeout, [&] {
        if (phase == 0 && progress().isRunning()) {
            notify(kNotificationRefreshFinished, QStringLiteral("OLToolbarRefresh"));
            since.start();
            phase = 1;
        } else if (phase == 1 && since.elapsed() > 500) {
            otherStillRunning = progress().isRunning();
            progress().cancel();
            phase = 2;
        }
    });
    during.start();
    QTimer::singleShot(0, [] { progress().showModalProgress(QStringLiteral("Another exchange"), {}, 30); });
    ASSERT_TRUE(waitFor([&] { return phase == 2 && !progress().isRunning(); }, 10000));
    EXPECT_TRUE(otherStillRunning);
}

TEST_F(ToolbarOnPowerPoint, ASlideShowHidesTheToolbarBehindTheRedozivUntilItEnds)
{
    // Signed out, polling is simulated: PowerPoint comes to the front once the show runs.
    clickSoon(toolbar->slideShowButton());
    ASSERT_TRUE(waitFor([&] { return toolbar->redozivWindowController() && proxy().slideShowRunning(); }, 20000))
        << log().join(' ').toStdString();
    EXPECT_FALSE(main->window()->isVisible());
    EXPECT_TRUE(toolbar->redozivWindowController()->window()->isVisible());
    EXPECT_TRUE(waitFor([&] { return log().count(QStringLiteral("activate")) == 2; }, 10000)) << log().join(' ').toStdString();
    EXPECT_FALSE(toolbar->mobileResponsesWindowController());

    ASSERT_TRUE(powerPointControl.post(QStringLiteral("show/end")).value("ok").toBool());
    ASSERT_TRUE(waitFor([&] { return main->window()->isVisible(); }, 10000));
    EXPECT_FALSE(toolbar->redozivWindowController());

    // Signed in with live polling chosen, no session and question slides filed: the
    // session window opens instead, and PowerPoint stays where it is.
    ASSERT_NO_FATAL_FAILURE(signInAndTell());
    ASSERT_EQ(questionCount(), 2);
    powerPointControl.send("POST", QStringLiteral("log/clear"));
    clickSoon(toolbar->slideShowButton());
    ASSERT_TRUE(waitFor([&] { return toolbar->redozivWindowController() && proxy().slideShowRunning(); }, 20000))
        << log().join(' ').toStdString();
    ASSERT_TRUE(waitFor([&] {
        return toolbar->mobileResponsesWindowController() && toolbar->mobileResponsesWindowController()->window()->isVisible();
    }));
    spinFor(300);
    EXPECT_EQ(log().count(QStringLiteral("activate")), 1) << log().join(' ').toStdString();
    EXPECT_FALSE(main->window()->isVisible());
    // The presenter gives up connecting: back to the running show.
    toolbar->mobileResponsesWindowController()->close();
    notify(kMobileResponseConnectionCancelled);
    EXPECT_TRUE(waitFor([&] { return log().count(QStringLiteral("activate")) == 2; }, 10000)) << log().join(' ').toStdString();
    ASSERT_TRUE(powerPointControl.post(QStringLiteral("show/end")).value("ok").toBool());
    ASSERT_TRUE(waitFor([&] { return main->window()->isVisible() && !toolbar->redozivWindowController(); }, 10000));
}

// The Redoziv's session button opens the session window as the toolbar's does: on the
// course choice without a session, on the status pane once one is connected.
TEST_F(ToolbarOnPowerPoint, TheRedozivsSessionButtonOpensTheSessionWindow)
{
    ASSERT_NO_FATAL_FAILURE(signInAndTell());
    // Simulated polling: the show's start opens no session window by itself.
    toolbar->pollingModePopUpButton()->selectItemWithTag(1);
    clickSoon(toolbar->slideShowButton());
    ASSERT_TRUE(waitFor([&] { return toolbar->redozivWindowController() && proxy().slideShowRunning(); }, 20000))
        << log().join(' ').toStdString();
    OLRedozivViewController *redoziv = toolbar->redozivWindowController()->contentViewController();
    ASSERT_TRUE(redoziv);
    ASSERT_FALSE(toolbar->mobileResponsesWindowController());
    redoziv->mobileResponsesButton()->click();
    ASSERT_TRUE(waitFor([&] {
        return toolbar->mobileResponsesWindowController() && toolbar->mobileResponsesWindowController()->window()->isVisible();
    }));
    auto *container = qobject_cast<OLMobileResponsesContainerViewController *>(
        toolbar->mobileResponsesWindowController()->contentViewController());
    ASSERT_TRUE(container);
    EXPECT_FALSE(container->statusViewController());
    toolbar->mobileResponsesWindowController()->close();

    useConnectedSession();
    redoziv->mobileResponsesButton()->click();
    ASSERT_TRUE(waitFor([&] { return toolbar->mobileResponsesWindowController()->window()->isVisible(); }));
    EXPECT_TRUE(waitFor([&] { return container->statusViewController() != nullptr; }));
    toolbar->mobileResponsesWindowController()->close();
    const auto service = OLMobileResponsesWebService::sharedInstance();
    service->setConnected(false);
    service->setCurrentSession(std::nullopt);
    ASSERT_TRUE(powerPointControl.post(QStringLiteral("show/end")).value("ok").toBool());
    ASSERT_TRUE(waitFor([&] { return main->window()->isVisible() && !toolbar->redozivWindowController(); }, 10000));
}

// PowerPoint quits while the end of a refresh still waits for the last slide data, and is
// started again: the slides that refresh read are not written into the new one.
TEST_F(ToolbarOnPowerPoint, ARefreshsWriteBackDoesNotReachAPowerPointStartedAfterTheOneThatAnswered)
{
    OLSlideData data;
    data.slideType = QStringLiteral("MultiChoiceSlide");
    data.guid = kGuid1;
    data.questionXML = questionSlide(kGuid1, QStringLiteral("Ready?")).value("questionXml").toString();
    OLNotificationCenter &centre = OLNotificationCenter::defaultCenter();
    centre.post(kNotificationSlideData, std::any(data));
    ASSERT_EQ(questionCount(), 1);
    // Data that keeps coming holds the end back until the new PowerPoint runs.
    QTimer moreData;
    moreData.setInterval(50);
    QObject::connect(&moreData, &QTimer::timeout, [&] { centre.post(kNotificationSlideData, std::any(data)); });
    moreData.start();
    auto ended = std::make_shared<std::atomic<bool>>(false);
    OLQueue::global()->async([ended] {
        OLNotificationCenter::defaultCenter().post(kNotificationRefreshFinished, std::any(QStringLiteral("OLAnotherRefresh")));
        ended->store(true);
    });

    powerPointControl.send("POST", QStringLiteral("quit"));
    ASSERT_TRUE(waitFor([&] { return !powerPoint->isRunning(); }, 10000));
    powerPoint = startPowerPoint();
    ASSERT_TRUE(powerPoint->isRunning()) << powerPoint->output().toStdString();
    powerPointControl = StandinControl(*powerPoint);
    ASSERT_TRUE(powerPointControl
                    .post(QStringLiteral("deck"), {{"slides", QJsonArray{questionSlide(kGuid1, QStringLiteral("Ready?"))}},
                                                   {"currentSlide", 1}})
                    .value("ok")
                    .toBool());
    ASSERT_TRUE(waitFor([] { return OLRunningApplicationExtensions::isCompatiblePowerPointRunning(); }, 10000));
    EXPECT_FALSE(ended->load()) << "the refresh ended before the new PowerPoint ran";
    moreData.stop();
    ASSERT_TRUE(waitFor([&] { return ended->load(); }, 15000));
    const QStringList writeBacks = log().filter(QRegularExpression(QStringLiteral("^(UpdateQuestionXML|AddChart)\\(")));
    EXPECT_TRUE(writeBacks.isEmpty()) << writeBacks.first().left(60).toStdString();
}
