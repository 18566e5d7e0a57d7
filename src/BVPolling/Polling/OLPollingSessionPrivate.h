#pragma once

// Shared by the sources of OLPollingSession, split by area: hooks, question table, open and
// close; ...Intake.cpp (response intake, countdown, live results); ...Screenshots.cpp
// (screenshots and information slides). Not for other users.
#include "BVPolling/Polling/OLPollingSession.h"

#include "BVDataObjects/DataObjects/Questions/HotSpot/OLImageValidator.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLQuestion.h"
#include "BVDataObjects/DataObjects/Responses/OLResponse.h"
#include "BVDataObjects/DataObjects/Results/OLResults.h"
#include "BVDataObjects/Extensions/OLImage.h"
#include "BVDataObjects/Logger/OLLogger.h"
#include "BVDataObjects/Other/OLScreenshotGenerator.h"
#include "BVDataObjects/Utilities/OLModuleConstants.h"
#include "BVPolling/Polling/OLPollingService.h"
#include "BVPolling/Polling/OLSimulatedPolling.h"
#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLPXClearResponse.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXInfoSlide.h"
#include "platform/OLClock.h"
#include "platform/OLQueue.h"

#include <QBuffer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace OLPollingSessionDetail {
inline const QString kComponent = QStringLiteral("OLPollingSession");
inline const QString kResponseNotification = QStringLiteral("OLMobileResponsesResponse");
inline const QString kResponseClearedNotification = QStringLiteral("OLMobileResponsesResponseCleared");
inline const QString kPreviousClickedNotification = QStringLiteral("OLNotificationPreviousClicked");
inline const QString kNextClickedNotification = QStringLiteral("OLNotificationNextClicked");

inline void logError(const QString &message) { OLLogger::sharedLogger()->logMessage(message, kComponent, OLLogLevel::error); }

inline qint64 clampedCountdown(qint64 seconds)
{
    return std::clamp<qint64>(seconds, kCountdownTimeMinimum, kCountdownTimeMaximum);
}

// Countdown dates are kept in scaled seconds, so that tests can run them faster.
inline double clockScale()
{
    const double scale = OLClock::scale();
    return scale > 0 ? scale : 1.0;
}
} // namespace OLPollingSessionDetail
