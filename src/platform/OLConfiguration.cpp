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

// The "[Configuration]" group, read again only after the preferences changed: clients
// read configuration on every call, and a file check each time is too slow.
struct FileCache {
    quint64 generation = ~quint64(0);
    QVariantMap values;
};
FileCache &fileCache()
{
    static auto *cache = new FileCache;
    return *cache;
}

const QString kGroup = QStringLiteral("Configuration/");
} // namespace

QVariant OLConfiguration::value(const QString &key, const QVariant &builtInDefault)
{
    auto prefs = OLPreferences::shared();
    std::lock_guard lock(g_mutex);
    auto it = overrides().constFind(key);
    if (it != overrides().constEnd())
        return *it;
    FileCache &cache = fileCache();
    const quint64 generation = prefs->generation();
    if (cache.generation != generation) {
        cache.values.clear();
        for (const QString &stored : prefs->storedKeys())
            if (stored.startsWith(kGroup))
                cache.values.insert(stored.mid(kGroup.size()), prefs->storedValue(stored));
        cache.generation = generation; // read before the keys: a write meanwhile reloads next time
    }
    return cache.values.value(key, builtInDefault);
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
