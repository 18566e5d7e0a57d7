/*
 * Builds a clear-response message from JSON, taking the type through the base class and then its
 * own two members.
 */
#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLPXClearResponse.h"

std::shared_ptr<OLPXClearResponse> OLPXClearResponse::fromJson(const OLJsonValue &json)
{
    auto message = std::make_shared<OLPXClearResponse>();
    if (!message->decodeType(json))
        return nullptr;
    OLJsonObjectDecoder decoder(json);
    message->m_elapsedTime = decoder.optional<quint64>(QStringLiteral("elapsedTime"), 0);
    message->m_deviceId = decoder.optionalString(QStringLiteral("deviceId"));
    // One check covers both reads above; a partly filled message is never returned.
    if (decoder.failed())
        return nullptr;
    return message;
}
