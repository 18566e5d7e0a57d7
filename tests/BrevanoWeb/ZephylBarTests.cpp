// The Zephyl bar without a hosted session: forms, sizes, strip, footer, menus,
// notifications, the window, and a render of each state.
#include "ZephylTestSupport.h"

#include "support/MarkupText.h"

#include "BVDataObjects/Extensions/OLColor.h"

#include "BVAlert/Alerts/OLAlertNotifications.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLNumericResponseQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLShortAnswerQuestion.h"
#include "BVDataObjects/Other/OLScreenshotGenerator.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVSettings/Settings/ViewControllers/OLSettingsViewController.h"
#include "BVSettings/Settings/ViewControllers/OLSettingsWindowController.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "BVUI/UI/Buttons/OLRoundedButtonCell.h"
#include "BVUI/UI/Buttons/OLThemeButtonCell.h"
#include "BVUI/UI/Views/OLCustomView.h"
#include "BVUI/UI/Windows/OLStoryboard.h"
#include "BVUI/UI/Windows/OLWindowLevel.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "Zephyl/OLOverflowMenuController.h"
#include "Zephyl/OLQuestionMenuController.h"
#include "Zephyl/OLRedozivFooterViewController.h"
#include "Zephyl/OLSessionInformationViewController.h"
#include "Zephyl/OLZephylFloatingWindow.h"
#include "Zephyl/OLZephylNotifications.h"
#include "Zephyl/OLZephylPollingButtonCell.h"
#include "Zephyl/OLZephylPollingSession.h"
#include "Zephyl/OLZephylViewController.h"
#include "Zephyl/OLZephylWindowController.h"
#include "platform/OLNotificationCenter.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>

namespace {

// Checks the bar and its helpers without a hosted session, by calling click handlers or posting
// notifications and then reading sizes, labels and visibility. The fixture builds a fresh window
// controller for each test, but settings, the polling session and the web service are shared
// singletons, so their state is reset before and after. The window is not shown until a test calls
// show(). Resizes are animated and many notifications take effect through the event loop, so sizes
// are read after settle() and other changes through waitFor(). Expected heights add up from 54 for
// the bar and 35 each for the strip and the footer.
class ZephylBar : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetZephylState();
        OLSettingsController::sharedInstance()->systemSettings()->setZephylRedozivPosition(QRectF());
        controller = std::make_unique<OLZephylWindowController>();
        bar = controller->contentViewController();
        window = controller->window();
    }
    void TearDown() override
    {
        // The controller goes first, so that the bar is no longer there when the shared state is
        // reset under it.
        controller.reset();
        resetZephylState();
    }
    void show()
    {
        controller->showWindow();
        // A failed ASSERT in a helper returns from the helper only, so the calling test carries on
        // with its own checks.
        ASSERT_TRUE(waitFor([&] { return window->isVisible(); }));
        settle();
    }
    // Waits for running animations and the layout.
    void settle()
    {
        // A timeout is not reported here; the size checks after it would fail instead. The short
        // spin that follows lets layout requests already posted be handled.
        waitFor([&] { return !bar->isAnimating(); }, 2000);
        spinFor(30);
    }
    QSize size() const { return window->geometry().size(); }
    QRect screen() const { return QGuiApplication::primaryScreen()->availableGeometry(); }

    std::unique_ptr<OLZephylWindowController> controller;
    // Plain pointers taken from the controller, usable only until TearDown() resets it.
    OLZephylViewController *bar = nullptr;
    OLZephylFloatingWindow *window = nullptr;
};

// Serves as the delegate of both menus at once, so a test can check which callback was reached and
// in what order. Questions are kept as objects because their content is examined; the other
// choices leave just a word in calls.
class RecordingMenuDelegate : public OLQuestionMenuControllerDelegate, public OLOverflowMenuControllerDelegate {
public:
    std::vector<std::shared_ptr<OLQuestion>> questions;
    QStringList calls;
    void openPollingForQuestion(const std::shared_ptr<OLQuestion> &q) override { questions.push_back(q); }
    void addHotspotQuestion() override { calls << "hotspot"; }
    void countdownTimerClicked() override { calls << "countdown"; }
    void anonymousClicked() override { calls << "anonymous"; }
    void sessionInformationClicked() override { calls << "session"; }
    void settingsClicked() override { calls << "settings"; }
};

} // namespace

TEST_F(ZephylBar, StartsExpandedWithTheStripAtTheMainScreensTopRight)
{
    show();
    // 54 for the bar and 35 for the strip make 89.
    EXPECT_EQ(size(), QSize(565, 89));
    // QRect::right() is the last column inside the rectangle, so one is added to get the edge. On
    // a screen 800 wide starting at 0, that is 799 + 1 - 565 = 235.
    EXPECT_EQ(window->geometry().topLeft(), QPoint(screen().right() + 1 - 565, screen().top()));
    EXPECT_FALSE(bar->collapsed());
    // The form not in use is taken out of the widget tree, not just hidden, so having no parent is
    // the sign of it.
    EXPECT_EQ(bar->collapsedView()->parentWidget(), nullptr);
    EXPECT_TRUE(bar->sessionInfoVisible());
    EXPECT_FALSE(bar->footerVisible());
    EXPECT_FALSE(bar->chartVisible());
    EXPECT_FALSE(bar->redozivContentView()->isVisible());
    EXPECT_FALSE(bar->redozivFooterView()->isVisible());
    // The reserved height is checked as well as the visibility, since a hidden footer could still
    // leave a gap.
    EXPECT_EQ(bar->footerHeightConstraint(), 0);
    EXPECT_EQ(bar->sessionInfoHeightConstraint(), 35);
    EXPECT_EQ(bar->responseCountLabel()->text(), "0");
    EXPECT_EQ(bar->collapsedResponseCountLabel()->text(), "0");
    EXPECT_EQ(bar->pollingButton()->text(), "Open");
    EXPECT_EQ(bar->pollingButton()->toolTip(), "Open polling");
    EXPECT_TRUE(bar->pollingButton()->isEnabled());
    EXPECT_TRUE(bar->dropDownButton()->isEnabled());
    EXPECT_EQ(bar->sessionInfoViewController()->sessionIdLabel()->text(), "Not Connected");
    EXPECT_EQ(bar->sessionInfoViewController()->participantCountLabel()->text(), "0");
    EXPECT_FALSE(bar->sessionInfoViewController()->channelView()->isVisible());
    // Bottom corners are rounded only while nothing hangs below the bar.
    EXPECT_FALSE(bar->expandedLogoView()->roundBottomLeft());
    zephylRender(window, "OLZephylViewController-idle");
    zephylRender(bar->sessionInfoViewController(), "OLSessionInformationViewController-notConnected");
}

TEST_F(ZephylBar, ASessionIdOfMarkupIsShownAsWritten)
{
    // The identifier is the server's; the strip shows it as written, without a pause.
    show();
    window->grab(); // drawn once before, so that only the identifier's own drawing is timed
    OLPXSession session;
    session.sessionId = nestedTableMarkup();
    OLMobileResponsesWebService::sharedInstance()->setCurrentSession(session);
    auto *strip = bar->sessionInfoViewController();
    // Both calls are timed because a label may put off laying out its text until it is drawn, and
    // grab() forces that drawing.
    const qint64 drawMs = elapsedMs([&] {
        strip->update();
        strip->grab();
    });
    // The web service is shared and outlives this test, so the session is removed again. The label
    // keeps its text for the checks below, as the strip has not been updated since.
    OLMobileResponsesWebService::sharedInstance()->setCurrentSession(std::nullopt);
    EXPECT_LT(drawMs, kMarkupShowBoundMs);
    // A QLabel left on automatic format would guess from the text whether it is markup. The text
    // alone would not show this, because text() returns the string as set in either case.
    EXPECT_EQ(strip->sessionIdLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(strip->sessionIdLabel()->text(), QStringLiteral("Session ID: ") + nestedTableMarkup());
}

TEST_F(ZephylBar, ThePanelsOutlineRunsOverItsTiles)
{
    show();
    QImage image(window->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Drawn without the window background flag onto a transparent image, so a sampled colour comes
    // from what the widgets themselves paint.
    window->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Along the top edge above the polling button, and along the left edge
    // beside the logo tile, the outline's grey shows, not the tile.
    const QPoint button = bar->pollingButton()->mapTo(window, QPoint(bar->pollingButton()->width() / 2, 0));
    const QPoint logo = bar->expandedLogoView()->mapTo(window, QPoint(0, bar->expandedLogoView()->height() / 2));
    // The samples lie one pixel in from the edge and at the middle of each tile, away from the
    // rounded corners.
    for (const QPoint &edge : {QPoint(button.x(), 1), QPoint(1, logo.y())}) {
        const QColor seen = image.pixelColor(edge);
        const QColor grey = OLColor::customGray2();
        // The three channel differences are added up, which leaves room for smoothing. Being off
        // by 15 in each channel gives 45 and passes; 20 in each gives 60 and fails.
        EXPECT_LT(std::abs(seen.red() - grey.red()) + std::abs(seen.green() - grey.green()) + std::abs(seen.blue() - grey.blue()), 60)
            << edge.x() << "," << edge.y() << " is " << seen.name().toStdString();
    }
}

TEST_F(ZephylBar, CollapseHidesTheStripAndExpandBringsItBack)
{
    show();
    bar->buttonClicked(bar->collapseButton());
    settle();
    EXPECT_TRUE(bar->collapsed());
    // The strip goes with the collapse, so only the bar's own height of 54 remains.
    EXPECT_EQ(size(), QSize(250, 54));
    EXPECT_FALSE(bar->sessionInfoVisible());
    // Collapsing hides the strip but remembers that it was showing; expanding relies on this to
    // decide whether to bring it back.
    EXPECT_TRUE(bar->sessionInfoVisibleBeforeCollapse());
    EXPECT_EQ(bar->expandedView()->parentWidget(), nullptr);
    EXPECT_TRUE(bar->collapsedLogoView()->roundBottomLeft());
    auto expandCell = std::dynamic_pointer_cast<OLRoundedButtonCell>(bar->expandButton()->cell());
    ASSERT_TRUE(expandCell);
    EXPECT_TRUE(expandCell->roundBottomRight());
    // The inset is dropped for the narrow form and must return to its expanded values, checked
    // after the expand below.
    EXPECT_EQ(bar->sessionInfoViewController()->channelViewLeadingConstraint(), 0);
    zephylRender(window, "OLZephylViewController-collapsed");

    bar->buttonClicked(bar->expandButton());
    settle();
    EXPECT_FALSE(bar->collapsed());
    EXPECT_EQ(size(), QSize(565, 89));
    EXPECT_TRUE(bar->sessionInfoVisible());
    EXPECT_EQ(bar->sessionInfoHeightConstraint(), 35);
    EXPECT_EQ(bar->sessionInfoViewController()->channelViewLeadingConstraint(), 219);
    EXPECT_EQ(bar->sessionInfoViewController()->channelViewTrailingConstraint(), 174);

    // Collapsing with the strip hidden leaves it hidden after expanding.
    bar->sessionInformationClicked();
    settle();
    EXPECT_EQ(size(), QSize(565, 54));
    // With the strip gone the logo tile is the bottom left corner of the window, so it takes the
    // rounding.
    EXPECT_TRUE(bar->expandedLogoView()->roundBottomLeft());
    EXPECT_EQ(bar->overflowMenuController()->sessionInformationMenuItem()->text(), "Show Session Information");
    zephylRender(window, "OLZephylViewController-noStrip");
    bar->collapse();
    settle();
    bar->expand();
    settle();
    EXPECT_FALSE(bar->sessionInfoVisible());
    EXPECT_EQ(size(), QSize(565, 54));
}

TEST_F(ZephylBar, ChartPaneWidensTheBarAndCollapseClearsIt)
{
    show();
    // A real click would toggle the button before its handler runs. Calling the handler directly
    // does not, so the checked state is set by hand first.
    bar->chartButton()->setChecked(true);
    bar->buttonClicked(bar->chartButton());
    settle();
    EXPECT_TRUE(bar->chartVisible());
    // The strip stays, so the height is 54 + 35 and 546 for the pane.
    EXPECT_EQ(size(), QSize(800, 635));
    // The bar sits at the right edge of an 800-wide screen at most: pushed to stay on it.
    EXPECT_LE(window->geometry().right(), screen().right());
    zephylRender(window, "OLZephylViewController-chart");
    // With the footer too: the pane's full 800 by 670.
    bar->countdownTimerClicked();
    settle();
    EXPECT_TRUE(bar->footerVisible());
    EXPECT_EQ(size(), QSize(800, 670));
    zephylRender(window, "OLZephylViewController-chartFooter");
    // The footer is closed before collapsing because it stays visible on a collapsed bar, which
    // would make the final height 89 and not 54.
    bar->countdownTimerClicked();
    settle();
    bar->collapse();
    settle();
    EXPECT_FALSE(bar->chartVisible());
    // The button must follow the pane, or the next click would toggle it the wrong way.
    EXPECT_FALSE(bar->chartButton()->isChecked());
    EXPECT_EQ(size(), QSize(250, 54));
}

TEST_F(ZephylBar, ResizingToTheSameSizeRunsNothing)
{
    show();
    int extras = 0;
    // The callback adds further animations to the resize. The bar already has this size, so it
    // must not be called and nothing may start.
    bar->resizeWindow(565, 89, true, [&](QParallelAnimationGroup &) { ++extras; });
    EXPECT_EQ(extras, 0);
    EXPECT_FALSE(bar->isAnimating());
    bar->resizeWindow(565, 124, true, [&](QParallelAnimationGroup &) { ++extras; });
    // No wait is needed: the callback runs within resizeWindow() itself, and the animation is
    // under way when the call returns.
    EXPECT_EQ(extras, 1);
    EXPECT_TRUE(bar->isAnimating());
    settle();
    EXPECT_EQ(size(), QSize(565, 124));
}

TEST_F(ZephylBar, FooterShowsWhileTheCountdownOrAnonymityIsOn)
{
    show();
    auto *footer = bar->footerViewController();
    ASSERT_NE(footer, nullptr);
    bar->countdownTimerClicked();
    settle();
    EXPECT_TRUE(bar->footerVisible());
    // The footer adds 35 to the 89 of bar and strip.
    EXPECT_EQ(size(), QSize(565, 124));
    EXPECT_TRUE(footer->countdownTimerView()->isVisible());
    EXPECT_EQ(bar->overflowMenuController()->countdownTimerMenuItem()->text(), "Hide Countdown Timer");
    EXPECT_FALSE(OLZephylPollingSession::sharedSession()->hasCountdownTimer()); // idle: only the footer shows
    EXPECT_EQ(footer->countdownTimeLabel()->text(), "1:00");
    EXPECT_FALSE(footer->playPauseButton()->isEnabled());
    zephylRender(window, "OLZephylViewController-countdown");

    bar->anonymousClicked();
    settle();
    EXPECT_TRUE(footer->anonymousView()->isVisible());
    EXPECT_EQ(bar->overflowMenuController()->anonymousMenuItem()->text(), "Disable Anonymous");
    // Anonymity shares the footer with the countdown, so turning it on as well adds no height.
    EXPECT_EQ(size(), QSize(565, 124));
    zephylRender(window, "OLZephylViewController-footer");
    zephylRender(footer, "OLRedozivFooterViewController-countdownAnonymous");

    bar->collapse();
    settle();
    // The strip is hidden but the footer stays, giving 54 + 35.
    EXPECT_EQ(size(), QSize(250, 89));
    EXPECT_FALSE(footer->anonymousLabel()->isVisible());
    // The narrow footer has no room for the word, so the label is emptied as well as hidden.
    // Expanding must therefore put the text back, which is checked below.
    EXPECT_TRUE(footer->anonymousLabel()->text().isEmpty());
    zephylRender(window, "OLZephylViewController-collapsedFooter");
    bar->expand();
    settle();
    EXPECT_EQ(footer->anonymousLabel()->text(), "Anonymous");

    // Either one keeps the footer open, so both have to be turned off before it goes.
    bar->countdownTimerClicked();
    bar->anonymousClicked();
    settle();
    EXPECT_FALSE(bar->footerVisible());
    EXPECT_EQ(size(), QSize(565, 89));
    EXPECT_EQ(bar->overflowMenuController()->countdownTimerMenuItem()->text(), "Show Countdown Timer");
    EXPECT_EQ(bar->overflowMenuController()->anonymousMenuItem()->text(), "Enable Anonymous");
}

TEST_F(ZephylBar, FooterStepsStayWithinTheRangeWhileIdle)
{
    auto *footer = bar->footerViewController();
    // Flat theme buttons like the rest of the bar, not the platform's bevel.
    for (OLButton *step : {footer->subtractTimeButton(), footer->addTimeButton()})
        EXPECT_TRUE(std::dynamic_pointer_cast<OLThemeButtonCell>(step->cell())) << step->objectName().toStdString();
    // One press of a step button: the length before it, the direction, and the length and label
    // expected after it.
    struct Case {
        qint64 stored;
        bool add;
        qint64 result;
        const char *label;
    };
    // A step is 5 seconds, held within 0 to 999. From 997 a step up would give 1002 and stops at
    // 999, shown as 16:39; from 3 a step down would give -2 and stops at 0.
    const Case cases[] = {
        {60, true, 65, "1:05"}, {997, true, 999, "16:39"}, {3, false, 0, "0:00"},
        {9, false, 4, "0:04"},  {600, false, 595, "9:55"},
    };
    for (const Case &c : cases) {
        footer->setStoredCountdownTime(c.stored);
        footer->buttonClicked(c.add ? footer->addTimeButton() : footer->subtractTimeButton());
        EXPECT_EQ(footer->storedCountdownTime(), c.result) << c.stored;
        EXPECT_EQ(footer->countdownTimeLabel()->text(), c.label) << c.stored;
    }
    // The setting changes the stored length at once.
    OLSettingsController::sharedInstance()->softwareSettings()->setZephylCountdownTime(42);
    // The footer hears of the changed setting through the event loop, so this is waited for.
    EXPECT_TRUE(waitFor([&] { return footer->storedCountdownTime() == 42; }, 3000));
    EXPECT_EQ(footer->countdownTimeLabel()->text(), "0:42");
    // A stop report goes back to the setting with the play image, disabled.
    footer->startedCountdownTimer();
    EXPECT_TRUE(footer->playPauseButton()->isEnabled());
    // A value other than the setting's 42, so that the return to the setting can be seen.
    footer->setStoredCountdownTime(5);
    footer->countdownTimerStopped();
    EXPECT_FALSE(footer->playPauseButton()->isEnabled());
    EXPECT_EQ(footer->playPauseButton()->cell()->image(), footer->playImage());
    EXPECT_EQ(footer->storedCountdownTime(), 42);
    footer->updatedCountdownTime(7);
    EXPECT_EQ(footer->countdownTimeLabel()->text(), "0:07");
}

// As when the service refuses the question: the alert, the bar back to idle, and the
// question stays in the session's table, so the next one is numbered after it.
TEST_F(ZephylBar, OpenWithoutAHostedSessionAlertsAndKeepsTheQuestionInTheTable)
{
    // In place before the first press, so that it meets each alert and keeps its message.
    AlertResponder responder;
    show();
    auto session = OLZephylPollingSession::sharedSession();
    // The second press shows that the bar can be used again after a failure and that the numbering
    // moves on to Question 2.
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        bar->buttonClicked(bar->pollingButton());
        ASSERT_TRUE(waitFor([&] { return responder.messages().size() == press; }, 5000));
        EXPECT_EQ(responder.messages().last(), "Unable to open polling.");
        // The buttons may come back a little after the alert, so they are waited for. Once the
        // first one is enabled the others are read at once.
        ASSERT_TRUE(waitFor([&] { return bar->pollingButton()->isEnabled(); }, 3000));
        EXPECT_TRUE(bar->collapsedPollingButton()->isEnabled());
        EXPECT_TRUE(bar->dropDownButton()->isEnabled());
        // An ASSERT, since last() below needs a question in the table.
        ASSERT_EQ(session->questionCount(), press);
        EXPECT_EQ(session->questions().last()->text(), QStringLiteral("Question %1").arg(press));
    }
    // The counter belongs to an opened poll, and neither press got that far.
    EXPECT_EQ(bar->pollingTimersStarted(), 0);
    EXPECT_FALSE(bar->pollingTimerRunning());
}

// Without screen captures the hot-spot choice is disabled, says why (its text and tool tip)
// and makes nothing when chosen; with them back it is the plain choice again.
TEST_F(ZephylBar, TheHotSpotChoiceSaysWhyItIsUnavailableWithoutScreenCaptures)
{
    // A separate controller, so that its capture status can be set without touching the bar's own
    // menu.
    OLQuestionMenuController questions;
    auto delegate = std::make_shared<RecordingMenuDelegate>();
    questions.setDelegate(delegate);
    const QString reason = QStringLiteral("This desktop has no screenshot service.");
    questions.setScreenCaptureStatus(OLScreenCaptureStatus{false, reason});
    QAction *hotspot = questions.hotspotMenuItem();
    EXPECT_FALSE(hotspot->isEnabled());
    EXPECT_EQ(hotspot->text(), "Hot Spot on Screenshot (no screen capture on this desktop)");
    EXPECT_EQ(hotspot->toolTip(), reason);
    // A QMenu does not show the tool tips of its actions unless this is turned on, so the reason
    // would stay unseen.
    EXPECT_TRUE(questions.menu()->toolTipsVisible());
    // Calling the handler directly goes past the disabled state of the action, so this checks that
    // the handler itself refuses.
    questions.menuItemClicked(hotspot);
    EXPECT_TRUE(delegate->calls.isEmpty());
    // As the presenter sees it: the item drawn disabled at the foot of the menu.
    questions.menu()->ensurePolished();
    // The menu is never popped up, so it has no useful size until it is given one for the render.
    questions.menu()->resize(questions.menu()->sizeHint());
    zephylRender(questions.menu(), QStringLiteral("OLQuestionMenu-NoScreenCapture"));

    questions.setScreenCaptureStatus(OLScreenCaptureStatus{});
    EXPECT_TRUE(hotspot->isEnabled());
    EXPECT_EQ(hotspot->text(), "Hot Spot on Screenshot");
    // With no tool tip set, QAction answers with its text, so both forms mean that the reason is
    // gone.
    EXPECT_TRUE(hotspot->toolTip().isEmpty() || hotspot->toolTip() == "Hot Spot on Screenshot");
    questions.menuItemClicked(hotspot);
    EXPECT_EQ(delegate->calls, QStringList{"hotspot"});
}

TEST_F(ZephylBar, MenusMakeTheChosenQuestionAndTheOverflowItemsReachTheBar)
{
    OLQuestionMenuController questions;
    OLOverflowMenuController overflow;
    auto delegate = std::make_shared<RecordingMenuDelegate>();
    questions.setDelegate(delegate);
    overflow.setDelegate(delegate);
    // The order of these clicks gives the indexes used below: question 0 is the multiple response
    // one and question 4 the numeric one.
    questions.menuItemClicked(questions.multipleResponseMenuItem(7));
    questions.menuItemClicked(questions.multipleChoiceMenuItem(2));
    questions.menuItemClicked(questions.shortAnswerMenuItem());
    questions.menuItemClicked(questions.wordcloudMenuItem());
    questions.menuItemClicked(questions.numericResponseMenuItem());
    questions.menuItemClicked(questions.hotspotMenuItem());
    // Six items were chosen but five questions arrive, because the hot spot has its own callback
    // and is recorded in calls.
    ASSERT_EQ(delegate->questions.size(), 5u);
    auto mr = std::dynamic_pointer_cast<OLMultipleChoiceQuestion>(delegate->questions[0]);
    ASSERT_TRUE(mr);
    EXPECT_EQ(mr->answerCount(), 7);
    // Answers are lettered from A at index 0, so the last of seven, at index 6, is G.
    EXPECT_EQ(mr->answer(6)->text(), "Answer G");
    EXPECT_TRUE(mr->multipleResponse());
    auto mc = std::dynamic_pointer_cast<OLMultipleChoiceQuestion>(delegate->questions[1]);
    ASSERT_TRUE(mc);
    EXPECT_EQ(mc->answerCount(), 2);
    EXPECT_FALSE(mc->multipleResponse());
    auto sa = std::dynamic_pointer_cast<OLShortAnswerQuestion>(delegate->questions[2]);
    auto wc = std::dynamic_pointer_cast<OLShortAnswerQuestion>(delegate->questions[3]);
    ASSERT_TRUE(sa && wc);
    EXPECT_FALSE(sa->wordCloud());
    EXPECT_TRUE(wc->wordCloud());
    EXPECT_TRUE(std::dynamic_pointer_cast<OLNumericResponseQuestion>(delegate->questions[4]));
    // Still number one although it is the fifth made here: the number follows the session's table,
    // and this delegate puts nothing into it.
    EXPECT_EQ(delegate->questions[4]->text(), "Question 1");

    for (QAction *item : {overflow.countdownTimerMenuItem(), overflow.anonymousMenuItem(), overflow.sessionInformationMenuItem(),
                          overflow.settingsMenuItem()})
        overflow.menuItemClicked(item);
    // The hot spot comes first because it was chosen from the question menu before the overflow
    // items.
    EXPECT_EQ(delegate->calls, (QStringList{"hotspot", "countdown", "anonymous", "session", "settings"}));
    EXPECT_TRUE(OLOverflowMenuController::feedbackSubject().startsWith("Zephyl web v"));
    EXPECT_TRUE(OLOverflowMenuController::feedbackSubject().contains('.'));

    // Anonymity cannot change while a poll is open.
    OLNotificationCenter::defaultCenter().post(kNotificationPollingOpened);
    EXPECT_TRUE(waitFor([&] { return !overflow.anonymousMenuItem()->isEnabled(); }));
    OLNotificationCenter::defaultCenter().post(kNotificationPollingClosed);
    EXPECT_TRUE(waitFor([&] { return overflow.anonymousMenuItem()->isEnabled(); }));

    // Without a delegate nothing is made.
    delegate.reset();
    questions.menuItemClicked(questions.shortAnswerMenuItem());
    EXPECT_EQ(OLZephylPollingSession::sharedSession()->questionCount(), 0);
}

TEST_F(ZephylBar, ExitHidesTheBarAndPromptsAndACancelBringsItBack)
{
    show();
    std::vector<std::any> prompts;
    // The guard is declared after the vector its callback fills, so it is destroyed first and the
    // callback cannot outlive the vector.
    OLObserverGuard prompt(OLNotificationCenter::defaultCenter().addObserver(
        OLZephylNotifications::endSessionPrompt, [&](const OLNotification &n) { prompts.push_back(n.object); }));
    bar->buttonClicked(bar->exitButton());
    // Hiding and prompting happen within the click, so neither is waited for.
    EXPECT_FALSE(window->isVisible());
    ASSERT_EQ(prompts.size(), 1u);
    // The position is kept for the next show.
    EXPECT_EQ(OLSettingsController::sharedInstance()->systemSettings()->zephylRedozivPosition().toRect(), window->geometry());
    OLNotificationCenter::defaultCenter().post(OLZephylNotifications::endSessionCancelled);
    EXPECT_TRUE(waitFor([&] { return window->isVisible(); }));

    int ended = 0;
    OLObserverGuard end(OLNotificationCenter::defaultCenter().addObserver(OLZephylNotifications::endSessionZephyl,
                                                                          [&](const OLNotification &) { ++ended; }));
    // This notification and ignoreReconnect below both end the session and hide the bar. The count
    // runs on from one to two across them.
    OLNotificationCenter::defaultCenter().post(OLZephylNotifications::noOrphanedSessionsFound);
    EXPECT_TRUE(waitFor([&] { return ended == 1; }));
    EXPECT_FALSE(window->isVisible());
    // Shown again so that the second notification has a visible window to hide.
    controller->showWindow();
    OLNotificationCenter::defaultCenter().post(OLZephylNotifications::ignoreReconnect);
    EXPECT_TRUE(waitFor([&] { return ended == 2; }));
    EXPECT_FALSE(window->isVisible());
}

TEST_F(ZephylBar, SavedPositionIsUsedOnAScreenAndIgnoredOffIt)
{
    // Saved with the size of a bar with chart and footer. Only the corner is taken over; the size
    // comes from what is visible now, 565 by 89.
    OLSettingsController::sharedInstance()->systemSettings()->setZephylRedozivPosition(QRectF(40, 50, 800, 670));
    show();
    EXPECT_EQ(window->geometry(), QRect(40, 50, 565, 89));
    // Taken off the screen first, so that the next show() has to place the window afresh.
    controller->orderOut();
    OLSettingsController::sharedInstance()->systemSettings()->setZephylRedozivPosition(QRectF(9000, 50, 565, 89));
    show();
    // A corner at 9000 is on no screen here, so the default place at the top right is used.
    EXPECT_EQ(window->geometry().topLeft(), QPoint(screen().right() + 1 - 565, screen().top()));
}

TEST_F(ZephylBar, PreferencesOpenTheSettingsAsASheetOnlyOnce)
{
    show();
    OLNotificationCenter::defaultCenter().post(OLZephylNotifications::showPreferences);
    ASSERT_TRUE(waitFor([&] { return bar->settingsWindowController() != nullptr; }));
    QWidget *sheet = bar->settingsWindowController()->window();
    EXPECT_EQ(OLSettingsViewController::settingsMode(), OLSettingsMode::zephyl);
    EXPECT_TRUE(sheet->isVisible());
    // The sheet hangs from the lower edge of the 54 high bar and so covers the strip.
    EXPECT_EQ(sheet->y(), window->y() + 54);
    OLNotificationCenter::defaultCenter().post(OLZephylNotifications::showPreferences);
    // There is no event to wait for when nothing should happen, so the test gives the second
    // request a fixed time to show an effect.
    spinFor(50);
    EXPECT_EQ(bar->settingsWindowController()->window(), sheet); // a sheet is open: nothing
    sheet->close();
    // Closing the sheet makes the bar drop its settings controller, so the next request can open a
    // new one. The sheet pointer is not used after this.
    EXPECT_TRUE(waitFor([&] { return bar->settingsWindowController() == nullptr; }));
}

TEST_F(ZephylBar, FloatingWindowStaysOnTopAndStepsBackForAlerts)
{
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The bar appears without taking the focus from the application the presenter is working in.
    EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(window->property(OLZephylFloatingWindow::kAllSpacesProperty).toBool());
    EXPECT_TRUE(window->canBecomeKey());
    EXPECT_FALSE(window->canBecomeMain());
    EXPECT_EQ(OLWindowLevel::level(window), 101);
    OLNotificationCenter::defaultCenter().post(QString::fromLatin1(kNotificationShowingModalAlert));
    // The level drops from 101 to 3 while a modal alert is up, so that the bar does not cover it,
    // and returns when the alert is hidden.
    EXPECT_TRUE(waitFor([&] { return OLWindowLevel::level(window) == 3; }));
    OLNotificationCenter::defaultCenter().post(QString::fromLatin1(kNotificationHideModalAlert));
    EXPECT_TRUE(waitFor([&] { return OLWindowLevel::level(window) == 101; }));
    // The background follows every resize.
    window->setFrame(QRect(10, 10, 300, 120));
    // Read without waiting: the image is redrawn as part of setFrame().
    EXPECT_EQ(window->backgroundImage().size(), QSize(300, 120));
    // The corner is clear, the border grey, the inside filled.
    const QImage bg = window->backgroundImage();
    EXPECT_EQ(qAlpha(bg.pixel(0, 0)), 0);
    // The middle of the 300 by 120 image. Anything above 250 of 255 counts as filled.
    EXPECT_GT(qAlpha(bg.pixel(150, 60)), 250);
}

TEST(ZephylStoryboard, InitialControllerIsTheBarsWindowController)
{
    // The storyboard finds the window controller by name, without the fixture. The last check
    // makes sure that the content and the controller refer to the same window.
    auto controller = OLStoryboard(QStringLiteral("Zephyl")).instantiateInitialController<OLZephylWindowController>();
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(controller->window(), nullptr);
    EXPECT_EQ(controller->contentViewController()->barWindow(), controller->window());
}

TEST(ZephylPollingButtonCell, ImageAndTitlePlacement)
{
    QImage image(20, 16, QImage::Format_ARGB32);
    image.fill(Qt::white);
    const QRectF frame(0, 0, 128, 54);
    OLZephylPollingButtonCell withTitle(QStringLiteral("Open"));
    withTitle.setImage(image);
    // The image keeps 15 from the left and is centred in height: (54 - 16) / 2 = 19.
    EXPECT_EQ(withTitle.imageRect(frame), QRectF(15, 19, 20, 16));
    // The title starts 10 past the image's right edge, at 15 + 20 + 10 = 45, and is 78 wide.
    EXPECT_EQ(withTitle.titleArea(frame), QRectF(45, 0, 128 - 20 - 15 - 15, 54));
    OLZephylPollingButtonCell imageOnly(image);
    // Without a title the image is centred across as well: (128 - 20) / 2 = 54.
    EXPECT_EQ(imageOnly.imageRect(frame), QRectF(54, 19, 20, 16));
    OLZephylPollingButtonCell plain(QStringLiteral("Open"));
    EXPECT_EQ(plain.titleArea(frame), frame);
    // Neither corner flag: a plain rectangle inset by 1.5.
    EXPECT_EQ(plain.backgroundPath(frame).boundingRect(), QRectF(1.5, 1.5, 125, 51));
    EXPECT_TRUE(plain.backgroundPath(frame).contains(QPointF(2, 2)));
    plain.setRoundTopLeft(true);
    // Rounding cuts this point off at the top left, while the matching point near the bottom left
    // stays inside, so one flag affects one corner.
    EXPECT_FALSE(plain.backgroundPath(frame).contains(QPointF(2.5, 2.5)));
    EXPECT_TRUE(plain.backgroundPath(frame).contains(QPointF(2.5, 51)));
    // A press must not clear the pointer flag, or the hover fill would vanish while the button is
    // held down.
    EXPECT_FALSE(plain.resetMouseInsideOnHighlight());
    // The hover fill needs the pointer over the button, and a press keeps it.
    EXPECT_EQ(plain.currentFillColor(), plain.fillColor());
    plain.setMouseInside(true);
    EXPECT_EQ(plain.currentFillColor(), *plain.hoverColor());
}
