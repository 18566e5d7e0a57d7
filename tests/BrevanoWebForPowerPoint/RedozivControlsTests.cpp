// The Redoziv's countdown control and connection information: the labels they show for
// the engine's countdown, the hosted session and the clicker receivers, and their renders.
#include "Redoziv/OLConnectionInfoViewController.h"
#include "Redoziv/OLCountdownViewController.h"
#include "WindowRender.h"

#include "BVClikra/Clikra/Messages/Status/OLCKControlStatus.h"
#include "BVClikra/Clikra/OLClikraController.h"
#include "BVClikra/Clikra/OLClikraNotifications.h"
#include "BVDataObjects/Extensions/OLColor.h"
#include "BVPolling/Polling/OLPollingSession.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesNotifications.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QVBoxLayout>

#include <thread>

namespace {

// A control shown as the bar shows it: on the bar's background, at its own size.
std::unique_ptr<QWidget> onBar(QWidget *control)
{
    // The unique_ptr owns the frame, and setParent below hands the control to the frame as its
    // child, so destroying the frame deletes the control too. A caller either passes a control it
    // made with plain new or releases its own pointer before the frame goes.
    auto frame = std::make_unique<QWidget>();
    frame->setAutoFillBackground(true);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, OLColor::customViewBackground());
    frame->setPalette(palette);
    auto *layout = new QVBoxLayout(frame.get());
    layout->setContentsMargins(4, 4, 4, 4);
    control->setParent(frame.get());
    layout->addWidget(control);
    // The frame takes its size from the layout, so this comes after the control is added: its size
    // hint plus 4 pixels on every side.
    frame->adjustSize();
    frame->show();
    return frame;
}

// A button without a cell gives a null image, which compares unequal to a real play or pause
// picture, so the check fails instead of crashing.
QImage buttonImage(OLButton *button) { return button->cell() ? button->cell()->image() : QImage(); }

} // namespace

TEST(RedozivCountdown, LabelShowsMinutesAndTwoDigitSeconds)
{
    // Minutes are not padded and seconds have two digits: 65 is 1 minute and 5 seconds, "1:05";
    // 999 is 16 x 60 + 39, "16:39", the longest time the engine keeps.
    const struct {
        qint64 seconds;
        const char *label;
    } cases[] = {{0, "0:00"}, {5, "0:05"}, {59, "0:59"}, {60, "1:00"}, {65, "1:05"}, {600, "10:00"}, {999, "16:39"}};
    for (const auto &c : cases)
        EXPECT_EQ(countdownLabelText(c.seconds), QLatin1String(c.label)) << c.seconds;

    // Through the engine: a paused countdown keeps its time, and the control reads it.
    auto session = std::make_shared<OLPollingSession>();
    OLCountdownViewController control(session);
    EXPECT_EQ(control.countdownTimeLabel()->text(), "0:00") << "no countdown yet";
    session->startCountdownTimer(65);
    // Pausing straight after the start holds the time at 65 s, so the label read below cannot have
    // lost a second to a tick.
    session->playPauseCountdownTimer();
    control.updateCountdownTime();
    EXPECT_EQ(control.countdownTimeLabel()->text(), "1:05");
}

TEST(RedozivCountdown, StepsGoToTheEngineAndTheLabelFollowsItsReports)
{
    auto session = std::make_shared<OLPollingSession>();
    auto control = std::make_unique<OLCountdownViewController>(session);
    EXPECT_EQ(session->countdownDelegate().get() != nullptr, true) << "the control is the session's countdown delegate";

    // Paused at 997 s: one step up shows the engine's clamp at once.
    session->startCountdownTimer(997);
    // With the countdown paused, the step buttons are the only thing that moves the time, which
    // makes the expected labels exact.
    session->playPauseCountdownTimer();
    // A step is 5 s: 997 + 5 would be 1002, which the engine holds at 999, "16:39". The step down
    // then starts from the clamped value, 999 - 5 = 994, "16:34".
    control->addTimeButton()->click();
    EXPECT_TRUE(waitFor([&] { return control->countdownTimeLabel()->text() == "16:39"; }, 2000))
        << control->countdownTimeLabel()->text().toStdString();
    control->subtractTimeButton()->click();
    EXPECT_TRUE(waitFor([&] { return control->countdownTimeLabel()->text() == "16:34"; }, 2000));
    EXPECT_EQ(session->getCountdownTimeRemaining(), 994);

    // Play resumes and shows the pause image; a second click pauses and shows play.
    control->playPauseButton()->click();
    EXPECT_TRUE(session->countdownTimerRunning());
    EXPECT_EQ(buttonImage(control->playPauseButton()), control->pauseImage());
    // From here until the release below, both the unique_ptr and the frame hold the control. The
    // checks between them are EXPECTs, which do not leave the function, so the control is not
    // deleted twice.
    auto frame = onBar(control.get());
    renderWindow(frame.get(), QStringLiteral("OLCountdownViewController-running"));
    control->playPauseButton()->click();
    EXPECT_FALSE(session->countdownTimerRunning());
    EXPECT_EQ(buttonImage(control->playPauseButton()), control->playImage());
    renderWindow(frame.get(), QStringLiteral("OLCountdownViewController-paused"));

    // A report from another thread reaches the label on the main queue.
    std::thread([session] { session->addCountdownTime(); }).join();
    // The expected 16:39 is 994 + 5 = 999 s, which counts on the short running stretch above
    // having taken no second off.
    EXPECT_TRUE(waitFor([&] { return control->countdownTimeLabel()->text() == QStringLiteral("16:39"); }, 2000));

    // Gone with the bar: the session forgets it.
    control.release(); // owned by the frame
    frame.reset();
    // The session outlives the control here and its delegate reads as null, so it neither keeps
    // the control alive nor holds on to a deleted one.
    EXPECT_EQ(session->countdownDelegate(), nullptr);
}

TEST(RedozivCountdown, SubtractingTheLastSecondsOfARunningCountdownEndsIt)
{
    auto session = std::make_shared<OLPollingSession>();
    OLCountdownViewController control(session);
    session->startCountdownTimer(3);
    // A step of 5 s from 3 s would go below zero; the time stops at 0. The remaining time is read
    // at once, while the stop and the label arrive through the event loop and are waited for.
    control.subtractTimeButton()->click();
    EXPECT_EQ(session->getCountdownTimeRemaining(), 0);
    EXPECT_TRUE(waitFor([&] { return !session->countdownTimerRunning(); }, 2000));
    EXPECT_TRUE(waitFor([&] { return control.countdownTimeLabel()->text() == "0:00"; }, 2000));
}

namespace {

class RedozivConnectionInfo : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The web service and the clicker controller are shared by the whole process, so a session
        // or receiver left here would change the labels in the next test.
        OLMobileResponsesWebService::sharedInstance()->setCurrentSession(std::nullopt);
        reportReceivers({});
    }
    // Hands the clicker server a finished status message, as if it had come from the receivers, so
    // the test goes through the same notification as a real report. An empty list takes the
    // receivers away again.
    static void reportReceivers(const QList<qint64> &channels)
    {
        auto status = std::make_shared<OLCKControlStatus>();
        QList<OLCKReceiver> receivers;
        for (qint64 channel : channels)
            receivers.append(OLCKReceiver(QStringLiteral("RX-%1").arg(channel), channel));
        status->setReceivers(receivers);
        OLClikraController::sharedController()->clikraServer()->receivedControlStatus(status);
    }
    static void setSession(const QString &sessionId)
    {
        OLPXSession session;
        session.sessionId = sessionId;
        OLMobileResponsesWebService::sharedInstance()->setCurrentSession(session);
    }
    std::shared_ptr<OLPollingSession> session = std::make_shared<OLPollingSession>();
};

} // namespace

TEST_F(RedozivConnectionInfo, LabelsForEachConnectionState)
{
    // The order of precedence: a hosted session wins even when simulation is allowed, then
    // simulation, then "Not Connected". Channels show just with a session and at least one
    // receiver, so 41 and 8 stay hidden in the first two rows.
    const struct {
        const char *state;
        const char *sessionId; // nullptr: no hosted session
        bool simulated;
        QList<qint64> channels;
        const char *connection;
        const char *channel; // nullptr: the channel label is hidden
    } cases[] = {
        {"notConnected", nullptr, false, {41, 8}, "Not Connected", nullptr},
        {"simulated", nullptr, true, {41, 8}, "Simulated Polling", nullptr},
        {"session", "RIVODAZO", true, {}, "Session ID: RIVODAZO", nullptr},
        {"sessionWithClickers", "RIVODAZO", false, {41, 8}, "Session ID: RIVODAZO", "Channel: 41, 8"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.state);
        session->setAllowSimulated(c.simulated);
        if (c.sessionId)
            setSession(QString::fromLatin1(c.sessionId));
        else
            OLMobileResponsesWebService::sharedInstance()->setCurrentSession(std::nullopt);
        reportReceivers(c.channels);
        // Made after the state is set, so the labels are what the control reads at construction,
        // with no notification involved. The frame deletes it at the end of the pass.
        auto *info = new OLConnectionInfoViewController(session);
        auto frame = onBar(info);
        EXPECT_EQ(info->connectionLabel()->text(), QLatin1String(c.connection));
        EXPECT_EQ(info->channelLabel()->isHidden(), c.channel == nullptr);
        if (c.channel) {
            EXPECT_EQ(info->channelLabel()->text(), QLatin1String(c.channel));
        }
        renderWindow(frame.get(), QStringLiteral("OLConnectionInfoViewController-%1").arg(QLatin1String(c.state)));
    }
}

TEST_F(RedozivConnectionInfo, FollowsConnectionAndClickerNotificationsFromOtherThreads)
{
    session->setAllowSimulated(true);
    OLConnectionInfoViewController info(session);
    EXPECT_EQ(info.connectionLabel()->text(), "Simulated Polling");

    // The state changes first and the notification follows, because the notification carries no
    // session: the control has to look up the current one when it hears of the change.
    setSession(QStringLiteral("ZOVIDERA"));
    std::thread([] { OLNotificationCenter::defaultCenter().post(kNotificationMobileResponsesConnected); }).join();
    EXPECT_TRUE(waitFor([&] { return info.connectionLabel()->text() == "Session ID: ZOVIDERA"; }, 2000));
    // isHidden asks for the label's own flag and not whether it is on screen, so it works although
    // this control is never shown in a window.
    EXPECT_TRUE(info.channelLabel()->isHidden()) << "no receivers";

    reportReceivers({12}); // posts the status notification
    EXPECT_TRUE(waitFor([&] { return !info.channelLabel()->isHidden(); }, 2000));
    EXPECT_EQ(info.channelLabel()->text(), "Channel: 12");

    // Receiver 12 is still reported at this point, so the channel label below must hide because
    // the session is gone and not because the receivers are.
    OLMobileResponsesWebService::sharedInstance()->setCurrentSession(std::nullopt);
    std::thread([] { OLNotificationCenter::defaultCenter().post(kNotificationMobileResponsesDisconnected); }).join();
    EXPECT_TRUE(waitFor([&] { return info.connectionLabel()->text() == "Simulated Polling"; }, 2000));
    EXPECT_TRUE(info.channelLabel()->isHidden());
}
