// A repeating timer stopped after its run-loop thread has gone.
#include "platform/OLRunLoopThread.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

TEST(RunLoopThread, ATimerStoppedAfterItsThreadHasStoppedTouchesNothing)
{
    // The live-results timer of a poll is stopped this way when the next poll opens
    // while the thread of the one before is already gone with its QTimer.
    for (int round = 0; round < 20; ++round) {
        auto thread = OLRunLoopThread::create(QStringLiteral("test.runloop.stop"));
        std::atomic<int> ticks{0};
        auto timer = thread->startTimer(0.001, [&] { ++ticks; });
        ASSERT_TRUE(waitFor([&] { return ticks.load() >= 1; }));
        thread->stop();
        ASSERT_FALSE(thread->isRunning());
        timer->stop();
        EXPECT_FALSE(timer->isActive());
    }
}
