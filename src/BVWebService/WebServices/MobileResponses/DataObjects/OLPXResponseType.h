#pragma once

#include "BVDataObjects/DataObjects/Questions/OLRawValue.h"

#include <QString>

#include <optional>

// The response input of a text question: letters and digits, or numbers.
enum class OLPXResponseType { unknown, alphaNumeric, numeric };

QString toRawValue(OLPXResponseType value);
// Exact match, letter case included.
template <>
std::optional<OLPXResponseType> fromRawValue<OLPXResponseType>(const QString &raw);
