#pragma once

#include "platform/OLQueue.h"

#include <atomic>
#include <functional>
#include <memory>

// Runs the task pane's pushes to PowerPoint one after another, off the main thread: each
// push runs its scripts synchronously, and a setting applied to a hundred slides must not
// freeze the window. One queue for the process, so the pushes of one edit, and of
// successive edits and selections, reach PowerPoint in the order they were made.
class OLQuestionPushQueue {
public:
    static std::shared_ptr<OLQuestionPushQueue> sharedQueue();
    OLQuestionPushQueue();

    void enqueue(std::function<void()> push);

    // Pushes queued and not yet finished.
    qint64 pending() const { return m_pending.load(); }
    // The pushes finished and queued since the queue last ran dry: the progress of the
    // current run of edits.
    qint64 finishedInRun() const { return m_finishedInRun.load(); }
    qint64 queuedInRun() const { return m_queuedInRun.load(); }

private:
    std::shared_ptr<OLQueue> m_queue;
    std::atomic<qint64> m_pending{0};
    std::atomic<qint64> m_finishedInRun{0};
    std::atomic<qint64> m_queuedInRun{0};
};
