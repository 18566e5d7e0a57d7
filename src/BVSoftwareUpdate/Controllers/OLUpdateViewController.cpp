/*
 * Shows the content of the update window and drives the updater behind it. m_updateStatus decides
 * what is visible: the check, the offer, the buttons and the end of a download change it and then
 * call updateUIFromState(), which sets labels, buttons and bar. The updater's answers are posted
 * to the main queue with a QPointer to the view, so they are dropped once it is gone. Starting or
 * cancelling a download also counts m_download up, which makes answers to earlier downloads
 * recognisable.
 */
#include "BVSoftwareUpdate/Controllers/OLUpdateViewController.h"

#include "BVDataObjects/Account/OLAccountInfo.h"
#include "BVDataObjects/Extensions/OLColor.h"
#include "BVDataObjects/Logger/OLLogger.h"
#include "BVDataObjects/Utilities/OLGlobalPaths.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVUI/UI/Buttons/OLThemeButtonCell.h"
#include "platform/OLLocalizedString.h"
#include "platform/OLQueue.h"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

#include <atomic>
#include <cmath>

namespace {

const QString kComponent = QStringLiteral("OLUpdateViewController");
constexpr int kProgressSteps = 1000;

// Created on first use, so it exists even for a caller that runs during static initialisation.
// Being atomic, it can be set and read from different threads without a data race.
std::atomic<OLUpdateMode> &modeStorage()
{
    static std::atomic<OLUpdateMode> mode{OLUpdateMode::powerPoint};
    return mode;
}

OLButton *makeButton(const QString &title, const QString &objectName, QWidget *parent)
{
    auto cell = std::make_shared<OLThemeButtonCell>();
    auto *button = new OLButton(cell, parent);
    // The cell draws its title in its own bold face: size the button for that face.
    button->setFont(cell->titleFont());
    button->setText(title);
    button->setObjectName(objectName);
    button->setMinimumSize(80, 30);
    return button;
}

QLabel *makeLabel(const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, OLColor::customTextColor());
    label->setPalette(palette);
    return label;
}

} // namespace

// Moves the updater's progress to the window, which may be gone by then.
class OLUpdateViewController::UpdaterDelegate : public OLSoftwareUpdaterDelegate {
public:
    explicit UpdaterDelegate(OLUpdateViewController *owner) : m_owner(owner) {}
    void downloadProgressUpdated(qint64 bytesReceived, qint64 totalBytes) override
    {
        // The task takes a copy of the guarded pointer instead of this, because the delegate
        // itself may be gone when the task runs. The null check happens on the main thread, where
        // the view is also destroyed, so the view cannot vanish between the check and the call.
        QPointer<OLUpdateViewController> owner = m_owner;
        OLQueue::main()->async([owner, bytesReceived, totalBytes] {
            if (owner)
                owner->downloadProgressUpdated(bytesReceived, totalBytes);
        });
    }

private:
    QPointer<OLUpdateViewController> m_owner;
};

OLUpdateMode OLUpdateViewController::updateMode() { return modeStorage().load(); }

void OLUpdateViewController::setUpdateMode(OLUpdateMode mode) { modeStorage().store(mode); }

// The order of the steps matters. viewDidLoad() uses the cancel button and the organization label,
// and updateUIFromState() needs all the controls plus the m_showsOrganizationNote that
// viewDidLoad() works out. The view starts in checkingForUpdates with the animated bar, but no
// check runs until showCheckForUpdates() is called.
OLUpdateViewController::OLUpdateViewController(QWidget *parent)
    : QWidget(parent), m_softwareUpdater(OLSoftwareUpdater::create(OLGlobalPaths::softwareUpdatePath()))
{
    setObjectName(QStringLiteral("OLUpdateViewController"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);

    m_updateAvailableLabel = makeLabel(QStringLiteral("updateAvailableLabel"), this);
    m_updateAvailableLabel->setText(OLLocalizedString("A new version of Brevano web is available!", "update available heading"));
    QFont heading = m_updateAvailableLabel->font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 1.25);
    m_updateAvailableLabel->setFont(heading);
    layout->addWidget(m_updateAvailableLabel);

    m_messageLabel = makeLabel(QStringLiteral("messageLabel"), this);
    // Two lines are reserved so that changing between a short message and one that wraps does not
    // shift the controls below.
    m_messageLabel->setMinimumHeight(m_messageLabel->fontMetrics().lineSpacing() * 2);
    m_messageLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(m_messageLabel);

    m_progressIndicator = new QProgressBar(this);
    m_progressIndicator->setObjectName(QStringLiteral("progressIndicator"));
    m_progressIndicator->setTextVisible(false);
    layout->addWidget(m_progressIndicator);

    m_organizationLabel = makeLabel(QStringLiteral("organizationLabel"), this);
    m_organizationLabel->setText(
        OLLocalizedString("If your organization installs software for you, please ask your administrator to install this update.",
                          "organization update note"));
    QFont note = m_organizationLabel->font();
    note.setPointSizeF(note.pointSizeF() * 0.9);
    m_organizationLabel->setFont(note);
    layout->addWidget(m_organizationLabel);

    layout->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancelButton = makeButton(OLLocalizedString("Cancel", "button text"), QStringLiteral("cancelButton"), this);
    m_updateButton = makeButton(OLLocalizedString("Install Update", "update button title"), QStringLiteral("updateButton"), this);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_updateButton);
    layout->addLayout(buttons);

    // Each handler passes its own button, because buttonClicked() tells the two apart by pointer
    // and ignores any other sender.
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { buttonClicked(m_cancelButton); });
    connect(m_updateButton, &QPushButton::clicked, this, [this] { buttonClicked(m_updateButton); });
    viewDidLoad();
    updateUIFromState();
}

OLUpdateViewController::~OLUpdateViewController()
{
    // A download nobody watches any more is of no use; a started update runs on.
    if (m_updateStatus == OLUpdateCheckStatus::downloadingUpdate)
        m_softwareUpdater->cancelDownload();
    // Gives up the view's share of the delegate. Progress already queued finds its QPointer null
    // and does nothing.
    m_delegate.reset();
}

void OLUpdateViewController::viewDidLoad()
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, OLColor::customViewBackground());
    setPalette(palette);
    // A child widget does not paint its own Window colour unless this is on.
    setAutoFillBackground(true);
    if (auto cell = std::dynamic_pointer_cast<OLThemeButtonCell>(m_cancelButton->cell()))
        cell->setDrawsBackground(false);
    // The member keeps the delegate alive as long as the view, whatever kind of reference the
    // updater holds.
    m_delegate = std::make_shared<UpdaterDelegate>(this);
    m_softwareUpdater->setDelegate(m_delegate);
    // There are three cases: an account with an organization name shows the note, an account with
    // an empty name hides it, and without an account the flag keeps its initial true.
    if (const auto account = OLAccountInfo::sharedInfo()->account())
        m_showsOrganizationNote = !account->organizationName().isEmpty();
    m_organizationLabel->setVisible(m_showsOrganizationNote && m_updateStatus == OLUpdateCheckStatus::updateAvailable);
}

void OLUpdateViewController::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Only a show made by the program counts as appearing.
    if (!event->spontaneous())
        viewWillAppear();
}

void OLUpdateViewController::viewWillAppear()
{
    // An entry that a check of this window found before it appeared stays: only the
    // caller's own entry replaces it.
    if (m_autoUpdateAvailable)
        m_softwareUpdater->setCurrentUpdate(m_autoUpdateAvailable);
}

// Moves to the checking state before asking the updater, so that the bar is already running while
// the answer is awaited. The callback may come on another thread, so it touches the view only
// inside the task on the main queue.
void OLUpdateViewController::showCheckForUpdates()
{
    m_updateStatus = OLUpdateCheckStatus::checkingForUpdates;
    updateUIFromState();
    QPointer<OLUpdateViewController> self(this);
    m_softwareUpdater->checkForUpdates(nullptr, [self](OLSoftwareUpdateCheckStatus result) {
        OLQueue::main()->async([self, result] {
            if (!self)
                return;
            switch (result) {
            case OLSoftwareUpdateCheckStatus::noUpdateAvailable:
                self->m_updateStatus = OLUpdateCheckStatus::noUpdateAvailable;
                break;
            case OLSoftwareUpdateCheckStatus::updateAvailable:
                self->m_updateStatus = OLUpdateCheckStatus::updateAvailable;
                break;
            case OLSoftwareUpdateCheckStatus::error:
                self->m_updateStatus = OLUpdateCheckStatus::error;
                break;
            // The status stays as it is, so a window that is still checking goes on showing the
            // check.
            case OLSoftwareUpdateCheckStatus::unknown:
                break;
            }
            self->updateUIFromState();
        });
    });
}

void OLUpdateViewController::showUpdateAvailable()
{
    // Makes the offer without a check. The updater receives the caller's entry only when the
    // window is shown, through viewWillAppear(), so the entry has to be set before that.
    m_updateStatus = OLUpdateCheckStatus::updateAvailable;
    updateUIFromState();
}

void OLUpdateViewController::downloadProgressUpdated(qint64 bytesReceived, qint64 totalBytes)
{
    // Progress from UpdaterDelegate is already on the main thread here; this branch moves calls
    // made directly from another thread. The status is tested only after the move, as it belongs
    // to the main thread.
    if (!OLQueue::isMainThread()) {
        QPointer<OLUpdateViewController> self(this);
        OLQueue::main()->async([self, bytesReceived, totalBytes] {
            if (self)
                self->downloadProgressUpdated(bytesReceived, totalBytes);
        });
        return;
    }
    // Progress of a download the user cancelled may still be on its way.
    if (m_updateStatus != OLUpdateCheckStatus::downloadingUpdate)
        return;
    setProgress(0, double(totalBytes), double(bytesReceived));
}

void OLUpdateViewController::buttonClicked(QAbstractButton *sender)
{
    const auto settings = OLSettingsController::sharedInstance();
    if (sender && sender == m_cancelButton.data()) {
        // Turning down an entry that the caller supplied records its version as one to ignore,
        // even when the click only stops a download. Without such an entry, as when the offer came
        // from this window's own check, the setting is left alone.
        if (m_autoUpdateAvailable) {
            settings->softwareSettings()->setIgnoreMacVersionUpdate(m_autoUpdateAvailable->version()->stringVersion());
            settings->saveToServer();
        }
        if (m_updateStatus == OLUpdateCheckStatus::downloadingUpdate) {
            // Counting up makes the cancelled download's number stale. If download 1 is running,
            // cancelling sets m_download to 2, so a completion that still carries 1 is dropped by
            // downloadFinished(); the next start takes 3.
            ++m_download;
            m_softwareUpdater->cancelDownload();
            // Cancelling a download returns to the offer and leaves the window open; closing it
            // takes a second click.
            m_updateStatus = OLUpdateCheckStatus::updateAvailable;
            updateUIFromState();
            return;
        }
        if (QWidget *w = window())
            w->close();
        return;
    }
    if (!sender || sender != m_updateButton.data())
        return;

    // Choosing to install withdraws any earlier decision to ignore a version. This happens before
    // the status is looked at, so it holds for the download click and for the later start click
    // alike.
    settings->softwareSettings()->setIgnoreMacVersionUpdate(std::nullopt);
    settings->saveToServer();
    // The same button serves two steps: in updateAvailable it downloads, in updateDownloaded it
    // starts the update. In other states a click reaches neither.
    if (m_updateStatus == OLUpdateCheckStatus::updateDownloaded) {
        m_softwareUpdater->startUpdateProcess();
    } else if (m_updateStatus == OLUpdateCheckStatus::updateAvailable) {
        // The status has to change before the download begins, because progress and completion are
        // ignored in any state but downloadingUpdate.
        m_updateStatus = OLUpdateCheckStatus::downloadingUpdate;
        updateUIFromState();
        // The callback keeps this number by value, while m_download may move on before the answer
        // arrives.
        const quint64 download = ++m_download;
        QPointer<OLUpdateViewController> self(this);
        m_softwareUpdater->downloadUpdate([self, download](bool success) {
            OLQueue::main()->async([self, download, success] {
                if (self)
                    self->downloadFinished(download, success);
            });
        });
    }
}

void OLUpdateViewController::downloadFinished(quint64 download, bool success)
{
    // The number rejects an answer to an earlier download; the status rejects one that arrives
    // after the view has left the download for another reason, such as a call of
    // setUpdateStatus().
    if (download != m_download || m_updateStatus != OLUpdateCheckStatus::downloadingUpdate)
        return;
    if (!success) {
        // Logged only: the window stays on the download, and Cancel goes back to the offer.
        if (const auto &logger = OLLogger::sharedLogger())
            logger->logMessage(QStringLiteral("Error downloading update"), kComponent, OLLogLevel::error);
        return;
    }
    m_updateStatus = OLUpdateCheckStatus::updateDownloaded;
    updateUIFromState();
}

// Applies m_updateStatus to the controls; setUpdateStatus() alone changes nothing on screen until
// this runs. It does more than display: outside powerPoint mode, reaching updateDownloaded also
// starts the update, and a repeated call in that state calls startUpdateProcess() again.
void OLUpdateViewController::updateUIFromState()
{
    const QString cancel = OLLocalizedString("Cancel", "button text");
    const QString close = OLLocalizedString("Close", "button text");
    // The note asks members to have the offered update installed for them: it
    // belongs to the offer, not to checks, downloads or errors.
    if (m_updateStatus != OLUpdateCheckStatus::updating)
        m_organizationLabel->setVisible(m_showsOrganizationNote && m_updateStatus == OLUpdateCheckStatus::updateAvailable);
    switch (m_updateStatus) {
    case OLUpdateCheckStatus::checkingForUpdates:
        showIndeterminateProgress();
        m_updateButton->hide();
        m_updateAvailableLabel->hide();
        m_messageLabel->setText(OLLocalizedString("Checking for updates...", "software update check progress text"));
        m_cancelButton->setText(cancel);
        break;
    // The heading is not touched here or under error, because both results follow a check, and the
    // checking state has already hidden it.
    case OLUpdateCheckStatus::noUpdateAvailable:
        stopProgress();
        m_updateButton->hide();
        m_messageLabel->setText(OLLocalizedString("You're up to date!", "no software update available"));
        m_cancelButton->setText(close);
        break;
    case OLUpdateCheckStatus::updateAvailable:
        stopProgress();
        m_updateButton->show();
        m_updateAvailableLabel->show();
        m_messageLabel->setText(OLLocalizedString("Do you want to download and install the update?", "update available text"));
        m_cancelButton->setText(close);
        break;
    case OLUpdateCheckStatus::downloadingUpdate:
        showDeterminateProgress();
        m_updateButton->hide();
        m_updateAvailableLabel->hide();
        m_messageLabel->setText(OLLocalizedString("Downloading update...", "update download progress text"));
        m_cancelButton->setText(cancel);
        break;
    case OLUpdateCheckStatus::updateDownloaded:
        stopProgress();
        m_updateButton->show();
        m_cancelButton->setText(close);
        // In powerPoint mode nothing starts here. The button shown above stays available, and its
        // click reaches startUpdateProcess() through buttonClicked(). The mode is read at this
        // moment, so it has to be set before the download ends.
        if (updateMode() == OLUpdateMode::powerPoint) {
            m_messageLabel->setText(
                OLLocalizedString("Your update has been downloaded. Please exit PowerPoint to update Brevano web.",
                                  "software update downloaded text"));
        } else {
            m_messageLabel->clear();
            m_softwareUpdater->startUpdateProcess();
        }
        break;
    // Leaves the controls as the previous state set them, which is why the organization note is
    // exempted above as well.
    case OLUpdateCheckStatus::updating:
        break;
    case OLUpdateCheckStatus::error:
        stopProgress();
        m_updateButton->hide();
        m_messageLabel->setText(
            OLLocalizedString("An error occured while checking for a software update.", "software update error"));
        m_cancelButton->setText(close);
        break;
    }
}

void OLUpdateViewController::showIndeterminateProgress()
{
    // A range of nothing is Qt's animating, indeterminate bar.
    m_progressIndicator->setRange(0, 0);
    m_progressIndicator->show();
}

void OLUpdateViewController::showDeterminateProgress()
{
    // A range of 0 to 1 with value 0 gives an empty bar until the first progress report brings the
    // real byte counts.
    setProgress(0.0, 1.0, 0.0);
    m_progressIndicator->show();
}

void OLUpdateViewController::stopProgress()
{
    // A finite range ends the busy animation that showIndeterminateProgress() may have left. The
    // recorded minimum, maximum and value are not reset.
    m_progressIndicator->setRange(0, kProgressSteps);
    m_progressIndicator->hide();
}

// Records the values exactly as given, then maps them onto the bar's fixed steps. For 500000 of
// 2000000 bytes the fraction is 0.25 and the bar stands at 250.
void OLUpdateViewController::setProgress(double minimum, double maximum, double value)
{
    m_progressMinimum = minimum;
    m_progressMaximum = maximum;
    m_progressValue = value;
    // Set on each call because the bar may still have the range 0 to 0 of the indeterminate
    // display.
    m_progressIndicator->setRange(0, kProgressSteps);
    const double span = maximum - minimum;
    // A span of zero or less, as with a total of 0 bytes, gives an empty bar instead of a division
    // by zero. A value above the maximum is held at 1.0, so the bar stops at 1000.
    const double fraction = span > 0 ? std::clamp((value - minimum) / span, 0.0, 1.0) : 0.0;
    m_progressIndicator->setValue(int(std::lround(fraction * kProgressSteps)));
}
