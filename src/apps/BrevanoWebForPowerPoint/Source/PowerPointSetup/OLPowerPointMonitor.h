#pragma once

#include "platform/OLNotificationCenter.h"

#include <QString>

#include <atomic>
#include <memory>

inline const QString kNotificationPowerPointDidBecomeActive = QStringLiteral("OLNotificationPowerPointDidBecomeActive");
// The PowerPoint that became active is another process than the one seen before: it was
// quit and started again, and knows nothing of the add-in's set-up. Posted after
// "OLNotificationPowerPointDidBecomeActive", object the new process ID (qint64).
inline const QString kNotificationPowerPointRestarted = QStringLiteral("OLNotificationPowerPointRestarted");

// Turns the workspace's activations of the PowerPoint installation this process drives
// into "OLNotificationPowerPointDidBecomeActive" on the default centre, posted on the
// thread that delivers the activation, and a new process of it into
// "OLNotificationPowerPointRestarted". Observes from creation until it goes away.
class OLPowerPointMonitor {
public:
    // The process of PowerPoint running now (if any) is the one already set up.
    OLPowerPointMonitor();
    ~OLPowerPointMonitor();
    OLPowerPointMonitor(const OLPowerPointMonitor &) = delete;
    OLPowerPointMonitor &operator=(const OLPowerPointMonitor &) = delete;

    static void applicationActivated(const OLNotification &notification);
    // The process ID of the PowerPoint running now, 0 while none is.
    static qint64 runningProcess();

private:
    // The process ID last seen, 0 while none was.
    std::shared_ptr<std::atomic<qint64>> m_knownProcess;
    OLNotificationCenter::Token m_token;
};
