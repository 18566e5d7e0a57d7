#pragma once

#include <QString>

// Notifications of the clicker link (default notification centre, no user info).
// State changes: no object; posted at every assignment of the controller's state.
inline const QString kNotificationClikraStateChanged = QStringLiteral("OLNotificationClikraStateChanged");
// Each control status from the helper: no object.
inline const QString kNotificationClikraStatusUpdated = QStringLiteral("OLNotificationClikraStatusUpdated");
// A presenter-remote command: the object is the OLCKPresenterMessagePtr.
inline const QString kNotificationStagekeyMessage = QStringLiteral("OLStagekeyMessage");
