#pragma once

#include <QString>

// The notifications made of add-in messages, posted on the default centre on the thread
// that delivered the message. Objects are values; "no object" leaves it empty.

// OLSlideInfo (message 1).
inline const QString kNotificationSlideInfo = QStringLiteral("OLNotificationSlideInfo");
// OLSlideData (message 2).
inline const QString kNotificationSlideData = QStringLiteral("OLNotificationSlideData");
// The refresh's action as a QString (message 3).
inline const QString kNotificationRefreshFinished = QStringLiteral("OLNotificationRefreshFinished");
// OLPowerPointThemeColors (message 4).
inline const QString kNotificationThemeColors = QStringLiteral("OLNotificationThemeColors");
// No object (message 5); the name is spelt as the observers know it.
inline const QString kNotificationSlideShowEnded = QStringLiteral("OLNotificaitonSlideShowEnded");
// The selected slides' GUIDs as a QStringList, hyphenated (message 7).
inline const QString kNotificationSelectedSlides = QStringLiteral("OLNotificationSelectedSlides");
// OLPresentationInfoWrapper (message 8).
inline const QString kNotificationPresentationInfo = QStringLiteral("OLNotificationPresentationInfo");
// OLWebAddInBetaSlideData (message 11).
inline const QString kNotificationBetaAddInSlideData = QStringLiteral("OLNotificationBetaAddInSlideData");
// No object (message 12).
inline const QString kNotificationBetaAddInSlideDataFinished = QStringLiteral("OLNotificationBetaAddInSlideDataFinished");
// OLPowerPointResultSlideMessage (message 14).
inline const QString kNotificationResultSlideGUIDs = QStringLiteral("OLNotificationResultSlideGUIDs");
// No object (messages 17, 18, 19 and 21).
inline const QString kNotificationSlideSelectionChanged = QStringLiteral("OLNotificationSlideSelectionChanged");
inline const QString kNotificationColorSchemeChanged = QStringLiteral("OLNotificationColorSchemeChanged");
inline const QString kNotificationSlideShowSlideChanged = QStringLiteral("OLNotificationSlideShowSlideChanged");
inline const QString kNotificationPowerPointEndPolling = QStringLiteral("OLNotificationPowerPointEndPolling");
// OLSlideHorizontalChartData (message 22).
inline const QString kNotificationSlideHorizontalChartDataUpdated =
    QStringLiteral("OLNotificationSlideHorizontalChartDataUpdated");
// OLHotSpotQuestionData (message 23).
inline const QString kNotificationHotSpotQuestionData = QStringLiteral("OLNotificationHotSpotQuestionData");
