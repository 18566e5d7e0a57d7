#pragma once

#include "BVSettings/Settings/SettingStorageObjects/OLSettingStorageProtocol.h"

#include <atomic>
#include <memory>
#include <mutex>

class OLPreferences;

// Settings kept in a preferences domain. Starts on the process's standard domain and
// moves to a named suite when a non-empty group is set; it never moves back.
//
// Typed writes of Booleans, numbers and texts are skipped when the value that reads
// back now (stored or registered default) is equal, so a value equal to its default
// is never stored and key observers hear only real changes. Objects and bytes are
// always written.
class OLSettingStorage : public OLSettingStorageProtocol {
public:
    OLSettingStorage();
    // Over a given preferences object (tests, tools).
    explicit OLSettingStorage(const std::shared_ptr<OLPreferences> &preferences);

    // The domain a new storage starts on: the add-in application's domain unless the
    // application names its own at start.
    static QString standardDomain();
    static void setStandardDomain(const QString &domain);

    // The preferences object in use now; the settings controller hands it to
    // key observers.
    std::shared_ptr<OLPreferences> userDefaults() const { return m_userDefaults.load(); }

    QString settingsGroup() const override;
    void setSettingsGroup(const QString &group) override;

    void setObject(const QVariant &object, const QString &key) override;
    std::optional<QVariant> objectForKey(const QString &key) const override;
    void setBool(bool value, const QString &key) override;
    bool boolForKey(const QString &key) const override;
    void setInteger(qint64 value, const QString &key) override;
    qint64 integerForKey(const QString &key) const override;
    void setDouble(double value, const QString &key) override;
    double doubleForKey(const QString &key) const override;
    void setFloat(float value, const QString &key) override;
    float floatForKey(const QString &key) const override;
    void setString(const QString &value, const QString &key) override;
    QString stringForKey(const QString &key) const override;
    void setData(const QByteArray &value, const QString &key) override;
    std::optional<QByteArray> dataForKey(const QString &key) const override;
    void removeObject(const QString &key) override;
    void registerDefaults(const QVariantMap &defaults) override;

private:
    // The stored value when it reads as the type, else the registered default when
    // that does, else nothing.
    template <typename T>
    std::optional<T> typedValue(const QString &key, std::optional<T> (*convert)(const QVariant &)) const;

    std::atomic<std::shared_ptr<OLPreferences>> m_userDefaults;
    mutable std::mutex m_groupMutex;
    QString m_settingsGroup;
};
