#pragma once

#include "BVDataObjects/DataObjects/Questions/OLRawValue.h"

#include <QString>

#include <optional>

// How a numeric-response question is scored; its JSON form is the raw text.
// value: correct when equal to correctValue; range: within minValue...maxValue, both included.
enum class OLNumericScoringMethod { value, range };

QString toRawValue(OLNumericScoringMethod method);

template <>
std::optional<OLNumericScoringMethod> fromRawValue<OLNumericScoringMethod>(const QString &raw);
