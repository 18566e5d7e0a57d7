/*
 * Lists sessions that can be reclaimed in a two-column table and reconnects to the selected one.
 * setOrphanedSessions supplies the list, reloadTable copies it into the table row by row, and
 * refreshUI sets the buttons, check box and indicator from the selection and the busy flag.
 * Reclaim hands the chosen session to the web service; on success the clicker setting is saved if
 * it changed, a session-created notification is posted and the sheet closes, while a failure shows
 * an alert and leaves the sheet open. Row numbers serve as indexes into m_orphanedSessions, so
 * table and list must keep the same order.
 */
#include "BVMobileResponses/MobileResponses/OLMobileResponsesOrphanedSessionsViewController.h"

#include "BVAlert/Alerts/OLAlertHandler.h"
#include "BVDataObjects/Extensions/OLButtonExtensions.h"
#include "BVDataObjects/Extensions/OLColor.h"
#include "BVDataObjects/Extensions/OLDate.h"
#include "BVDataObjects/Utilities/OLModuleConstants.h"
#include "BVMobileResponses/MobileResponses/OLMobileResponsesCourseSelectionViewController.h"
#include "BVSettings/Settings/DataObjects/OLSoftwareSettings.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVUI/UI/Views/OLSpinningIndicator.h"
#include "BVUI/UI/Views/OLTableHeaderView.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "BVUI/UI/Buttons/OLThemeButtonCell.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "platform/OLLocalizedString.h"
#include "platform/OLQueue.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

OLMobileResponsesOrphanedSessionsViewController::OLMobileResponsesOrphanedSessionsViewController(QWidget *parent)
    : OLPaneViewController(parent)
{
    setObjectName(QStringLiteral("orphanedSessions"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(8);
    auto *title = makeTitleLabel(OLLocalizedString("Reclaim a Session", "orphaned sessions title"), this);
    layout->addWidget(title);
    auto *explanation =
        new QLabel(OLLocalizedString("These sessions lost their connection and are still held. Reclaim one to continue it.",
                                     "orphaned sessions explanation"),
                   this);
    explanation->setWordWrap(true);
    layout->addWidget(explanation);

    m_sessionTableView = new QTableWidget(0, 2, this);
    m_sessionTableView->setObjectName(QStringLiteral("sessionTableView"));
    OLTableHeaderView::install(m_sessionTableView);
    m_sessionTableView->setHorizontalHeaderLabels(
        {OLLocalizedString("Session ID", "session id column"), OLLocalizedString("Expires", "expiration time column")});
    // The header items carry the column identifiers, which reloadTable reads back to ask
    // tableViewTextFor for each cell. The visible labels are localized and could not serve as
    // keys.
    m_sessionTableView->horizontalHeaderItem(0)->setData(Qt::UserRole, kSessionIdColumn);
    m_sessionTableView->horizontalHeaderItem(1)->setData(Qt::UserRole, kExpirationTimeColumn);
    m_sessionTableView->horizontalHeader()->setStretchLastSection(true);
    m_sessionTableView->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_sessionTableView->verticalHeader()->hide();
    m_sessionTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_sessionTableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_sessionTableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_sessionTableView->setMinimumSize(420, 140);
    layout->addWidget(m_sessionTableView);

    m_enableClickersCheckBox = new QCheckBox(OLLocalizedString("Enable clickers", "enable clickers check box"), this);
    m_enableClickersCheckBox->setObjectName(QStringLiteral("enableClickersCheckBox"));
    layout->addWidget(m_enableClickersCheckBox);
    layout->addSpacing(8);

    auto *buttons = new QHBoxLayout();
    m_progressIndicator = new OLSpinningIndicator(this);
    m_progressIndicator->setObjectName(QStringLiteral("progressIndicator"));
    QSizePolicy keep = m_progressIndicator->sizePolicy();
    // Reserves the indicator's space even while it is hidden, so the button row does not change
    // its layout when it appears.
    keep.setRetainSizeWhenHidden(true);
    m_progressIndicator->setSizePolicy(keep);
    buttons->addWidget(m_progressIndicator);
    buttons->addStretch(1);
    m_ignoreButton = makeButton(QString(), this);
    m_ignoreButton->setText(OLLocalizedString("Ignore", "ignore button"));
    m_ignoreButton->setObjectName(QStringLiteral("ignoreButton"));
    buttons->addWidget(m_ignoreButton);
    m_reclaimButton = makeButton(QString(), this);
    m_reclaimButton->setText(OLLocalizedString("Reclaim", "reclaim button"));
    m_reclaimButton->setObjectName(QStringLiteral("reclaimButton"));
    buttons->addWidget(m_reclaimButton);
    layout->addLayout(buttons);

    for (QPushButton *button : {m_ignoreButton, m_reclaimButton})
        connect(button, &QPushButton::clicked, this, [this, button] { buttonClicked(button); });
    connect(m_sessionTableView, &QTableWidget::itemSelectionChanged, this, [this] { tableViewSelectionDidChange(); });
}

void OLMobileResponsesOrphanedSessionsViewController::viewDidLoad()
{
    OLPaneViewController::viewDidLoad();
    applyPaneBackground();
    makeSecondaryButton(m_ignoreButton);
    // The box starts from the stored setting; its state is written back only after a successful
    // reclaim, so ticking it and pressing Ignore changes nothing.
    m_enableClickersCheckBox->setChecked(OLSettingsController::sharedInstance()->softwareSettings()->supportsClickers());
    OLButtonExtensions::setTitleColor(m_enableClickersCheckBox, OLColor::customTextColor());
    reloadTable();
    refreshUI(false);
}

void OLMobileResponsesOrphanedSessionsViewController::setOrphanedSessions(const QList<OLPXActiveSession> &sessions)
{
    m_orphanedSessions = sessions;
    // Before the view has loaded the list is only stored, and viewDidLoad fills the table from it.
    // Afterwards the current busy flag is passed on, so a new list does not end the busy state.
    if (isViewLoaded()) {
        reloadTable();
        refreshUI(m_busy);
    }
}

int OLMobileResponsesOrphanedSessionsViewController::numberOfRows() const { return int(m_orphanedSessions.size()); }

std::optional<QString> OLMobileResponsesOrphanedSessionsViewController::tableViewTextFor(const QString &column, int row) const
{
    // A row outside the list gives no text, so an empty list is never indexed.
    if (row < 0 || row >= m_orphanedSessions.size())
        return std::nullopt;
    const OLPXActiveSession &session = m_orphanedSessions.at(row);
    if (column == kSessionIdColumn)
        return session.sessionId;
    // A session without a clean-up time falls through to the empty result, and its cell stays
    // blank.
    if (column == kExpirationTimeColumn && session.cleanUpTime)
        return OLDate::formattedDateTime(*session.cleanUpTime);
    return std::nullopt;
}

void OLMobileResponsesOrphanedSessionsViewController::reloadTable()
{
    // Clearing the table can change the selection, which would run tableViewSelectionDidChange and
    // its refreshUI(false), resetting m_busy before setOrphanedSessions passes it on. As the
    // signal is held back, callers must call refreshUI themselves afterwards.
    const QSignalBlocker blocker(m_sessionTableView);
    m_sessionTableView->clearContents();
    const int rows = numberOfRows();
    m_sessionTableView->setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < m_sessionTableView->columnCount(); ++column) {
            const QString identifier = m_sessionTableView->horizontalHeaderItem(column)->data(Qt::UserRole).toString();
            auto *item = new QTableWidgetItem();
            if (const auto text = tableViewTextFor(identifier, row))
                item->setText(*text);
            // The table takes ownership of the item and deletes one it replaces.
            m_sessionTableView->setItem(row, column, item);
        }
    }
    // After a refill the same row may stand for another session, so an earlier selection must not
    // carry over.
    m_sessionTableView->clearSelection();
}

void OLMobileResponsesOrphanedSessionsViewController::tableViewSelectionDidChange() { refreshUI(false); }

// Records the busy state and applies it to the controls. Reclaim needs both an idle pane and a
// selected row: with no selection, refreshUI(false) enables Ignore but leaves Reclaim off.
void OLMobileResponsesOrphanedSessionsViewController::refreshUI(bool shouldDisable)
{
    m_busy = shouldDisable;
    const QList<QTableWidgetSelectionRange> ranges = m_sessionTableView->selectedRanges();
    m_reclaimButton->setEnabled(!shouldDisable && !ranges.isEmpty());
    m_ignoreButton->setEnabled(!shouldDisable);
    // The check box is held in a QPointer, which turns null if the widget is deleted.
    if (m_enableClickersCheckBox)
        m_enableClickersCheckBox->setEnabled(!shouldDisable);
    if (shouldDisable)
        m_progressIndicator->startAnimation();
    else
        m_progressIndicator->stopAnimation();
}

void OLMobileResponsesOrphanedSessionsViewController::endSheet()
{
    // Closes the enclosing window only; a pane that is itself the top-level window stays open.
    if (window() != this)
        window()->close();
}

void OLMobileResponsesOrphanedSessionsViewController::buttonClicked(QObject *sender)
{
    if (sender == m_ignoreButton) {
        endSheet();
        return;
    }
    if (sender != m_reclaimButton)
        return;
    const QList<QTableWidgetSelectionRange> ranges = m_sessionTableView->selectedRanges();
    if (ranges.isEmpty())
        return;
    // Single selection of whole rows leaves one range, so its top row is the chosen session's
    // index. The bounds check below guards the list access in case table and list differ in
    // length.
    const int row = ranges.first().topRow();
    if (row < 0 || row >= m_orphanedSessions.size())
        return;
    refreshUI(true);
    // Read now and captured by value, so the completion uses the choice made at the press and
    // needs no access to the widget.
    const bool clickersWanted = m_enableClickersCheckBox && m_enableClickersCheckBox->isChecked();
    QPointer<OLMobileResponsesOrphanedSessionsViewController> self = this;
    OLMobileResponsesWebService::sharedInstance()->reclaimOrphanedSession(
        m_orphanedSessions.at(row), [self, clickersWanted](bool success) {
            if (!success) {
                // The alert appears even if the pane has gone. The pane is tested after it, since
                // it may be destroyed while the alert is open.
                OLQueue::main()->async([self] {
                    OLAlertHandler::showAlert(kAppName, OLLocalizedString("There was an error connecting to the session.",
                                                                          "error message when reclaiming a session"));
                    if (self)
                        self->refreshUI(false);
                });
                return;
            }
            auto controller = OLSettingsController::sharedInstance();
            auto settings = controller->softwareSettings();
            // Saves only a real change: with the setting off and the box ticked it is switched on
            // and sent to the server, while with both on nothing is sent.
            if (settings->supportsClickers() != clickersWanted) {
                settings->setSupportsClickers(clickersWanted);
                controller->saveToServer();
            }
            // Posted before the hop to the main queue and without testing the pane, so observers
            // hear of the new session even if the sheet was closed meanwhile.
            OLNotificationCenter::defaultCenter().post(kMobileResponseSessionCreated);
            OLQueue::main()->async([self] {
                if (!self)
                    return;
                self->refreshUI(false);
                self->endSheet();
            });
        });
}
