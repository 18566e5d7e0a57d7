/*
 * Counts the data messages being handled and notes when the last one began, so that
 * waitUntilSettled can hold a closing message back until they are done.
 */
#include "PowerPointSetup/OLAddInMessageSettle.h"

#include "platform/OLQueue.h"

#include <algorithm>

OLAddInMessageSettle::Handling::Handling(OLAddInMessageSettle &settle) : m_settle(settle)
{
    std::lock_guard lock(m_settle.m_mutex);
    ++m_settle.m_inFlight;
    m_settle.m_lastArrival = std::chrono::steady_clock::now();
}

OLAddInMessageSettle::Handling::~Handling()
{
    std::lock_guard lock(m_settle.m_mutex);
    --m_settle.m_inFlight;
    m_settle.m_changed.notify_all();
}

void OLAddInMessageSettle::waitUntilSettled()
{
    using Clock = std::chrono::steady_clock;
    // The quiet time also counts from the closing message itself: data messages sent
    // before it may not have started yet.
    const auto closingArrival = Clock::now();
    const auto deadline = closingArrival + kLongestWait;
    std::unique_lock lock(m_mutex);
    OLBlockingRegion region;
    while (Clock::now() < deadline) {
        const auto quietUntil = std::max(m_lastArrival, closingArrival) + kQuietTime;
        if (m_inFlight == 0 && Clock::now() >= quietUntil)
            return;
        // A new arrival does not notify, so each wake-up recomputes the quiet end: an arrival 100
        // ms into the wait moves it from 250 to 350 ms.
        m_changed.wait_until(lock, m_inFlight == 0 ? std::min(deadline, quietUntil) : deadline);
    }
}
