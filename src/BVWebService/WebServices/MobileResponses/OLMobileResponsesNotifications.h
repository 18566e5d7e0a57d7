/*
 * Names the events that the mobile-response service posts, as inline constants, so that the
 * sources including them share one object per name.
 */
#pragma once

#include <QString>

// Notifications of the mobile-response service (default notification centre).
inline const QString kNotificationMobileResponsesResponse = QStringLiteral("OLMobileResponsesResponse");
inline const QString kNotificationMobileResponsesResponseCleared = QStringLiteral("OLMobileResponsesResponseCleared");
inline const QString kNotificationMobileResponsesConnected = QStringLiteral("OLMobileResponsesConnected");
inline const QString kNotificationMobileResponsesDisconnected = QStringLiteral("OLMobileResponsesDisconnected");
inline const QString kNotificationMobileResponsesConnectionCountUpdated =
    QStringLiteral("OLMobileResponsesConnectionCountUpdated");
// Posted at each setPolledQuestion() call, even when the value stays the same, so an observer
// cannot take it as proof of a change.
inline const QString kNotificationMobileResponsesPolledQuestionChanged = QStringLiteral("OLMobileResponsesPolledQuestionChanged");
inline const QString kNotificationMobileResponsesSessionEnded = QStringLiteral("OLMobileResponsesSessionEnded");
inline const QString kNotificationMobileResponsesLostConnection = QStringLiteral("OLMobileResponsesLostConnection");
