/*
 * Lays out the countdown row and carries data both ways between it and the polling session. A
 * click goes straight to the session; the session's reports come back through a small delegate
 * object that hops to the main queue and has the label or the button's picture refreshed there.
 * Both refreshes ask the session again, so the widget stores neither the time left nor the running
 * state. The delegate is registered once the widgets exist and is withdrawn in the destructor.
 */
#include "Redoziv/OLCountdownViewController.h"

#include "BVAnalytics/Analytics/OLAnalyticsReporter.h"
#include "BVDataObjects/Extensions/OLColor.h"
#include "BVPolling/Polling/OLPollingSession.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "BVUI/UI/Buttons/OLImageThemeButtonCell.h"
#include "BVUI/UI/Buttons/OLThemeButtonCell.h"
#include "Redoziv/OLRedozivImages.h"
#include "platform/OLLocalizedString.h"
#include "platform/OLQueue.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

// Stands between session and widget as a shared object of its own, because the widget belongs to
// its Qt parent and cannot be handed out as a shared pointer.
class OLCountdownViewController::Delegate : public OLPollingSessionCountdownDelegate {
public:
    explicit Delegate(OLCountdownViewController *control) : m_control(control) {}
    void startedCountdownTimer() override
    {
        onMain([](OLCountdownViewController *c) { c->updatePlayPauseImage(); });
    }
    void countdownTimerStopped() override {}
    void updatedCountdownTime(qint64) override
    {
        // The time is read again from the session, not taken from the report.
        onMain([](OLCountdownViewController *c) { c->updateCountdownTime(); });
    }

private:
    template <typename F>
    void onMain(F fn)
    {
        // Copied so that the queued task holds its own guarded pointer and not this object, which
        // may be gone by the time the main queue runs it.
        QPointer<OLCountdownViewController> control = m_control;
        OLQueue::main()->async([control, fn] {
            if (control)
                fn(control.data());
        });
    }
    QPointer<OLCountdownViewController> m_control;
};

OLCountdownViewController::OLCountdownViewController(std::shared_ptr<OLPollingSession> session, QWidget *parent)
    : QWidget(parent), m_session(std::move(session))
{
    setObjectName(QStringLiteral("OLCountdownViewController"));
    // Both pictures are drawn once and kept, as updatePlayPauseImage swaps between them on later
    // starts and clicks.
    m_playImage = OLRedozivImages::image(QStringLiteral("countdown_play"), OLColor::customGray4());
    m_pauseImage = OLRedozivImages::image(QStringLiteral("countdown_pause"), OLColor::customGray4());

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(4);

    auto imageCell = std::make_shared<OLImageThemeButtonCell>(m_pauseImage);
    imageCell->setFillColor(OLColor::customViewBackground());
    imageCell->setHoverColor(OLColor::customGray1());
    m_playPauseButton = new OLButton(imageCell, this);
    m_playPauseButton->setObjectName(QStringLiteral("playPauseButton"));
    m_playPauseButton->setFixedSize(26, 24);
    m_playPauseButton->setFlat(true);
    m_playPauseButton->setToolTip(OLLocalizedString("Pause or resume the countdown", "countdown play pause tool tip"));

    m_countdownTimeLabel = new QLabel(this);
    m_countdownTimeLabel->setObjectName(QStringLiteral("countdownTimeLabel"));
    m_countdownTimeLabel->setAlignment(Qt::AlignCenter);
    QPalette palette = m_countdownTimeLabel->palette();
    palette.setColor(QPalette::WindowText, OLColor::customTextColor());
    m_countdownTimeLabel->setPalette(palette);
    // Wide enough for the longest time, "16:39", so the steps never move.
    m_countdownTimeLabel->setMinimumWidth(m_countdownTimeLabel->fontMetrics().horizontalAdvance(QStringLiteral("00:00")) + 8);

    // The parent widget owns the buttons made here; the cell goes along as a shared pointer.
    auto stepButton = [this](const QString &title, const QString &name, const QString &toolTip) {
        auto cell = std::make_shared<OLThemeButtonCell>();
        cell->setDrawsBackground(false);
        auto *button = new OLButton(cell, this);
        button->setObjectName(name);
        button->setText(title);
        button->setFixedSize(34, 24);
        button->setToolTip(toolTip);
        return button;
    };
    m_subtractTimeButton = stepButton(QStringLiteral("−5"), QStringLiteral("subtractTimeButton"),
                                      OLLocalizedString("Take 5 seconds off", "countdown subtract tool tip"));
    m_addTimeButton = stepButton(QStringLiteral("+5"), QStringLiteral("addTimeButton"),
                                 OLLocalizedString("Add 5 seconds", "countdown add tool tip"));

    layout->addWidget(m_playPauseButton);
    layout->addWidget(m_subtractTimeButton);
    layout->addWidget(m_countdownTimeLabel);
    layout->addWidget(m_addTimeButton);

    // The lambda captures its own button, and buttonClicked tells the three apart by comparing
    // pointers.
    for (OLButton *button : {m_playPauseButton, m_addTimeButton, m_subtractTimeButton})
        connect(button, &QPushButton::clicked, this, [this, button] { buttonClicked(button); });

    // View loaded.
    m_delegate = std::make_shared<Delegate>(this);
    // Registered after the label and buttons are built, since a report leads to code that uses
    // them without a null check.
    if (m_session)
        m_session->setCountdownDelegate(m_delegate);
    // Shows a time without waiting for a first report; with no session the label is built from 0.
    updateCountdownTime();
}

OLCountdownViewController::~OLCountdownViewController()
{
    // Withdraws the delegate if it is still the registered one. A newer control on the same
    // session may have put its own in place, and clearing that would cut it off.
    if (m_session && m_session->countdownDelegate() == m_delegate)
        m_session->setCountdownDelegate(nullptr);
    m_delegate.reset();
}

void OLCountdownViewController::buttonClicked(OLButton *sender)
{
    if (!sender || !m_session)
        return;
    if (sender == m_playPauseButton) {
        if (auto reporter = OLAnalyticsReporter::sharedReporter())
            reporter->logCountdownModified();
        // The picture is refreshed right after the toggle from the session's new state. The step
        // buttons redraw nothing here: the label changes with the next time report.
        m_session->playPauseCountdownTimer();
        updatePlayPauseImage();
    } else if (sender == m_addTimeButton) {
        // Counted in analytics by the session's own countdown hook.
        m_session->addCountdownTime();
    } else if (sender == m_subtractTimeButton) {
        m_session->subtractCountdownTime();
    }
}

void OLCountdownViewController::updateCountdownTime()
{
    m_countdownTimeLabel->setText(countdownLabelText(m_session ? m_session->getCountdownTimeRemaining() : 0));
}

// These three go through the delegate, so a direct call takes the same hop to the main queue as a
// report from the session.
void OLCountdownViewController::startedCountdownTimer() { m_delegate->startedCountdownTimer(); }
void OLCountdownViewController::countdownTimerStopped() { m_delegate->countdownTimerStopped(); }
void OLCountdownViewController::updatedCountdownTime(qint64 countdownTime) { m_delegate->updatedCountdownTime(countdownTime); }

void OLCountdownViewController::updatePlayPauseImage()
{
    // A missing session counts as not running and gives the play picture.
    const bool running = m_session && m_session->countdownTimerRunning();
    if (auto cell = m_playPauseButton->cell())
        cell->setImage(running ? m_pauseImage : m_playImage);
    m_playPauseButton->update();
}
