#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <mutex>

// Dispatch queues. The main queue runs on the main thread's event loop; the global
// queue is a thread pool of our own; serial queues run one task at a time on it,
// concurrent queues run their tasks side by side on it.
class OLQueue : public std::enable_shared_from_this<OLQueue> {
public:
    enum class Kind { Main, Global, Serial, Concurrent };

    static std::shared_ptr<OLQueue> main();
    static std::shared_ptr<OLQueue> global();
    static std::shared_ptr<OLQueue> serial(const QString &label);
    static std::shared_ptr<OLQueue> concurrent(const QString &label);

    // Runs fn after delay seconds (scaled by OLClock) on queue.
    static void after(double seconds, const std::shared_ptr<OLQueue> &queue, std::function<void()> fn);

    // Runs fn on the main thread and waits for it; runs at once when already there.
    static void syncOnMain(const std::function<void()> &fn);
    static bool isMainThread();

    virtual ~OLQueue();
    Kind kind() const { return m_kind; }
    QString label() const { return m_label; }

    void async(std::function<void()> fn);
    // Waits until fn has run on this queue (or was dropped by the stopped pool at shutdown).
    // Must not be called from the same serial queue.
    void sync(const std::function<void()> &fn);
    // True while the calling thread runs a task of this queue (main: on the main thread).
    bool isCurrent() const;

    // Called around every blocking wait: a blocked pool worker gives up its slot.
    static void releaseThread();
    static void reserveThread();

    // Stops the global pool at shutdown; later submissions are dropped.
    static void shutdownGlobalPool();

protected:
    OLQueue(Kind kind, const QString &label);

private:
    struct SerialState;
    Kind m_kind;
    QString m_label;
    std::shared_ptr<SerialState> m_serial;
    void drainSerial();
    void dropSerialTasks();
};

using OLQueuePtr = std::shared_ptr<OLQueue>;

// RAII form of releaseThread()/reserveThread() around a blocking wait.
class OLBlockingRegion {
public:
    OLBlockingRegion() { OLQueue::releaseThread(); }
    ~OLBlockingRegion() { OLQueue::reserveThread(); }
    OLBlockingRegion(const OLBlockingRegion &) = delete;
    OLBlockingRegion &operator=(const OLBlockingRegion &) = delete;
};

// Locks a mutex for its lifetime. A pool worker that has to wait for the mutex frees
// its slot while it waits, so that work the holder is waiting for still finds a thread.
class OLBlockingLock {
public:
    explicit OLBlockingLock(std::mutex &mutex) : m_lock(mutex, std::try_to_lock)
    {
        if (!m_lock.owns_lock()) {
            OLBlockingRegion region;
            m_lock.lock();
        }
    }
    OLBlockingLock(const OLBlockingLock &) = delete;
    OLBlockingLock &operator=(const OLBlockingLock &) = delete;

private:
    std::unique_lock<std::mutex> m_lock;
};
