/*
 * Translates participant field names to their raw texts and back, with one table serving both
 * directions.
 */
#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLPXParticipantFieldName.h"

#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXRawValueTable.h"

namespace {
// A new enumerator needs a row here, or its text will not be recognised on reading.
const std::pair<OLPXParticipantFieldName, QStringView> kRawValues[] = {
    {OLPXParticipantFieldName::unknown, u"UNKNOWN"},    {OLPXParticipantFieldName::firstName, u"FIRST_NAME"},
    {OLPXParticipantFieldName::lastName, u"LAST_NAME"}, {OLPXParticipantFieldName::userId, u"USER_ID"},
    {OLPXParticipantFieldName::email, u"EMAIL"},
};
} // namespace

QString toRawValue(OLPXParticipantFieldName value) { return OLPXRawValueTable::rawText(kRawValues, value); }

template <>
std::optional<OLPXParticipantFieldName> fromRawValue<OLPXParticipantFieldName>(const QString &raw)
{
    // Text without a row gives no value; OLPXParticipantField::fromJson() turns that into unknown.
    return OLPXRawValueTable::caseForText(kRawValues, raw);
}
