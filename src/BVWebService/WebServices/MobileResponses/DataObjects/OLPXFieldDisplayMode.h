#pragma once

#include "BVDataObjects/DataObjects/Questions/OLRawValue.h"

#include <QString>

#include <optional>

// How one identity field is asked of participants who join.
enum class OLPXFieldDisplayMode { hidden, optional, required };

QString toRawValue(OLPXFieldDisplayMode value);
// Exact match, letter case included.
template <>
std::optional<OLPXFieldDisplayMode> fromRawValue<OLPXFieldDisplayMode>(const QString &raw);
