// Zephyl mode from the dashboard to the bar and back, with the real session window,
// bar and clients against the hosted stand-in.
#include "ZephylTestSupport.h"
#include "support/RecordingLogger.h"

#include "AppDelegate.h"
#include "Dashboard/OLDashboardViewController.h"
#include "MainWindow/OLMainWindowController.h"
#include "MainWindow/OLWebApplication.h"

#include "BVDataObjects/Account/OLAccountInfo.h"
#include "BVDataObjects/DataObjects/Questions/OLQuestion.h"
#include "BVDataObjects/Utilities/OLJsonCoding.h"
#include "BVMobileResponses/MobileResponses/OLMobileResponsesContainerViewController.h"
#include "BVMobileResponses/MobileResponses/OLMobileResponsesCourseSelectionViewController.h"
#include "BVMobileResponses/MobileResponses/OLMobileResponsesEndSessionViewController.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "BVWebService/WebServices/OLServerUserInfo.h"
#include "UI/OLWebScenes.h"
#include "Zephyl/OLSessionInformationViewController.h"
#include "Zephyl/OLZephylFloatingWindow.h"
#include "Zephyl/OLZephylPollingSession.h"
#include "Zephyl/OLZephylViewController.h"
#include "Zephyl/OLZephylWindowController.h"

#include "platform/OLNotificationCenter.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

using Container = OLMobileResponsesContainerViewController;
using EndPane = OLMobileResponsesEndSessionViewController;

// Runs the real delegate, main window and dashboard against the hosted service. enterZephyl takes
// a test from the dashboard to an open bar, and whenEndPaneShows answers the modal prompt on the
// way out. The controllers are looked up through the dashboard each time, because they are
// replaced from one run to the next.
class ZephylMode : public ZephylHostedFixture {
protected:
    void SetUp() override
    {
        ZephylHostedFixture::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function only, so it has to
        // be checked here before anything is built on the hosted service.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The account id must equal the userId in the courses request below, since the course is
        // registered for that user and enterZephyl waits for it to be listed.
        OLAccountInfo::sharedInfo()->setAccount(
            *OLJsonCoding::objectFromJsonString<OLServerUserInfoPtr>(QStringLiteral(R"({"id":"instructor-1"})")));
        auto settings = OLSettingsController::sharedInstance();
        // Settings are shared between tests. An empty default course and a null bar position keep
        // an earlier run from choosing the course or placing the bar.
        settings->softwareSettings()->setDefaultCourse(QString());
        settings->softwareSettings()->setSupportsClickers(false);
        settings->systemSettings()->setZephylRedozivPosition(QRectF());
        control("POST", "courses",
                {{"userId", "instructor-1"},
                 {"courses",
                  QJsonArray{QJsonObject{{"id", "c1"}, {"name", "Biology 101"}, {"isFavorite", false}, {"lmsType", ""}}}}});
        OLWebApplication::shared().resetTermination();
        // The delegate exists before the main window and is destroyed after it; TearDown resets
        // the two in the opposite order.
        delegate = std::make_unique<AppDelegate>();
        main = std::make_unique<OLMainWindowController>();
        main->showWindow();
        dashboard = main->contentViewController();
        ASSERT_NE(dashboard, nullptr);
    }
    void TearDown() override
    {
        main.reset();
        delegate.reset();
        OLAccountInfo::sharedInfo()->setAccount(nullptr);
        // The client can be null when SetUp stopped early, and it is already disconnected after a
        // test that left Zephyl. Only a session still running is ended here, with up to five
        // seconds for the answer before the base fixture shuts down.
        if (client && client->isConnected()) {
            bool ended = false;
            client->endSession(QStringLiteral("teardown"), true, [&ended] { ended = true; });
            waitFor([&ended] { return ended; }, 5000);
        }
        ZephylHostedFixture::TearDown();
    }
    Container *sessionContainer()
    {
        // Gives null when the content is not a container, so callers check the result before using
        // it.
        return qobject_cast<Container *>(OLWebScenes::contentViewControllerOf(dashboard->mobileResponsesWindowController()));
    }
    // Null until the bar has been opened and again after it is left, which is why the waits below
    // test bar() before its window.
    OLZephylWindowController *bar() { return qobject_cast<OLZephylWindowController *>(dashboard->zephylWindowController()); }
    // From the start button to the bar, through the session window's course selection.
    void enterZephyl()
    {
        // The dashboard hides at once and the session window takes its place. Polling mode is not
        // on yet: the delegate reports it only after the session has started and the bar is
        // visible.
        dashboard->buttonClicked(dashboard->startZephylButton());
        EXPECT_FALSE(dashboard->window()->isVisible());
        Container *container = sessionContainer();
        ASSERT_NE(container, nullptr);
        EXPECT_FALSE(container->showStatusOnConnect());
        EXPECT_TRUE(OLWebScenes::windowOf(dashboard->mobileResponsesWindowController())->isVisible());
        EXPECT_FALSE(delegate->zephylPolling());
        auto *pane = container->courseSelectionViewController();
        ASSERT_NE(pane, nullptr);
        int courseIndex = -1;
        ASSERT_TRUE(waitFor(
            [&] {
                // The courses arrive from the service after the pane is shown, so the list is
                // scanned again on each try. Some entries may carry no course, hence the null
                // check before the name is compared.
                for (int i = 0; i < pane->coursePopUpButton()->count(); ++i)
                    if (auto course = pane->courseOfItem(i); course && course->name == QLatin1String("Biology 101"))
                        courseIndex = i;
                return courseIndex >= 0;
            },
            10000))
            << pane->coursePopUpButton()->count() << " items, first: " << pane->coursePopUpButton()->itemText(0).toStdString();
        pane->coursePopUpButton()->setCurrentIndex(courseIndex);
        // The pane's handler is called directly after the index is set, in place of a user's
        // choice in the list. The start button has to become enabled before it is clicked.
        pane->popUpChanged(pane->coursePopUpButton());
        ASSERT_TRUE(waitFor([&] { return pane->startButton()->isEnabled(); }, 5000));
        zephylRender(OLWebScenes::windowOf(dashboard->mobileResponsesWindowController()),
                     "OLMobileResponsesContainerViewController-zephylConnecting");
        pane->startButton()->click();
        // Starting covers the service call, the connection and the opening of the bar, so it gets
        // the longest wait. The session window is hidden separately and is waited for on its own.
        ASSERT_TRUE(waitFor([&] { return bar() && bar()->window()->isVisible(); }, 15000));
        EXPECT_TRUE(delegate->zephylPolling());
        EXPECT_TRUE(waitFor([&] { return !OLWebScenes::windowOf(dashboard->mobileResponsesWindowController())->isVisible(); }));
        EXPECT_FALSE(dashboard->window()->isVisible());
    }
    // Runs step on the end pane once it shows during the prompt's modal run.
    void whenEndPaneShows(std::function<void(EndPane *)> step)
    {
        // The prompt runs modally inside the click that opens it, so the test cannot act after
        // that click. A timer still fires in the nested event loop and looks for the pane every 5
        // ms.
        auto *timer = new QTimer();
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [this, timer, step = std::move(step)] {
            Container *container = sessionContainer();
            EndPane *pane = container ? container->endSessionViewController() : nullptr;
            // The pane must exist, be visible and be inside its modal run. Acting on it earlier
            // would answer a prompt that is not yet waiting.
            if (!pane || !pane->isVisible() || !container->isRunningEndSessionModal())
                return;
            // Stopped before the step runs, so that a click which spins the event loop cannot
            // trigger the step again. The timer is deleted later because this code runs from its
            // own signal.
            timer->stop();
            timer->deleteLater();
            step(pane);
        });
        timer->start();
    }

    std::unique_ptr<AppDelegate> delegate;
    std::unique_ptr<OLMainWindowController> main;
    // Taken from the main window's content and not owned here, so it must not be used once main
    // has been reset.
    OLDashboardViewController *dashboard = nullptr;
};

} // namespace

// The session must be ended first, from the session window: Sign Out while it runs does nothing.
TEST_F(ZephylMode, SignOutWhileASessionRunsDoesNothing)
{
    ASSERT_NO_FATAL_FAILURE(enterZephyl());
    const auto service = OLMobileResponsesWebService::sharedInstance();
    ASSERT_TRUE(service->currentSession().has_value());
    const auto account = OLAccountInfo::sharedInfo()->account();
    ASSERT_NE(account, nullptr);
    dashboard->buttonClicked(dashboard->signInButton());
    // Something that should not happen cannot be waited for, so the loop runs for half a second to
    // let a started sign-out show itself in the checks below.
    spinFor(500);
    EXPECT_EQ(OLAccountInfo::sharedInfo()->account(), account);
    EXPECT_TRUE(service->currentSession().has_value());
    EXPECT_EQ(dashboard->signInWindowController(), nullptr);
    // Looks at the requests the service received, so a sign-out that was sent but had no local
    // effect would be noticed too.
    EXPECT_TRUE(m_control.requests(QStringLiteral("api"), QStringLiteral("authentication/signOut")).isEmpty());
    EXPECT_TRUE(bar() && bar()->window()->isVisible());
}

TEST_F(ZephylMode, StartPollExitAndTheNextRunNumbersFromOne)
{
    ASSERT_NO_FATAL_FAILURE(enterZephyl());
    OLZephylViewController *content = bar()->contentViewController();
    const auto current = client->currentSession();
    ASSERT_TRUE(current);
    sessionId = current->sessionId;
    EXPECT_EQ(content->sessionInfoViewController()->sessionIdLabel()->text(), "Session ID: " + sessionId);

    auto session = OLZephylPollingSession::sharedSession();
    content->buttonClicked(content->pollingButton());
    ASSERT_TRUE(waitFor([&] { return session->polling(); }, 10000));
    // Polling being on is the local state; this checks that the question also reached the service
    // under its generated text.
    EXPECT_TRUE(waitFor([&] {
        return QJsonDocument(sessionState().value("question").toObject()).toJson().contains("Question 1");
    })) << QJsonDocument(control("GET", "polling/state")).toJson().left(1500).toStdString();
    control("POST", "polling/simulate", {{"sessionId", sessionId}, {"devices", 12}, {"join", true}});
    // The twelve simulated devices join and respond, so the response count and the participant
    // count must both reach 12.
    EXPECT_TRUE(waitFor([&] { return content->responseCountLabel()->text() == "12"; }, 10000));
    EXPECT_TRUE(waitFor([&] { return content->sessionInfoViewController()->participantCountLabel()->text() == "12"; }, 5000));
    // The same button that opened the poll closes it. The question stays in the session table,
    // which therefore holds one entry until the exit clears it.
    content->buttonClicked(content->pollingButton());
    ASSERT_TRUE(waitFor([&] { return !session->polling(); }, 10000));
    EXPECT_EQ(session->questionCount(), 1);

    // Exit: the end pane ends the session and the dashboard comes back.
    whenEndPaneShows([](EndPane *pane) { pane->endButton()->click(); });
    // The pane's answer has to be armed before this click, because the click leads into the modal
    // prompt and would otherwise have nobody to end it.
    content->buttonClicked(content->exitButton());
    ASSERT_TRUE(waitFor([&] { return dashboard->window()->isVisible(); }, 15000));
    EXPECT_FALSE(delegate->zephylPolling());
    EXPECT_EQ(dashboard->zephylWindowController(), nullptr);
    EXPECT_EQ(dashboard->mobileResponsesWindowController(), nullptr);
    EXPECT_EQ(session->questionCount(), 0);
    EXPECT_EQ(session->lastPolledQuestion(), nullptr);
    EXPECT_FALSE(client->isConnected());

    // The next run gets a fresh session window, a new bar and "Question 1" again.
    ASSERT_NO_FATAL_FAILURE(enterZephyl());
    // The earlier pointer belonged to the bar that was closed, so the content and the session id
    // are both fetched again for the new run.
    content = bar()->contentViewController();
    sessionId = client->currentSession()->sessionId;
    content->buttonClicked(content->pollingButton());
    ASSERT_TRUE(waitFor([&] { return session->polling(); }, 10000));
    ASSERT_NE(session->currentlyPolledQuestion(), nullptr);
    EXPECT_EQ(session->currentlyPolledQuestion()->text(), "Question 1");
    EXPECT_TRUE(waitFor([&] {
        return QJsonDocument(sessionState().value("question").toObject()).toJson().contains("Question 1");
    })) << QJsonDocument(control("GET", "polling/state")).toJson().left(1500).toStdString();
}

// Leaving Zephyl, or ending its session from the session window, while the next question
// is still being prepared (a hot spot's capture being written, a question's participant
// screenshot being uploaded) ends the session without opening it: no poll reaches the
// service, none opens, the bar shows no poll.
TEST_F(ZephylMode, LeavingOrEndingWhileAQuestionIsPreparedOpensNothing)
{
    // The log message is the sign that a prepared question was dropped, so the recorder has to be
    // in place before the first run.
    auto logger = std::make_shared<RecordingLogger>();
    SharedLoggerScope loggerScope(logger);
    auto session = OLZephylPollingSession::sharedSession();
    // Counted over all the runs and never reset, so one poll opened in any of them fails the
    // checks from then on.
    int opened = 0;
    OLObserverGuard openedGuard(OLNotificationCenter::defaultCenter().addObserver(
        kNotificationPollingOpened, [&](const OLNotification &) { ++opened; }));
    auto settings = OLSettingsController::sharedInstance()->softwareSettings();
    // Counts the requests that would open or change a poll at the service: PUT calls whose path
    // ends in /presentation/polling. Each comparison adds 0 or 1.
    const auto pollPuts = [&] {
        int puts = 0;
        for (const QJsonValue entry : m_control.requests(QStringLiteral("polling")))
            puts += entry["method"].toString() == "PUT" && entry["path"].toString().endsWith("/presentation/polling");
        return puts;
    };

    struct Case {
        const char *name;
        std::function<void(OLZephylViewController *)> ask;
    };
    const Case cases[] = {
        {"hot spot", [](OLZephylViewController *bar) { bar->addHotspotQuestion(); }},
        {"participant screenshot", [](OLZephylViewController *bar) { bar->buttonClicked(bar->pollingButton()); }},
    };
    struct End {
        const char *name;
        std::function<void(OLZephylViewController *)> end;
        // True when the end also takes the user out of Zephyl. When false, the bar may stay open
        // and the test has to leave it itself.
        bool leaves;
    };
    const End ends[] = {
        {"the bar's exit", [](OLZephylViewController *bar) { bar->buttonClicked(bar->exitButton()); }, true},
        // The session window's End, the bar left open: the session is still the current
        // one until the service has answered the end.
        {"the session window's end",
         [](OLZephylViewController *) { OLMobileResponsesWebService::sharedInstance()->endSession(QString(), true, {}); },
         false},
    };
    // Two ways of ending times two kinds of question make four runs, each entering Zephyl afresh
    // from the dashboard.
    for (const End &e : ends)
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", ended by " + e.name);
        // With this setting on, an ordinary question also needs its screenshot uploaded before it
        // can open, which creates the gap the second case relies on.
        settings->setZephylSendScreenshotToParticipants(true);
        ASSERT_NO_FATAL_FAILURE(enterZephyl());
        OLZephylViewController *content = bar()->contentViewController();
        // Cleared after entering, so that the single message expected below belongs to this run.
        logger->clear();
        // The session's end is held long enough for an open that still went ahead to reach it.
        ASSERT_TRUE(control("POST", "faults",
                            {{"service", "polling"},
                             {"path", "instructor-polling/legacy/sessionApi/end"},
                             {"kind", "delay"},
                             {"delayMs", 1500}})
                        .contains("id"));
        c.ask(content);
        // Before the prepared question's turn on the main queue: nothing has run meanwhile.
        e.end(content);
        // Once this message is logged, the prepared question has had its turn and was refused.
        // Without this wait the zero counts below could pass merely because nothing had happened
        // yet.
        EXPECT_TRUE(waitFor([&] { return logger->count("Polling not opened") == 1; }, 10000)) << logger->texts().join("\n").toStdString();
        if (!e.leaves) {
            // Ended from the session window, the bar stays; leaving it now ends nothing more.
            ASSERT_TRUE(waitFor([&] { return !client->currentSession(); }, 15000));
            if (bar())
                bar()->contentViewController()->buttonClicked(bar()->contentViewController()->exitButton());
        }
        // Nothing was polled in these runs, so leaving brings up no prompt and no answer is armed
        // for one.
        ASSERT_TRUE(waitFor([&] { return dashboard->window()->isVisible(); }, 15000));
        // Removes the delay so that the next run starts and ends at normal speed.
        control("DELETE", "faults");
        EXPECT_EQ(opened, 0);
        EXPECT_EQ(pollPuts(), 0);
        EXPECT_FALSE(session->polling());
        EXPECT_EQ(session->questionCount(), 0);
        EXPECT_FALSE(client->isConnected());
    }
}

TEST_F(ZephylMode, CancellingTheEndBringsTheBarBackAndCancellingTheCourseChoiceTheDashboard)
{
    ASSERT_NO_FATAL_FAILURE(enterZephyl());
    OLZephylViewController *content = bar()->contentViewController();
    // A session in which something was polled asks before it ends.
    client->setPolledQuestion(true);
    // Cancel is clicked inside the modal run started by the exit button on the next line, so it
    // has to be armed first.
    whenEndPaneShows([](EndPane *pane) { pane->cancelButton()->click(); });
    content->buttonClicked(content->exitButton());
    // The bar is looked up again instead of using the earlier content pointer. Cancelling must
    // leave everything running: the mode on, the dashboard hidden and the client connected.
    EXPECT_TRUE(waitFor([&] { return bar() && bar()->window()->isVisible(); }, 10000));
    ASSERT_NE(bar(), nullptr);
    EXPECT_TRUE(delegate->zephylPolling());
    EXPECT_FALSE(dashboard->window()->isVisible());
    EXPECT_TRUE(client->isConnected());

    // A session created while the bar is open only closes the session window.
    QObject *before = dashboard->zephylWindowController();
    OLNotificationCenter::defaultCenter().post(QStringLiteral("OLNotificationMobileResponseSessionCreated"));
    spinFor(100);
    // The same controller pointer shows that the notification did not build a second bar over the
    // open one.
    EXPECT_EQ(dashboard->zephylWindowController(), before);
}

TEST_F(ZephylMode, CancellingTheCourseSelectionReturnsToTheDashboard)
{
    dashboard->buttonClicked(dashboard->startZephylButton());
    Container *container = sessionContainer();
    ASSERT_NE(container, nullptr);
    auto *pane = container->courseSelectionViewController();
    ASSERT_NE(pane, nullptr);
    // The cancel button may be disabled while the pane is still loading, and a click on a disabled
    // button does nothing.
    ASSERT_TRUE(waitFor([&] { return pane->cancelButton()->isEnabled(); }, 10000));
    pane->cancelButton()->click();
    EXPECT_TRUE(waitFor([&] { return dashboard->window()->isVisible(); }, 5000));
    // No session was started, so cancelling only has to drop the session window; the bar must
    // never have been created.
    EXPECT_EQ(dashboard->mobileResponsesWindowController(), nullptr);
    EXPECT_FALSE(delegate->zephylPolling());
    EXPECT_EQ(dashboard->zephylWindowController(), nullptr);
}
