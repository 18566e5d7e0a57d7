#pragma once

#include "platform/OLNotificationCenter.h"

#include <QString>

inline const QString kNotificationPowerPointDidBecomeActive = QStringLiteral("OLNotificationPowerPointDidBecomeActive");

// Turns the workspace's activations of the PowerPoint installation this process drives
// into "OLNotificationPowerPointDidBecomeActive" on the default centre, posted on the
// thread that delivers the activation. Observes from creation until it goes away.
class OLPowerPointMonitor {
public:
    OLPowerPointMonitor();
    ~OLPowerPointMonitor();
    OLPowerPointMonitor(const OLPowerPointMonitor &) = delete;
    OLPowerPointMonitor &operator=(const OLPowerPointMonitor &) = delete;

    static void applicationActivated(const OLNotification &notification);

private:
    OLNotificationCenter::Token m_token;
};
