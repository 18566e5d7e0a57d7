/*
 * Gives the service's sources their common includes, request constants, logging and notification
 * helpers, and the full type of the wait that a closing poll blocks on. Callers build a request
 * path from a base path here and an operation name of their own. The wait type is only declared in
 * the public header, which keeps the semaphore out of it.
 */
#pragma once

// Shared by the sources of OLMobileResponsesWebService, split by area: construction, state
// and authentication; ...Sessions.cpp (sessions, reserved session IDs); ...Polls.cpp (polls,
// reviews, intake and recovery). Not for other users.
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "platform/OLSemaphore.h"

#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotImage.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLNumericResponseQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLShortAnswerQuestion.h"
#include "BVDataObjects/DataObjects/Responses/OLResponse.h"
#include "BVDataObjects/Extensions/OLDate.h"
#include "BVDataObjects/Logger/OLLogger.h"
#include "BVWebService/WebServices/AccountServer/OLAccountServerWebService.h"
#include "BVWebService/WebServices/ContentServer/OLContentServerWebService.h"
#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLPXClearResponse.h"
#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLPXParticipantLeftSession.h"
#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLPXResponse.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXActiveSessions.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXBadRequestError.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXCreateSessionRequest.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXCreateSessionResponse.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXGetParticipantsResponse.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXGetReservedSessionsResponse.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXHotSpotQuestion.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXMultipleChoiceQuestion.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXNumericResponseQuestion.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXPollingClosedRequest.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXPresentationPollingRequest.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXReservedSessionRequest.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXReviewCorrectAnswerRequest.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXReviewResultsRequest.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXSessionId.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXShortAnswerQuestion.h"
#include "BVWebService/WebServices/OLEmptyCodable.h"
#include "BVWebService/WebServices/OLGatewayAPIWebService.h"
#include "BVWebService/WebServices/OLMobileResponsesHooks.h"
#include "BVWebService/WebServices/OLSharedClient.h"
#include "BVWebService/WebServices/OLURLEncoding.h"
#include "BVWebService/WebServices/Regions/OLServerURLs.h"
#include "platform/OLClock.h"
#include "platform/OLCookieStore.h"
#include "platform/OLLocalizedString.h"
#include "platform/OLNotificationCenter.h"
#include "platform/OLQueue.h"
#include "platform/OLSemaphore.h"
#include "platform/OLTimer.h"

#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <atomic>

namespace OLMobileResponsesDetail {
// These constants are inline, so the sources that include this header share one object for each.
// They are built during static initialisation, so constructors of static objects elsewhere should
// not rely on them.
inline const QString kComponent = QStringLiteral("OLMobileResponsesWebService");
// API versions are passed as text with the leading zero, chosen per request. Changing a constant's
// value moves every call that uses it, so an endpoint that changes version alone needs a different
// constant at its call.
inline const QString kApi01 = QStringLiteral("01");
inline const QString kApi02 = QStringLiteral("02");
inline const QString kApi03 = QStringLiteral("03");
inline const QString kPost = QStringLiteral("POST");
inline const QString kParticipantApi = QStringLiteral("instructor-polling/legacy/participantApi/");
// Ends in a slash because the operation is appended directly: adding "review" gives a path ending
// in sessionApi/review.
inline const QString kSessionApi = QStringLiteral("instructor-polling/legacy/sessionApi/");
inline const QString kSocketPath = QStringLiteral("polling-server/legacy/pollingPresenter/");

// For failures that have no other outlet or are worth a trace besides the completion's false.
inline void logError(const QString &message) { OLLogger::sharedLogger()->logMessage(message, kComponent, OLLogLevel::error); }

// The default is an empty std::any, for notifications without data. A receiver must cast to
// exactly the type posted: a response travels as std::shared_ptr<OLResponse>, not as OLResponse.
// Call it with neither of the service's locks held, since an observer may ask the service for
// state that needs them.
inline void post(const QString &name, std::any object = {})
{
    OLNotificationCenter::defaultCenter().post(name, std::move(object));
}
} // namespace OLMobileResponsesDetail

// Ended by the server's queue clear, which wakes the waiting close at once.
struct OLMobileResponsesWebService::QueueClearWait {
    // Signalled by processMessages() under the state lock, and waited on in waitForQueueClear()
    // without it. The waiting thread and the service's field share ownership of the struct, so the
    // semaphore stays alive until both have let go.
    OLSemaphore cleared;
};
