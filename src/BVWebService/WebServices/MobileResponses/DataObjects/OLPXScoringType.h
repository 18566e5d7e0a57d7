#pragma once

#include "BVDataObjects/DataObjects/Questions/OLRawValue.h"

#include <QString>

#include <optional>

// How the mobile-response service scores the responses to a question.
enum class OLPXScoringType { unknown, shortAnswer, numeric, singleResponse, multipleResponse, singleAnswer, infoSlide };

QString toRawValue(OLPXScoringType value);
// Exact match, letter case included.
template <>
std::optional<OLPXScoringType> fromRawValue<OLPXScoringType>(const QString &raw);
