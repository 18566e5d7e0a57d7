#pragma once

#include "platform/OLQueue.h"

#include <atomic>
#include <functional>
#include <memory>

// A timer on OLClock's time: its deadlines move with OLClock::advance(). The callback
// runs on the given queue. Intervals are scaled by OLClock::scale().
class OLTimer : public std::enable_shared_from_this<OLTimer> {
public:
    static std::shared_ptr<OLTimer> schedule(double seconds, bool repeats, const OLQueuePtr &queue, std::function<void()> fn);
    ~OLTimer();

    void invalidate();
    bool isValid() const { return m_valid.load(); }
    double interval() const { return m_interval; }

    // Wakes the scheduler after the clock moved.
    static void clockChanged();
    static void shutdown();

private:
    OLTimer() = default;
    friend class OLTimerScheduler;
    double m_interval = 0;
    bool m_repeats = false;
    OLQueuePtr m_queue;
    std::function<void()> m_fn;
    std::atomic<bool> m_valid{true};
    // Set by invalidate() only: a one-shot already handed to its queue must still not run.
    std::atomic<bool> m_cancelled{false};
    // A repeating timer's tick waits in its queue: later ticks coalesce into it instead of
    // piling up behind a busy queue and running as a burst.
    std::atomic<bool> m_tickQueued{false};
};
