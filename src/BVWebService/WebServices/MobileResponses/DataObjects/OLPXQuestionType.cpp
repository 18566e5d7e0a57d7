/*
 * Maps the question kinds to the service's texts and back through one table, so the two directions
 * cannot drift apart.
 */
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXQuestionType.h"

#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXRawValueTable.h"

namespace {
// The unknown row stays first, because rawText() starts from the first text and keeps it for a
// value without a row.
const std::pair<OLPXQuestionType, QStringView> kRawValues[] = {
    {OLPXQuestionType::unknown, u"UNKNOWN"},
    {OLPXQuestionType::multipleChoice, u"MULTIPLE_CHOICE"},
    {OLPXQuestionType::text, u"TEXT"},
    {OLPXQuestionType::hotspot, u"HOT_SPOT"},
    {OLPXQuestionType::infoSlide, u"INFO_SLIDE"},
};
} // namespace

QString toRawValue(OLPXQuestionType value) { return OLPXRawValueTable::rawText(kRawValues, value); }

template <>
std::optional<OLPXQuestionType> fromRawValue<OLPXQuestionType>(const QString &raw)
{
    return OLPXRawValueTable::caseForText(kRawValues, raw);
}
