/*
 * Translates the reasons for a refused request to their raw texts and back, with one table serving
 * both directions.
 */
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXBadRequestErrorType.h"

#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXRawValueTable.h"

namespace {
// overLimit is OVER_LIMIT_ERROR, not OVER_LIMIT, and is separate from limitReached. Since matching
// is exact, a shortened text would no longer be found.
const std::pair<OLPXBadRequestErrorType, QStringView> kRawValues[] = {
    {OLPXBadRequestErrorType::unknown, u"UNKNOWN"},
    {OLPXBadRequestErrorType::sessionNotAvailable, u"SESSION_NOT_AVAILABLE"},
    {OLPXBadRequestErrorType::sessionInUse, u"SESSION_IN_USE"},
    {OLPXBadRequestErrorType::overLimit, u"OVER_LIMIT_ERROR"},
    {OLPXBadRequestErrorType::validationError, u"VALIDATION_ERROR"},
    {OLPXBadRequestErrorType::internalError, u"INTERNAL_ERROR"},
    {OLPXBadRequestErrorType::badRequest, u"BAD_REQUEST"},
    {OLPXBadRequestErrorType::limitReached, u"LIMIT_REACHED"},
};
} // namespace

QString toRawValue(OLPXBadRequestErrorType value) { return OLPXRawValueTable::rawText(kRawValues, value); }

template <>
std::optional<OLPXBadRequestErrorType> fromRawValue<OLPXBadRequestErrorType>(const QString &raw)
{
    // Text without a row gives no value; OLPXBadRequestError::fromJson() turns that into unknown.
    return OLPXRawValueTable::caseForText(kRawValues, raw);
}
