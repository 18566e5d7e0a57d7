#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// The key-value interface every setting is read and written through. Reads never
// fail: a missing value, or one of another type, reads as false, 0, 0.0, empty
// text or nothing.
class OLSettingStorageProtocol {
public:
    virtual ~OLSettingStorageProtocol() = default;

    virtual QString settingsGroup() const = 0;
    virtual void setSettingsGroup(const QString &group) = 0;

    virtual void setObject(const QVariant &object, const QString &key) = 0;
    virtual std::optional<QVariant> objectForKey(const QString &key) const = 0;
    virtual void setBool(bool value, const QString &key) = 0;
    virtual bool boolForKey(const QString &key) const = 0;
    virtual void setInteger(qint64 value, const QString &key) = 0;
    virtual qint64 integerForKey(const QString &key) const = 0;
    virtual void setDouble(double value, const QString &key) = 0;
    virtual double doubleForKey(const QString &key) const = 0;
    virtual void setFloat(float value, const QString &key) = 0;
    virtual float floatForKey(const QString &key) const = 0;
    virtual void setString(const QString &value, const QString &key) = 0;
    // Never absent: empty text when there is none.
    virtual QString stringForKey(const QString &key) const = 0;
    virtual void setData(const QByteArray &value, const QString &key) = 0;
    virtual std::optional<QByteArray> dataForKey(const QString &key) const = 0;
    virtual void removeObject(const QString &key) = 0;
    virtual void registerDefaults(const QVariantMap &defaults) = 0;
};
