/*
 * Keeps the main thread in a modal session while a block works on the global queue. Hide, cancel
 * and time-out meet in finish(), which records the result and stops the session;
 * showModalProgress() then resumes after its run() call, resets the state and returns that result.
 * Requests about a run carry its number and are compared with m_generation on the main thread, so
 * the run state needs no lock. The active run's number is also kept in an atomic for readers on
 * other threads.
 */
#include "Alerts/OLProgressDisplayController.h"

#include "BVDataObjects/Extensions/OLColor.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "BVUI/UI/Buttons/OLThemeButtonCell.h"
#include "BVUI/UI/Views/OLSpinningIndicator.h"
#include "BVUI/UI/Windows/OLModalSession.h"
#include "BVUI/UI/Windows/OLWindowLevel.h"
#include "platform/OLClock.h"
#include "platform/OLLocalizedString.h"
#include "platform/OLQueue.h"

#include <QBoxLayout>
#include <QEvent>
#include <QKeyEvent>

#include <algorithm>
#include <cmath>

OLProgressDisplayController *OLProgressDisplayController::sharedController()
{
    // Initialising a local static runs the lambda once, even when two threads arrive together.
    // Creation on the main thread gives the object and its timer that thread's event loop, which
    // the time-out needs to fire.
    static OLProgressDisplayController *shared = [] {
        OLProgressDisplayController *made = nullptr;
        OLQueue::syncOnMain([&made] { made = new OLProgressDisplayController; });
        return made;
    }();
    return shared;
}

OLProgressDisplayController::OLProgressDisplayController()
{
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, [this] { finish(OLModalProgressResult::timedOut); });
}

OLProgressDisplayController::~OLProgressDisplayController()
{
    // The window is a member and is destroyed after this body, so the filter is removed first;
    // events sent during its destruction then no longer reach this object.
    if (m_window)
        m_window->removeEventFilter(this);
}

QWidget *OLProgressDisplayController::window()
{
    if (!m_window)
        loadWindow();
    return m_window.get();
}

void OLProgressDisplayController::loadWindow()
{
    // CustomizeWindowHint drops the default title bar buttons, so the title and the close button
    // have to be asked for by name.
    m_window = std::make_unique<QWidget>(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                                     | Qt::WindowCloseButtonHint);
    m_window->setObjectName(kWindowName);
    m_window->setWindowTitle(OLLocalizedString("Brevano", "progress window title"));
    QPalette palette = m_window->palette();
    palette.setColor(QPalette::Window, OLColor::customViewBackground());
    palette.setColor(QPalette::WindowText, OLColor::customTextColor());
    m_window->setPalette(palette);
    m_window->setAutoFillBackground(true);

    auto *layout = new QHBoxLayout(m_window.get());
    layout->setContentsMargins(20, 16, 16, 16);
    layout->setSpacing(12);
    m_progressIndicator = new OLSpinningIndicator(m_window.get(), 32);
    m_progressIndicator->setObjectName(QStringLiteral("progressIndicator"));
    layout->addWidget(m_progressIndicator, 0, Qt::AlignVCenter);
    m_progressText = new QLabel(m_window.get());
    m_progressText->setObjectName(QStringLiteral("progressText"));
    m_progressText->setTextFormat(Qt::PlainText);
    m_progressText->setMinimumWidth(180);
    layout->addWidget(m_progressText, 1, Qt::AlignVCenter);

    // A run must never hold the presenter for good: Cancel ends it at once.
    auto cell = std::make_shared<OLThemeButtonCell>();
    cell->setDrawsBackground(false);
    m_cancelButton = new OLButton(cell, m_window.get());
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_cancelButton->setFont(cell->titleFont()); // the size hint follows the font the cell draws in
    m_cancelButton->setText(OLLocalizedString("Cancel", "button text"));
    m_cancelButton->setMinimumSize(80, 28);
    connect(m_cancelButton, &QAbstractButton::clicked, this, &OLProgressDisplayController::cancel);
    layout->addWidget(m_cancelButton, 0, Qt::AlignVCenter);

    // The filter lets this object, which is not a widget, see the window's Close and Escape
    // events.
    m_window->installEventFilter(this);
    OLWindowLevel::setLevel(m_window.get(), kWindowLevel);
    // Stays on screen while PowerPoint is in front; Qt windows never hide on deactivation.
    m_window->setProperty("OLHidesOnDeactivate", false);
    // The width is at least 360: a hint of 300 gives 360, while a hint of 420 stays 420.
    m_window->resize(std::max(m_window->sizeHint().width(), 360), m_window->sizeHint().height());
}

OLModalProgressResult OLProgressDisplayController::showModalProgress(const QString &text,
                                                                     std::function<void(OLModalProgressRun run)> block,
                                                                     double timeoutSeconds)
{
    // Checked before any state changes, so a refused call leaves the active run's number, result
    // and text as they were.
    if (!OLQueue::isMainThread() || m_running || OLModalSession::refusesNewSessions())
        return OLModalProgressResult::refused;
    QWidget *progressWindow = window();
    m_running = true;
    // finish() takes a stored result to mean that the run has ended, so the previous run's result
    // must go before this one can end.
    m_result.reset();
    // Incrementing first makes the first run 1, which keeps 0 free to mean no run.
    const OLModalProgressRun run = ++m_generation;
    m_activeRun.store(run);
    startProgress(text);
    // Queued after the run's number is published, so the block can already read it through
    // currentModalProgress(). A hide from the worker goes through the main queue and is handled
    // once this thread is back to processing events.
    if (block)
        OLQueue::global()->async([block = std::move(block), run] { block(run); });

    const double seconds = OLClock::scaled(timeoutSeconds);
    // Rounded up to whole milliseconds and kept within 1 and the largest int: 60 seconds gives
    // 60000, 0.0004 seconds gives 1, and a huge value stops at 2147483647 instead of overflowing
    // the cast.
    m_timeout.start(int(std::clamp(std::ceil(seconds * 1000.0), 1.0, 2147483647.0)));
    const bool stopped = OLModalSession::run(progressWindow);
    m_timeout.stop();
    m_running = false;
    m_activeRun.store(0);

    // A session that ended without finish() has no stored result and counts as cancelled.
    const OLModalProgressResult result = stopped && m_result ? *m_result : OLModalProgressResult::cancelled;
    // A hide clears the window shortly after; a run that ended any other way is cleared now.
    if (result != OLModalProgressResult::hidden) {
        stopProgress();
        progressWindow->hide();
    }
    return result;
}

void OLProgressDisplayController::restartModalProgressTimeout(OLModalProgressRun run)
{
    // The call repeats itself on the main thread, so the checks below see the state at that
    // moment, not at the time of the request. QPointer turns null if the controller has gone by
    // then.
    if (!OLQueue::isMainThread()) {
        OLQueue::main()->async([self = QPointer(this), run] {
            if (self)
                self->restartModalProgressTimeout(run);
        });
        return;
    }
    // A time-out that has already fired leaves the timer inactive, so a late restart cannot revive
    // its run.
    if (m_running && run == m_generation && m_timeout.isActive())
        m_timeout.start(); // the same interval, counted from now
}

void OLProgressDisplayController::hideModalProgress(OLModalProgressRun run)
{
    if (!OLQueue::isMainThread()) {
        OLQueue::main()->async([self = QPointer(this), run] {
            if (self)
                self->hideModalProgress(run);
        });
        return;
    }
    // A run that timed out or was cancelled is over; its exchange may still finish late,
    // while a newer run waits for its own.
    if (run != m_generation)
        return;
    // A late hide for the newest run, already timed out or cancelled, passes the check above, but
    // finish() ignores it because m_running is false.
    finish(OLModalProgressResult::hidden);
    // If run 3 is hidden and run 4 starts within the delay, m_generation is 4 when this fires, and
    // the window is left to run 4.
    OLQueue::after(kHideDelaySeconds, OLQueue::main(), [self = QPointer(this), run] {
        // A run started meanwhile keeps its window and text.
        if (!self || self->m_running || run != self->m_generation || !self->m_window)
            return;
        self->stopProgress();
        self->m_window->hide();
    });
}

void OLProgressDisplayController::cancel() { finish(OLModalProgressResult::cancelled); }

void OLProgressDisplayController::finish(OLModalProgressResult result)
{
    // The first ending wins: a Cancel click that follows a time-out in the same run does not
    // change the result.
    if (!m_running || m_result)
        return;
    m_result = result;
    OLModalSession::stop(m_window.get());
}

void OLProgressDisplayController::startProgress(const QString &text)
{
    m_progressIndicator->startAnimation();
    m_progressText->setText(text);
    // The accessible name follows the text, so assistive tools announce the same message.
    m_progressText->setAccessibleName(text);
}

void OLProgressDisplayController::stopProgress()
{
    // The child pointers are null until the window has been loaded.
    if (!m_window)
        return;
    m_progressIndicator->stopAnimation();
    m_progressText->setText(QString());
    m_progressText->setAccessibleName(QString());
}

bool OLProgressDisplayController::eventFilter(QObject *watched, QEvent *event)
{
    // Outside a run, events pass through untouched. A Close event cancels the run and still goes
    // on to the window, while Escape is consumed here so that the window does not handle it as
    // well.
    if (watched == m_window.get() && m_running) {
        if (event->type() == QEvent::Close) {
            cancel();
        } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            cancel();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
