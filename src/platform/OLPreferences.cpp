/*
 * Keeps one settings object per domain, backed by an INI file, and tells observers when a key
 * changes. Reads and writes first pick up outside changes by comparing the file's size and time
 * with those last seen, then use QSettings under m_mutex. Local writes notify on the calling
 * thread, while changes by other programs arrive through a file watcher on a dedicated thread and
 * are found by comparing snapshots. Observers have their own mutex and are called with neither
 * lock held, so they may read or write preferences.
 */
#include "platform/OLPreferences.h"

#include "platform/OLRunLoopThread.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSettings>
#include <QStandardPaths>

#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

struct OLPreferences::ObserverEntry {
    QString key;
    Observer observer;
};

QString OLPreferences::domainPrefix() { return QStringLiteral("com.osterlin"); }
QString OLPreferences::sharedDomain() { return domainPrefix() + QStringLiteral(".Brevano-Web-Add-In"); }
QString OLPreferences::webDomain() { return domainPrefix() + QStringLiteral(".Brevano-Web"); }

std::shared_ptr<OLPreferences> OLPreferences::forDomain(const QString &domain)
{
    static std::mutex mutex;
    static auto *domains = new std::map<QString, std::shared_ptr<OLPreferences>>;
    // Held while the object is built, so two threads asking for a new domain at once get the same
    // instance.
    std::lock_guard lock(mutex);
    auto &slot = (*domains)[domain];
    if (!slot) {
        slot.reset(new OLPreferences(domain));
        // Has to follow the reset: startWatching takes a weak pointer to the object, which is
        // empty until a shared pointer owns it.
        slot->startWatching();
    }
    return slot;
}

namespace {
QString configFolder()
{
    QString dir = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.config");
    return dir;
}
} // namespace

OLPreferences::OLPreferences(const QString &domain) : m_domain(domain)
{
    QDir().mkpath(configFolder());
    m_path = configFolder() + QLatin1Char('/') + domain + QStringLiteral(".ini");
    // Create the file readable by its user only before anything is written to it.
    int fd = ::open(QFile::encodeName(m_path).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
    m_settings = std::make_unique<QSettings>(m_path, QSettings::IniFormat);
    // Every write syncs under our lock; the object's own deferred sync would run on its
    // thread's event loop without it.
    m_settings->moveToThread(nullptr);
    QFileInfo info(m_path);
    m_seenSize = info.size();
    m_seenMTime = info.lastModified().toMSecsSinceEpoch();
    // The baseline for fileChanged, so values already in the file at start are not announced as
    // changes.
    m_lastSnapshot = snapshot();
}

OLPreferences::~OLPreferences() = default;

void OLPreferences::restrictFileMode() const
{
    // The file holds the stored sign-in cookies: one that an older version or another
    // program left readable by others is narrowed before anything more goes into it
    // (QSaveFile keeps the mode of the file it replaces).
    const QByteArray native = QFile::encodeName(m_path);
    struct stat st;
    // The mask covers every group, other and special bit: 0644 & 07077 is 0044, so the mode
    // becomes 0600, while 0600 gives 0 and is left alone. lstat does not follow links, so a
    // symbolic link fails the regular file test and is skipped.
    if (::lstat(native.constData(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 07077) != 0)
        ::chmod(native.constData(), S_IRUSR | S_IWUSR);
}

// The caller must hold m_mutex. A missing file counts as -1 for both size and time, so its
// disappearance is noticed as a change too. m_lastSnapshot is deliberately not touched here: a
// reader may load an outside change first, and fileChanged must still find the difference and
// announce it.
void OLPreferences::syncIfChanged() const
{
    QFileInfo info(m_path);
    qint64 size = info.exists() ? info.size() : -1;
    qint64 mtime = info.exists() ? info.lastModified().toMSecsSinceEpoch() : -1;
    if (size != m_seenSize || mtime != m_seenMTime) {
        m_settings->sync();
        ++m_generation;
        m_seenSize = size;
        m_seenMTime = mtime;
    }
}

QVariant OLPreferences::storedValue(const QString &key) const
{
    std::lock_guard lock(m_mutex);
    syncIfChanged();
    return m_settings->value(key);
}

// Looks at the file alone; a key that has just a registered default gives false.
bool OLPreferences::hasStoredValue(const QString &key) const
{
    std::lock_guard lock(m_mutex);
    syncIfChanged();
    return m_settings->contains(key);
}

QStringList OLPreferences::storedKeys() const
{
    std::lock_guard lock(m_mutex);
    syncIfChanged();
    return m_settings->allKeys();
}

// A stored value wins over the registered default, and a key with neither gives an invalid
// QVariant, which the typed getters below turn into their own fallback.
QVariant OLPreferences::value(const QString &key) const
{
    std::lock_guard lock(m_mutex);
    syncIfChanged();
    QVariant fallback = m_defaults.value(key);
    if (!m_settings->contains(key))
        return fallback;
    QVariant stored = m_settings->value(key);
    // The INI file gives texts back; return them in the type of the registered default.
    if (fallback.isValid() && stored.typeId() == QMetaType::QString && fallback.typeId() != QMetaType::QString) {
        QVariant converted = stored;
        if (fallback.typeId() == QMetaType::Bool) {
            // Decided by hand because QVariant's own conversion treats nearly any non-empty text
            // as true, "no" included. Here "YES" gives true and "no" gives false.
            const QString s = stored.toString().toLower();
            return QVariant(s == QLatin1String("true") || s == QLatin1String("yes") || s == QLatin1String("1"));
        }
        if (converted.convert(fallback.metaType()))
            return converted;
        return stored; // a stored value of another type is still the stored value
    }
    return stored;
}

QString OLPreferences::stringValue(const QString &key, const QString &fallback) const
{
    QVariant v = value(key);
    return v.isValid() ? v.toString() : fallback;
}

bool OLPreferences::boolValue(const QString &key, bool fallback) const
{
    QVariant v = value(key);
    if (!v.isValid())
        return fallback;
    // Text gets this far when the key has no registered default or a text one. Numbers count as
    // well: "2" is true, "0" is false, and a word such as "on" parses as 0 and is false.
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().toLower();
        return s == QLatin1String("true") || s == QLatin1String("yes") || s.toLongLong() != 0;
    }
    return v.toBool();
}

qint64 OLPreferences::integerValue(const QString &key, qint64 fallback) const
{
    QVariant v = value(key);
    if (!v.isValid())
        return fallback;
    bool ok = false;
    qint64 n = v.toLongLong(&ok);
    // Text with a fraction fails the integer parse and goes through double, so "12.7" gives 12.
    // Text that is no number at all gives 0, not the fallback, which is kept for absent keys.
    if (!ok)
        n = qint64(v.toDouble(&ok));
    return ok ? n : 0;
}

double OLPreferences::doubleValue(const QString &key, double fallback) const
{
    QVariant v = value(key);
    if (!v.isValid())
        return fallback;
    bool ok = false;
    double d = v.toDouble(&ok);
    return ok ? d : 0;
}

QByteArray OLPreferences::dataValue(const QString &key) const
{
    QVariant v = value(key);
    // Text is not turned into bytes here; a value of another type gives an empty array, the same
    // as an absent key.
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : QByteArray();
}

void OLPreferences::setValue(const QString &key, const QVariant &value)
{
    {
        std::lock_guard lock(m_mutex);
        // Loads outside changes before the write; their keys stay different from m_lastSnapshot,
        // so the watcher still reports them.
        syncIfChanged();
        m_settings->setValue(key, value);
        restrictFileMode();
        m_settings->sync();
        // Recording the new size and time keeps the next read from syncing again because of this
        // write.
        QFileInfo info(m_path);
        m_seenSize = info.size();
        m_seenMTime = info.lastModified().toMSecsSinceEpoch();
        // Stores the value as QSettings returns it, so the watcher event caused by this write
        // finds no difference and observers are not told twice.
        m_lastSnapshot.insert(key, m_settings->value(key));
        ++m_generation;
    }
    notify(key);
}

void OLPreferences::remove(const QString &key)
{
    {
        std::lock_guard lock(m_mutex);
        syncIfChanged();
        m_settings->remove(key);
        restrictFileMode();
        m_settings->sync();
        QFileInfo info(m_path);
        m_seenSize = info.size();
        m_seenMTime = info.lastModified().toMSecsSinceEpoch();
        m_lastSnapshot.remove(key);
        ++m_generation;
    }
    // Sent even when the key was not stored.
    notify(key);
}

void OLPreferences::registerDefaults(const QVariantMap &defaults)
{
    std::lock_guard lock(m_mutex);
    for (auto it = defaults.begin(); it != defaults.end(); ++it)
        m_defaults.insert(it.key(), it.value());
}

QVariantMap OLPreferences::registeredDefaults() const
{
    std::lock_guard lock(m_mutex);
    return m_defaults;
}

std::shared_ptr<void> OLPreferences::addObserver(const QString &key, Observer observer)
{
    auto entry = std::make_shared<ObserverEntry>(ObserverEntry{key, std::move(observer)});
    std::lock_guard lock(m_observerMutex);
    m_observers.push_back(entry);
    return entry;
}

// Does not wait for deliveries: a notify that has already copied its targets can still call this
// observer after the return.
void OLPreferences::removeObserver(const std::shared_ptr<void> &token)
{
    std::lock_guard lock(m_observerMutex);
    std::erase_if(m_observers, [&](const auto &e) { return e == token; });
}

void OLPreferences::notify(const QString &key)
{
    // The matching entries are copied so that an observer can add or remove observers without
    // deadlocking on m_observerMutex; the shared pointers keep removed entries alive until the
    // loop ends.
    std::vector<std::shared_ptr<ObserverEntry>> targets;
    {
        std::lock_guard lock(m_observerMutex);
        for (const auto &e : m_observers)
            if (e->key == key)
                targets.push_back(e);
    }
    for (const auto &e : targets)
        e->observer(key);
}

QVariantMap OLPreferences::snapshot() const
{
    QVariantMap map;
    for (const QString &key : m_settings->allKeys())
        map.insert(key, m_settings->value(key));
    return map;
}

void OLPreferences::startWatching()
{
    m_watchThread = OLRunLoopThread::create(QStringLiteral("OLPreferences ") + m_domain);
    // A weak pointer, so the watcher's callbacks do not keep the preferences alive.
    std::weak_ptr<OLPreferences> weak = weak_from_this();
    const QString path = m_path;
    m_watchThread->post([weak, path, ctx = m_watchThread->context()] {
        // Created inside the posted function so that it belongs to the watch thread, whose event
        // loop delivers its signals.
        auto *watcher = new QFileSystemWatcher(ctx);
        // QSettings replaces the file on write, so watch the folder too.
        watcher->addPath(path);
        watcher->addPath(QFileInfo(path).absolutePath());
        auto onChange = [weak, watcher, path](const QString &) {
            // The watcher drops a file once it is removed or replaced, so the path is added again
            // as soon as a file exists there. Without this, later edits made in place would go
            // unseen.
            if (!watcher->files().contains(path) && QFileInfo::exists(path))
                watcher->addPath(path);
            if (auto self = weak.lock())
                self->fileChanged();
        };
        QObject::connect(watcher, &QFileSystemWatcher::fileChanged, watcher, onChange);
        QObject::connect(watcher, &QFileSystemWatcher::directoryChanged, watcher, onChange);
    });
}

void OLPreferences::fileChanged()
{
    QStringList changed;
    {
        std::lock_guard lock(m_mutex);
        syncIfChanged();
        QVariantMap now = snapshot();
        // Finds keys that are new or have another value; the second loop finds those that have
        // gone.
        for (auto it = now.begin(); it != now.end(); ++it)
            if (m_lastSnapshot.value(it.key()) != it.value())
                changed << it.key();
        for (auto it = m_lastSnapshot.begin(); it != m_lastSnapshot.end(); ++it)
            if (!now.contains(it.key()))
                changed << it.key();
        m_lastSnapshot = now;
        ++m_generation;
    }
    // Runs after the lock is released, on the watch thread, so observers must expect calls from
    // there as well as from writers.
    for (const QString &key : changed)
        notify(key);
}
