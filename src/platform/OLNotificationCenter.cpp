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
    }
    std::unique_lock lock(entry->mutex);
    entry->removed = true;
    const auto self = std::this_thread::get_id();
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

void OLNotificationCenter::post(const OLNotification &notification)
{
    std::vector<std::shared_ptr<Entry>> entries;
    {
        std::lock_guard lock(m_mutex);
        entries.reserve(m_entries.size());
        for (const auto &e : m_entries)
            if (e->name.isEmpty() || e->name == notification.name)
                entries.push_back(e);
    }
    const auto self = std::this_thread::get_id();
    for (const auto &e : entries) {
        {
            std::lock_guard lock(e->mutex);
            if (e->removed)
                continue;
            e->delivering.push_back(self);
        }
        e->observer(notification);
        {
            std::lock_guard lock(e->mutex);
            auto it = std::find(e->delivering.begin(), e->delivering.end(), self);
            if (it != e->delivering.end())
                e->delivering.erase(it);
        }
        e->idle.notify_all();
    }
}
