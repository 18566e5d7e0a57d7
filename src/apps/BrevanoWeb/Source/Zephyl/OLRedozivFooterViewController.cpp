/*
 * Shows the countdown time and passes button presses on to the polling session. Outside a poll the
 * step buttons change the stored time here; during a poll they go to the session, and the new time
 * comes back through the countdown delegate. Session callbacks and setting changes are both queued
 * to the main thread before they touch a control. The stored time and the shown time are separate:
 * a running countdown changes the label alone, and its end reloads both from the setting.
 */
#include "Zephyl/OLRedozivFooterViewController.h"

#include "BVAnalytics/Analytics/OLAnalyticsReporter.h"
#include "BVDataObjects/Extensions/OLColor.h"
#include "BVDataObjects/Utilities/OLModuleConstants.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "BVUI/UI/Buttons/OLThemeButtonCell.h"
#include "BVUI/UI/Buttons/OLImageThemeButtonCell.h"
#include "UI/OLZephylImages.h"
#include "Zephyl/OLZephylPollingSession.h"
#include "platform/OLLocalizedString.h"
#include "platform/OLPreferences.h"
#include "platform/OLQueue.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPointer>

// Stands between the session and the widget: each callback is repeated on the footer from the main
// queue, so the session may report from another thread.
class OLRedozivFooterViewController::Delegate : public OLPollingSessionCountdownDelegate {
public:
    explicit Delegate(OLRedozivFooterViewController *footer) : m_footer(footer) {}
    void startedCountdownTimer() override
    {
        run([](auto *f) { f->startedCountdownTimer(); });
    }
    void countdownTimerStopped() override
    {
        run([](auto *f) { f->countdownTimerStopped(); });
    }
    void updatedCountdownTime(qint64 seconds) override
    {
        run([seconds](auto *f) { f->updatedCountdownTime(seconds); });
    }

private:
    // The callable is copied into the queued block and takes its arguments along, so a reported 42
    // seconds is still 42 when the block runs later.
    template <typename F>
    void run(F fn)
    {
        // The block captures its own QPointer instead of this, so it depends neither on the
        // delegate nor on the footer still existing. A footer destroyed in the meantime reads as
        // null and the call is dropped.
        QPointer<OLRedozivFooterViewController> footer = m_footer;
        OLQueue::main()->async([footer, fn] {
            if (footer)
                fn(footer.data());
        });
    }
    QPointer<OLRedozivFooterViewController> m_footer;
};

namespace {
OLButton *makeButton(const QString &image, const QString &name, QWidget *parent)
{
    auto cell = std::make_shared<OLImageThemeButtonCell>(OLZephylImages::image(image, OLColor::customGray4()));
    cell->setFillColor(Qt::white);
    cell->setHoverColor(OLColor::customGray1());
    auto *button = new OLButton(cell, parent);
    button->setObjectName(name);
    button->setFixedSize(28, 26);
    button->setFlat(true);
    return button;
}

// Changes a copy of the label's palette and font, so the other colours and font properties stay
// inherited. The step buttons later take over this font from the time label.
QLabel *makeLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, OLColor::customGray4());
    label->setPalette(palette);
    QFont font = label->font();
    font.setPixelSize(15);
    label->setFont(font);
    return label;
}
} // namespace

// The session is tested before it is moved from; null selects the shared Zephyl session.
OLRedozivFooterViewController::OLRedozivFooterViewController(QWidget *parent, std::shared_ptr<OLZephylPollingSession> session)
    : QWidget(parent), m_session(session ? std::move(session) : OLZephylPollingSession::sharedSession())
{
    setObjectName(QStringLiteral("OLRedozivFooterViewController"));
    // Both images are made once and kept, so changing between play and pause just swaps them.
    m_playImage = OLZephylImages::image(QStringLiteral("play"), OLColor::customGray4());
    m_pauseImage = OLZephylImages::image(QStringLiteral("pause"), OLColor::customGray4());

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 2, 14, 6);
    layout->setSpacing(6);

    m_countdownTimerView = new QWidget(this);
    m_countdownTimerView->setObjectName(QStringLiteral("countdownTimerView"));
    auto *countdown = new QHBoxLayout(m_countdownTimerView);
    countdown->setContentsMargins(0, 0, 0, 0);
    countdown->setSpacing(4);
    m_playPauseButton = makeButton(QStringLiteral("play"), QStringLiteral("playPauseButton"), m_countdownTimerView);
    // Flat text buttons, like every other control of the bar.
    auto flatTextCell = [] {
        // Each call makes a new cell, so the two step buttons do not share font or state.
        auto cell = std::make_shared<OLThemeButtonCell>();
        cell->setDrawsBackground(false);
        return cell;
    };
    m_subtractTimeButton = new OLButton(flatTextCell(), m_countdownTimerView);
    m_subtractTimeButton->setObjectName(QStringLiteral("subtractTimeButton"));
    m_subtractTimeButton->setText(QStringLiteral("−5"));
    m_subtractTimeButton->setFixedSize(36, 26);
    m_countdownTimeLabel = makeLabel(QString(), m_countdownTimerView);
    m_countdownTimeLabel->setObjectName(QStringLiteral("countdownTimeLabel"));
    m_countdownTimeLabel->setAlignment(Qt::AlignCenter);
    // The minimum width keeps "+5" from shifting while the digits change, as long as the text fits
    // in 54 pixels.
    m_countdownTimeLabel->setMinimumWidth(54);
    m_addTimeButton = new OLButton(flatTextCell(), m_countdownTimerView);
    m_addTimeButton->setObjectName(QStringLiteral("addTimeButton"));
    m_addTimeButton->setText(QStringLiteral("+5"));
    m_addTimeButton->setFixedSize(36, 26);
    // The steps read at the size of the time they change.
    for (OLButton *step : {m_subtractTimeButton, m_addTimeButton}) {
        step->cell()->setFont(m_countdownTimeLabel->font());
        step->setFont(m_countdownTimeLabel->font());
    }
    countdown->addWidget(m_playPauseButton);
    countdown->addWidget(m_subtractTimeButton);
    countdown->addWidget(m_countdownTimeLabel);
    countdown->addWidget(m_addTimeButton);
    layout->addWidget(m_countdownTimerView);
    // The stretch takes up the free width and pushes the anonymous indicator to the right edge.
    layout->addStretch(1);

    m_anonymousView = new QWidget(this);
    m_anonymousView->setObjectName(QStringLiteral("anonymousView"));
    auto *anonymous = new QHBoxLayout(m_anonymousView);
    anonymous->setContentsMargins(0, 0, 0, 0);
    anonymous->setSpacing(6);
    m_anonymousImageView = new QLabel(m_anonymousView);
    m_anonymousImageView->setPixmap(
        QPixmap::fromImage(OLZephylImages::image(QStringLiteral("anonymous"), OLColor::customGray4())));
    m_anonymousLabel = makeLabel(OLLocalizedString("Anonymous", "anonymous label"), m_anonymousView);
    m_anonymousLabel->setObjectName(QStringLiteral("anonymousLabel"));
    anonymous->addWidget(m_anonymousImageView);
    anonymous->addWidget(m_anonymousLabel);
    layout->addWidget(m_anonymousView);
    m_countdownTimerView->hide();
    m_anonymousView->hide();

    for (OLButton *button : {m_playPauseButton, m_subtractTimeButton, m_addTimeButton})
        connect(button, &QPushButton::clicked, this, [this, button] { buttonClicked(button); });

    // View loaded.
    m_delegate = std::make_shared<Delegate>(this);
    // Set once the controls exist, because the callbacks change the label and the play button.
    m_session->setCountdownDelegate(m_delegate);
    // Play is possible between startedCountdownTimer() and countdownTimerStopped(); before a poll
    // there is no countdown to pause.
    m_playPauseButton->setEnabled(false);
    setStoredCountdownTime(settingCountdownTime());
    if (auto prefs = OLSettingsController::sharedInstance()->userDefaultsObject()) {
        // Written on the main thread only: the change is moved there.
        QPointer<OLRedozivFooterViewController> self(this);
        // The observer captures a guarded pointer, checked when the queued block runs, so a change
        // that arrives while the footer is going away is ignored.
        m_settingObserver = prefs->addObserver(kZephylCountdownTimeKey, [self](const QString &) {
            OLQueue::main()->async([self] {
                if (self)
                    self->settingChanged();
            });
        });
    }
}

OLRedozivFooterViewController::~OLRedozivFooterViewController()
{
    // The preferences object is fetched again, as it is not kept here; the token from
    // addObserver() identifies the entry to remove.
    if (m_settingObserver)
        if (auto prefs = OLSettingsController::sharedInstance()->userDefaultsObject())
            prefs->removeObserver(m_settingObserver);
    m_delegate.reset();
}

qint64 OLRedozivFooterViewController::settingCountdownTime()
{
    auto settings = OLSettingsController::sharedInstance()->softwareSettings();
    // Without software settings the countdown starts from 60 seconds.
    return settings ? settings->zephylCountdownTime() : 60;
}

QString OLRedozivFooterViewController::countdownText(qint64 seconds)
{
    return countdownLabelText(seconds);
}

void OLRedozivFooterViewController::setStoredCountdownTime(qint64 seconds)
{
    // Stores and shows the time but does not write it to the settings. A stepped time therefore
    // lasts until the countdown stops or the setting changes.
    m_storedCountdownTime.store(seconds);
    showTime(seconds);
}

void OLRedozivFooterViewController::showTime(qint64 seconds) { m_countdownTimeLabel->setText(countdownText(seconds)); }

void OLRedozivFooterViewController::settingChanged() { setStoredCountdownTime(settingCountdownTime()); }

void OLRedozivFooterViewController::setCollapsed(bool collapsed)
{
    m_collapsed = collapsed;
    // Collapsing removes the word and leaves the image, so the indicator still shows in a narrow
    // bar.
    m_anonymousLabel->setHidden(collapsed);
    m_anonymousLabel->setText(collapsed ? QString() : OLLocalizedString("Anonymous", "anonymous label"));
}

void OLRedozivFooterViewController::updatePlayPauseImage()
{
    // The image shows what a press will do: pause while the countdown runs, play while it stands.
    if (auto cell = m_playPauseButton->cell())
        cell->setImage(m_session->countdownTimerRunning() ? m_pauseImage : m_playImage);
    m_playPauseButton->update();
}

void OLRedozivFooterViewController::buttonClicked(OLButton *sender)
{
    if (!sender)
        return;
    if (sender == m_playPauseButton) {
        // The session has to switch first, since the image is chosen from its running state.
        m_session->playPauseCountdownTimer();
        updatePlayPauseImage();
    } else if (sender == m_subtractTimeButton || sender == m_addTimeButton) {
        const qint64 step = sender == m_addTimeButton ? 5 : -5;
        // During a poll the session owns the time. The label is not touched here; it follows with
        // updatedCountdownTime().
        if (m_session->polling()) {
            if (step > 0)
                m_session->addCountdownTime();
            else
                m_session->subtractCountdownTime();
        } else {
            // The result stays between 0 and kCountdownTimeMaximum: 3 seconds minus 5 gives -2 and
            // is stored as 0, and a step up at the maximum changes nothing.
            setStoredCountdownTime(std::clamp<qint64>(storedCountdownTime() + step, 0, kCountdownTimeMaximum));
        }
        // Reported for both steps, in and out of a poll; play and pause presses are not reported.
        if (auto reporter = OLAnalyticsReporter::sharedReporter())
            reporter->logCountdownModified();
    }
}

void OLRedozivFooterViewController::startedCountdownTimer()
{
    updatePlayPauseImage();
    m_playPauseButton->setEnabled(true);
}

void OLRedozivFooterViewController::countdownTimerStopped()
{
    m_playPauseButton->setEnabled(false);
    // The play image is set directly instead of through updatePlayPauseImage(), so it does not
    // depend on what the session reports at this moment.
    if (auto cell = m_playPauseButton->cell())
        cell->setImage(m_playImage);
    m_playPauseButton->update();
    // Drops the remaining time and earlier steps, so the next poll starts from the setting again.
    setStoredCountdownTime(settingCountdownTime());
}

// Leaves the stored time alone, so storedCountdownTime() does not count down with the label.
void OLRedozivFooterViewController::updatedCountdownTime(qint64 countdownTime) { showTime(countdownTime); }
