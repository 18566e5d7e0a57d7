/*
 * Runs updates one at a time on the global queue: submit puts the newest in a single slot and
 * starts drainPending only when none is scheduled, with slot and flags guarded by m_mutex.
 */
#include "Polling/OLSlideUpdateQueue.h"

#include "platform/OLQueue.h"

void OLSlideUpdateQueue::submit(std::function<void()> update)
{
    bool schedule = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_pending)
            ++m_coalesced;
        m_pending = std::move(update);
        schedule = !m_scheduled;
        m_scheduled = true;
    }
    if (schedule)
        OLQueue::global()->async([self = shared_from_this()] { self->drainPending(); });
}

void OLSlideUpdateQueue::drainPending()
{
    std::unique_lock lock(m_mutex);
    while (m_pending) {
        auto update = std::move(*m_pending);
        m_pending.reset();
        m_running = true;
        // Unlocked while the update runs, so submit can refill the slot without waiting; the loop
        // then takes that update too.
        lock.unlock();
        update();
        lock.lock();
        m_running = false;
    }
    m_scheduled = false;
    m_idle.notify_all();
}

void OLSlideUpdateQueue::cancelAndWait()
{
    std::unique_lock lock(m_mutex);
    m_pending.reset();
    OLBlockingRegion region;
    // A drain may still be scheduled here; it will find the slot empty.
    m_idle.wait(lock, [this] { return !m_running && !m_pending; });
}

void OLSlideUpdateQueue::waitUntilIdle()
{
    std::unique_lock lock(m_mutex);
    OLBlockingRegion region;
    m_idle.wait(lock, [this] { return !m_scheduled; });
}

int OLSlideUpdateQueue::coalescedCount() const
{
    std::lock_guard lock(m_mutex);
    return m_coalesced;
}
