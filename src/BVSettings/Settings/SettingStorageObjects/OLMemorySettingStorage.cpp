/*
 * Keeps settings as variants in one map behind a mutex. The typed setters go through insert(), and
 * the typed getters copy the variant out through value() and test its type after the lock is
 * released. A missing key gives an invalid variant, which fails every type test and so reads the
 * same as a value of the wrong type.
 */
#include "BVSettings/Settings/SettingStorageObjects/OLMemorySettingStorage.h"

QString OLMemorySettingStorage::settingsGroup() const
{
    std::lock_guard lock(m_mutex);
    return m_settingsGroup;
}

// The name is only remembered here; changing it neither switches nor clears the entries.
void OLMemorySettingStorage::setSettingsGroup(const QString &group)
{
    std::lock_guard lock(m_mutex);
    m_settingsGroup = group;
}

QVariantMap OLMemorySettingStorage::storage() const
{
    // The caller gets a copy and can iterate over it without holding the lock.
    std::lock_guard lock(m_mutex);
    return m_storage;
}

void OLMemorySettingStorage::setStorage(const QVariantMap &storage)
{
    std::lock_guard lock(m_mutex);
    m_storage = storage;
}

QVariant OLMemorySettingStorage::value(const QString &key) const
{
    std::lock_guard lock(m_mutex);
    return m_storage.value(key);
}

void OLMemorySettingStorage::insert(const QString &key, const QVariant &value)
{
    std::lock_guard lock(m_mutex);
    m_storage.insert(key, value);
}

void OLMemorySettingStorage::setObject(const QVariant &object, const QString &key) { insert(key, object); }

std::optional<QVariant> OLMemorySettingStorage::objectForKey(const QString &key) const
{
    const QVariant v = value(key);
    // An entry that holds an invalid variant reads as absent, just like a missing key.
    return v.isValid() ? std::optional<QVariant>(v) : std::nullopt;
}

void OLMemorySettingStorage::setBool(bool v, const QString &key) { insert(key, v); }

bool OLMemorySettingStorage::boolForKey(const QString &key) const
{
    const QVariant v = value(key);
    return v.typeId() == QMetaType::Bool ? v.toBool() : false;
}

void OLMemorySettingStorage::setInteger(qint64 v, const QString &key) { insert(key, v); }

qint64 OLMemorySettingStorage::integerForKey(const QString &key) const
{
    const QVariant v = value(key);
    // setInteger() stores a LongLong, but a dictionary filled from plain int literals holds Int,
    // so both are taken. Unsigned values, text and doubles give 0.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return v.toLongLong();
    default:
        return 0;
    }
}

void OLMemorySettingStorage::setDouble(double v, const QString &key) { insert(key, v); }

double OLMemorySettingStorage::doubleForKey(const QString &key) const
{
    const QVariant v = value(key);
    return v.typeId() == QMetaType::Double ? v.toDouble() : 0.0;
}

// Stored as a Float variant, so floatForKey() finds it while doubleForKey() gives 0.0 for the same
// key.
void OLMemorySettingStorage::setFloat(float v, const QString &key) { insert(key, v); }

float OLMemorySettingStorage::floatForKey(const QString &key) const
{
    const QVariant v = value(key);
    return v.typeId() == QMetaType::Float ? v.toFloat() : 0.0f;
}

void OLMemorySettingStorage::setString(const QString &v, const QString &key) { insert(key, v); }

QString OLMemorySettingStorage::stringForKey(const QString &key) const
{
    const QVariant v = value(key);
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

void OLMemorySettingStorage::setData(const QByteArray &v, const QString &key) { insert(key, v); }

std::optional<QByteArray> OLMemorySettingStorage::dataForKey(const QString &key) const
{
    const QVariant v = value(key);
    return v.typeId() == QMetaType::QByteArray ? std::optional<QByteArray>(v.toByteArray()) : std::nullopt;
}

void OLMemorySettingStorage::removeObject(const QString &key)
{
    // There is no layer of defaults beneath the map, so a removed key reads as false, 0 or empty,
    // not as the value the map started with.
    std::lock_guard lock(m_mutex);
    m_storage.remove(key);
}

// Values set earlier are lost too, because they share the one map with the defaults.
void OLMemorySettingStorage::registerDefaults(const QVariantMap &defaults) { setStorage(defaults); }
