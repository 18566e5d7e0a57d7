/*
 * Counts signals under a mutex and lets a waiter take one, giving up its pool slot only when it
 * has to block.
 */
#include "platform/OLSemaphore.h"

#include "platform/OLQueue.h"

#include <chrono>
#include <thread>

void OLSemaphore::signal()
{
    // Notify under the lock: a waiter may own the semaphore and destroy it as soon as it wakes.
    std::lock_guard lock(m_mutex);
    ++m_value;
    m_cv.notify_one();
}

void OLSemaphore::wait()
{
    std::unique_lock lock(m_mutex);
    if (m_value > 0) {
        --m_value;
        return;
    }
    OLBlockingRegion region;
    // The predicate is tested again after each wake-up, since another waiter may have taken the
    // count first.
    m_cv.wait(lock, [this] { return m_value > 0; });
    --m_value;
}

bool OLSemaphore::wait(double seconds)
{
    std::unique_lock lock(m_mutex);
    if (m_value > 0) {
        --m_value;
        return true;
    }
    OLBlockingRegion region;
    // A negative time counts as zero, which makes the call a plain poll.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds < 0 ? 0 : seconds);
    if (!m_cv.wait_until(lock, deadline, [this] { return m_value > 0; }))
        return false;
    --m_value;
    return true;
}

void OLSleep(double seconds)
{
    if (seconds <= 0)
        return;
    OLBlockingRegion region;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}
