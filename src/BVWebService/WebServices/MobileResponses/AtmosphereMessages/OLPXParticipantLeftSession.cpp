/*
 * Builds the message for a departed device from JSON.
 */
#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLPXParticipantLeftSession.h"

#include "platform/OLClock.h"

std::shared_ptr<OLPXParticipantLeftSession> OLPXParticipantLeftSession::fromJson(const OLJsonValue &json)
{
    // Made with new because std::make_shared cannot reach the private constructor.
    std::shared_ptr<OLPXParticipantLeftSession> message(new OLPXParticipantLeftSession);
    if (!message->decodeType(json))
        return nullptr;
    OLJsonObjectDecoder decoder(json);
    message->m_deviceId = decoder.optionalString(QStringLiteral("deviceId"));
    const auto timeStamp = decoder.absentable<QDateTime>(QStringLiteral("timeStamp"));
    // Only an absent time stamp takes the clock's time; a malformed one fails the message below.
    message->m_timeStamp = timeStamp ? *timeStamp : OLClock::now();
    if (decoder.failed())
        return nullptr;
    return message;
}
