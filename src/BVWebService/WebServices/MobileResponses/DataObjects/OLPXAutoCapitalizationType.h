#pragma once

#include "BVDataObjects/DataObjects/Questions/OLRawValue.h"

#include <QString>

#include <optional>

// The capitalisation mode of typed responses.
enum class OLPXAutoCapitalizationType { all, none, words, sentences };

QString toRawValue(OLPXAutoCapitalizationType value);
// Exact match, letter case included.
template <>
std::optional<OLPXAutoCapitalizationType> fromRawValue<OLPXAutoCapitalizationType>(const QString &raw);
