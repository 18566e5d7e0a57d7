#pragma once

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

// Operations run on the global pool, at most maxConcurrentOperationCount at a time,
// in the order they were added.
class OLOperationQueue : public std::enable_shared_from_this<OLOperationQueue> {
public:
    static std::shared_ptr<OLOperationQueue> create(const QString &name, int maxConcurrentOperationCount = 1);

    void addOperation(std::function<void()> operation);
    void waitUntilAllOperationsAreFinished();
    int operationCount() const;
    int maxConcurrentOperationCount() const;
    void setMaxConcurrentOperationCount(int count);
    QString name() const { return m_name; }

private:
    OLOperationQueue() = default;
    void startMore(std::unique_lock<std::mutex> &lock);
    void runOne();

    QString m_name;
    int m_max = 1;
    int m_running = 0; // workers started
    int m_busy = 0; // of those, the ones inside an operation
    std::deque<std::function<void()>> m_pending;
    mutable std::mutex m_mutex;
    std::condition_variable m_idle;
};
