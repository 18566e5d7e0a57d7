#include "platform/OLRunLoopThread.h"

#include "platform/OLClock.h"
#include "platform/OLQueue.h"
#include "platform/OLSemaphore.h"

#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <thread>

namespace {
// Set by stopAll(): every thread is gone, so posts go nowhere.
std::atomic<bool> g_allStopped{false};
// Held shared while a post reaches a thread's context, exclusively while a thread is
// marked stopped: a post never lands on a context that stop() is about to delete.
std::shared_mutex g_postLock;
std::mutex g_registryMutex;
std::set<QThread *> &registry()
{
    static auto *threads = new std::set<QThread *>;
    return *threads;
}

// Threads that stopped themselves are joined from a detached helper; stopAll() waits
// for those too, so that no thread outlives the shut-down (its objects with it).
std::mutex g_joinMutex;
std::condition_variable g_joinsDone;
int g_pendingJoins = 0;

void joinAndDelete(QThread *thread)
{
    thread->quit();
    {
        OLBlockingRegion region;
        thread->wait();
    }
    delete thread;
}
} // namespace

std::shared_ptr<OLRunLoopThread> OLRunLoopThread::create(const QString &name)
{
    std::shared_ptr<OLRunLoopThread> t(new OLRunLoopThread);
    if (g_allStopped.load()) {
        t->m_stopped = true; // after shutdown: a thread that never runs
        return t;
    }
    t->m_thread = new QThread;
    t->m_thread->setObjectName(name);
    t->m_context = new QObject;
    t->m_context->moveToThread(t->m_thread);
    QObject::connect(t->m_thread, &QThread::finished, t->m_context, &QObject::deleteLater);
    {
        std::lock_guard lock(g_registryMutex);
        registry().insert(t->m_thread);
    }
    t->m_thread->start();
    return t;
}

OLRunLoopThread::~OLRunLoopThread() { stop(); }

void OLRunLoopThread::post(std::function<void()> fn)
{
    if (!fn)
        return;
    std::shared_lock lock(g_postLock);
    if (m_stopped.load() || g_allStopped.load())
        return;
    QMetaObject::invokeMethod(m_context, std::move(fn), Qt::QueuedConnection);
}

void OLRunLoopThread::sync(const std::function<void()> &fn)
{
    if (isCurrent()) {
        fn();
        return;
    }
    if (m_stopped.load() || g_allStopped.load())
        return;
    // Signalled when the posted call is destroyed, run or not: a thread stopped before it
    // got to the call drops it, and the caller must not wait for it forever.
    OLSemaphore done(0);
    std::shared_ptr<void> guard(nullptr, [&done](void *) { done.signal(); });
    post([&fn, guard = std::move(guard)] { fn(); });
    done.wait();
}

bool OLRunLoopThread::isCurrent() const { return QThread::currentThread() == m_thread; }
bool OLRunLoopThread::isRunning() const { return !m_stopped.load() && !g_allStopped.load(); }

void OLRunLoopThread::stop()
{
    {
        std::unique_lock lock(g_postLock);
        if (m_stopped.exchange(true))
            return;
    }
    QThread *thread = m_thread;
    {
        std::lock_guard lock(g_registryMutex);
        if (!registry().erase(thread))
            return; // already taken by stopAll()
    }
    if (QThread::currentThread() == thread) {
        // Cannot wait for ourselves: quit now, join from elsewhere.
        thread->quit();
        {
            std::lock_guard lock(g_joinMutex);
            ++g_pendingJoins;
        }
        std::thread([thread] {
            joinAndDelete(thread);
            std::lock_guard lock(g_joinMutex);
            if (--g_pendingJoins == 0)
                g_joinsDone.notify_all();
        }).detach();
        return;
    }
    joinAndDelete(thread);
}

void OLRunLoopThread::stopAll()
{
    {
        std::unique_lock lock(g_postLock);
        g_allStopped.store(true);
    }
    std::set<QThread *> threads;
    {
        std::lock_guard lock(g_registryMutex);
        threads.swap(registry());
    }
    for (QThread *t : threads)
        joinAndDelete(t);
    OLBlockingRegion region;
    std::unique_lock lock(g_joinMutex);
    g_joinsDone.wait_for(lock, std::chrono::seconds(10), [] { return g_pendingJoins == 0; });
}

std::shared_ptr<OLRunLoopThread::RepeatingTimer> OLRunLoopThread::startTimer(double seconds, std::function<void()> fn)
{
    auto timer = std::shared_ptr<RepeatingTimer>(new RepeatingTimer);
    timer->m_thread = weak_from_this();
    auto active = timer->m_active;
    int ms = std::max(1, int(OLClock::scaled(seconds) * 1000.0));
    auto raw = timer.get();
    sync([&] {
        auto *qt = new QTimer(m_context);
        qt->setTimerType(Qt::PreciseTimer);
        QObject::connect(qt, &QTimer::timeout, qt, [active, fn] {
            if (active->load())
                fn();
        });
        qt->start(ms);
        raw->m_timer = qt;
    });
    return timer;
}

OLRunLoopThread::RepeatingTimer::~RepeatingTimer() { stop(); }

void OLRunLoopThread::RepeatingTimer::stop()
{
    if (!m_active->exchange(false))
        return;
    auto thread = m_thread.lock();
    if (!thread || !m_timer)
        return;
    QPointer<QObject> timer = m_timer;
    thread->post([timer] {
        if (timer)
            timer->deleteLater();
    });
}
