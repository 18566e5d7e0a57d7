/*
 * Converts one participant field between its struct and its JSON object.
 */
#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLPXParticipantField.h"

std::optional<OLPXParticipantField> OLPXParticipantField::fromJson(const OLJsonValue &json)
{
    OLJsonObjectDecoder decoder(json);
    OLPXParticipantField field;
    // A name without a match, say "PHONE", becomes unknown and the field survives; without a name
    // the default, also unknown, stays.
    if (const auto raw = decoder.lenientString(QStringLiteral("name")))
        field.name = fromRawValue<OLPXParticipantFieldName>(*raw).value_or(OLPXParticipantFieldName::unknown);
    field.value = decoder.optionalString(QStringLiteral("value"));
    if (decoder.failed())
        return std::nullopt;
    return field;
}

OLJsonValue OLPXParticipantField::toJson() const
{
    OLJsonObject object;
    // The received text of an unmatched name is not kept, so it is written back as UNKNOWN.
    object.insert(QStringLiteral("name"), toRawValue(name));
    object.insert(QStringLiteral("value"), value);
    return object;
}
