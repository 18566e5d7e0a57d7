/*
 * Runs slide updates one after the other away from the caller and lets other code wait for them.
 * Counters follow a run, which starts when a push arrives with none pending, and feed the progress
 * bar. Waiting on the main thread spins an event loop, while other threads simply block.
 */
#include "TaskPane/OLQuestionPushQueue.h"

#include "BVDataObjects/Extensions/OLView.h"
#include "platform/OLLocalizedString.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

std::shared_ptr<OLQuestionPushQueue> OLQuestionPushQueue::sharedQueue()
{
    // Allocated once and not deleted, so the queue outlives static destruction at exit and queued
    // jobs, which capture its raw pointer, don't lose it.
    static auto *queue = new std::shared_ptr<OLQuestionPushQueue>(std::make_shared<OLQuestionPushQueue>());
    return *queue;
}

// A serial queue is what makes waiting work: a marker queued after the pushes runs once they have
// finished.
OLQuestionPushQueue::OLQuestionPushQueue() : m_queue(OLQueue::serial(QStringLiteral("com.osterlin.taskpane.push"))) {}

void OLQuestionPushQueue::enqueue(std::function<void()> push)
{
    // The first push of an idle queue starts a new count. Two pushes queued during a run of three
    // make it five, rather than restarting the bar.
    if (m_pending.fetch_add(1) == 0) {
        m_finishedInRun.store(0);
        m_queuedInRun.store(0);
    }
    m_queuedInRun.fetch_add(1);
    m_queue->async([this, push = std::move(push)] {
        push();
        m_finishedInRun.fetch_add(1);
        m_pending.fetch_sub(1);
    });
}

// Work queued here isn't counted as pending, so drain() doesn't wait for it when no push is
// outstanding.
void OLQuestionPushQueue::afterPushes(std::function<void()> fn) { m_queue->async(std::move(fn)); }

void OLQuestionPushQueue::waitForPushes()
{
    // A job waiting for its own serial queue would wait for itself forever.
    if (m_queue->isCurrent())
        return;
    // A push may need the main thread (the insert dialog's settings): the main thread
    // waits with its loop running.
    if (OLQueue::isMainThread()) {
        drain();
        return;
    }
    m_queue->sync([] {});
}

void OLQuestionPushQueue::drain()
{
    if (m_pending.load() == 0)
        return;
    // Shared with the marker job, so the flag stays valid if the loop ends before the marker has
    // run, as when the application quits.
    auto done = std::make_shared<std::atomic<bool>>(false);
    afterPushes([done] { done->store(true); });
    waitWithProgressWindow([done] { return done->load(); },
                           OLLocalizedString("Saving your changes to the slides…", "progress text"),
                           [this] {
                               // The counters are read one by one while pushes go on, so finished
                               // is capped at queued. The total is at least 1, because Qt shows a
                               // range of 0 to 0 as a busy bar.
                               const qint64 queued = m_queuedInRun.load();
                               return std::pair<qint64, qint64>(std::min(m_finishedInRun.load(), queued),
                                                                std::max<qint64>(1, queued));
                           },
                           OLLocalizedString("%v of %m slide updates"));
}

void OLQuestionPushQueue::waitWithProgressWindow(const std::function<bool()> &done, const QString &text,
                                                 const std::function<std::pair<qint64, qint64>()> &progress,
                                                 const QString &barFormat)
{
    if (done())
        return;
    QElapsedTimer waited;
    waited.start();
    std::unique_ptr<QWidget> window;
    QProgressBar *bar = nullptr;
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(50);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (done()) {
            loop.quit();
            return;
        }
        // Polled on every tick of 50 ms, so a wait that ends before the delay shows no window and
        // doesn't flicker.
        if (!window && waited.elapsed() >= kDrainWindowDelayMs) {
            window = std::make_unique<QWidget>(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
            window->setObjectName(kDrainWindowName);
            window->setWindowTitle(OLLocalizedString("Brevano", "progress window title"));
            OLView::applyThemeBackground(window.get());
            auto *layout = new QVBoxLayout(window.get());
            layout->setContentsMargins(20, 16, 20, 16);
            layout->setSpacing(10);
            auto *label = new QLabel(text, window.get());
            label->setObjectName(QStringLiteral("progressText"));
            label->setTextFormat(Qt::PlainText);
            layout->addWidget(label);
            bar = new QProgressBar(window.get());
            bar->setObjectName(QStringLiteral("progressBar"));
            if (progress)
                bar->setFormat(barFormat);
            else
                bar->setRange(0, 0); // no count to show: a busy bar
            layout->addWidget(bar);
            window->resize(std::max(window->sizeHint().width(), 360), window->sizeHint().height());
            window->show();
        }
        if (bar && progress) {
            // Read again on each tick, since pushes queued meanwhile can raise the total: 2 of 3
            // may become 2 of 5.
            const auto [finished, total] = progress();
            bar->setRange(0, int(total));
            bar->setValue(int(finished));
        }
    });
    tick.start();
    // The presenter's clicks wait: what they would start must come after what is awaited.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}
