/*
 * Maps the messaging modes to their wire texts and back through one shared table, so the two
 * directions cannot drift apart. A new mode needs a row here to be written or read.
 */
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXMessagingMode.h"

#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXRawValueTable.h"

namespace {
const std::pair<OLPXMessagingMode, QStringView> kRawValues[] = {
    {OLPXMessagingMode::enabled, u"ENABLED"},
    {OLPXMessagingMode::feedbackOnly, u"FEEDBACK_ONLY"},
    {OLPXMessagingMode::disabled, u"DISABLED"},
};
} // namespace

QString toRawValue(OLPXMessagingMode value) { return OLPXRawValueTable::rawText(kRawValues, value); }

template <>
std::optional<OLPXMessagingMode> fromRawValue<OLPXMessagingMode>(const QString &raw)
{
    return OLPXRawValueTable::caseForText(kRawValues, raw);
}
