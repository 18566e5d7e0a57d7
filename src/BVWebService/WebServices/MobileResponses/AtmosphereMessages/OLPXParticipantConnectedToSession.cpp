/*
 * Builds the message for a joined device from JSON, and gives null when the type or a member does
 * not decode.
 */
#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLPXParticipantConnectedToSession.h"

#include "platform/OLClock.h"

std::shared_ptr<OLPXParticipantConnectedToSession> OLPXParticipantConnectedToSession::fromJson(const OLJsonValue &json)
{
    // std::make_shared cannot reach the private constructor, so the object is made with new inside
    // the class.
    std::shared_ptr<OLPXParticipantConnectedToSession> message(new OLPXParticipantConnectedToSession);
    if (!message->decodeType(json))
        return nullptr;
    OLJsonObjectDecoder decoder(json);
    message->m_deviceType = decoder.optionalString(QStringLiteral("deviceType"));
    message->m_deviceOsVersion = decoder.optionalString(QStringLiteral("deviceOsVersion"));
    message->m_appVersion = decoder.optionalString(QStringLiteral("appVersion"));
    message->m_deviceId = decoder.optionalString(QStringLiteral("deviceId"));
    const auto timeStamp = decoder.absentable<QDateTime>(QStringLiteral("timeStamp"));
    // The clock stands in only for an absent time stamp. A malformed one leaves the decoder
    // failed, so the check below still discards the message.
    message->m_timeStamp = timeStamp ? *timeStamp : OLClock::now();
    message->m_fields = decoder.optional<QList<OLPXParticipantField>>(QStringLiteral("fields"), {});
    if (decoder.failed())
        return nullptr;
    return message;
}
