/*
 * Puts queues, operation queues, timers, semaphores and run-loop threads through real concurrent
 * work and checks its order, its thread and that it ends. Work on other threads records into
 * atomics or shared state, and the test's thread polls that with waitFor, or lets a fixed time
 * pass with spinFor where it expects nothing to happen. Several tests hold a queue or thread with
 * a semaphore that starts at 0, so that later calls pile up in a known order before the gate
 * opens.
 */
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
#include <memory>
#include <mutex>
#include <vector>

TEST(Queues, BlockedWorkersDoNotStarveThePool)
{
    // 64 tasks wait until a 65th signals them; a pool that let blocked workers hold
    // their slots would never run the 65th.
    // Tasks hold their state themselves: ones still blocked when the test ends find it.
    constexpr int waiters = 64;
    struct State {
        OLSemaphore gate{0};
        std::atomic<int> finished{0};
    };
    auto s = std::make_shared<State>();
    for (int i = 0; i < waiters; ++i)
        OLQueue::global()->async([s] {
            s->gate.wait();
            ++s->finished;
        });
    // One task gives 64 signals and each waiter takes one, so finished reaches 64 only if no
    // waiter is left blocked.
    OLQueue::global()->async([s] {
        for (int i = 0; i < waiters; ++i)
            s->gate.signal();
    });
    EXPECT_TRUE(waitFor([&] { return s->finished.load() == waiters; }, 10000));
}

TEST(Queues, SerialQueueRunsInOrderOneAtATime)
{
    auto queue = OLQueue::serial(QStringLiteral("test.serial"));
    struct State {
        std::vector<int> order;
        std::atomic<int> running{0};
        std::atomic<bool> overlapped{false};
        std::atomic<bool> notCurrent{false};
        std::atomic<int> done{0};
    };
    auto s = std::make_shared<State>();
    for (int i = 0; i < 500; ++i)
        queue->async([s, weakQueue = std::weak_ptr<OLQueue>(queue), i] {
            // fetch_add returns the value from before the addition: 0 means no other task was
            // inside, anything else means two ran at once.
            if (s->running.fetch_add(1) != 0)
                s->overlapped = true;
            s->order.push_back(i);
            // The task holds its queue weakly, so waiting work does not own the queue it waits in.
            // A queue already gone counts as not current.
            const auto q = weakQueue.lock();
            if (!q || !q->isCurrent())
                s->notCurrent = true;
            s->running.fetch_sub(1);
            // Counted last, after the push: once the test reads 500 here, every push has happened
            // and order can be read without a lock.
            ++s->done;
        });
    ASSERT_TRUE(waitFor([&] { return s->done.load() == 500; }));
    EXPECT_FALSE(s->overlapped.load());
    EXPECT_FALSE(s->notCurrent.load());
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(s->order[i], i);
    EXPECT_FALSE(queue->isCurrent());
}

TEST(Queues, SyncOnMainFromWorkerRunsOnMainThread)
{
    // One value carries both answers: -1 until the worker is through, then 1 for the main thread
    // or 0 for another.
    auto ranOnMain = std::make_shared<std::atomic<int>>(-1);
    OLQueue::global()->async([ranOnMain] {
        bool onMain = false;
        OLQueue::syncOnMain([&onMain] { onMain = OLQueue::isMainThread(); }); // returns after it ran
        *ranOnMain = onMain ? 1 : 0;
    });
    // The worker stays blocked until the main thread has run its closure, so this wait must keep
    // the main queue served; a plain sleep would hold up both.
    ASSERT_TRUE(waitFor([&] { return ranOnMain->load() >= 0; }));
    EXPECT_EQ(ranOnMain->load(), 1);
    // From the main thread it runs at once.
    bool direct = false;
    OLQueue::syncOnMain([&] { direct = true; });
    EXPECT_TRUE(direct);
}

TEST(Queues, MainQueueRunsOnMainThreadInOrder)
{
    auto order = std::make_shared<std::vector<int>>(); // touched on the main thread only
    // sync ends each post before the next i starts, so the ten calls reach the main queue as 0 to
    // 9. With async here, workers could post them in any order.
    for (int i = 0; i < 10; ++i)
        OLQueue::global()->sync([order, i] { OLQueue::main()->async([order, i] { order->push_back(i); }); });
    ASSERT_TRUE(waitFor([&] { return order->size() == 10; }));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ((*order)[i], i);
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
    // The operations use this function's locals by reference, so they must all have ended before
    // order is read and before the function returns.
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_FALSE(overlapped.load());
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_EQ(queue->operationCount(), 0);
}

TEST(Semaphore, TimesOutAndCounts)
{
    // Two permits satisfy two waits that may not block; the third finds none and gives up after
    // 0.05 seconds. The wait after the signal shows that the timed-out one used up no permit.
    OLSemaphore s(2);
    EXPECT_TRUE(s.wait(0.0));
    EXPECT_TRUE(s.wait(0.0));
    EXPECT_FALSE(s.wait(0.05));
    s.signal();
    EXPECT_TRUE(s.wait(0.0));
}

TEST(Timers, AfterRunsOnTheChosenQueueAndAdvanceFiresLongTimers)
{
    auto onMain = std::make_shared<std::atomic<int>>(-1);
    OLQueue::after(0.05, OLQueue::main(), [onMain] { *onMain = OLQueue::isMainThread() ? 1 : 0; });
    ASSERT_TRUE(waitFor([&] { return onMain->load() >= 0; }));
    EXPECT_EQ(onMain->load(), 1);

    auto ticks = std::make_shared<std::atomic<int>>(0);
    auto timer = OLTimer::schedule(600, true, OLQueue::global(), [ticks] { ++*ticks; });
    spinFor(50);
    EXPECT_EQ(ticks->load(), 0);
    // The timer is due at 600 and again at 1200 seconds, so a jump of 601 passes just the first
    // and the count must be exactly 1.
    OLClock::advance(601);
    ASSERT_TRUE(waitFor([&] { return ticks->load() == 1; }));
    timer->invalidate();
    // This jump would pass further due times if the timer were still scheduled.
    OLClock::advance(1200);
    spinFor(100);
    EXPECT_EQ(ticks->load(), 1);
}

TEST(Timers, RepeatingTimerStopsWhenItsOwnerLetsGo)
{
    auto ticks = std::make_shared<std::atomic<int>>(0);
    {
        auto timer = OLTimer::schedule(0.01, true, OLQueue::global(), [ticks] { ++*ticks; });
        ASSERT_TRUE(waitFor([&] { return ticks->load() >= 3; }));
    }
    // A tick handed to the queue before the handle went may still be running; it gets 30 ms to
    // finish before the count is taken as final.
    spinFor(30);
    int seen = ticks->load();
    spinFor(100);
    EXPECT_EQ(ticks->load(), seen);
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
    // A tick can be under way while stop() is called and the count is read, so one more is
    // allowed.
    EXPECT_LE(ticks.load(), stopped + 1);
    EXPECT_TRUE(sameThread.load());
    thread->stop();
    EXPECT_FALSE(thread->isRunning());
}

TEST(Queues, OperationQueueStartsAnotherWorkerWhileOneIsBusy)
{
    // The first operation only finishes once the second has run beside it.
    auto queue = OLOperationQueue::create(QStringLiteral("test.ops.two"), 2);
    struct State {
        OLSemaphore secondRan{0};
        std::atomic<bool> firstStarted{false};
        std::atomic<bool> sawSecond{false};
    };
    auto s = std::make_shared<State>();
    queue->addOperation([s] {
        s->firstStarted = true;
        // Yields false if no signal comes within ten seconds, which is how a queue that runs one
        // operation at a time shows up in sawSecond.
        s->sawSecond = s->secondRan.wait(10.0);
    });
    // The second operation is added only once the first occupies a worker, so the queue has to
    // start another one for it.
    ASSERT_TRUE(waitFor([&] { return s->firstStarted.load(); }));
    queue->addOperation([s] { s->secondRan.signal(); });
    // The limit is longer than the first operation's ten-second wait, so even without a second
    // worker the queue empties and sawSecond tells the result.
    ASSERT_TRUE(waitFor([&] { return queue->operationCount() == 0; }, 15000));
    EXPECT_TRUE(s->sawSecond.load());
}

TEST(Timers, InvalidatedOneShotDoesNotRunOnceHandedToItsQueue)
{
    // Hold the serial queue so the fired timer's call waits in it, then invalidate.
    auto queue = OLQueue::serial(QStringLiteral("test.timer.cancel"));
    struct State {
        OLSemaphore gate{0};
        std::atomic<bool> fired{false};
        std::atomic<bool> drained{false};
    };
    auto s = std::make_shared<State>();
    queue->async([s] { s->gate.wait(10.0); });
    auto timer = OLTimer::schedule(0, false, queue, [s] { s->fired = true; });
    // Nobody has invalidated the timer yet, so it turns invalid by firing: its call now waits
    // behind the gate.
    ASSERT_TRUE(waitFor([&] { return !timer->isValid(); }));
    timer->invalidate();
    s->gate.signal();
    // Queued behind the timer's call on a serial queue: once this has run, that call has had its
    // turn and fired is final.
    queue->async([s] { s->drained = true; });
    ASSERT_TRUE(waitFor([&] { return s->drained.load(); }));
    EXPECT_FALSE(s->fired.load());
}

TEST(RunLoopThread, SyncReturnsWhenTheThreadStopsBeforeRunningIt)
{
    auto thread = OLRunLoopThread::create(QStringLiteral("test.runloop.stop"));
    struct State {
        OLSemaphore gate{0};
        std::atomic<bool> busy{false};
        std::atomic<bool> syncing{false};
        std::atomic<bool> returned{false};
    };
    auto s = std::make_shared<State>();
    // The posted closure refers to the thread weakly, so work in its queue does not keep it alive.
    std::weak_ptr<OLRunLoopThread> weakThread = thread;
    thread->post([s, weakThread] {
        s->busy = true;
        s->gate.wait(10.0);
        if (auto t = weakThread.lock())
            t->stop(); // from its own thread: the queued call behind us is dropped
    });
    ASSERT_TRUE(waitFor([&] { return s->busy.load(); }));
    OLQueue::global()->async([s, thread] {
        s->syncing = true;
        thread->sync([] {});
        s->returned = true;
    });
    ASSERT_TRUE(waitFor([&] { return s->syncing.load(); }));
    spinFor(100); // let the sync call reach the thread's queue
    s->gate.signal();
    EXPECT_TRUE(waitFor([&] { return s->returned.load(); }, 10000));
}

TEST(Timers, RepeatingTicksCoalesceWhileTheirQueueIsBusy)
{
    auto queue = OLQueue::serial(QStringLiteral("test.timer.busy"));
    struct State {
        OLSemaphore gate{0};
        std::atomic<int> ticks{0};
        std::atomic<int> ticksBeforeMarker{-1};
    };
    auto s = std::make_shared<State>();
    queue->async([s] { s->gate.wait(10.0); });
    auto timer = OLTimer::schedule(0.01, true, queue, [s] { ++s->ticks; });
    spinFor(300); // some thirty intervals pass while the queue is held
    s->gate.signal();
    // On the serial queue this marker sees just the ticks queued ahead of it. Without coalescing
    // that would be about thirty; the limit of 3 leaves room for ticks that slip in around the
    // release.
    queue->async([s] { s->ticksBeforeMarker = s->ticks.load(); });
    ASSERT_TRUE(waitFor([&] { return s->ticksBeforeMarker.load() >= 0; }));
    EXPECT_LE(s->ticksBeforeMarker.load(), 3);
    EXPECT_TRUE(waitFor([&] { return s->ticks.load() > s->ticksBeforeMarker.load(); })); // and it keeps ticking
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
            // The closure runs after this object is gone, so it takes a copy of the pointer and
            // not this.
            auto *f = fired;
            OLQueue::after(0, OLQueue::global(), [f] { *f = true; });
        }
    };
    static std::atomic<bool> fired{false};
    // The callback does nothing but own the object, so fired can only be set through the
    // destructor, when the callback itself is destroyed.
    auto timer = OLTimer::schedule(0.02, false, OLQueue::global(), [held = std::make_shared<SchedulesWhenDestroyed>(&fired)] {});
    timer->invalidate();
    timer.reset();
    EXPECT_TRUE(waitFor([&] { return fired.load(); }));
}
