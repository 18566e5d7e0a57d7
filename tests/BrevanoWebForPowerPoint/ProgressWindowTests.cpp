// The modal progress window: its run while the block works, the ways a run ends (hide,
// cancel, time-out), the refusal of a second run, and its clearing after a hide.
#include "Alerts/OLProgressDisplayController.h"
#include "WindowRender.h"

#include "BVUI/UI/Windows/OLModalSession.h"
#include "BVUI/UI/Windows/OLWindowLevel.h"
#include "platform/OLMessagePortServer.h"
#include "platform/OLMessagePortWire.h"
#include "platform/OLQueue.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTimer>

#include <atomic>
#include <thread>

namespace {
// Runs fn on the main loop once the modal run has begun.
void duringTheRun(std::function<void()> fn)
{
    auto *timer = new QTimer();
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, fn = std::move(fn)] {
        if (OLModalSession::depth() == 0)
            return;
        timer->stop();
        timer->deleteLater();
        fn();
    });
    timer->start();
}

struct Seen {
    bool visible = false;
    bool animating = false;
    int level = 0;
    int depth = 0;
    QString text;
    QString accessibleName;
    QVariant hidesOnDeactivate;
};

Seen look(OLProgressDisplayController &controller)
{
    return {controller.window()->isVisible(),
            controller.progressIndicator()->isAnimating(),
            OLWindowLevel::level(controller.window()),
            OLModalSession::depth(),
            controller.progressText()->text(),
            controller.progressText()->accessibleName(),
            controller.window()->property("OLHidesOnDeactivate")};
}
} // namespace

TEST(ProgressWindow, RunsModallyWhileTheBlockWorksAndEndsWhenTheExchangeHidesIt)
{
    OLProgressDisplayController controller;
    std::atomic<bool> blockOnMain{true};
    Seen seen;
    const auto result = controller.showModalProgress(QStringLiteral("Refreshing Slides"), [&](OLModalProgressRun run) {
        blockOnMain = OLQueue::isMainThread();
        // The exchange's answer arrives later, on another thread, and ends the run.
        OLQueue::main()->async([&, run] {
            seen = look(controller);
            renderWindow(controller.window(), QStringLiteral("OLProgressDisplayController"));
            std::thread([&controller, run] { controller.hideModalProgress(run); }).detach();
        });
    });
    EXPECT_EQ(result, OLModalProgressResult::hidden);
    EXPECT_FALSE(blockOnMain);
    EXPECT_TRUE(seen.visible);
    EXPECT_TRUE(seen.animating);
    EXPECT_EQ(seen.level, OLProgressDisplayController::kWindowLevel);
    EXPECT_EQ(seen.depth, 1);
    EXPECT_EQ(seen.text, "Refreshing Slides");
    EXPECT_EQ(seen.accessibleName, "Refreshing Slides");
    EXPECT_EQ(seen.hidesOnDeactivate, QVariant(false));
    EXPECT_EQ(OLModalSession::depth(), 0);

    // The window lingers a moment after the hide, then is cleared and leaves the screen.
    ASSERT_TRUE(waitFor([&] { return !controller.window()->isVisible(); }));
    EXPECT_FALSE(controller.progressIndicator()->isAnimating());
    EXPECT_EQ(controller.progressText()->text(), "");
    EXPECT_EQ(controller.progressText()->accessibleName(), "");
}

TEST(ProgressWindow, TheAddInsAnswerOverTheMessagePortEndsTheRun)
{
    OLProgressDisplayController controller;
    // The add-in echoes the refresh's action when it has sent every slide; its handler
    // runs on the port's thread and hides the window from there.
    auto port = OLMessagePortServer::create(QString::fromStdString(OLMessagePortWire::addInPortName()),
                                            [&controller](qint64 messageID, const QByteArray &data) {
                                                if (messageID == 3 && data == "OLStartSlideShowRefreshAction")
                                                    controller.hideModalProgress(controller.currentModalProgress());
                                            });
    ASSERT_TRUE(port->start()) << port->lastError().toStdString();
    QProcess addIn;
    const auto result = controller.showModalProgress(QStringLiteral("Refreshing Slides"), [&addIn](OLModalProgressRun) {
        // Asking PowerPoint for the refresh: its add-in answers through the relay program.
        OLQueue::main()->async([&addIn] {
            addIn.start(QStringLiteral(BV_SLIDEWIRE_PATH), {QStringLiteral("3_OLStartSlideShowRefreshAction")});
        });
    }, 10.0);
    EXPECT_EQ(result, OLModalProgressResult::hidden);
    addIn.waitForFinished(5000);
    port->stop();
}

TEST(ProgressWindow, AnEmptyTextAndNoBlockWaitForSomeoneToHide)
{
    OLProgressDisplayController controller;
    Seen seen;
    duringTheRun([&] {
        seen = look(controller);
        renderWindow(controller.window(), QStringLiteral("OLProgressDisplayController-emptyText"));
        QTimer::singleShot(50, [&] { controller.hideModalProgress(controller.currentModalProgress()); });
    });
    EXPECT_EQ(controller.showModalProgress(QString(), {}), OLModalProgressResult::hidden);
    EXPECT_TRUE(seen.animating);
    EXPECT_EQ(seen.text, "");
    EXPECT_EQ(seen.accessibleName, "");
}

TEST(ProgressWindow, ARunNobodyEndsTimesOutAndIsClearedAtOnce)
{
    OLProgressDisplayController controller;
    std::atomic<bool> ran{false};
    // The add-in never answers.
    EXPECT_EQ(controller.showModalProgress(QStringLiteral("Refreshing Slides"), [&](OLModalProgressRun) { ran = true; }, 0.2),
              OLModalProgressResult::timedOut);
    EXPECT_TRUE(waitFor([&] { return ran.load(); }));
    EXPECT_FALSE(controller.window()->isVisible());
    EXPECT_FALSE(controller.progressIndicator()->isAnimating());
    EXPECT_EQ(controller.progressText()->text(), "");
    EXPECT_EQ(OLModalSession::depth(), 0);
    EXPECT_FALSE(controller.isRunning());
}

TEST(ProgressWindow, ThePresenterCanCancelARun)
{
    struct Case {
        const char *how;
        std::function<void(OLProgressDisplayController &)> cancel;
    };
    const Case cases[] = {
        {"button", [](OLProgressDisplayController &c) { c.cancelButton()->click(); }},
        {"closing the window", [](OLProgressDisplayController &c) { c.window()->close(); }},
    };
    for (const Case &c : cases) {
        OLProgressDisplayController controller;
        duringTheRun([&] {
            EXPECT_TRUE(controller.cancelButton()->isEnabled());
            c.cancel(controller);
        });
        EXPECT_EQ(controller.showModalProgress(QStringLiteral("Refreshing Slides"), {}),
                  OLModalProgressResult::cancelled)
            << c.how;
        EXPECT_FALSE(controller.window()->isVisible()) << c.how;
        EXPECT_EQ(OLModalSession::depth(), 0) << c.how;
    }
}

TEST(ProgressWindow, ASecondRunWhileOneIsActiveIsRefusedAndItsBlockNeverRuns)
{
    OLProgressDisplayController controller;
    std::optional<OLModalProgressResult> second;
    std::atomic<bool> secondBlockRan{false};
    int depthInside = 0;
    duringTheRun([&] {
        second = controller.showModalProgress(QStringLiteral("Again"), [&](OLModalProgressRun) { secondBlockRan = true; });
        depthInside = OLModalSession::depth();
        EXPECT_EQ(controller.progressText()->text(), "First");
        controller.hideModalProgress(controller.currentModalProgress());
    });
    EXPECT_EQ(controller.showModalProgress(QStringLiteral("First"), {}), OLModalProgressResult::hidden);
    EXPECT_EQ(second, OLModalProgressResult::refused);
    EXPECT_EQ(depthInside, 1);

    // Neither off the main thread nor while the application quits.
    std::optional<OLModalProgressResult> offMain;
    std::thread([&] { offMain = controller.showModalProgress(QStringLiteral("Worker"), {}); }).join();
    EXPECT_EQ(offMain, OLModalProgressResult::refused);
    OLModalSession::refuseNewSessions(true);
    EXPECT_EQ(controller.showModalProgress(QStringLiteral("Quitting"), [&](OLModalProgressRun) { secondBlockRan = true; }),
              OLModalProgressResult::refused);
    OLModalSession::refuseNewSessions(false);
    spinFor(50);
    EXPECT_FALSE(secondBlockRan);
}

TEST(ProgressWindow, AHideWithoutARunOnlyClearsTheWindow)
{
    OLProgressDisplayController controller;
    controller.window()->show();
    controller.hideModalProgress(controller.currentModalProgress());
    EXPECT_TRUE(controller.window()->isVisible()); // still there for a moment
    ASSERT_TRUE(waitFor([&] { return !controller.window()->isVisible(); }));
    EXPECT_EQ(OLModalSession::depth(), 0);
    EXPECT_EQ(controller.progressText()->text(), "");
}

TEST(ProgressWindow, ARunRightAfterAHideKeepsItsOwnTextAndSpinner)
{
    OLProgressDisplayController controller;
    duringTheRun([&] { controller.hideModalProgress(controller.currentModalProgress()); });
    ASSERT_EQ(controller.showModalProgress(QStringLiteral("Refreshing Slides"), {}), OLModalProgressResult::hidden);

    // The next run starts before the first run's window has been cleared away.
    Seen seen;
    duringTheRun([&] {
        QTimer::singleShot(400, [&] {
            seen = look(controller);
            controller.hideModalProgress(controller.currentModalProgress());
        });
    });
    EXPECT_EQ(controller.showModalProgress(QStringLiteral("Starting Slide Show"), {}), OLModalProgressResult::hidden);
    EXPECT_TRUE(seen.visible);
    EXPECT_TRUE(seen.animating);
    EXPECT_EQ(seen.text, "Starting Slide Show");
}

// The first exchange times out; a second run starts; then the first exchange finishes
// after all. Its hide names its own run and leaves the second run showing.
TEST(ProgressWindow, ALateHideOfARunThatTimedOutLeavesTheNewerRunShowing)
{
    OLProgressDisplayController controller;
    std::atomic<OLModalProgressRun> first{0};
    ASSERT_EQ(controller.showModalProgress(QStringLiteral("Refreshing Slides"),
                                           [&](OLModalProgressRun run) { first = run; }, 0.2),
              OLModalProgressResult::timedOut);
    ASSERT_TRUE(waitFor([&] { return first.load() != 0; }));
    EXPECT_EQ(controller.currentModalProgress(), 0u);

    OLModalProgressRun second = 0;
    bool runningAfterLateHide = false;
    Seen later;
    duringTheRun([&] {
        second = controller.currentModalProgress();
        // The late end comes from the add-in's thread, queued to the main queue like every hide.
        std::thread([&controller, run = first.load()] { controller.hideModalProgress(run); }).join();
        // Once the queued hide has run and the clearing after a hide would have come.
        QTimer::singleShot(int(OLProgressDisplayController::kHideDelaySeconds * 1000) + 150, [&] {
            runningAfterLateHide = controller.isRunning();
            later = look(controller);
            controller.hideModalProgress(second);
        });
    });
    EXPECT_EQ(controller.showModalProgress(QStringLiteral("Starting Slide Show"), {}), OLModalProgressResult::hidden);
    EXPECT_NE(second, 0u);
    EXPECT_NE(second, first.load());
    EXPECT_TRUE(runningAfterLateHide);
    EXPECT_TRUE(later.visible);
    EXPECT_TRUE(later.animating);
    EXPECT_EQ(later.depth, 1);
    EXPECT_EQ(later.text, "Starting Slide Show");
    // The second run's own hide ended it, and the window is cleared after it.
    ASSERT_TRUE(waitFor([&] { return !controller.window()->isVisible(); }));
    EXPECT_EQ(controller.progressText()->text(), "");
}

TEST(ProgressWindow, TheSharedControllerIsOneInstance)
{
    OLProgressDisplayController *fromWorker = nullptr;
    std::thread worker([&] { fromWorker = OLProgressDisplayController::sharedController(); });
    ASSERT_TRUE(waitFor([&] { return fromWorker != nullptr; }));
    worker.join();
    EXPECT_EQ(OLProgressDisplayController::sharedController(), fromWorker);
    EXPECT_EQ(fromWorker->thread(), QCoreApplication::instance()->thread());
}
