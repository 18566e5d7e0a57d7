/*
 * Switches clicker support on and off and shows the state of the link with its receivers. Clicks
 * and notifications both end in updateClickerState(), which derives the whole page from the stored
 * flag, the controller's state and its last error. It hides all optional parts first and then
 * shows those that apply, so nothing from an earlier state remains. Receivers are not kept here
 * but read from the controller whenever they are needed.
 */
#include "BVSettings/Settings/ViewControllers/OLClickerSettingsViewController.h"

#include "BVClikra/Clikra/OLClikraController.h"
#include "BVClikra/Clikra/OLClikraNotifications.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVSettings/Settings/UI/OLReceiverChannelTableCellView.h"
#include "BVSettings/Settings/UI/OLReceiverTableHeaderCell.h"
#include "BVSettings/Settings/UI/OLSettingsPageBuilder.h"
#include "BVSettings/Settings/ViewControllers/OLSettingsNotifications.h"
#include "BVUI/UI/Views/OLTableHeaderView.h"
#include "platform/OLLocalizedString.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

// A controller that is not given is replaced by the shared one. Both are used without null checks
// from here on, so one of the two has to exist in each case.
OLClickerSettingsViewController::OLClickerSettingsViewController(QWidget *parent,
                                                                 std::shared_ptr<OLSettingsController> controller,
                                                                 std::shared_ptr<OLClikraController> clikraController)
    : QWidget(parent), m_controller(controller ? std::move(controller) : OLSettingsController::sharedInstance()),
      m_clikraController(clikraController ? std::move(clikraController) : OLClikraController::sharedController())
{
    setObjectName(QStringLiteral("clickerSettings"));
    OLSettingsPageBuilder::applyViewBackground(this);
    auto *layout = new QVBoxLayout(this);
    OLSettingsPageBuilder builder(layout);
    builder.addRadioGroup(OLLocalizedString("Clicker support"),
                          {{&m_enableYes, OLLocalizedString("On")}, {&m_enableNo, OLLocalizedString("Off")}});
    m_enableYes->setObjectName(QStringLiteral("enableClickerYesRadioButton"));
    m_enableNo->setObjectName(QStringLiteral("enableClickerNoRadioButton"));
    OLSettingsPageBuilder::applyTitleColor(m_enableYes);
    OLSettingsPageBuilder::applyTitleColor(m_enableNo);
    // clicked() is not emitted by setChecked(), so updateClickerState() can set the buttons
    // without starting or stopping the link. With toggled() each refresh that changes a button
    // would act like a user's choice.
    connect(m_enableYes, &QRadioButton::clicked, this, [this] { enableClickerRadioButtonClicked(m_enableYes); });
    connect(m_enableNo, &QRadioButton::clicked, this, [this] { enableClickerRadioButtonClicked(m_enableNo); });

    // Creates one wrapped text line below the previous ones. Error, warning and message have
    // separate labels because an error can be shown together with either of the others.
    const auto makeText = [this, layout](const char *name) {
        auto *label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(name));
        label->setWordWrap(true);
        layout->addWidget(label);
        return label;
    };
    m_errorTextField = makeText("errorTextField");
    m_warningTextField = makeText("warningTextField");
    m_messageTextField = makeText("messageTextField");

    m_receiverHeaderView = new QWidget(this);
    m_receiverHeaderView->setObjectName(QStringLiteral("receiverHeaderView"));
    auto *headerLayout = new QHBoxLayout(m_receiverHeaderView);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(0);
    // These titles stand outside the scroll area, so they stay in place while the rows scroll; the
    // table's own header is hidden in their favour.
    headerLayout->addWidget(new OLReceiverTableHeaderCell(OLLocalizedString("Receiver"), m_receiverHeaderView));
    headerLayout->addWidget(new OLReceiverTableHeaderCell(OLLocalizedString("Channel"), m_receiverHeaderView));
    layout->addWidget(m_receiverHeaderView);

    m_receiverScrollView = new QScrollArea(this);
    m_receiverScrollView->setObjectName(QStringLiteral("receiverScrollView"));
    m_receiverScrollView->setWidgetResizable(true);
    m_receiverTableView = new QTableWidget(0, 2);
    m_receiverTableView->setObjectName(QStringLiteral("receiverTableView"));
    m_receiverTableView->horizontalHeader()->hide();
    // Receiver names start where their column's title does.
    m_receiverTableView->setItemDelegate(new OLTableCellDelegate(m_receiverTableView));
    m_receiverTableView->verticalHeader()->hide();
    m_receiverTableView->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_receiverTableView->verticalHeader()->setDefaultSectionSize(kRowHeight);
    // Rows are never selected.
    m_receiverTableView->setSelectionMode(QAbstractItemView::NoSelection);
    m_receiverTableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The table was created without a parent; the scroll area takes ownership of it here.
    m_receiverScrollView->setWidget(m_receiverTableView);
    layout->addWidget(m_receiverScrollView);
    layout->addStretch();

    // The handlers touch widgets, so they are registered through the helper that moves them to the
    // main thread. The reset is among the names because it can change the stored flag that the
    // page depends on.
    for (const QString &name :
         {kNotificationClikraStatusUpdated, kNotificationClikraStateChanged, kNotificationClickerSettingsReset})
        m_observers.push_back(
            OLSettingsPageBuilder::observeOnMainThread(this, name, [this](const OLNotification &n) { notificationCallback(n); }));
    // Fills the page for the first time, without waiting for a notification. All widgets must
    // exist by now, since it touches each optional part and the table.
    updateClickerState();
}

OLClickerSettingsViewController::~OLClickerSettingsViewController() = default;

std::shared_ptr<OLSettingStorageProtocol> OLClickerSettingsViewController::storage() const
{
    // Asked for anew on every call, so settings replaced in the controller are picked up. The
    // result can be null, which updateClickerState() treats as support being off.
    const auto settings = m_controller->softwareSettings();
    return settings ? settings->settingStorage() : nullptr;
}

void OLClickerSettingsViewController::enableClickerRadioButtonClicked(QObject *sender)
{
    if (sender != m_enableYes && sender != m_enableNo)
        return;
    // Reading one button is enough for both senders: the group is exclusive, so when "Off" reports
    // its click, "On" is already unchecked.
    const bool on = m_enableYes->isChecked();
    // The flag is stored and sent to the server only when it differs from the stored one. It is
    // stored first, so that the storage already holds the new value when saveToServer() is called.
    if (const auto store = storage(); store && store->boolForKey(kSupportsClickersKey) != on) {
        store->setBool(on, kSupportsClickersKey);
        m_controller->saveToServer();
    }
    // Also on a click that changes nothing: it is how the user reconnects.
    if (on)
        m_clikraController->startClikra();
    else
        m_clikraController->stopClikra();
    // Refreshes at once, whether or not starting or stopping the link leads to a notification.
    updateClickerState();
}

// Counts the controller's receivers, not the table's rows, so the two can differ until the next
// reload.
int OLClickerSettingsViewController::numberOfRows() const { return int(m_clikraController->receivers().size()); }

void OLClickerSettingsViewController::notificationCallback(const OLNotification &notification)
{
    // Only the name matters: the payload is not read, because the refresh takes everything from
    // storage and the controller.
    if (notification.name == kNotificationClikraStatusUpdated || notification.name == kNotificationClikraStateChanged
        || notification.name == kNotificationClickerSettingsReset)
        updateClickerState();
}

// Works in a fixed order: hide all, settle the on/off button, show a lost link, then show what the
// state calls for. For example, connecting with a last error of joinTimeout shows both the
// reconnect text and "Connecting...", while connected with no receivers and no such error shows
// only the warning.
void OLClickerSettingsViewController::updateClickerState()
{
    // The casts give the list one element type; labels and scroll area would otherwise not deduce
    // to a common one.
    for (QWidget *view :
         {static_cast<QWidget *>(m_errorTextField), static_cast<QWidget *>(m_warningTextField),
          static_cast<QWidget *>(m_messageTextField), static_cast<QWidget *>(m_receiverScrollView), m_receiverHeaderView})
        view->setHidden(true);

    const auto store = storage();
    if (!store || !store->boolForKey(kSupportsClickersKey)) {
        m_enableNo->setChecked(true);
        // The table is still brought up to date, though its scroll area stays hidden while support
        // is off.
        reloadReceivers();
        return;
    }
    m_enableYes->setChecked(true);
    const OLControlErrorCode error = m_clikraController->lastServerErrorCode();
    const OLClikraState state = m_clikraController->state();
    // Set once the reconnect text is up. The disconnected states also reach the last branch below,
    // being neither connecting nor connected, and would otherwise have that text replaced by
    // "Unable to connect".
    bool errorShown = false;
    // Either source is enough: the state can already have moved on while the last error still
    // tells of a lost or refused link.
    if (state == OLClikraState::disconnected || state == OLClikraState::mobileResponsesDisconnected
        || error == OLControlErrorCode::disconnected || error == OLControlErrorCode::joinRejected
        || error == OLControlErrorCode::joinTimeout) {
        m_errorTextField->setText(
            OLLocalizedString("Clicker support has been disconnected. Please disable and then enable to reconnect."));
        m_errorTextField->setHidden(false);
        errorShown = true;
    }
    if (state == OLClikraState::connecting) {
        m_messageTextField->setText(OLLocalizedString("Connecting..."));
        m_messageTextField->setHidden(false);
    } else if (state == OLClikraState::connected) {
        const qsizetype count = m_clikraController->receivers().size();
        if (count > 0) {
            // The height follows the number of receivers, so three give 3 * kRowSpacing. It is
            // fixed, and therefore has to be set again on each refresh.
            m_receiverScrollViewHeight = int(count) * kRowSpacing;
            m_receiverScrollView->setFixedHeight(m_receiverScrollViewHeight);
            m_receiverScrollView->setHidden(false);
            m_receiverHeaderView->setHidden(false);
        } else {
            m_warningTextField->setText(OLLocalizedString("No receivers detected"));
            m_warningTextField->setHidden(false);
        }
    } else if (!errorShown) {
        m_errorTextField->setText(OLLocalizedString("Unable to connect"));
        m_errorTextField->setHidden(false);
    }
    // Runs for every state while support is on, so the table matches the controller even when its
    // scroll area is hidden.
    reloadReceivers();
}

void OLClickerSettingsViewController::reloadReceivers()
{
    // Each reload reads the list anew: the helper's status may have changed it.
    const QList<OLCKReceiver> receivers = m_clikraController->receivers();
    m_receiverTableView->clearContents();
    m_receiverTableView->setRowCount(int(receivers.size()));
    for (int row = 0; row < int(receivers.size()); ++row) {
        const OLCKReceiver &receiver = receivers.at(row);
        auto *serial = new QTableWidgetItem(receiver.serialNumber);
        // The table takes ownership of the item, so it is not deleted here.
        m_receiverTableView->setItem(row, 0, serial);
        auto *cell = new OLReceiverChannelTableCellView(m_clikraController);
        cell->setReceiver(receiver);
        // The table owns the cell from here on and deletes a widget that it replaces. Each cell
        // shares the page's clicker controller, so a channel picked in a row goes straight there
        // without passing through this page.
        m_receiverTableView->setCellWidget(row, 1, cell);
        m_receiverTableView->setRowHeight(row, kRowHeight);
    }
}
