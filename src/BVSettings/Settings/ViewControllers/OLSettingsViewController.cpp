/*
 * Builds the settings window's content and routes its buttons. The constructor copies the
 * process-wide mode into m_mode, then adds one page per segment in the order of the OLSettingsTab
 * values, so a segment number doubles as a stack index. A click and selectSettingsTab both end in
 * segmentedControlChanged, which switches the page and remembers the last valid segment. The three
 * buttons share buttonClicked, which ends any field edit first and then reaches the pages by
 * notification, so Save has to post before it uploads.
 */
#include "BVSettings/Settings/ViewControllers/OLSettingsViewController.h"

#include "BVClikra/Clikra/OLClikraController.h"
#include "BVDataObjects/Account/OLAccountInfo.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVSettings/Settings/UI/OLSettingsPageBuilder.h"
#include "BVSettings/Settings/ViewControllers/OLAdminSettingsViewController.h"
#include "BVSettings/Settings/ViewControllers/OLClickerSettingsViewController.h"
#include "BVSettings/Settings/ViewControllers/OLPollingSettingsContainerViewController.h"
#include "BVSettings/Settings/ViewControllers/OLSettingsNotifications.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "BVUI/UI/Buttons/OLSegmentedControl.h"
#include "BVUI/UI/Buttons/OLThemeButtonCell.h"
#include "BVUI/UI/Views/OLCustomLineView.h"
#include "platform/OLLocalizedString.h"
#include "platform/OLNotificationCenter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <atomic>

namespace {

// A function-local static is initialised on first use, and thread-safely, so the mode can be read
// even while other statics are still being set up. It is zephyl until setSettingsMode is called.
std::atomic<OLSettingsMode> &modeStorage()
{
    static std::atomic<OLSettingsMode> mode{OLSettingsMode::zephyl};
    return mode;
}

// The button belongs to parent through Qt's ownership, so callers keep a plain pointer and do not
// delete it.
OLButton *makeButton(const QString &title, const QString &objectName, bool drawsBackground, QWidget *parent)
{
    auto cell = std::make_shared<OLThemeButtonCell>();
    cell->setDrawsBackground(drawsBackground);
    auto *button = new OLButton(cell, parent);
    // The cell draws the title in its own bold face: the button is sized for that face,
    // so the title never wraps or runs out of the button.
    button->setFont(cell->titleFont());
    button->setText(title);
    button->setObjectName(objectName);
    return button;
}

} // namespace

OLSettingsMode OLSettingsViewController::settingsMode() { return modeStorage().load(); }

// Affects windows built afterwards; an open one keeps the value it copied into m_mode.
void OLSettingsViewController::setSettingsMode(OLSettingsMode mode) { modeStorage().store(mode); }

// A null controller is replaced by the shared one. The mode is read once here, because the polling
// container and the hidden segment are built from it and are not rebuilt later.
OLSettingsViewController::OLSettingsViewController(QWidget *parent, std::shared_ptr<OLSettingsController> controller,
                                                   std::shared_ptr<OLClikraController> clikraController)
    : QWidget(parent), m_mode(settingsMode()),
      m_controller(controller ? std::move(controller) : OLSettingsController::sharedInstance()),
      m_clikraController(clikraController ? std::move(clikraController) : OLClikraController::sharedController())
{
    setObjectName(QStringLiteral("settingsViewController"));
    setWindowTitle(OLLocalizedString("Settings"));
    OLSettingsPageBuilder::applyViewBackground(this);
    auto *layout = new QVBoxLayout(this);

    m_segmentedControl = new OLSegmentedControl(this);
    m_segmentedControl->setObjectName(QStringLiteral("segmentedControl"));
    auto &cell = m_segmentedControl->cell();
    // Segments 0 to 2 match OLSettingsTab. A further tab needs a label here, a page at the same
    // index in m_tabView and a wider range in fromRawValueSettingsTab.
    cell.setSegmentCount(3);
    cell.setLabel(OLLocalizedString("Polling"), int(OLSettingsTab::polling));
    cell.setLabel(OLLocalizedString("Clickers"), int(OLSettingsTab::clickers));
    cell.setLabel(OLLocalizedString("Admin"), int(OLSettingsTab::admin));
    cell.setSelectedSegment(int(OLSettingsTab::polling));
    layout->addWidget(m_segmentedControl);
    connect(m_segmentedControl, &OLSegmentedControl::segmentSelected, this,
            [this](int segment) { segmentedControlChanged(segment); });

    m_tabView = new QStackedWidget(this);
    m_tabView->setObjectName(QStringLiteral("tabView"));
    // The polling page is added even in dashboard mode, where its segment is hidden: leaving it
    // out would move Clickers from index 1 to 0 and break the match with the segments. The pages
    // are created without a parent because addWidget hands them to the stack.
    m_pollingContainer = new OLPollingSettingsContainerViewController(m_mode, m_controller);
    m_tabView->addWidget(m_pollingContainer);
    m_tabView->addWidget(new OLClickerSettingsViewController(nullptr, m_controller, m_clikraController));
    m_tabView->addWidget(new OLAdminSettingsViewController(nullptr, m_controller));
    layout->addWidget(m_tabView, 1);

    auto *line = new OLCustomLineView(this);
    line->setFixedHeight(1);
    layout->addWidget(line);

    m_offlineWarning = new QLabel(OLLocalizedString("You are offline. Sign in to keep your settings with your account."), this);
    m_offlineWarning->setObjectName(QStringLiteral("offlineWarning"));
    m_offlineWarning->setWordWrap(true);
    layout->addWidget(m_offlineWarning);

    auto *buttons = new QHBoxLayout;
    // Close and Reset read as text in the theme colour; Save keeps the filled look.
    m_resetToDefaultsButton =
        makeButton(OLLocalizedString("Reset to defaults"), QStringLiteral("resetToDefaultsButton"), false, this);
    m_closeButton = makeButton(OLLocalizedString("Close"), QStringLiteral("closeButton"), false, this);
    m_saveButton = makeButton(OLLocalizedString("Save"), QStringLiteral("saveButton"), true, this);
    buttons->addWidget(m_resetToDefaultsButton);
    buttons->addStretch();
    buttons->addWidget(m_closeButton);
    buttons->addWidget(m_saveButton);
    layout->addLayout(buttons);
    // The loop copies the pointers, so it has to follow the three makeButton calls.
    for (OLButton *button : {m_closeButton, m_saveButton, m_resetToDefaultsButton})
        connect(button, &QPushButton::clicked, this, [this, button] { buttonClicked(button); });

    // Separators sit below every other view.
    for (OLCustomLineView *separator : findChildren<OLCustomLineView *>(Qt::FindDirectChildrenOnly))
        separator->lower();

    if (m_mode == OLSettingsMode::dashboard) {
        // The polling segment disappears: no label, no width, and it cannot be chosen.
        cell.setLabel(QString(), int(OLSettingsTab::polling));
        cell.setWidth(0, int(OLSettingsTab::polling));
        cell.setEnabled(false, int(OLSettingsTab::polling));
        cell.setSelectedSegment(int(OLSettingsTab::clickers));
    }
    // Read back from the cell: 1 in dashboard mode, otherwise 0. Setting the stack directly makes
    // page and segment agree before the first click.
    m_lastSegment = cell.selectedSegment();
    m_tabView->setCurrentIndex(m_lastSegment);
}

OLSettingsViewController::~OLSettingsViewController() = default;

// Checked at each show, so a window shown again after a sign-in drops the warning. Missing account
// info counts as offline.
void OLSettingsViewController::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    auto info = OLAccountInfo::sharedInfo();
    m_offlineWarning->setHidden(info && info->account());
}

// Selects a tab from code. The cell is changed directly, so the repaint and the page switch are
// requested here. Asking for polling in dashboard mode is ignored and the current tab stays.
void OLSettingsViewController::selectSettingsTab(OLSettingsTab tab)
{
    if (m_mode == OLSettingsMode::dashboard && tab == OLSettingsTab::polling)
        return;
    m_segmentedControl->cell().setSelectedSegment(int(toRawValue(tab)));
    m_segmentedControl->update();
    segmentedControlChanged(m_segmentedControl->cell().selectedSegment());
}

void OLSettingsViewController::segmentedControlChanged(int segment)
{
    if (m_mode == OLSettingsMode::dashboard && segment == int(OLSettingsTab::polling)) {
        // The hidden polling segment is disabled; a click on its spot changes nothing.
        m_segmentedControl->cell().setSelectedSegment(m_lastSegment);
        m_segmentedControl->update();
        return;
    }
    // An out-of-range number leaves the page and m_lastSegment alone, so m_lastSegment stays an
    // index that can be restored.
    if (segment < 0 || segment >= m_tabView->count())
        return;
    m_lastSegment = segment;
    m_tabView->setCurrentIndex(segment);
}

void OLSettingsViewController::endEditing()
{
    // A field being edited ends its editing first, so its page sees the final text.
    QWidget *focused = window() ? window()->focusWidget() : nullptr;
    // Focus outside this view, or no focus at all, is left as it is.
    if (!focused || !isAncestorOf(focused))
        return;
    // Emitted by hand because QLineEdit stays silent on losing focus when its validator rejects
    // the text, and that text would then miss its page's clamping. clearFocus may emit it again,
    // so handlers must tolerate running twice; clamping does, as a clamped value clamps to itself.
    if (auto *field = qobject_cast<QLineEdit *>(focused))
        Q_EMIT field->editingFinished();
    focused->clearFocus();
}

// The edit is ended for whichever button was clicked, since a click need not take the focus away
// from a text field.
void OLSettingsViewController::buttonClicked(QObject *sender)
{
    endEditing();
    if (sender == m_closeButton) {
        // Nothing is posted, so the Zephyl page stores nothing and its changes go with the window.
        closeWindow();
    } else if (sender == m_saveButton) {
        // The pages copy their controls into the settings on this notification; uploading first
        // would send the old values.
        OLNotificationCenter::defaultCenter().post(kNotificationSettingsSaved);
        m_controller->saveToServer();
        closeWindow();
    } else if (sender == m_resetToDefaultsButton) {
        // Resets the selected page only and leaves the window open. In dashboard mode the polling
        // case posts nothing.
        switch (m_segmentedControl->cell().selectedSegment()) {
        case int(OLSettingsTab::polling):
            if (m_mode == OLSettingsMode::powerPoint)
                OLNotificationCenter::defaultCenter().post(kNotificationPowerPointSettingsReset,
                                                           m_controller->defaultWebAddInSettings());
            else if (m_mode == OLSettingsMode::zephyl)
                OLNotificationCenter::defaultCenter().post(kNotificationZephylSettingsReset,
                                                           m_controller->defaultZephylSettings());
            break;
        case int(OLSettingsTab::clickers):
            resetClickerSettings();
            break;
        case int(OLSettingsTab::admin):
            OLNotificationCenter::defaultCenter().post(kNotificationAdminSettingsReset, m_controller->defaultAdminSettings());
            break;
        default:
            break;
        }
    }
}

// Unlike the polling reset, which only shows defaults until Save, this one changes the settings at
// once. Clikra then follows the support flag: false before and true after starts it, true then
// false stops it, and an unchanged flag leaves it alone.
void OLSettingsViewController::resetClickerSettings()
{
    // Fetches settings and storage anew on each call, so the second call reflects the reset even
    // if those objects were replaced. Missing settings or storage count as false.
    const auto supportsClickers = [this] {
        const auto settings = m_controller->softwareSettings();
        const auto storage = settings ? settings->settingStorage() : nullptr;
        return storage && storage->boolForKey(kSupportsClickersKey);
    };
    const bool before = supportsClickers();
    m_controller->resetClickerSettings();
    const bool after = supportsClickers();
    if (after != before) {
        if (after)
            m_clikraController->startClikra();
        else
            m_clikraController->stopClikra();
    }
    // Posted last, so a page that reloads on it finds the reset values in place.
    OLNotificationCenter::defaultCenter().post(kNotificationClickerSettingsReset);
}

void OLSettingsViewController::closeWindow()
{
    // As the content of a window (modal or a sheet on its parent), closing the window
    // ends its session; the modal window controller listens for the close.
    if (QWidget *top = window())
        top->close();
}
