#pragma once

#include <QString>

// Names the bar posts or observes that belong to the session window, the start-up and
// the dashboard; observers compare names, so these literals are the contract.
namespace OLZephylNotifications {
inline const QString endSessionPrompt = QStringLiteral("OLEndSessionPrompt");
inline const QString endSessionZephyl = QStringLiteral("OLNotificationEndSessionZephyl");
inline const QString endSessionCancelled = QStringLiteral("OLNotificationEndSessionCancelled");
inline const QString sessionCreated = QStringLiteral("OLNotificationMobileResponseSessionCreated");
inline const QString connectionCancelled = QStringLiteral("OLNotificationMobileResponseConnectionCancelled");
inline const QString quitZephyl = QStringLiteral("OLQuitZephylNotification");
inline const QString showPreferences = QStringLiteral("OLShowPreferences");
inline const QString ignoreReconnect = QStringLiteral("OLNotificationIgnoreReconnect");
inline const QString noOrphanedSessionsFound = QStringLiteral("OLNotificationNoOrphanedSessionsFound");
} // namespace OLZephylNotifications
