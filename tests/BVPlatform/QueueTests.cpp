#include "platform/OLOperationQueue.h"
#include "platform/OLQueue.h"
#include "platform/OLRunLoopThread.h"
#include "platform/OLSemaphore.h"
#include "platform/OLClock.h"
#include "platform/OLTimer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <mutex>
#include <vector>

TEST(Queues, BlockedWorkersDoNotStarveThePool)
{
    // 64 tasks wait until a 65th signals them; a pool that let blocked workers hold
    // their slots would never run the 65th.
    constexpr int waiters = 64;
    OLSemaphore gate(0);
    std::atomic<int> finished{0};
    for (int i = 0; i < waiters; ++i)
        OLQueue::global()->async([&] {
            gate.wait();
            ++finished;
        });
    OLQueue::global()->async([&] {
        for (int i = 0; i < waiters; ++i)
            gate.signal();
    });
    EXPECT_TRUE(waitFor([&] { return finished.load() == waiters; }, 10000));
}

TEST(Queues, SerialQueueRunsInOrderOneAtATime)
{
    auto queue = OLQueue::serial(QStringLiteral("test.serial"));
    std::vector<int> order;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    std::atomic<int> done{0};
    for (int i = 0; i < 500; ++i)
        queue->async([&, i] {
            if (running.fetch_add(1) != 0)
                overlapped = true;
            order.push_back(i);
            EXPECT_TRUE(queue->isCurrent());
            running.fetch_sub(1);
            ++done;
        });
    ASSERT_TRUE(waitFor([&] { return done.load() == 500; }));
    EXPECT_FALSE(overlapped.load());
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(order[i], i);
    EXPECT_FALSE(queue->isCurrent());
}

TEST(Queues, SyncOnMainFromWorkerRunsOnMainThread)
{
    std::atomic<bool> ranOnMain{false};
    std::atomic<bool> done{false};
    OLQueue::global()->async([&] {
        OLQueue::syncOnMain([&] { ranOnMain = OLQueue::isMainThread(); });
        done = true;
    });
    ASSERT_TRUE(waitFor([&] { return done.load(); }));
    EXPECT_TRUE(ranOnMain.load());
    // From the main thread it runs at once.
    bool direct = false;
    OLQueue::syncOnMain([&] { direct = true; });
    EXPECT_TRUE(direct);
}

TEST(Queues, MainQueueRunsOnMainThreadInOrder)
{
    std::vector<int> order;
    for (int i = 0; i < 10; ++i)
        OLQueue::global()->sync([&, i] { OLQueue::main()->async([&, i] { order.push_back(i); }); });
    ASSERT_TRUE(waitFor([&] { return order.size() == 10; }));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(order[i], i);
}

TEST(Queues, OperationQueueLimitedToOneRunsInOrder)
{
    auto queue = OLOperationQueue::create(QStringLiteral("test.ops"), 1);
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    std::vector<int> order;
    for (int i = 0; i < 100; ++i)
        queue->addOperation([&, i] {
            if (running.fetch_add(1) != 0)
                overlapped = true;
            order.push_back(i);
            running.fetch_sub(1);
        });
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_FALSE(overlapped.load());
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_EQ(queue->operationCount(), 0);
}

TEST(Semaphore, TimesOutAndCounts)
{
    OLSemaphore s(2);
    EXPECT_TRUE(s.wait(0.0));
    EXPECT_TRUE(s.wait(0.0));
    EXPECT_FALSE(s.wait(0.05));
    s.signal();
    EXPECT_TRUE(s.wait(0.0));
}

TEST(Timers, AfterRunsOnTheChosenQueueAndAdvanceFiresLongTimers)
{
    std::atomic<bool> shortFired{false};
    std::atomic<bool> onMain{false};
    OLQueue::after(0.05, OLQueue::main(), [&] {
        onMain = OLQueue::isMainThread();
        shortFired = true;
    });
    ASSERT_TRUE(waitFor([&] { return shortFired.load(); }));
    EXPECT_TRUE(onMain.load());

    std::atomic<int> ticks{0};
    auto timer = OLTimer::schedule(600, true, OLQueue::global(), [&] { ++ticks; });
    spinFor(50);
    EXPECT_EQ(ticks.load(), 0);
    OLClock::advance(601);
    ASSERT_TRUE(waitFor([&] { return ticks.load() == 1; }));
    timer->invalidate();
    OLClock::advance(1200);
    spinFor(100);
    EXPECT_EQ(ticks.load(), 1);
}

TEST(Timers, RepeatingTimerStopsWhenItsOwnerLetsGo)
{
    std::atomic<int> ticks{0};
    {
        auto timer = OLTimer::schedule(0.01, true, OLQueue::global(), [&] { ++ticks; });
        ASSERT_TRUE(waitFor([&] { return ticks.load() >= 3; }));
    }
    spinFor(30);
    int seen = ticks.load();
    spinFor(100);
    EXPECT_EQ(ticks.load(), seen);
}

TEST(RunLoopThread, RunsPostedWorkAndTimersOnItsOwnThread)
{
    auto thread = OLRunLoopThread::create(QStringLiteral("test.runloop"));
    std::atomic<QThread *> seen{nullptr};
    thread->sync([&] { seen = QThread::currentThread(); });
    ASSERT_NE(seen.load(), nullptr);
    EXPECT_NE(seen.load(), QThread::currentThread());

    std::atomic<int> ticks{0};
    std::atomic<bool> sameThread{true};
    auto timer = thread->startTimer(0.01, [&] {
        if (QThread::currentThread() != seen.load())
            sameThread = false;
        ++ticks;
    });
    ASSERT_TRUE(waitFor([&] { return ticks.load() >= 3; }));
    timer->stop();
    int stopped = ticks.load();
    spinFor(60);
    EXPECT_LE(ticks.load(), stopped + 1);
    EXPECT_TRUE(sameThread.load());
    thread->stop();
    EXPECT_FALSE(thread->isRunning());
}

TEST(Queues, OperationQueueStartsAnotherWorkerWhileOneIsBusy)
{
    // The first operation only finishes once the second has run beside it.
    auto queue = OLOperationQueue::create(QStringLiteral("test.ops.two"), 2);
    OLSemaphore secondRan(0);
    std::atomic<bool> firstStarted{false};
    std::atomic<bool> sawSecond{false};
    queue->addOperation([&] {
        firstStarted = true;
        sawSecond = secondRan.wait(10.0);
    });
    ASSERT_TRUE(waitFor([&] { return firstStarted.load(); }));
    queue->addOperation([&] { secondRan.signal(); });
    ASSERT_TRUE(waitFor([&] { return queue->operationCount() == 0; }, 15000));
    EXPECT_TRUE(sawSecond.load());
}

TEST(Timers, InvalidatedOneShotDoesNotRunOnceHandedToItsQueue)
{
    // Hold the serial queue so the fired timer's call waits in it, then invalidate.
    auto queue = OLQueue::serial(QStringLiteral("test.timer.cancel"));
    OLSemaphore gate(0);
    queue->async([&] { gate.wait(10.0); });
    std::atomic<bool> fired{false};
    auto timer = OLTimer::schedule(0, false, queue, [&] { fired = true; });
    ASSERT_TRUE(waitFor([&] { return !timer->isValid(); }));
    timer->invalidate();
    gate.signal();
    std::atomic<bool> drained{false};
    queue->async([&] { drained = true; });
    ASSERT_TRUE(waitFor([&] { return drained.load(); }));
    EXPECT_FALSE(fired.load());
}

TEST(RunLoopThread, SyncReturnsWhenTheThreadStopsBeforeRunningIt)
{
    auto thread = OLRunLoopThread::create(QStringLiteral("test.runloop.stop"));
    OLSemaphore gate(0);
    std::atomic<bool> busy{false};
    thread->post([&] {
        busy = true;
        gate.wait(10.0);
        thread->stop(); // from its own thread: the queued call behind us is dropped
    });
    ASSERT_TRUE(waitFor([&] { return busy.load(); }));
    std::atomic<bool> syncing{false};
    std::atomic<bool> returned{false};
    OLQueue::global()->async([&] {
        syncing = true;
        thread->sync([] {});
        returned = true;
    });
    ASSERT_TRUE(waitFor([&] { return syncing.load(); }));
    spinFor(100); // let the sync call reach the thread's queue
    gate.signal();
    EXPECT_TRUE(waitFor([&] { return returned.load(); }, 10000));
}

TEST(Timers, RepeatingTicksCoalesceWhileTheirQueueIsBusy)
{
    auto queue = OLQueue::serial(QStringLiteral("test.timer.busy"));
    OLSemaphore gate(0);
    queue->async([&] { gate.wait(10.0); });
    std::atomic<int> ticks{0};
    auto timer = OLTimer::schedule(0.01, true, queue, [&] { ++ticks; });
    spinFor(300); // some thirty intervals pass while the queue is held
    gate.signal();
    std::atomic<int> ticksBeforeMarker{-1};
    queue->async([&] { ticksBeforeMarker = ticks.load(); });
    ASSERT_TRUE(waitFor([&] { return ticksBeforeMarker.load() >= 0; }));
    EXPECT_LE(ticksBeforeMarker.load(), 3);
    EXPECT_TRUE(waitFor([&] { return ticks.load() > ticksBeforeMarker.load(); })); // and it keeps ticking
    timer->invalidate();
}

TEST(Timers, ATimerWhoseCallbackSchedulesOnDestructionDoesNotStallTheScheduler)
{
    // The cancelled timer's last reference is the scheduler's; dropping it schedules again.
    struct SchedulesWhenDestroyed {
        explicit SchedulesWhenDestroyed(std::atomic<bool> *f) : fired(f) {}
        std::atomic<bool> *fired;
        ~SchedulesWhenDestroyed()
        {
            auto *f = fired;
            OLQueue::after(0, OLQueue::global(), [f] { *f = true; });
        }
    };
    static std::atomic<bool> fired{false};
    auto timer = OLTimer::schedule(0.02, false, OLQueue::global(),
                                   [held = std::make_shared<SchedulesWhenDestroyed>(&fired)] {});
    timer->invalidate();
    timer.reset();
    EXPECT_TRUE(waitFor([&] { return fired.load(); }));
}
