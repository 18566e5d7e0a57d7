/*
 * Passes the newest picture from submit to a single worker block, with m_pending, m_scheduled and
 * m_drawing shared under one mutex.
 */
#include "Polling/OLLivePictureDrawer.h"

#include "platform/OLQueue.h"

void OLLivePictureDrawer::submit(std::function<void()> draw)
{
    bool schedule = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_pending)
            ++m_coalesced;
        m_pending = std::move(draw);
        // A new worker is queued only when none is scheduled; a running one picks up this picture
        // in its loop.
        schedule = !m_scheduled;
        m_scheduled = true;
    }
    if (schedule)
        OLQueue::global()->async([self = shared_from_this()] { self->drainPending(); });
}

void OLLivePictureDrawer::drainPending()
{
    std::unique_lock lock(m_mutex);
    while (m_pending) {
        auto draw = std::move(*m_pending);
        m_pending.reset();
        m_drawing = true;
        // Drawing runs unlocked so that submit can replace the next picture meanwhile.
        lock.unlock();
        draw();
        lock.lock();
        m_drawing = false;
    }
    m_scheduled = false;
    m_idle.notify_all();
}

void OLLivePictureDrawer::cancelAndWait()
{
    std::unique_lock lock(m_mutex);
    m_pending.reset();
    OLBlockingRegion region;
    // This does not wait for m_scheduled, since a worker that finds nothing pending draws nothing.
    m_idle.wait(lock, [this] { return !m_drawing && !m_pending; });
}

void OLLivePictureDrawer::waitUntilIdle()
{
    std::unique_lock lock(m_mutex);
    OLBlockingRegion region;
    m_idle.wait(lock, [this] { return !m_scheduled; });
}

int OLLivePictureDrawer::coalescedCount() const
{
    std::lock_guard lock(m_mutex);
    return m_coalesced;
}
