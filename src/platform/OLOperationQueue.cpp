/*
 * Runs queued operations through a bounded number of workers started on the global pool. Adding an
 * operation or changing the limit calls startMore, and a worker then takes operations from the
 * front until none are pending. One mutex guards the queue and its counters, and it is released
 * while an operation runs.
 */
#include "platform/OLOperationQueue.h"

#include "platform/OLQueue.h"

std::shared_ptr<OLOperationQueue> OLOperationQueue::create(const QString &name, int maxConcurrentOperationCount)
{
    std::shared_ptr<OLOperationQueue> q(new OLOperationQueue);
    q->m_name = name;
    q->m_max = std::max(1, maxConcurrentOperationCount);
    return q;
}

void OLOperationQueue::addOperation(std::function<void()> operation)
{
    std::unique_lock lock(m_mutex);
    m_pending.push_back(std::move(operation));
    startMore(lock);
}

// The unnamed lock parameter shows that the caller must hold m_mutex. With a limit of 3, one busy
// worker and one pending operation, 1 > 1 - 1 starts a second worker; then 1 > 2 - 1 fails and the
// loop ends.
void OLOperationQueue::startMore(std::unique_lock<std::mutex> &)
{
    // Only idle workers will pick up pending work; busy ones are inside a (maybe long) operation.
    while (m_running<m_max &&int(m_pending.size())> m_running - m_busy) {
        ++m_running;
        // Keeps the queue alive until the worker returns.
        auto self = shared_from_this();
        OLQueue::global()->async([self] { self->runOne(); });
    }
}

void OLOperationQueue::runOne()
{
    bool ranOne = false;
    for (;;) {
        std::function<void()> op;
        {
            std::unique_lock lock(m_mutex);
            if (ranOne)
                --m_busy;
            if (m_pending.empty()) {
                --m_running;
                if (m_running == 0)
                    m_idle.notify_all();
                return;
            }
            op = std::move(m_pending.front());
            m_pending.pop_front();
            ++m_busy;
            ranOne = true;
        }
        if (op)
            op();
    }
}

// Must not be called from an operation of this queue: its own worker would hold m_running above
// zero.
void OLOperationQueue::waitUntilAllOperationsAreFinished()
{
    std::unique_lock lock(m_mutex);
    if (m_pending.empty() && m_running == 0)
        return;
    OLBlockingRegion region;
    m_idle.wait(lock, [this] { return m_pending.empty() && m_running == 0; });
}

int OLOperationQueue::operationCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_pending.size()) + m_running;
}

int OLOperationQueue::maxConcurrentOperationCount() const
{
    std::lock_guard lock(m_mutex);
    return m_max;
}

void OLOperationQueue::setMaxConcurrentOperationCount(int count)
{
    std::unique_lock lock(m_mutex);
    m_max = std::max(1, count);
    startMore(lock);
}
