/*
 * Declares the enumerations together with their conversions to and from raw values. toRawValue()
 * is overloaded, so the argument picks the version; fromRawValue() has the enumeration only in its
 * return type, so callers must name it, as in fromRawValue<OLSlideType>(raw). An unlisted raw
 * value comes back as an empty optional, which leaves the fallback to the caller.
 */
#pragma once

#include "BVDataObjects/DataObjects/Questions/OLRawValue.h"

#include <QString>

#include <optional>

// The model's enumerations. Their raw values are exchanged with the PowerPoint add-in and
// stored in JSON, settings and analytics records, so they are external formats, letter
// case included. Text raw values match exactly; integer raw values only as listed.

enum class OLQuestionType { unknown, multipleChoice, shortAnswer, numericResponse, wordCloud, hotSpot };

// Order carries no external meaning here, since the raw values are texts looked up by case.
enum class OLSlideType {
    powerPoint,
    unknown,
    multipleChoice,
    trueFalse,
    shortAnswer,
    numericResponse,
    legacyWordCloud,
    wordCloud,
    multiChoiceResultSlide,
    hotSpot,
};

enum class OLResultsChartType { unknown, resultsOnly, vertical, pie, doughnut, horizontal };

enum class OLLabelFormatTag { answerText = 0, bullets = 1 };

// The numbers are the raw values themselves and must stay contiguous from 0 to 3, the range
// fromRawValue() accepts; 3 means count, not three decimals.
enum class OLNumberFormatTag { zeroDecimal = 0, oneDecimal = 1, twoDecimal = 2, count = 3 };

enum class OLShowResultsType { afterPolling, duringPolling, hide };

enum class OLChartValueFormatType { percent, count };

enum class OLChartColorType { scheme, correctIncorrect, defined, correctOnly };

QString toRawValue(OLQuestionType value);
QString toRawValue(OLSlideType value);
QString toRawValue(OLResultsChartType value);
qint64 toRawValue(OLLabelFormatTag value);
qint64 toRawValue(OLNumberFormatTag value);
QString toRawValue(OLShowResultsType value);
QString toRawValue(OLChartValueFormatType value);
QString toRawValue(OLChartColorType value);

// These declarations must be visible before use: the primary template has no definition to fall
// back on.
template <>
std::optional<OLQuestionType> fromRawValue<OLQuestionType>(const QString &raw);
template <>
std::optional<OLSlideType> fromRawValue<OLSlideType>(const QString &raw);
template <>
std::optional<OLResultsChartType> fromRawValue<OLResultsChartType>(const QString &raw);
template <>
std::optional<OLLabelFormatTag> fromRawValue<OLLabelFormatTag>(qint64 raw);
template <>
std::optional<OLNumberFormatTag> fromRawValue<OLNumberFormatTag>(qint64 raw);
template <>
std::optional<OLShowResultsType> fromRawValue<OLShowResultsType>(const QString &raw);
template <>
std::optional<OLChartValueFormatType> fromRawValue<OLChartValueFormatType>(const QString &raw);
template <>
std::optional<OLChartColorType> fromRawValue<OLChartColorType>(const QString &raw);
