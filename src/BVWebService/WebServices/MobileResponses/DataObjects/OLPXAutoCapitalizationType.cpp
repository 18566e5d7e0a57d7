/*
 * Translates capitalisation modes to their raw texts and back, with one table serving both
 * directions.
 */
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXAutoCapitalizationType.h"

#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXRawValueTable.h"

namespace {
// There is no unknown mode here, so text without a row gives an empty optional and the caller must
// choose what to use instead.
const std::pair<OLPXAutoCapitalizationType, QStringView> kRawValues[] = {
    {OLPXAutoCapitalizationType::all, u"ALL"},
    {OLPXAutoCapitalizationType::none, u"NONE"},
    {OLPXAutoCapitalizationType::words, u"WORDS"},
    {OLPXAutoCapitalizationType::sentences, u"SENTENCES"},
};
} // namespace

QString toRawValue(OLPXAutoCapitalizationType value) { return OLPXRawValueTable::rawText(kRawValues, value); }

template <>
std::optional<OLPXAutoCapitalizationType> fromRawValue<OLPXAutoCapitalizationType>(const QString &raw)
{
    return OLPXRawValueTable::caseForText(kRawValues, raw);
}
