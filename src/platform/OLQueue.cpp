/*
 * Runs closures on the main thread's event loop or on one private thread pool, where a serial
 * queue is a task list emptied by at most one pool job at a time. Work enters through async(), and
 * a sync() that cannot run inline is async() plus a semaphore signalled when the closure is
 * destroyed. Thread-local state records which queues the current thread is serving and whether its
 * pool slot is given up during a blocking wait.
 */
#include "platform/OLQueue.h"

#include "platform/OLSemaphore.h"
#include "platform/OLTimer.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// Set when a pool thread runs a task and never cleared; releaseThread() and reserveThread() do
// nothing on other threads, which hold no slot.
thread_local bool t_inPoolWorker = false;
thread_local int t_releaseDepth = 0;
// Queues whose task the current thread is running (innermost last).
thread_local std::vector<const OLQueue *> t_currentQueues;

std::atomic<bool> g_poolStopped{false};

QThreadPool *globalPool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(256);
        p->setExpiryTimeout(30000);
        p->setObjectName(QStringLiteral("OLGlobalQueue"));
        return p;
    }();
    return pool;
}

// False when the pool has stopped; the task is dropped.
bool submitToPool(std::function<void()> fn)
{
    if (g_poolStopped.load())
        return false;
    globalPool()->start([fn = std::move(fn)] {
        t_inPoolWorker = true;
        fn();
    });
    return true;
}

// Signals the semaphore when the last copy goes, after its task ran or when a stopped
// queue dropped it: a waiting sync() returns either way instead of hanging at shutdown.
std::shared_ptr<void> signalWhenDropped(OLSemaphore &done)
{
    // The deleter runs although the pointer is null. It holds done by reference, so the semaphore
    // must outlive the last copy; both callers ensure that by waiting on it before they return.
    return std::shared_ptr<void>(nullptr, [&done](void *) { done.signal(); });
}

struct QueueScope {
    explicit QueueScope(const OLQueue *q) { t_currentQueues.push_back(q); }
    ~QueueScope() { t_currentQueues.pop_back(); }
};

} // namespace

struct OLQueue::SerialState {
    std::mutex mutex;
    std::deque<std::function<void()>> tasks;
    bool draining = false;
};

OLQueue::OLQueue(Kind kind, const QString &label) : m_kind(kind), m_label(label)
{
    if (kind == Kind::Serial)
        m_serial = std::make_shared<SerialState>();
}

OLQueue::~OLQueue() = default;

namespace {
// Gives std::make_shared a public constructor to call, since the one in OLQueue is protected.
struct MakeQueue : OLQueue {
    MakeQueue(Kind k, const QString &l) : OLQueue(k, l) {}
};
} // namespace

std::shared_ptr<OLQueue> OLQueue::main()
{
    static auto *q = new std::shared_ptr<OLQueue>(std::make_shared<MakeQueue>(Kind::Main, QStringLiteral("main")));
    return *q;
}

std::shared_ptr<OLQueue> OLQueue::global()
{
    static auto *q = new std::shared_ptr<OLQueue>(std::make_shared<MakeQueue>(Kind::Global, QStringLiteral("global")));
    return *q;
}

std::shared_ptr<OLQueue> OLQueue::serial(const QString &label) { return std::make_shared<MakeQueue>(Kind::Serial, label); }

std::shared_ptr<OLQueue> OLQueue::concurrent(const QString &label)
{
    return std::make_shared<MakeQueue>(Kind::Concurrent, label);
}

bool OLQueue::isMainThread()
{
    auto *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void OLQueue::async(std::function<void()> fn)
{
    if (!fn)
        return;
    switch (m_kind) {
    case Kind::Main: {
        auto *app = QCoreApplication::instance();
        if (!app)
            return;
        auto self = shared_from_this();
        QMetaObject::invokeMethod(
            app,
            [self, fn = std::move(fn)] {
                QueueScope scope(self.get());
                fn();
            },
            Qt::QueuedConnection);
        return;
    }
    case Kind::Global:
    case Kind::Concurrent: {
        auto self = shared_from_this();
        submitToPool([self, fn = std::move(fn)] {
            QueueScope scope(self.get());
            fn();
        });
        return;
    }
    case Kind::Serial: {
        bool start = false;
        {
            std::lock_guard lock(m_serial->mutex);
            m_serial->tasks.push_back(std::move(fn));
            // Only the push that finds no drain under way starts one: three quick calls queue
            // three tasks but submit one job.
            if (!m_serial->draining) {
                m_serial->draining = true;
                start = true;
            }
        }
        if (start) {
            // Submitted after the lock is released, because dropSerialTasks() takes the same
            // non-recursive mutex.
            auto self = shared_from_this();
            if (!submitToPool([self] { self->drainSerial(); }))
                dropSerialTasks();
        }
        return;
    }
    }
}

void OLQueue::drainSerial()
{
    QueueScope scope(this);
    // Hand the worker back now and then so one busy queue cannot hold a thread forever.
    for (int ran = 0; ran < 256; ++ran) {
        std::function<void()> task;
        {
            std::lock_guard lock(m_serial->mutex);
            // The empty check and the flag change share one lock with the push in async(): a new
            // task is either seen here or finds draining false and starts its own drain. Split
            // apart, a task could be left with nobody to run it.
            if (m_serial->tasks.empty()) {
                m_serial->draining = false;
                return;
            }
            task = std::move(m_serial->tasks.front());
            m_serial->tasks.pop_front();
        }
        task();
    }
    // draining stays true across the hand-over, so async() cannot start a second drain beside this
    // one. With 600 tasks waiting, three jobs run 256, 256 and 88.
    auto self = shared_from_this();
    if (!submitToPool([self] { self->drainSerial(); }))
        dropSerialTasks();
}

void OLQueue::dropSerialTasks()
{
    // Declared outside the locked block so the closures are destroyed after the mutex is free;
    // their destructors can signal waiters or run code that uses this queue.
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(m_serial->mutex);
        dropped.swap(m_serial->tasks);
        m_serial->draining = false;
    }
}

void OLQueue::sync(const std::function<void()> &fn)
{
    if (m_kind == Kind::Main) {
        syncOnMain(fn);
        return;
    }
    // A task of a global or concurrent queue may call sync() on that queue: fn runs inline instead
    // of waiting for another worker.
    if (m_kind != Kind::Serial && isCurrent()) {
        fn();
        return;
    }
    OLSemaphore done(0);
    async([&fn, guard = signalWhenDropped(done)] { fn(); });
    done.wait();
}

bool OLQueue::isCurrent() const
{
    if (m_kind == Kind::Main)
        return isMainThread();
    for (const OLQueue *q : t_currentQueues)
        if (q == this)
            return true;
    return false;
}

void OLQueue::syncOnMain(const std::function<void()> &fn)
{
    if (isMainThread() || !QCoreApplication::instance()) {
        fn();
        return;
    }
    OLSemaphore done(0);
    main()->async([&fn, guard = signalWhenDropped(done)] { fn(); });
    done.wait();
}

void OLQueue::after(double seconds, const std::shared_ptr<OLQueue> &queue, std::function<void()> fn)
{
    OLTimer::schedule(seconds, false, queue, std::move(fn));
}

void OLQueue::releaseThread()
{
    // Nested waits give the slot up once: depth 0 to 1 releases it, 1 to 2 does nothing, and only
    // the return to 0 takes it back.
    if (t_inPoolWorker && t_releaseDepth++ == 0)
        globalPool()->releaseThread();
}

void OLQueue::reserveThread()
{
    if (t_inPoolWorker && --t_releaseDepth == 0)
        globalPool()->reserveThread();
}

void OLQueue::shutdownGlobalPool()
{
    if (g_poolStopped.exchange(true))
        return;
    globalPool()->clear();
    globalPool()->waitForDone(5000);
}
