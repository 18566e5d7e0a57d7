#pragma once

#include <QHash>
#include <QString>
#include <QVariantMap>

#include <any>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

struct OLNotification {
    QString name;
    std::any object;
    QVariantMap userInfo;
};

// Notifications by literal name, delivered synchronously on the posting thread.
class OLNotificationCenter {
public:
    using Observer = std::function<void(const OLNotification &)>;
    using Token = std::shared_ptr<void>;

    static OLNotificationCenter &defaultCenter();

    // An empty name observes every notification.
    Token addObserver(const QString &name, Observer observer);
    // Returns once no other thread is delivering to this observer any more.
    void removeObserver(const Token &token);

    void post(const QString &name, std::any object = {}, const QVariantMap &userInfo = {});
    void post(const OLNotification &notification);

    struct Entry;

private:
    using Observers = std::vector<std::shared_ptr<Entry>>;
    // The observers of one name, in the order they were added; built under the lock.
    std::shared_ptr<const Observers> observersLocked(const QString &name);

    std::mutex m_mutex;
    Observers m_entries;
    // Per posted name, its observers as a list that never changes once made: a post takes
    // its copy of the list by sharing it, without scanning every observer or allocating.
    // Emptied whenever an observer comes or goes.
    QHash<QString, std::shared_ptr<const Observers>> m_byName;
};

// Removes its observer when it goes away.
class OLObserverGuard {
public:
    OLObserverGuard() = default;
    explicit OLObserverGuard(OLNotificationCenter::Token token) : m_token(std::move(token)) {}
    OLObserverGuard(OLObserverGuard &&other) noexcept = default;
    OLObserverGuard &operator=(OLObserverGuard &&other) noexcept
    {
        reset();
        m_token = std::move(other.m_token);
        return *this;
    }
    ~OLObserverGuard() { reset(); }
    void reset()
    {
        if (m_token)
            OLNotificationCenter::defaultCenter().removeObserver(m_token);
        m_token.reset();
    }

private:
    OLNotificationCenter::Token m_token;
};
