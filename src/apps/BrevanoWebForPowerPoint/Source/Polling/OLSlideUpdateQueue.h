#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

// Puts what a slide shows now (a live picture, the countdown's seconds) into PowerPoint
// one update at a time, off the engine's lock, on the global queue. Only the latest
// waiting update is kept: a newer one replaces it before it starts, and since updates
// run in order a stale one never lands after a newer one.
class OLSlideUpdateQueue : public std::enable_shared_from_this<OLSlideUpdateQueue> {
public:
    // Never blocks: safe under the engine's lock.
    void submit(std::function<void()> update);
    // Drops the waiting update and returns once the one running is done, so that what
    // the caller sends next is not overwritten.
    void cancelAndWait();
    // Returns once nothing is waiting or running.
    void waitUntilIdle();
    // Updates replaced before they ran (how far the slide lags behind).
    int coalescedCount() const;

private:
    void drainPending();

    mutable std::mutex m_mutex;
    std::condition_variable m_idle;
    std::optional<std::function<void()>> m_pending;
    bool m_running = false;
    bool m_scheduled = false;
    int m_coalesced = 0;
};
