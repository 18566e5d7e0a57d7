#pragma once

#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QThread;
class QObject;

// A dedicated thread running its own event loop, for timers that must not share a
// thread with anything else. Stopped by stop(), by its last owner, or at shutdown.
class OLRunLoopThread : public std::enable_shared_from_this<OLRunLoopThread> {
public:
    static std::shared_ptr<OLRunLoopThread> create(const QString &name);
    ~OLRunLoopThread();

    // Runs fn on the thread (queued).
    void post(std::function<void()> fn);
    // Runs fn on the thread and waits (at once when already on it).
    void sync(const std::function<void()> &fn);
    bool isCurrent() const;
    void stop();
    bool isRunning() const;

    // An object that lives on the thread, for QTimer and signal contexts.
    QObject *context() const { return m_context; }

    class RepeatingTimer;
    // A QTimer on this thread calling fn every interval seconds (scaled by OLClock).
    std::shared_ptr<RepeatingTimer> startTimer(double seconds, std::function<void()> fn);

    static void stopAll();

private:
    OLRunLoopThread() = default;
    QThread *m_thread = nullptr;
    QObject *m_context = nullptr;
    std::atomic<bool> m_stopped{false};
};

class OLRunLoopThread::RepeatingTimer {
public:
    ~RepeatingTimer();
    void stop();
    bool isActive() const { return m_active->load(); }

private:
    friend class OLRunLoopThread;
    std::weak_ptr<OLRunLoopThread> m_thread;
    std::shared_ptr<std::atomic<bool>> m_active = std::make_shared<std::atomic<bool>>(true);
    // Lives on the thread; guarded, so a stop after the thread has gone never touches it.
    QPointer<QObject> m_timer;
};
