/*
 * Maps the identity-field modes to their wire texts and back through one table, so both directions
 * stay in step. A new mode needs its own row here, as both lookups search only this table.
 */
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXFieldDisplayMode.h"

#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXRawValueTable.h"

namespace {
const std::pair<OLPXFieldDisplayMode, QStringView> kRawValues[] = {
    {OLPXFieldDisplayMode::hidden, u"HIDDEN"},
    {OLPXFieldDisplayMode::optional, u"OPTIONAL"},
    {OLPXFieldDisplayMode::required, u"REQUIRED"},
};
} // namespace

QString toRawValue(OLPXFieldDisplayMode value) { return OLPXRawValueTable::rawText(kRawValues, value); }

template <>
std::optional<OLPXFieldDisplayMode> fromRawValue<OLPXFieldDisplayMode>(const QString &raw)
{
    return OLPXRawValueTable::caseForText(kRawValues, raw);
}
