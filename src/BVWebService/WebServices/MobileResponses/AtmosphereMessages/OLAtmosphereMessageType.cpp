/*
 * Translates message types to their raw texts and back. Both directions hand the same table to the
 * OLPXRawValueTable helpers, one looking up by type and the other by text, so they cannot drift
 * apart.
 */
#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLAtmosphereMessageType.h"

#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXRawValueTable.h"

namespace {
// A new enumerator needs a row here. The text of clearResponse is RESPONSE_CLEAR, with the words
// in the opposite order to the enumerator's name.
const std::pair<OLAtmosphereMessageType, QStringView> kRawValues[] = {
    {OLAtmosphereMessageType::unknown, u"UNKNOWN"},
    {OLAtmosphereMessageType::socketOpen, u"SOCKET_OPEN"},
    {OLAtmosphereMessageType::socketDenied, u"SOCKET_DENIED"},
    {OLAtmosphereMessageType::heartbeat, u"HEARTBEAT"},
    {OLAtmosphereMessageType::ack, u"ACK"},
    {OLAtmosphereMessageType::queueClear, u"QUEUE_CLEAR"},
    {OLAtmosphereMessageType::response, u"RESPONSE"},
    {OLAtmosphereMessageType::clearResponse, u"RESPONSE_CLEAR"},
    {OLAtmosphereMessageType::participantConnectedToSession, u"PARTICIPANT_CONNECTED_TO_SESSION"},
    {OLAtmosphereMessageType::participantLeftSession, u"PARTICIPANT_LEFT_SESSION"},
};
} // namespace

QString toRawValue(OLAtmosphereMessageType value) { return OLPXRawValueTable::rawText(kRawValues, value); }

template <>
std::optional<OLAtmosphereMessageType> fromRawValue<OLAtmosphereMessageType>(const QString &raw)
{
    return OLPXRawValueTable::caseForText(kRawValues, raw);
}
