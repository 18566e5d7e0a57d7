#pragma once

#include "platform/OLRunLoopThread.h"

#include <QString>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

// A repeating timer on a dedicated thread of its own. start() replaces a running timer;
// stop() ends it without waiting, so it may be called from the timer's own tick and
// from threads that a tick may be waiting for. A tick that already began finishes; no
// tick begins after stop(). stopAndWait() (and the destructor) also wait for ticks in
// progress, so that the owner can go away afterwards.
class OLPollingTimerThread {
public:
    OLPollingTimerThread();
    ~OLPollingTimerThread();
    OLPollingTimerThread(const OLPollingTimerThread &) = delete;
    OLPollingTimerThread &operator=(const OLPollingTimerThread &) = delete;

    // The interval in seconds, scaled by OLClock.
    void start(const QString &name, double interval, std::function<void()> tick);
    void stop();
    void stopAndWait();
    // stop(), only when the calling thread is this timer's current thread (a tick ending
    // its own timer must not end one that replaced it meanwhile).
    void stopFromTick();
    bool isRunning() const;

private:
    struct State {
        std::mutex mutex;
        std::condition_variable idle;
        std::uint64_t generation = 0;
        int busy = 0;
        std::shared_ptr<OLRunLoopThread> thread;
        std::shared_ptr<OLRunLoopThread::RepeatingTimer> timer;
    };
    std::shared_ptr<State> m_state;

    void stopCurrent();
    static void end(std::shared_ptr<OLRunLoopThread> thread, std::shared_ptr<OLRunLoopThread::RepeatingTimer> timer);
};
