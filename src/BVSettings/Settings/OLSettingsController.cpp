/*
 * Ties the process's settings together: a storage for defaults and resets, a fixed system settings
 * object and a replaceable software settings object, each with a storage pointer of its own. That
 * is why a group change is pushed to three places and why swapping one storage does not touch the
 * others. Uploads pass the current software settings to the gateway, and a load applies the
 * decoded values before the new object takes the old one's place. Resets remove stored values
 * instead of writing defaults, so they depend on registerDefaults() having run.
 */
#include "BVSettings/Settings/OLSettingsController.h"

#include "BVDataObjects/Account/OLAccountInfo.h"
#include "BVSettings/Settings/SettingStorageObjects/OLMemorySettingStorage.h"
#include "BVSettings/Settings/SettingStorageObjects/OLSettingStorage.h"
#include "BVWebService/WebServices/OLGatewayAPIWebService.h"

std::shared_ptr<OLSettingsController> OLSettingsController::sharedInstance()
{
    // Leaked on purpose: nothing runs during static destruction.
    static auto *instance = new std::shared_ptr<OLSettingsController>(std::make_shared<OLSettingsController>());
    return *instance;
}

OLSettingsController::OLSettingsController()
    : m_settingStorage(std::make_shared<OLSettingStorage>()), m_systemSettings(std::make_shared<OLSystemSettings>()),
      m_softwareSettings(std::make_shared<OLSoftwareSettings>())
{}

void OLSettingsController::setSettingStorage(const std::shared_ptr<OLSettingStorageProtocol> &storage)
{
    // Null is ignored, so settingStorage() can be dereferenced without a check.
    if (storage)
        m_settingStorage.store(storage);
}

void OLSettingsController::setSoftwareSettings(const std::shared_ptr<OLSoftwareSettings> &settings)
{
    if (settings)
        m_softwareSettings.store(settings);
}

QString OLSettingsController::settingsGroup() const
{
    std::lock_guard lock(m_groupMutex);
    return m_settingsGroup;
}

void OLSettingsController::setSettingsGroup(const QString &group)
{
    {
        // The lock covers only the controller's own copy of the name and is released before the
        // storages, which take locks of their own, are called.
        std::lock_guard lock(m_groupMutex);
        m_settingsGroup = group;
    }
    settingStorage()->setSettingsGroup(group);
    m_systemSettings->settingStorage()->setSettingsGroup(group);
    softwareSettings()->settingStorage()->setSettingsGroup(group);
}

std::shared_ptr<OLPreferences> OLSettingsController::userDefaultsObject() const
{
    // OLSettingStorage can switch to another preferences object when its group is set, so a
    // pointer fetched before setSettingsGroup() may no longer be the one in use.
    if (const auto storage = std::dynamic_pointer_cast<OLSettingStorage>(settingStorage()))
        return storage->userDefaults();
    return nullptr;
}

void OLSettingsController::setSettingStorageOfSettings(const std::shared_ptr<OLSettingStorageProtocol> &storage)
{
    if (!storage)
        return;
    softwareSettings()->setSettingStorage(storage);
    m_systemSettings->setSettingStorage(storage);
}

void OLSettingsController::registerDefaults()
{
    // Both groups are merged and registered in one call because a memory storage replaces its
    // whole dictionary on registering. For a key present in both, the system default wins.
    QVariantMap defaults = softwareSettings()->defaults();
    const QVariantMap system = m_systemSettings->defaults();
    for (auto it = system.begin(); it != system.end(); ++it)
        defaults.insert(it.key(), it.value());
    settingStorage()->registerDefaults(defaults);
}

void OLSettingsController::saveToServer()
{
    // Without an account nothing is sent, so a reset made while signed out stays local.
    if (!OLAccountInfo::sharedInfo()->account())
        return;
    OLGatewayAPIWebService::sharedInstance()->writeSettings(softwareSettings(), kServerSettingsName, {});
}

void OLSettingsController::loadFromServer(std::function<void()> completion)
{
    // The weak reference lets the controller go away while the request is under way. It needs a
    // controller owned by a shared_ptr; otherwise lock() gives null and the loaded object is not
    // adopted.
    std::weak_ptr<OLSettingsController> weak = weak_from_this();
    OLGatewayAPIWebService::sharedInstance()->readSettings<std::shared_ptr<OLSoftwareSettings>>(
        kServerSettingsName,
        [weak, completion = std::move(completion)](const std::optional<std::shared_ptr<OLSoftwareSettings>> &record) {
            // The record may be absent or hold a null pointer; both leave the current settings as
            // they are.
            if (record && *record) {
                (*record)->applyDecodedValues();
                // Adopted only after the values are applied, so softwareSettings() does not hand
                // out this object half done.
                if (auto self = weak.lock())
                    self->setSoftwareSettings(*record);
            }
            if (completion)
                completion();
        });
}

// Each call builds a new memory storage, so snapshots do not share their values with one another.
std::shared_ptr<OLSoftwareSettings> OLSettingsController::defaultWebAddInSettings() const
{
    return std::make_shared<OLSoftwareSettings>(std::make_shared<OLMemorySettingStorage>(OLSoftwareSettings::webAddInDefaults()));
}

std::shared_ptr<OLSoftwareSettings> OLSettingsController::defaultZephylSettings() const
{
    return std::make_shared<OLSoftwareSettings>(std::make_shared<OLMemorySettingStorage>(OLSoftwareSettings::zephylDefaults()));
}

std::shared_ptr<OLSoftwareSettings> OLSettingsController::defaultAdminSettings() const
{
    return std::make_shared<OLSoftwareSettings>(
        std::make_shared<OLMemorySettingStorage>(OLSoftwareSettings::administrationDefaults()));
}

void OLSettingsController::resetClickerSettings() { resetDefaults(OLSoftwareSettings::clickerDefaults()); }

void OLSettingsController::resetDefaults(const QVariantMap &group)
{
    // One pointer serves the whole loop, so a concurrent setSettingStorage() cannot split the
    // reset over two storages. Only the keys of the group are used, not its values.
    const auto storage = settingStorage();
    for (auto it = group.begin(); it != group.end(); ++it)
        storage->removeObject(it.key());
    saveToServer();
}
