#pragma once

#include "platform/OLQueue.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

// Runs the task pane's pushes to PowerPoint one after another, off the main thread: each
// push runs its scripts synchronously, and a setting applied to a hundred slides must not
// freeze the window. One queue for the process, so the pushes of one edit, and of
// successive edits and selections, reach PowerPoint in the order they were made.
//
// Nothing that reads the slides or leaves them to others may overtake a queued push: a
// refresh, a new selection, a sign-out and the quit all wait for the pushes queued before
// them (waitForPushes(), afterPushes(), drain()).
class OLQuestionPushQueue {
public:
    static std::shared_ptr<OLQuestionPushQueue> sharedQueue();
    OLQuestionPushQueue();

    void enqueue(std::function<void()> push);
    // Runs fn on the queue once every push queued before it has finished; fn is no push
    // of its own (it is not counted in the progress).
    void afterPushes(std::function<void()> fn);
    // Returns once every push queued before the call has finished (on the main thread as
    // drain() does). On the queue itself it returns at once (its earlier pushes have run).
    void waitForPushes();
    // Main thread: returns once every push queued before the call has finished, running
    // the main loop meanwhile (without the presenter's input); a window with the pushes'
    // progress shows when it takes longer than kDrainWindowDelayMs.
    void drain();
    // Main thread: runs the main loop (without the presenter's input) until done() holds.
    // After kDrainWindowDelayMs a window named kDrainWindowName shows the text and a bar:
    // progress() gives (finished, total) for barFormat; without it the bar is a busy one.
    // The quit's other waits for PowerPoint show the same window.
    static void waitWithProgressWindow(const std::function<bool()> &done, const QString &text,
                                       const std::function<std::pair<qint64, qint64>()> &progress = {},
                                       const QString &barFormat = {});

    // Pushes queued and not yet finished.
    qint64 pending() const { return m_pending.load(); }
    // The pushes finished and queued since the queue last ran dry: the progress of the
    // current run of edits.
    qint64 finishedInRun() const { return m_finishedInRun.load(); }
    qint64 queuedInRun() const { return m_queuedInRun.load(); }

    static constexpr int kDrainWindowDelayMs = 400;
    static inline const QString kDrainWindowName = QStringLiteral("pushProgressWindow");

private:
    std::shared_ptr<OLQueue> m_queue;
    std::atomic<qint64> m_pending{0};
    std::atomic<qint64> m_finishedInRun{0};
    std::atomic<qint64> m_queuedInRun{0};
};
