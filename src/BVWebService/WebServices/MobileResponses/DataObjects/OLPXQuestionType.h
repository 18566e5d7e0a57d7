#pragma once

#include "BVDataObjects/DataObjects/Questions/OLRawValue.h"

#include <QString>

#include <optional>

// The question kind as the mobile-response service knows it.
enum class OLPXQuestionType { unknown, multipleChoice, text, hotspot, infoSlide };

QString toRawValue(OLPXQuestionType value);
// Exact match, letter case included.
template <>
std::optional<OLPXQuestionType> fromRawValue<OLPXQuestionType>(const QString &raw);
