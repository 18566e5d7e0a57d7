#pragma once

#include <QString>

#include <optional>

// The kind of an ad-hoc question template; travels in JSON as its raw text.
enum class OLCustomQuestionSlideType { multipleChoice, shortAnswer, numericResponse, wordCloud };

QString toRawValue(OLCustomQuestionSlideType value);
std::optional<OLCustomQuestionSlideType> fromRawValueCustomQuestionSlideType(const QString &raw);
