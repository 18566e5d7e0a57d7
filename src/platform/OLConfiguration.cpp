#include "platform/OLConfiguration.h"

#include "platform/OLPreferences.h"

#include <QVariantMap>
#include <mutex>

namespace {
std::mutex g_mutex;
QVariantMap &overrides()
{
    static auto *map = new QVariantMap;
    return *map;
}
} // namespace

QVariant OLConfiguration::value(const QString &key, const QVariant &builtInDefault)
{
    {
        std::lock_guard lock(g_mutex);
        auto it = overrides().constFind(key);
        if (it != overrides().constEnd())
            return *it;
    }
    QVariant stored = OLPreferences::shared()->storedValue(QStringLiteral("Configuration/") + key);
    return stored.isValid() ? stored : builtInDefault;
}

QString OLConfiguration::string(const QString &key, const QString &builtInDefault)
{
    return value(key, builtInDefault).toString();
}

void OLConfiguration::set(const QString &key, const QVariant &value)
{
    std::lock_guard lock(g_mutex);
    overrides().insert(key, value);
}

void OLConfiguration::unset(const QString &key)
{
    std::lock_guard lock(g_mutex);
    overrides().remove(key);
}
