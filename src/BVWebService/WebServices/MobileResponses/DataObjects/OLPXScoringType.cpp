/*
 * Translates the scoring kinds to the service's texts and back, using one table for both
 * directions.
 */
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXScoringType.h"

#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXRawValueTable.h"

namespace {
// The texts must stay literals, since rawText() returns strings that point at them without a copy.
const std::pair<OLPXScoringType, QStringView> kRawValues[] = {
    {OLPXScoringType::unknown, u"UNKNOWN"},
    {OLPXScoringType::shortAnswer, u"SHORT_ANSWER"},
    {OLPXScoringType::numeric, u"NUMERIC"},
    {OLPXScoringType::singleResponse, u"SINGLE_RESPONSE"},
    {OLPXScoringType::multipleResponse, u"MULTIPLE_RESPONSE"},
    {OLPXScoringType::singleAnswer, u"SINGLE_ANSWER"},
    {OLPXScoringType::infoSlide, u"INFO_SLIDE"},
};
} // namespace

QString toRawValue(OLPXScoringType value) { return OLPXRawValueTable::rawText(kRawValues, value); }

template <>
std::optional<OLPXScoringType> fromRawValue<OLPXScoringType>(const QString &raw)
{
    // "UNKNOWN" gives the unknown case, but an unlisted text gives no value.
    return OLPXRawValueTable::caseForText(kRawValues, raw);
}
