/*
 * Lets a test observe which add-in notifications are posted to the default notification center, in
 * what order and with what object. A recorder subscribes to a list of names on construction, and
 * its callbacks append to one list under a mutex, on whichever thread they run. The reading
 * methods work on a copy taken under the same mutex, so a test can look while other threads still
 * post.
 */
#pragma once

#include "PowerPointSetup/OLPowerPointNotifications.h"
#include "platform/OLNotificationCenter.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QThread>

#include <any>
#include <mutex>
#include <optional>
#include <vector>

// Every add-in notification.
inline QStringList addInNotificationNames()
{
    return {kNotificationSlideInfo,
            kNotificationSlideData,
            kNotificationRefreshFinished,
            kNotificationThemeColors,
            kNotificationSlideShowEnded,
            kNotificationSelectedSlides,
            kNotificationPresentationInfo,
            kNotificationBetaAddInSlideData,
            kNotificationBetaAddInSlideDataFinished,
            kNotificationResultSlideGUIDs,
            kNotificationSlideSelectionChanged,
            kNotificationColorSchemeChanged,
            kNotificationSlideShowSlideChanged,
            kNotificationPowerPointEndPolling,
            kNotificationSlideHorizontalChartDataUpdated,
            kNotificationHotSpotQuestionData};
}

// Records the add-in notifications posted while it lives, from any thread.
class NotificationRecorder {
public:
    // The thread is the one the callback ran on, kept so that a test can check where a
    // notification was delivered.
    struct Posted {
        QString name;
        std::any object;
        QThread *thread = nullptr;
    };

    explicit NotificationRecorder(const QStringList &names = addInNotificationNames())
    {
        // Each callback captures this, so the recorder has to stay at one address while it
        // observes.
        for (const QString &name : names)
            m_guards.emplace_back(OLNotificationCenter::defaultCenter().addObserver(name, [this](const OLNotification &n) {
                std::lock_guard lock(m_mutex);
                m_posted.append({n.name, n.object, QThread::currentThread()});
            }));
    }

    QList<Posted> posted() const
    {
        std::lock_guard lock(m_mutex);
        return m_posted;
    }
    QStringList names() const
    {
        // Goes through posted(), which locks and copies. Taking m_mutex here as well would
        // deadlock, as std::mutex is not recursive.
        QStringList result;
        for (const Posted &p : posted())
            result << p.name;
        return result;
    }
    // The object of the only notification posted, when it is a T.
    template <typename T>
    std::optional<T> only(const QString &name) const
    {
        // Gives nullopt when nothing or more than one notification was recorded, when the name
        // differs, or when the object is not exactly a T: any_cast does no conversions.
        const auto all = posted();
        if (all.size() != 1 || all.front().name != name)
            return std::nullopt;
        if (const T *value = std::any_cast<T>(&all.front().object))
            return *value;
        return std::nullopt;
    }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_posted.clear();
    }

private:
    mutable std::mutex m_mutex;
    QList<Posted> m_posted;
    // Declared last and so destroyed first: the guards go while the mutex and the list that their
    // callbacks use still exist.
    std::vector<OLObserverGuard> m_guards;
};
