/*
 * Calls the observers of a name one after another on the posting thread. A post fetches the cached
 * list for its name under the centre's mutex and walks it with that mutex released, so a callback
 * may itself post, add or remove. Each entry has its own mutex over its removed flag and its
 * delivering threads, which is how removal and delivery agree.
 */
#include "platform/OLNotificationCenter.h"

#include "platform/OLQueue.h"

#include <condition_variable>
#include <thread>

struct OLNotificationCenter::Entry {
    QString name;
    Observer observer;
    std::mutex mutex;
    std::condition_variable idle;
    bool removed = false;
    // One id per delivery in progress; a thread that posts again from inside the observer appears
    // twice.
    std::vector<std::thread::id> delivering;
};

OLNotificationCenter &OLNotificationCenter::defaultCenter()
{
    static auto *center = new OLNotificationCenter;
    return *center;
}

OLNotificationCenter::Token OLNotificationCenter::addObserver(const QString &name, Observer observer)
{
    auto entry = std::make_shared<Entry>();
    entry->name = name;
    entry->observer = std::move(observer);
    std::lock_guard lock(m_mutex);
    m_entries.push_back(entry);
    // A post already under way keeps the list it shares, so it does not reach this new observer.
    m_byName.clear();
    return entry;
}

void OLNotificationCenter::removeObserver(const Token &token)
{
    auto entry = std::static_pointer_cast<Entry>(token);
    if (!entry)
        return;
    {
        std::lock_guard lock(m_mutex);
        std::erase(m_entries, entry);
        m_byName.clear();
    }
    std::unique_lock lock(entry->mutex);
    entry->removed = true;
    const auto self = std::this_thread::get_id();
    // The calling thread's own deliveries don't count, or an observer removing itself from its
    // callback would wait for itself forever.
    auto othersDelivering = [&] {
        for (auto id : entry->delivering)
            if (id != self)
                return true;
        return false;
    };
    if (othersDelivering()) {
        OLBlockingRegion region;
        entry->idle.wait(lock, [&] { return !othersDelivering(); });
    }
}

void OLNotificationCenter::post(const QString &name, std::any object, const QVariantMap &userInfo)
{
    post(OLNotification{name, std::move(object), userInfo});
}

std::shared_ptr<const OLNotificationCenter::Observers> OLNotificationCenter::observersLocked(const QString &name)
{
    const auto cached = m_byName.constFind(name);
    if (cached != m_byName.cend())
        return cached.value();
    auto observers = std::make_shared<Observers>();
    for (const auto &e : m_entries)
        if (e->name.isEmpty() || e->name == name)
            observers->push_back(e);
    // Names are the program's own literals; the bound only keeps odd callers in check.
    if (m_byName.size() >= 1024)
        m_byName.clear();
    m_byName.insert(name, observers);
    return observers;
}

void OLNotificationCenter::post(const OLNotification &notification)
{
    std::shared_ptr<const Observers> entries;
    {
        std::lock_guard lock(m_mutex);
        entries = observersLocked(notification.name);
    }
    const auto self = std::this_thread::get_id();
    for (const auto &e : *entries) {
        {
            std::lock_guard lock(e->mutex);
            // The shared list may predate a removal, so the flag is checked under the mutex that
            // also registers the delivery.
            if (e->removed)
                continue;
            e->delivering.push_back(self);
        }
        e->observer(notification);
        {
            std::lock_guard lock(e->mutex);
            // Erases a single id, so an outer delivery by the same thread stays registered.
            auto it = std::find(e->delivering.begin(), e->delivering.end(), self);
            if (it != e->delivering.end())
                e->delivering.erase(it);
        }
        e->idle.notify_all();
    }
}
