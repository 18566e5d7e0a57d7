#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

// Draws live pictures one at a time, off the engine's lock, on the global queue. Only
// the latest waiting picture is kept: a newer one replaces it before it starts, and
// since drawings run in order a stale one never lands after a newer one.
class OLLivePictureDrawer : public std::enable_shared_from_this<OLLivePictureDrawer> {
public:
    // Never blocks: safe under the engine's lock.
    void submit(std::function<void()> draw);
    // Drops the waiting picture and returns once the one being drawn is done, so that
    // what the caller draws next is not painted over.
    void cancelAndWait();
    // Returns once nothing is waiting or being drawn.
    void waitUntilIdle();
    // Pictures replaced before they were drawn (how far live pictures lag behind).
    int coalescedCount() const;

private:
    void drainPending();

    mutable std::mutex m_mutex;
    std::condition_variable m_idle;
    std::optional<std::function<void()>> m_pending;
    bool m_drawing = false;
    bool m_scheduled = false;
    int m_coalesced = 0;
};
