#pragma once

#include "BVSettings/Settings/SettingStorageObjects/OLSettingStorageProtocol.h"

#include <mutex>

// Settings in a dictionary, never persisted: default snapshots and apply-to-all
// messages. Typed reads take a value only when it has exactly the requested type
// (an integer is no floating-point value and no Boolean), so the dictionaries put
// in carry each value in its reader's type.
class OLMemorySettingStorage : public OLSettingStorageProtocol {
public:
    OLMemorySettingStorage() = default;
    explicit OLMemorySettingStorage(const QVariantMap &storage) : m_storage(storage) {}

    QString settingsGroup() const override;
    void setSettingsGroup(const QString &group) override;
    QVariantMap storage() const;
    void setStorage(const QVariantMap &storage);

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
    // Replaces the whole dictionary.
    void registerDefaults(const QVariantMap &defaults) override;

private:
    QVariant value(const QString &key) const;
    void insert(const QString &key, const QVariant &value);

    // Held only so that a stray use from a second thread cannot corrupt the map.
    mutable std::mutex m_mutex;
    QString m_settingsGroup;
    QVariantMap m_storage;
};
