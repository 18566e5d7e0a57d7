#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class QSettings;
class OLRunLoopThread;

// One preferences domain: an INI file in $XDG_CONFIG_HOME named after the domain,
// one process-wide object per domain. Registered defaults stay in memory. Every write
// is synced at once, and a read picks up what another process wrote.
class OLPreferences : public std::enable_shared_from_this<OLPreferences> {
public:
    static QString domainPrefix(); // "com.osterlin"
    static QString sharedDomain(); // the add-in application's domain, shared by both
    static QString webDomain(); // the web application's own domain

    static std::shared_ptr<OLPreferences> forDomain(const QString &domain);
    static std::shared_ptr<OLPreferences> shared() { return forDomain(sharedDomain()); }

    ~OLPreferences();

    QString domain() const { return m_domain; }
    QString filePath() const { return m_path; }

    // The stored value, else the registered default, else an invalid QVariant.
    QVariant value(const QString &key) const;
    QVariant storedValue(const QString &key) const;
    bool hasStoredValue(const QString &key) const;
    QStringList storedKeys() const;

    QString stringValue(const QString &key, const QString &fallback = {}) const;
    bool boolValue(const QString &key, bool fallback = false) const;
    qint64 integerValue(const QString &key, qint64 fallback = 0) const;
    double doubleValue(const QString &key, double fallback = 0) const;
    QByteArray dataValue(const QString &key) const;

    void setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);
    void registerDefaults(const QVariantMap &defaults);
    QVariantMap registeredDefaults() const;

    // Grows with every change seen: this process's writes and the file changing under it.
    quint64 generation() const { return m_generation.load(); }

    // Called with the key after this process changed it, or after another process's
    // change was seen in the file. Runs on the writer's thread or the watcher thread.
    using Observer = std::function<void(const QString &key)>;
    std::shared_ptr<void> addObserver(const QString &key, Observer observer);
    void removeObserver(const std::shared_ptr<void> &token);

private:
    explicit OLPreferences(const QString &domain);
    void syncIfChanged() const;
    void restrictFileMode() const;
    void startWatching();
    void fileChanged();
    void notify(const QString &key);
    QVariantMap snapshot() const;

    QString m_domain;
    QString m_path;
    mutable std::recursive_mutex m_mutex;
    std::unique_ptr<QSettings> m_settings;
    QVariantMap m_defaults;
    mutable qint64 m_seenSize = -1;
    mutable qint64 m_seenMTime = -1;
    mutable std::atomic<quint64> m_generation{0};
    QVariantMap m_lastSnapshot;

    struct ObserverEntry;
    std::mutex m_observerMutex;
    std::vector<std::shared_ptr<ObserverEntry>> m_observers;
    std::shared_ptr<OLRunLoopThread> m_watchThread;
};
