#pragma once

#include "BVDataObjects/DataObjects/Questions/OLRawValue.h"

#include <QtGlobal>

#include <optional>

// Three-valued correctness of an answer, a hot-spot group or a hot-spot response point.
enum class OLAnswerValueType { incorrect = -1, noValue = 0, correct = 1 };

qint64 toRawValue(OLAnswerValueType value);

template <>
std::optional<OLAnswerValueType> fromRawValue<OLAnswerValueType>(qint64 raw);
