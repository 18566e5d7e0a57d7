// Whole polls from the bar on the real clients against the hosted stand-in.
#include "ZephylTestSupport.h"

#include "BVDataObjects/DataObjects/Questions/OLQuestion.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "Zephyl/OLQuestionMenuController.h"
#include "Zephyl/OLRedozivFooterViewController.h"
#include "Zephyl/OLSessionInformationViewController.h"
#include "Zephyl/OLZephylFloatingWindow.h"
#include "Zephyl/OLZephylPollingSession.h"
#include "Zephyl/OLZephylViewController.h"
#include "Zephyl/OLZephylWindowController.h"

#include <QJsonDocument>
#include <QLabel>

namespace {

// Runs whole polls from the bar against a hosted service and compares what the bar shows with what
// the service received. Each test works the bar by calling its click handlers directly, then waits
// on the shared polling session, because opening and closing finish later through the event loop.
// The labels and buttons are read from the bar, while sessionState() and uploads() give the
// service's side. The fixture must be connected before the bar is built, and the bar is taken down
// before the connection. Settings that shape a poll have to be made before the click that opens
// it.
class ZephylBarHosted : public ZephylHostedFixture {
protected:
    void SetUp() override
    {
        // A skip or a fatal failure inside the base SetUp() leaves only that function, so it has
        // to be asked for here. Without the return, connect() would run with no service behind it.
        ZephylHostedFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(connect());
        // An empty rectangle stands for no saved position, so the window starts from its default
        // place and not where an earlier test left it.
        OLSettingsController::sharedInstance()->systemSettings()->setZephylRedozivPosition(QRectF());
        controller = std::make_unique<OLZephylWindowController>();
        bar = controller->contentViewController();
        controller->showWindow();
        ASSERT_TRUE(waitFor([&] { return controller->window()->isVisible(); }));
    }
    void TearDown() override
    {
        // The bar goes while the connection it uses is still there. The plain pointer in bar came
        // from this controller and must not be used after this.
        controller.reset();
        ZephylHostedFixture::TearDown();
    }
    // The question is returned as JSON text so that tests can search it for titles, answers, file
    // ids or markup. If no question is open this is the text of an empty object, in which those
    // searches find nothing.
    QString openQuestionText() { return QString::fromUtf8(QJsonDocument(sessionState().value("question").toObject()).toJson()); }
    void settle()
    {
        // The result is not checked: after two seconds the test goes on, and a bar still moving
        // shows up in the size checks that follow.
        waitFor([&] { return !bar->isAnimating(); }, 2000);
        spinFor(30);
    }
    std::shared_ptr<OLSoftwareSettings> settings() { return OLSettingsController::sharedInstance()->softwareSettings(); }

    std::unique_ptr<OLZephylWindowController> controller;
    OLZephylViewController *bar = nullptr;
};

} // namespace

TEST_F(ZephylBarHosted, OpenPollsQuestionOneWithThePictureCountsAndClosesThroughReview)
{
    auto session = OLZephylPollingSession::sharedSession();
    zephylRender(controller->window(), "OLZephylViewController-connected");
    EXPECT_EQ(bar->sessionInfoViewController()->sessionIdLabel()->text(), "Session ID: " + sessionId);

    bar->buttonClicked(bar->pollingButton());
    // Opening: the three buttons wait for the engine.
    EXPECT_FALSE(bar->pollingButton()->isEnabled());
    EXPECT_FALSE(bar->dropDownButton()->isEnabled());
    zephylRender(controller->window(), "OLZephylViewController-opening");
    // The limit is long because this open includes the upload of the screenshot as well as the
    // service's answer. The button is waited for separately, as the session may report polling
    // before the bar has caught up.
    ASSERT_TRUE(waitFor([&] { return session->polling(); }, 10000));
    ASSERT_TRUE(waitFor([&] { return bar->pollingButton()->isEnabled(); }, 5000));
    EXPECT_EQ(bar->pollingButton()->text(), "Close");
    EXPECT_EQ(bar->pollingButton()->toolTip(), "Close polling");
    EXPECT_FALSE(bar->dropDownButton()->isEnabled());
    EXPECT_TRUE(bar->pollingTimerRunning());

    const QString question = openQuestionText();
    EXPECT_TRUE(question.contains("Question 1")) << question.toStdString();
    for (const char *answer : {"Answer A", "Answer B", "Answer C", "Answer D"})
        EXPECT_TRUE(question.contains(answer)) << answer;
    // Together with the loop above this pins the default question to four answers, A to D.
    EXPECT_FALSE(question.contains("Answer E"));
    const QJsonArray files = uploads();
    // This must be an ASSERT, since first() below needs an entry. Finding the upload's id in the
    // question ties the picture to this very question.
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(question.contains(files.first().toObject().value("fileId").toString())) << question.toStdString();

    // Thirty simulated devices join and answer, so the response count and the participant count
    // should both reach 30.
    control("POST", "polling/simulate", {{"sessionId", sessionId}, {"devices", 30}, {"join", true}});
    EXPECT_TRUE(waitFor([&] { return bar->responseCountLabel()->text() == "30"; }, 10000))
        << bar->responseCountLabel()->text().toStdString();
    EXPECT_EQ(bar->collapsedResponseCountLabel()->text(), "30");
    EXPECT_TRUE(waitFor([&] { return bar->sessionInfoViewController()->participantCountLabel()->text() == "30"; }, 5000));
    zephylRender(controller->window(), "OLZephylViewController-polling");

    // The same button closes the poll while one is open.
    bar->buttonClicked(bar->pollingButton());
    ASSERT_TRUE(waitFor([&] { return !session->polling(); }, 10000));
    ASSERT_TRUE(waitFor([&] { return bar->pollingButton()->text() == "Open"; }, 5000));
    EXPECT_FALSE(bar->pollingTimerRunning());
    EXPECT_TRUE(bar->dropDownButton()->isEnabled());
    QStringList closes;
    for (const QJsonValue c : sessionState().value("closes").toArray())
        closes << c.toObject().value("kind").toString();
    ASSERT_EQ(closes.size(), 1);
    EXPECT_TRUE(closes.first().contains("review", Qt::CaseInsensitive)) << closes.first().toStdString();
    // After polling with responses the chart pane opens by itself.
    EXPECT_TRUE(waitFor([&] { return bar->chartVisible(); }, 3000));
    settle();
    // The height is 54 for the bar, 35 for the session strip and 546 for the chart pane, which
    // makes 635. The footer is hidden here and adds nothing.
    EXPECT_EQ(controller->window()->size(), QSize(800, 635));

    // The next poll is number two, and a new counter replaces none left running.
    bar->buttonClicked(bar->pollingButton());
    ASSERT_TRUE(waitFor([&] { return session->polling() && bar->pollingButton()->isEnabled(); }, 10000));
    // From the moment it can be closed, the new poll counts its own responses (none yet),
    // never the 30 of the poll before.
    EXPECT_EQ(bar->responseCountLabel()->text(), "0");
    EXPECT_EQ(bar->collapsedResponseCountLabel()->text(), "0");
    EXPECT_TRUE(waitFor([&] { return openQuestionText().contains("Question 2"); }, 5000));
    // The counter starts on the opened notification, which may come after the question
    // reached the service.
    EXPECT_TRUE(waitFor([&] { return bar->pollingTimersStarted() >= 2; }, 5000));
    // The wait above is also met by a third start, so the exact count is checked afterwards.
    EXPECT_EQ(bar->pollingTimersStarted(), 2);
    // The open hides the chart pane again (after polling).
    EXPECT_TRUE(waitFor([&] { return !bar->chartVisible(); }, 3000));
}

TEST_F(ZephylBarHosted, DuringPollingOpensTheChartAndWithoutAScreenshotOpensAtOnce)
{
    // Both settings are made before the click, because the poll is put together from them when it
    // opens.
    settings()->setZephylResultsMode(OLShowResultsType::duringPolling);
    settings()->setZephylSendScreenshotToParticipants(false);
    auto session = OLZephylPollingSession::sharedSession();
    bar->buttonClicked(bar->pollingButton());
    EXPECT_EQ(session->questionCount(), 1); // added on the click, no upload to wait for
    ASSERT_TRUE(waitFor([&] { return session->polling(); }, 10000));
    EXPECT_TRUE(waitFor([&] { return bar->chartVisible(); }, 3000));
    // The missing picture is checked on both sides: nothing was uploaded, and the question holds
    // no image tag.
    EXPECT_TRUE(uploads().isEmpty());
    EXPECT_FALSE(openQuestionText().contains("<img"));
    // A poll with no responses closes without opening anything more.
    bar->buttonClicked(bar->pollingButton());
    ASSERT_TRUE(waitFor([&] { return !session->polling(); }, 10000));
    // A poll that drew no responses is not kept as the last polled one.
    EXPECT_EQ(session->lastPolledQuestion(), nullptr);
}

TEST_F(ZephylBarHosted, CountdownAndAnonymityGoWithTheNextPoll)
{
    auto session = OLZephylPollingSession::sharedSession();
    settings()->setZephylSendScreenshotToParticipants(false);
    bar->countdownTimerClicked();
    bar->anonymousClicked();
    auto *footer = bar->footerViewController();
    footer->buttonClicked(footer->addTimeButton()); // 65 s for the next poll
    bar->buttonClicked(bar->pollingButton());
    ASSERT_TRUE(waitFor([&] { return session->polling(); }, 10000));
    auto polled = session->currentlyPolledQuestion();
    // Stops the test on null, before the pointer is used below.
    ASSERT_NE(polled, nullptr);
    EXPECT_TRUE(polled->hasCountdownTimer());
    EXPECT_EQ(polled->countdownTime(), 65);
    EXPECT_TRUE(polled->anonymous());
    EXPECT_TRUE(waitFor([&] { return footer->playPauseButton()->isEnabled(); }, 3000));
    // 65 seconds reads 1:05, and the prefix also accepts 1:04 down to 1:00, so a slow run has
    // about five seconds to get here.
    EXPECT_TRUE(waitFor([&] { return footer->countdownTimeLabel()->text().startsWith("1:0"); }, 3000));
    settle();
    zephylRender(controller->window(), "OLZephylViewController-pollingCountdown");
    // Hiding the countdown while polling stops it; showing it starts it from the setting.
    bar->countdownTimerClicked();
    // The countdown counts as stopped whether the session has dropped it or merely halted it.
    EXPECT_TRUE(waitFor([&] { return !session->hasCountdownTimer() || !session->countdownTimerRunning(); }, 3000));
    bar->countdownTimerClicked();
    EXPECT_TRUE(waitFor([&] { return session->countdownTimerRunning(); }, 3000));
    // The five added seconds belonged to the poll's first countdown, so the restart begins at 60.
    // The lower bound of 58 leaves two seconds for the waiting itself.
    EXPECT_LE(session->getCountdownTimeRemaining(), 60);
    EXPECT_GE(session->getCountdownTimeRemaining(), 58);
}

TEST_F(ZephylBarHosted, HotspotFromTheMenuPollsAScreenCapture)
{
    auto session = OLZephylPollingSession::sharedSession();
    // This goes through the bar's own menu controller, so the path from the menu item to the open
    // poll is covered, not just the menu.
    bar->questionMenuController()->menuItemClicked(bar->questionMenuController()->hotspotMenuItem());
    ASSERT_TRUE(waitFor([&] { return session->polling(); }, 10000));
    auto polled = session->currentlyPolledQuestion();
    ASSERT_NE(polled, nullptr);
    EXPECT_EQ(polled->type(), OLQuestionType::hotSpot);
    EXPECT_EQ(polled->text(), "Question 1");
    EXPECT_FALSE(polled->html().contains("<img")); // no participant screenshot for hot spots
}
