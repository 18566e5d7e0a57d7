#pragma once

// Posted without an object on the default centre: just before an alert's modal
// session starts, and after the alert's window has closed and its session stopped.
inline constexpr const char *kNotificationShowingModalAlert = "OLShowingModalAlertNotification";
inline constexpr const char *kNotificationHideModalAlert = "OLHideModalAlertNotification";
