/*
 * Reads and writes the part common to the channel's messages, their type, and rejects only values
 * that are not JSON objects.
 */
#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLAtmosphereMessage.h"

OLAtmosphereMessage::~OLAtmosphereMessage() = default;

std::shared_ptr<OLAtmosphereMessage> OLAtmosphereMessage::fromJson(const OLJsonValue &json)
{
    auto message = std::make_shared<OLAtmosphereMessage>();
    if (!message->decodeType(json))
        return nullptr;
    return message;
}

OLJsonValue OLAtmosphereMessage::toJson() const
{
    OLJsonObject object;
    object.insert(QStringLiteral("type"), toRawValue(m_type));
    return object;
}

bool OLAtmosphereMessage::decodeType(const OLJsonValue &json)
{
    const OLJsonObject *object = json.objectValue();
    if (!object)
        return false;
    // Reset first, so decoding into a message that already has a type cannot leave the old one
    // behind when "type" is missing or not text.
    m_type = OLAtmosphereMessageType::unknown;
    if (const OLJsonValue *type = object->value(QStringLiteral("type"))) {
        // Text that matches no known type also ends as unknown, and the result is still true.
        if (const auto raw = type->stringValue())
            m_type = fromRawValue<OLAtmosphereMessageType>(*raw).value_or(OLAtmosphereMessageType::unknown);
    }
    return true;
}
