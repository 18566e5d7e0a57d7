/*
 * Moves the update-check choice and the region between widgets and storage, along two separate
 * paths. The radio buttons are filled by loadSettings() at construction and on a reset
 * notification, and written back by saveSettings() on the saved notification. The region list is
 * rebuilt each time the page is shown, and popUpChanged() applies a pick without waiting for a
 * save. The software settings back the first path and the system settings the second.
 */
#include "BVSettings/Settings/ViewControllers/OLAdminSettingsViewController.h"

#include "BVDataObjects/Account/OLAccountInfo.h"
#include "BVDataObjects/Utilities/OLCrashReporter.h"
#include "BVDataObjects/Utilities/OLJsonCoding.h"
#include "BVDataObjects/Utilities/OLModuleConstants.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVSettings/Settings/UI/OLSettingsPageBuilder.h"
#include "BVSettings/Settings/ViewControllers/OLSettingsNotifications.h"
#include "BVWebService/WebServices/Regions/OLRegionsWebService.h"
#include "BVWebService/WebServices/Regions/OLServerURLs.h"
#include "platform/OLLocalizedString.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

// Lets a QVariant carry a region pointer, which is how each item of the region list keeps its
// region.
Q_DECLARE_METATYPE(OLRegionPtr)

OLAdminSettingsViewController::OLAdminSettingsViewController(QWidget *parent, std::shared_ptr<OLSettingsController> controller)
    : QWidget(parent)
{
    // Only the two settings objects are kept from the controller, not the controller itself.
    // Either may be null, and the methods that use them check for that.
    if (!controller)
        controller = OLSettingsController::sharedInstance();
    m_softwareSettings = controller->softwareSettings();
    m_systemSettings = controller->systemSettings();
    setObjectName(QStringLiteral("adminSettings"));

    OLSettingsPageBuilder::applyViewBackground(this);
    auto *layout = new QVBoxLayout(this);
    OLSettingsPageBuilder builder(layout);
    builder.addRadioGroup(OLLocalizedString("Check for updates automatically"),
                          {{&m_checkForUpdatesYes, OLLocalizedString("Yes")}, {&m_checkForUpdatesNo, OLLocalizedString("No")}});
    m_checkForUpdatesYes->setObjectName(QStringLiteral("checkForUpdatesYesRadioButton"));
    m_checkForUpdatesNo->setObjectName(QStringLiteral("checkForUpdatesNoRadioButton"));
    OLSettingsPageBuilder::applyTitleColor(m_checkForUpdatesYes);
    OLSettingsPageBuilder::applyTitleColor(m_checkForUpdatesNo);

    layout->addWidget(new QLabel(OLLocalizedString("Region"), this));
    m_regionPopUp = new QComboBox(this);
    m_regionPopUp->setObjectName(QStringLiteral("regionPopUp"));
    layout->addWidget(m_regionPopUp);
    m_regionWarningView = new QLabel(OLLocalizedString("Sign out to change the region."), this);
    m_regionWarningView->setObjectName(QStringLiteral("regionWarningView"));
    layout->addWidget(m_regionWarningView);
    layout->addStretch();
    // Only a user's pick changes the region; rebuilding the list does not.
    connect(m_regionPopUp, &QComboBox::activated, this, [this] { popUpChanged(m_regionPopUp); });

    // Has to come after the radio buttons are created, because it checks one of them. The region
    // list stays empty until the page is first shown.
    loadSettings(m_softwareSettings);

    m_resetObserver = OLSettingsPageBuilder::observeOnMainThread(this, kNotificationAdminSettingsReset,
                                                                 [this](const OLNotification &n) { notificationCallback(n); });
    m_savedObserver = OLSettingsPageBuilder::observeOnMainThread(this, kNotificationSettingsSaved,
                                                                 [this](const OLNotification &n) { notificationCallback(n); });
}

OLAdminSettingsViewController::~OLAdminSettingsViewController() = default;

void OLAdminSettingsViewController::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Done at every show, so a sign-in, a sign-out or newly loaded regions since the last time are
    // taken into account.
    viewWillAppear();
}

void OLAdminSettingsViewController::viewWillAppear()
{
    auto info = OLAccountInfo::sharedInfo();
    const bool signedIn = info && info->account();
    loadRegions();
    auto regions = OLRegionsWebService::sharedInstance();
    // A region can be picked only while no account is signed in and the regions have loaded. The
    // warning depends on the account alone, so a list that is disabled because nothing has loaded
    // shows no warning.
    m_regionPopUp->setEnabled(!signedIn && regions && regions->loadedRegions());
    m_regionWarningView->setVisible(signedIn);
}

void OLAdminSettingsViewController::loadRegions()
{
    // clear(), addItem() and setCurrentIndex() can each emit index changes; listeners should not
    // take a rebuild for a choice.
    const QSignalBlocker blocker(m_regionPopUp);
    m_regionPopUp->clear();
    const OLRegionPtr saved = m_systemSettings ? m_systemSettings->selectedRegion() : nullptr;
    auto service = OLRegionsWebService::sharedInstance();
    const QList<OLRegionPtr> regions = service ? service->regions() : QList<OLRegionPtr>();
    int selected = -1;
    for (const OLRegionPtr &region : regions) {
        if (!region)
            continue;
        m_regionPopUp->addItem(region->displayName(), QVariant::fromValue(region));
        // Matched by id, since the saved region and the listed one may be different objects. The
        // index comes from count() because skipped null regions would put a loop counter out of
        // step with the items.
        if (saved && saved->regionId() == region->regionId())
            selected = m_regionPopUp->count() - 1;
    }
    // Needed even when nothing matched: a combo box selects the first item added to it when empty,
    // and -1 undoes that, so no region looks chosen when none is saved.
    m_regionPopUp->setCurrentIndex(selected);
}

void OLAdminSettingsViewController::loadSettings(const OLSoftwareSettingsPtr &settings)
{
    // Without settings or storage the buttons are left as they are.
    if (!settings || !settings->settingStorage())
        return;
    const auto storage = settings->settingStorage();
    // Nothing stored and no default registered still means automatic checks.
    const bool autoCheck = storage->objectForKey(kAutoUpdateCheckKey) ? storage->boolForKey(kAutoUpdateCheckKey) : true;
    (autoCheck ? m_checkForUpdatesYes : m_checkForUpdatesNo)->setChecked(true);
}

void OLAdminSettingsViewController::popUpChanged(QObject *sender)
{
    if (sender != m_regionPopUp)
        return;
    // No selection gives an invalid QVariant, hence a null region, and the saved region and its
    // crash report tag are then removed.
    const QVariant data = m_regionPopUp->currentIndex() >= 0 ? m_regionPopUp->currentData() : QVariant();
    const OLRegionPtr region = data.canConvert<OLRegionPtr>() ? data.value<OLRegionPtr>() : nullptr;
    const auto storage = m_systemSettings ? m_systemSettings->settingStorage() : nullptr;
    auto reporter = OLCrashReporter::sharedReporter();
    if (region) {
        if (storage) {
            // Stored as JSON text, and only when the conversion yields one. Making the region
            // current and tagging it do not depend on that.
            if (const auto text = OLJsonCoding::jsonString(region->toJson()))
                storage->setString(*text, kSelectedRegionKey);
        }
        OLServerURLs::setCurrentRegion(region);
        if (reporter)
            reporter->setValue(region->displayName(), kCrashReportingTagRegion);
    } else {
        if (storage)
            storage->removeObject(kSelectedRegionKey);
        if (reporter)
            reporter->removeValue(kCrashReportingTagRegion);
    }
}

void OLAdminSettingsViewController::notificationCallback(const OLNotification &notification)
{
    if (notification.name == kNotificationAdminSettingsReset) {
        // The pointer form of any_cast answers null for another payload type instead of throwing,
        // so a reset without usable settings is ignored.
        if (const auto *settings = std::any_cast<OLSoftwareSettingsPtr>(&notification.object); settings && *settings)
            loadSettings(*settings);
    } else if (notification.name == kNotificationSettingsSaved) {
        saveSettings();
    }
}

void OLAdminSettingsViewController::saveSettings()
{
    const auto storage = m_softwareSettings ? m_softwareSettings->settingStorage() : nullptr;
    if (!storage)
        return;
    // The buttons are exclusive, so at most one branch writes. If neither is checked, as after a
    // load without storage, nothing is written.
    if (m_checkForUpdatesYes->isChecked())
        storage->setBool(true, kAutoUpdateCheckKey);
    else if (m_checkForUpdatesNo->isChecked())
        storage->setBool(false, kAutoUpdateCheckKey);
    // Read back from storage rather than from the buttons, so that the stored value or its default
    // decides when neither button is checked.
    const bool autoCheck = storage->objectForKey(kAutoUpdateCheckKey) ? storage->boolForKey(kAutoUpdateCheckKey) : true;
    // A skipped version is forgotten whenever the page is saved with checks off.
    if (!autoCheck)
        storage->removeObject(kIgnoreMacVersionUpdateKey);
}
