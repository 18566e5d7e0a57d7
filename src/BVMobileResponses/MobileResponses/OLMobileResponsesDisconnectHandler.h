#pragma once

#include <QString>

#include <memory>

// No object.
inline const QString kNotificationIgnoreReconnect = QStringLiteral("OLNotificationIgnoreReconnect");

// Asks the presenter what to do when the running session's connection was lost:
// try again, or give the session up (the service remembers it for reclaim).
class OLMobileResponsesDisconnectHandler {
public:
    static std::shared_ptr<OLMobileResponsesDisconnectHandler> sharedInstance();
    virtual ~OLMobileResponsesDisconnectHandler() = default;

    // Main thread: a modal alert; returns once answered and the service was asked.
    virtual void handleDisconnect();

private:
    bool m_asking = false; // main thread only
};
