#pragma once

#include <QString>

// Posted by the settings window on the main thread. Saved: no object; the resets of
// the polling and administration pages carry an OLSoftwareSettingsPtr over a memory
// storage with the defaults to show; the clicker reset has no object.
inline const QString kNotificationSettingsSaved = QStringLiteral("OLNotificationSettingsSaved");
inline const QString kNotificationPowerPointSettingsReset = QStringLiteral("OLNotificationPowerPointSettingsReset");
inline const QString kNotificationZephylSettingsReset = QStringLiteral("OLNotificationZephylSettingsReset");
inline const QString kNotificationClickerSettingsReset = QStringLiteral("OLNotificationClickerSettingsReset");
inline const QString kNotificationAdminSettingsReset = QStringLiteral("OLNotificationAdminSettingsReset");

// Posted by the PowerPoint polling page; the object is an OLSoftwareSettingsPtr over a
// memory storage holding only the keys to apply to every polling slide.
inline const QString kNotificationApplyAllPowerPointSlideAndChartSettings =
    QStringLiteral("OLNotificationApplyAllPowerPointSlideAndChartSettings");
inline const QString kNotificationApplyAllPowerPointCountdownSettings =
    QStringLiteral("OLNotificationApplyAllPowerPointCountdownSettings");
