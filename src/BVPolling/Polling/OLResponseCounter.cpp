/*
 * Samples a count on a timer thread and passes the latest sample to a display callback on the main
 * queue. Each tick updates the pace statistics, stores its sample in the shared state and posts a
 * main-queue task unless one is already waiting. The owner's mutex puts starts and stops in order,
 * while the statistics have a mutex of their own that ticks can take during a start.
 */
#include "BVPolling/Polling/OLResponseCounter.h"

#include "platform/OLQueue.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

// What the main-queue hand-over shares with the counter: it may run after the owner went.
struct OLResponseCounter::State {
    std::function<void(qint64)> display;
    std::atomic<qint64> latest{0};
    std::atomic<bool> pending{false};
    std::mutex statisticsMutex;
    Statistics statistics;
    qint64 lastTickNs = 0;
    std::vector<std::thread::id> threads;
};

OLResponseCounter::OLResponseCounter(const QString &name, std::function<qint64()> read,
                                     std::function<void(qint64 count)> display)
    : m_name(name), m_read(std::move(read)), m_state(std::make_shared<State>())
{
    m_state->display = std::move(display);
}

OLResponseCounter::~OLResponseCounter()
{
    {
        std::lock_guard lock(m_mutex);
        m_running = false;
    }
    m_timer.stopAndWait();
}

void OLResponseCounter::start()
{
    // Held through the wait below, so the read callback must not call start, stop or isRunning on
    // this counter: the tick would wait for this lock while start waits for the tick.
    std::lock_guard lock(m_mutex);
    // The previous counter ends, its tick in progress included, before the new one starts.
    m_timer.stopAndWait();
    m_running = true;
    ++m_started;
    {
        // No tick is running at this point, so the new counter's first tick finds lastTickNs at
        // zero.
        std::lock_guard statistics(m_state->statisticsMutex);
        m_state->statistics = {};
        m_state->lastTickNs = 0;
        m_state->threads.clear();
    }
    m_timer.start(m_name, kInterval, [this] { tick(); });
}

void OLResponseCounter::stop()
{
    std::lock_guard lock(m_mutex);
    m_running = false;
    m_timer.stop();
}

bool OLResponseCounter::isRunning() const
{
    std::lock_guard lock(m_mutex);
    return m_running;
}

OLResponseCounter::Statistics OLResponseCounter::statistics() const
{
    std::lock_guard lock(m_state->statisticsMutex);
    return m_state->statistics;
}

void OLResponseCounter::tick()
{
    {
        std::lock_guard lock(m_state->statisticsMutex);
        const qint64 now =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
        auto &s = m_state->statistics;
        // The first tick has no predecessor and records no gap. Ticks at 1.00 s and 1.25 s give
        // 250000000 ns, which is 250 ms.
        if (m_state->lastTickNs)
            s.longestGapMs = std::max(s.longestGapMs, double(now - m_state->lastTickNs) / 1e6);
        m_state->lastTickNs = now;
        ++s.ticks;
        const auto id = std::this_thread::get_id();
        if (std::find(m_state->threads.begin(), m_state->threads.end(), id) == m_state->threads.end()) {
            m_state->threads.push_back(id);
            s.threads = int(m_state->threads.size());
        }
    }
    m_state->latest.store(m_read ? m_read() : 0);
    // When a task is already waiting, this tick leaves just its stored count, which that task will
    // read.
    if (m_state->pending.exchange(true))
        return;
    OLQueue::main()->async([state = m_state] {
        // Cleared before the count is read: a tick that stores a newer count from here on posts a
        // task of its own. Cleared afterwards, a count stored in between could stay undisplayed
        // until a later tick.
        state->pending.store(false);
        if (state->display)
            state->display(state->latest.load());
    });
}
