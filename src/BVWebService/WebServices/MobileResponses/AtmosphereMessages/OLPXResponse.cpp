/*
 * Builds a participant's answer from JSON.
 */
#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLPXResponse.h"

std::shared_ptr<OLPXResponse> OLPXResponse::fromJson(const OLJsonValue &json)
{
    std::shared_ptr<OLPXResponse> message(new OLPXResponse);
    if (!message->decodeType(json))
        return nullptr;
    OLJsonObjectDecoder decoder(json);
    // Both answer forms stay optional, so a missing list can be told from an empty one. The
    // elapsed time has no such distinction: missing and 0 read the same.
    message->m_responses = decoder.absentable<QStringList>(QStringLiteral("responses"));
    message->m_pointResponse = decoder.absentable<OLPoint>(QStringLiteral("pointResponse"));
    message->m_elapsedTime = decoder.optional<quint64>(QStringLiteral("elapsedTime"), 0);
    message->m_deviceId = decoder.optionalString(QStringLiteral("deviceId"));
    if (decoder.failed())
        return nullptr;
    return message;
}
