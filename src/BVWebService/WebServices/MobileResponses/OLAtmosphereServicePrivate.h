#pragma once

// Shared by the sources of OLAtmosphereService, split by area: the socket, reconnects and
// the heartbeat; ...Messages.cpp (frames, messages and bundles). Not for other users.
#include "BVWebService/WebServices/MobileResponses/OLAtmosphereService.h"

#include "BVDataObjects/Logger/OLLogger.h"
#include "BVDataObjects/Utilities/OLJsonReader.h"
#include "BVDataObjects/Utilities/OLJsonWriter.h"
#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLHeartbeatMessage.h"
#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLPXClearResponse.h"
#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLPXParticipantConnectedToSession.h"
#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLPXParticipantLeftSession.h"
#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLPXResponse.h"
#include "BVWebService/WebServices/MobileResponses/OLAtmosphereFrameParser.h"
#include "BVWebService/WebServices/OLURLEncoding.h"
#include "platform/OLClock.h"
#include "platform/OLError.h"
#include "platform/OLSemaphore.h"
#include "platform/OLTimer.h"
#include "platform/OLWebSocket.h"

#include <QUrl>

#include <atomic>

namespace OLAtmosphereDetail {
inline const QString kComponent = QStringLiteral("OLAtmosphereService");
inline constexpr qsizetype kLoggedTextLength = 200;

inline void logLine(const QString &message, OLLogLevel level)
{
    OLLogger::sharedLogger()->logMessage(message, kComponent, level);
}

// Received texts are logged cut short, without splitting a surrogate pair.
inline QString cut(const QString &text)
{
    if (text.size() <= kLoggedTextLength)
        return text;
    qsizetype n = kLoggedTextLength;
    if (text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n);
}

// The socket URL: the service hands over its http(s) base, the socket speaks ws(s).
inline QUrl socketUrl(const QString &text)
{
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || OLURLEncoding::hasDotSegment(url))
        return QUrl();
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        url.setScheme(QStringLiteral("wss"));
    else if (scheme == QLatin1String("http"))
        url.setScheme(QStringLiteral("ws"));
    else if (scheme != QLatin1String("ws") && scheme != QLatin1String("wss"))
        return QUrl();
    return url;
}
} // namespace OLAtmosphereDetail

struct OLAtmosphereService::Watchdog {
    std::atomic<bool> ended{false};
};
