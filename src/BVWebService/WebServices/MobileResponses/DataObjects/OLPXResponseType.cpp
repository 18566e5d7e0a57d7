/*
 * Converts the response kinds to and from the service's texts, both directions reading the same
 * table.
 */
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXResponseType.h"

#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXRawValueTable.h"

namespace {
const std::pair<OLPXResponseType, QStringView> kRawValues[] = {
    {OLPXResponseType::unknown, u"UNKNOWN"},
    {OLPXResponseType::alphaNumeric, u"ALPHA_NUMERIC"},
    {OLPXResponseType::numeric, u"NUMERIC"},
};
} // namespace

QString toRawValue(OLPXResponseType value) { return OLPXRawValueTable::rawText(kRawValues, value); }

template <>
std::optional<OLPXResponseType> fromRawValue<OLPXResponseType>(const QString &raw)
{
    // "NUMERIC" gives numeric, while "numeric" matches no row and gives no value, leaving the
    // fallback to the caller.
    return OLPXRawValueTable::caseForText(kRawValues, raw);
}
