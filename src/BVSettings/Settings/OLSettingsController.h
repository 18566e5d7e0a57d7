#pragma once

#include "BVSettings/Settings/DataObjects/OLSoftwareSettings.h"
#include "BVSettings/Settings/DataObjects/OLSystemSettings.h"
#include "BVSettings/Settings/SettingStorageObjects/OLSettingStorageProtocol.h"

#include <QString>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class OLPreferences;

// The one owner of the settings in a process: the storage for defaults and resets,
// the per-machine settings and the user's preferences. Points all three at the
// shared suite, registers every default at start, copies the user's preferences to
// the server and back, and makes the default snapshots of the settings window.
//
// Called from any thread. The software settings object is replaced after a load on
// the gateway's completion thread; every reader gets the old or the new object whole.
class OLSettingsController : public std::enable_shared_from_this<OLSettingsController> {
public:
    // The name of the server settings document.
    static inline const QString kServerSettingsName = QStringLiteral("ridodivuzudozozo");

    static std::shared_ptr<OLSettingsController> sharedInstance();

    OLSettingsController();
    OLSettingsController(const OLSettingsController &) = delete;
    OLSettingsController &operator=(const OLSettingsController &) = delete;

    std::shared_ptr<OLSettingStorageProtocol> settingStorage() const { return m_settingStorage.load(); }
    // Changes neither settings object.
    void setSettingStorage(const std::shared_ptr<OLSettingStorageProtocol> &storage);
    std::shared_ptr<OLSystemSettings> systemSettings() const { return m_systemSettings; }
    std::shared_ptr<OLSoftwareSettings> softwareSettings() const { return m_softwareSettings.load(); }
    void setSoftwareSettings(const std::shared_ptr<OLSoftwareSettings> &settings);

    QString settingsGroup() const;
    // Pushed to the controller's storage, the system settings' and the software
    // settings' storages, in this order, on every write (also of the same text).
    void setSettingsGroup(const QString &group);

    // The preferences object key observers attach to; null when the controller's
    // storage is not preferences-backed.
    std::shared_ptr<OLPreferences> userDefaultsObject() const;

    // Gives both settings objects the storage; the controller's own stays.
    void setSettingStorageOfSettings(const std::shared_ptr<OLSettingStorageProtocol> &storage);

    // The software groups and the system group, registered with settingStorage().
    void registerDefaults();
    // Uploads the whole document while an account is signed in; returns at once and
    // reports nothing. Encodes on the caller's thread.
    void saveToServer();
    // Fetches the server's document; when one arrives and decodes it is written into
    // the preferences and becomes softwareSettings(). The completion runs in every
    // case, once, on the gateway's completion thread.
    void loadFromServer(std::function<void()> completion = {});

    std::shared_ptr<OLSoftwareSettings> defaultWebAddInSettings() const;
    std::shared_ptr<OLSoftwareSettings> defaultZephylSettings() const;
    std::shared_ptr<OLSoftwareSettings> defaultAdminSettings() const;
    void resetClickerSettings();

private:
    // Removes the stored value of each key of the group, then uploads.
    void resetDefaults(const QVariantMap &group);

    std::atomic<std::shared_ptr<OLSettingStorageProtocol>> m_settingStorage;
    const std::shared_ptr<OLSystemSettings> m_systemSettings;
    std::atomic<std::shared_ptr<OLSoftwareSettings>> m_softwareSettings;
    mutable std::mutex m_groupMutex;
    QString m_settingsGroup;
};
