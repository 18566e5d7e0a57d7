/*
 * Converts the enumerations to their raw values and back. Each text enumeration has one table that
 * serves both directions, so writing and reading cannot drift apart; rawText() searches it by case
 * and caseForText() by text. The two integer enumerations need no table: their enumerator values
 * are the raw values, and reading checks the range before casting. A new text case needs a row in
 * its table, and a new integer case a wider range check.
 */
#include "BVDataObjects/DataObjects/Questions/OLQuestionEnumerations.h"

#include <iterator>
#include <utility>

namespace {

// The array reference lets the compiler deduce the table's length N, so a table can grow without a
// separate count to maintain.
template <typename E, std::size_t N>
QString rawText(const std::pair<E, const char16_t *> (&table)[N], E value)
{
    for (const auto &entry : table) {
        if (entry.first == value)
            return QString::fromUtf16(entry.second);
    }
    // A case without a row gives a null string, not an error, so a forgotten row shows up only in
    // the output.
    return QString();
}

template <typename E, std::size_t N>
std::optional<E> caseForText(const std::pair<E, const char16_t *> (&table)[N], const QString &raw)
{
    for (const auto &entry : table) {
        // Compares whole strings exactly, without trimming or case folding: "PERCENT" gives
        // percent, "percent" gives nothing. The view spares building a QString for each row.
        if (raw == QStringView(entry.second))
            return entry.first;
    }
    return std::nullopt;
}

// Spelling is not uniform: MULTIPLE_CHOICE has an underscore, WORDCLOUD and HOTSPOT have none, so
// a text cannot be derived from the case name.
const std::pair<OLQuestionType, const char16_t *> kQuestionTypes[] = {
    {OLQuestionType::unknown, u"UNKNOWN"},          {OLQuestionType::multipleChoice, u"MULTIPLE_CHOICE"},
    {OLQuestionType::shortAnswer, u"SHORT_ANSWER"}, {OLQuestionType::numericResponse, u"NUMERIC_RESPONSE"},
    {OLQuestionType::wordCloud, u"WORDCLOUD"},      {OLQuestionType::hotSpot, u"HOTSPOT"},
};

// The plain "WordCloudSlide" belongs to legacyWordCloud; wordCloud, which
// OLShortAnswerQuestion::slideType() returns, is written as "WordCloudSlideV2".
const std::pair<OLSlideType, const char16_t *> kSlideTypes[] = {
    {OLSlideType::powerPoint, u"PowerPoint"},
    {OLSlideType::unknown, u"Unknown"},
    {OLSlideType::multipleChoice, u"MultiChoiceSlide"},
    {OLSlideType::trueFalse, u"TrueFalse"},
    {OLSlideType::shortAnswer, u"ShortAnswerSlide"},
    {OLSlideType::numericResponse, u"NumericSlide"},
    {OLSlideType::legacyWordCloud, u"WordCloudSlide"},
    {OLSlideType::wordCloud, u"WordCloudSlideV2"},
    {OLSlideType::multiChoiceResultSlide, u"MultiChoiceResultSlide"},
    {OLSlideType::hotSpot, u"HotSpot"},
};

const std::pair<OLResultsChartType, const char16_t *> kChartTypes[] = {
    {OLResultsChartType::unknown, u"UNKNOWN"},   {OLResultsChartType::resultsOnly, u"RESULTS_ONLY"},
    {OLResultsChartType::vertical, u"VERTICAL"}, {OLResultsChartType::pie, u"PIE"},
    {OLResultsChartType::doughnut, u"DOUGHNUT"}, {OLResultsChartType::horizontal, u"HORIZONTAL"},
};

const std::pair<OLShowResultsType, const char16_t *> kShowResultsTypes[] = {
    {OLShowResultsType::afterPolling, u"AFTER_POLLING"},
    {OLShowResultsType::duringPolling, u"DURING_POLLING"},
    {OLShowResultsType::hide, u"HIDE"},
};

const std::pair<OLChartValueFormatType, const char16_t *> kValueFormats[] = {
    {OLChartValueFormatType::percent, u"PERCENT"},
    {OLChartValueFormatType::count, u"COUNT"},
};

const std::pair<OLChartColorType, const char16_t *> kColorTypes[] = {
    {OLChartColorType::scheme, u"SCHEME"},
    {OLChartColorType::correctIncorrect, u"CORRECTINCORRECT"},
    {OLChartColorType::defined, u"DEFINED"},
    {OLChartColorType::correctOnly, u"CORRECTONLY"},
};

} // namespace

QString toRawValue(OLQuestionType value) { return rawText(kQuestionTypes, value); }
QString toRawValue(OLSlideType value) { return rawText(kSlideTypes, value); }
QString toRawValue(OLResultsChartType value) { return rawText(kChartTypes, value); }
// The enumerator's number goes out unchanged, so renumbering the enumeration changes the external
// value.
qint64 toRawValue(OLLabelFormatTag value) { return static_cast<qint64>(value); }
qint64 toRawValue(OLNumberFormatTag value) { return static_cast<qint64>(value); }
QString toRawValue(OLShowResultsType value) { return rawText(kShowResultsTypes, value); }
QString toRawValue(OLChartValueFormatType value) { return rawText(kValueFormats, value); }
QString toRawValue(OLChartColorType value) { return rawText(kColorTypes, value); }

template <>
std::optional<OLQuestionType> fromRawValue<OLQuestionType>(const QString &raw)
{
    return caseForText(kQuestionTypes, raw);
}

template <>
std::optional<OLSlideType> fromRawValue<OLSlideType>(const QString &raw)
{
    return caseForText(kSlideTypes, raw);
}

template <>
std::optional<OLResultsChartType> fromRawValue<OLResultsChartType>(const QString &raw)
{
    return caseForText(kChartTypes, raw);
}

template <>
std::optional<OLLabelFormatTag> fromRawValue<OLLabelFormatTag>(qint64 raw)
{
    // Casting alone would accept any number, so 2 or -1 has to be turned away here.
    if (raw == 0 || raw == 1)
        return static_cast<OLLabelFormatTag>(raw);
    return std::nullopt;
}

template <>
std::optional<OLNumberFormatTag> fromRawValue<OLNumberFormatTag>(qint64 raw)
{
    // Tested on the full 64-bit value before the cast narrows it: 3 gives count and 4 gives
    // nothing, while 4294967296, cast unchecked to a 32-bit int, would become 0 and pass for
    // zeroDecimal.
    if (raw >= 0 && raw <= 3)
        return static_cast<OLNumberFormatTag>(raw);
    return std::nullopt;
}

template <>
std::optional<OLShowResultsType> fromRawValue<OLShowResultsType>(const QString &raw)
{
    return caseForText(kShowResultsTypes, raw);
}

template <>
std::optional<OLChartValueFormatType> fromRawValue<OLChartValueFormatType>(const QString &raw)
{
    return caseForText(kValueFormats, raw);
}

template <>
std::optional<OLChartColorType> fromRawValue<OLChartColorType>(const QString &raw)
{
    return caseForText(kColorTypes, raw);
}
