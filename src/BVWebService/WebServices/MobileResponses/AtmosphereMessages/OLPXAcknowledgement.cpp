/*
 * Reads an acknowledgement from JSON and writes it back under the same three member names.
 */
#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLPXAcknowledgement.h"

std::shared_ptr<OLPXAcknowledgement> OLPXAcknowledgement::fromJson(const OLJsonValue &json)
{
    auto message = std::make_shared<OLPXAcknowledgement>();
    // The type is decoded by the base class, before the members that this class adds.
    if (!message->decodeType(json))
        return nullptr;
    OLJsonObjectDecoder decoder(json);
    message->m_acknowledgementId = decoder.optionalString(QStringLiteral("id"));
    message->m_numberOfMessages = decoder.optional<quint64>(QStringLiteral("numberOfMessages"), 0);
    if (decoder.failed())
        return nullptr;
    return message;
}

OLJsonValue OLPXAcknowledgement::toJson() const
{
    // Members are written unconditionally: a count that was missing on reading goes out as 0.
    OLJsonObject object;
    object.insert(QStringLiteral("type"), toRawValue(type()));
    object.insert(QStringLiteral("id"), m_acknowledgementId);
    object.insert(QStringLiteral("numberOfMessages"), m_numberOfMessages);
    return object;
}
