/*
 * Fires callbacks at deadlines on OLClock's time, using one background thread for all timers.
 * OLTimer::schedule() turns a delay into a deadline and adds it to the scheduler's map, which
 * m_mutex guards. The thread waits for the earliest deadline, then puts the callback on the
 * timer's queue instead of running it itself. Cancelling only sets flags on the timer, which are
 * checked when the deadline comes and again just before the callback.
 */
#include "platform/OLTimer.h"

#include "platform/OLClock.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

class OLTimerScheduler {
public:
    static OLTimerScheduler &shared()
    {
        // Never deleted, so destruction at exit cannot take the mutex or a joinable thread away
        // while they are in use.
        static auto *s = new OLTimerScheduler;
        return *s;
    }

    void add(double deadline, const std::shared_ptr<OLTimer> &timer)
    {
        std::lock_guard lock(m_mutex);
        if (m_stopped)
            return;
        // The thread starts with the first timer; holding the lock keeps two callers from starting
        // it twice.
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
        insert(deadline, timer);
        m_cv.notify_all();
    }

    void wake()
    {
        std::lock_guard lock(m_mutex);
        m_cv.notify_all();
    }

    void stop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopped = true;
            m_entries.clear();
            m_cv.notify_all();
        }
        // Joined with the lock released, since run() needs the mutex to see m_stopped and return.
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    // One-shots are held by the scheduler until they fire; repeating timers only as long
    // as their owner holds them.
    struct Entry {
        std::shared_ptr<OLTimer> strong;
        std::weak_ptr<OLTimer> weak;
    };

    // Call with m_mutex held. Timers with equal deadlines are kept side by side.
    void insert(double deadline, const std::shared_ptr<OLTimer> &timer)
    {
        if (timer->m_repeats)
            m_entries.emplace(deadline, Entry{nullptr, timer});
        else
            m_entries.emplace(deadline, Entry{timer, timer});
    }

    void run()
    {
        std::unique_lock lock(m_mutex);
        // The last reference to a timer may be ours: let it go unlocked, since destroying
        // its callback may schedule another timer.
        auto releaseUnlocked = [&lock](std::shared_ptr<OLTimer> &timer) {
            lock.unlock();
            timer.reset();
            lock.lock();
        };
        while (!m_stopped) {
            if (m_entries.empty()) {
                m_cv.wait(lock);
                continue;
            }
            auto it = m_entries.begin();
            double wait = it->first - OLClock::nowSeconds();
            if (wait > 0) {
                // Sleeps a second at most, then compares with OLClock again and takes the first
                // entry afresh, as an earlier timer may have been added.
                m_cv.wait_for(lock, std::chrono::duration<double>(std::min(wait, 1.0)));
                continue;
            }
            double deadline = it->first;
            auto timer = it->second.strong ? it->second.strong : it->second.weak.lock();
            m_entries.erase(it);
            if (!timer || !timer->isValid()) {
                releaseUnlocked(timer);
                continue;
            }
            if (timer->m_repeats) {
                // Counting from the deadline keeps the rhythm free of drift: interval 2 and
                // deadline 10, handled at 10.1, gives 12. Handled at 15, 12 has passed, so the
                // next is 17.
                double next = deadline + timer->m_interval;
                double now = OLClock::nowSeconds();
                if (next <= now) // fell behind (or the clock jumped): no burst of catch-up fires
                    next = now + timer->m_interval;
                insert(next, timer);
            } else {
                // A one-shot is already invalid when its callback runs, so the queued call checks
                // m_cancelled for it instead.
                timer->m_valid.store(false);
            }
            // The last tick is still waiting in the queue, so this one is skipped; the next
            // deadline is already in the map.
            if (timer->m_repeats && timer->m_tickQueued.exchange(true)) {
                releaseUnlocked(timer);
                continue;
            }
            lock.unlock();
            {
                auto queue = timer->m_queue ? timer->m_queue : OLQueue::global();
                std::weak_ptr<OLTimer> weak = timer;
                bool repeats = timer->m_repeats;
                // A one-shot keeps itself alive until it has run; a repeating timer lives as
                // long as its owner holds it.
                queue->async([weak, keep = repeats ? std::shared_ptr<OLTimer>() : timer] {
                    auto t = keep ? keep : weak.lock();
                    // Cleared before the callback, so a tick that falls due while it runs is
                    // queued and not skipped.
                    if (t && !keep)
                        t->m_tickQueued.store(false);
                    if (t && !t->m_cancelled.load() && (keep || t->isValid()))
                        t->m_fn();
                });
                // Let go before the lock is taken again, for the same reason as releaseUnlocked.
                timer.reset();
            }
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::multimap<double, Entry> m_entries;
    std::thread m_thread;
    bool m_stopped = false;
};

std::shared_ptr<OLTimer> OLTimer::schedule(double seconds, bool repeats, const OLQueuePtr &queue, std::function<void()> fn)
{
    std::shared_ptr<OLTimer> timer(new OLTimer);
    // A negative delay becomes 0 and fires as soon as the thread gets to it.
    timer->m_interval = std::max(OLClock::scaled(seconds), 0.0);
    // Without this floor a repeating timer would be due again at once, and the thread would spin.
    if (repeats && timer->m_interval <= 0)
        timer->m_interval = 0.001;
    timer->m_repeats = repeats;
    timer->m_queue = queue;
    timer->m_fn = std::move(fn);
    OLTimerScheduler::shared().add(OLClock::nowSeconds() + timer->m_interval, timer);
    return timer;
}

OLTimer::~OLTimer() = default;

// The entry stays in the map until its deadline, so a one-shot's callback and its captures live
// until then. A callback that has already started is not stopped.
void OLTimer::invalidate()
{
    m_cancelled.store(true);
    m_valid.store(false);
}
void OLTimer::clockChanged() { OLTimerScheduler::shared().wake(); }
void OLTimer::shutdown() { OLTimerScheduler::shared().stop(); }
