/*
 * Runs a callback repeatedly on a thread made for each start, and tells outdated ticks from
 * current ones by a generation number. Starting and stopping raise the generation under the
 * state's mutex, take the old thread and timer out, and end them with the mutex released. A tick
 * goes on only if its generation still matches, and is counted in busy while it runs. stopAndWait
 * sleeps on idle until no tick but the caller's own is left.
 */
#include "BVPolling/Polling/OLPollingTimerThread.h"

#include "platform/OLQueue.h"

namespace {
// The timer whose tick the calling thread is running, if any.
thread_local const void *t_tickingState = nullptr;
} // namespace

OLPollingTimerThread::OLPollingTimerThread() : m_state(std::make_shared<State>()) {}

OLPollingTimerThread::~OLPollingTimerThread() { stopAndWait(); }

void OLPollingTimerThread::start(const QString &name, double interval, std::function<void()> tick)
{
    auto thread = OLRunLoopThread::create(name);
    std::shared_ptr<OLRunLoopThread> oldThread;
    std::shared_ptr<OLRunLoopThread::RepeatingTimer> oldTimer;
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(m_state->mutex);
        oldThread = std::move(m_state->thread);
        oldTimer = std::move(m_state->timer);
        generation = ++m_state->generation;
        m_state->thread = thread;
    }
    end(std::move(oldThread), std::move(oldTimer));

    std::weak_ptr<State> weakState = m_state;
    // The closure holds the state weakly, so a tick that fires after the owner has gone finds
    // nothing to lock and returns.
    auto timer = thread->startTimer(interval, [weakState, generation, tick = std::move(tick)] {
        auto state = weakState.lock();
        if (!state)
            return;
        {
            std::lock_guard lock(state->mutex);
            if (state->generation != generation)
                return;
            // Counted under the same lock as the generation check: a stop either comes first and
            // prevents this tick, or comes later and its wait sees the tick in busy.
            ++state->busy;
        }
        // Kept so that a tick run inside another one on this thread puts the outer mark back.
        const void *outer = t_tickingState;
        t_tickingState = state.get();
        tick();
        t_tickingState = outer;
        {
            std::lock_guard lock(state->mutex);
            --state->busy;
        }
        state->idle.notify_all();
    });

    bool stale = false;
    {
        // The timer was started without the mutex, so another start or stop may have come between.
        // If this start got generation 4 and a stop made it 5, the timer is not stored but ended
        // below; the thread was already taken by that stop.
        std::lock_guard lock(m_state->mutex);
        if (m_state->generation == generation)
            m_state->timer = timer;
        else
            stale = true;
    }
    if (stale)
        end(nullptr, timer);
}

void OLPollingTimerThread::stopCurrent()
{
    std::shared_ptr<OLRunLoopThread> thread;
    std::shared_ptr<OLRunLoopThread::RepeatingTimer> timer;
    {
        std::lock_guard lock(m_state->mutex);
        ++m_state->generation;
        thread = std::move(m_state->thread);
        timer = std::move(m_state->timer);
    }
    end(std::move(thread), std::move(timer));
}

void OLPollingTimerThread::stop() { stopCurrent(); }

void OLPollingTimerThread::stopFromTick()
{
    std::shared_ptr<OLRunLoopThread> thread;
    std::shared_ptr<OLRunLoopThread::RepeatingTimer> timer;
    {
        std::lock_guard lock(m_state->mutex);
        if (!m_state->thread || !m_state->thread->isCurrent())
            return;
        ++m_state->generation;
        thread = std::move(m_state->thread);
        timer = std::move(m_state->timer);
    }
    end(std::move(thread), std::move(timer));
}

void OLPollingTimerThread::stopAndWait()
{
    stopCurrent();
    // A tick of this timer on the calling thread cannot be waited for.
    const int own = t_tickingState == m_state.get() ? 1 : 0;
    std::unique_lock lock(m_state->mutex);
    // Called from the only running tick, busy and own are both 1 and it returns at once. If a
    // replaced thread is still in a tick too, busy is 2 and it waits for 1.
    if (m_state->busy <= own)
        return;
    OLBlockingRegion region;
    m_state->idle.wait(lock, [&] { return m_state->busy <= own; });
}

bool OLPollingTimerThread::isRunning() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->thread != nullptr;
}

// By value: the callers hand over their references, which drop here on return and not on the
// thread being stopped.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
void OLPollingTimerThread::end(std::shared_ptr<OLRunLoopThread> thread, std::shared_ptr<OLRunLoopThread::RepeatingTimer> timer)
{
    if (timer)
        timer->stop();
    if (!thread)
        return;
    if (thread->isCurrent()) {
        thread->stop();
        return;
    }
    // The thread ends itself, so that nobody waits here for a tick in progress.
    thread->post([thread] { thread->stop(); });
}
