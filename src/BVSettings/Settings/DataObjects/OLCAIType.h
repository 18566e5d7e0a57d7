#pragma once

#include <QString>

#include <optional>

// Style of the correct-answer indicator put on slides.
enum class OLCAIType { checkmark, blinkingRectangle };

QString toRawValue(OLCAIType value);
std::optional<OLCAIType> fromRawValueCAIType(const QString &raw);
