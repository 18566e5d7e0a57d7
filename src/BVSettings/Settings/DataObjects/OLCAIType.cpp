/*
 * Converts the indicator style to its text form and back; the match is case-sensitive, and any
 * other text gives no value.
 */
#include "BVSettings/Settings/DataObjects/OLCAIType.h"

QString toRawValue(OLCAIType value)
{
    return value == OLCAIType::blinkingRectangle ? QStringLiteral("BLINKING_RECTANGLE") : QStringLiteral("CHECKMARK");
}

std::optional<OLCAIType> fromRawValueCAIType(const QString &raw)
{
    if (raw == QLatin1String("CHECKMARK"))
        return OLCAIType::checkmark;
    if (raw == QLatin1String("BLINKING_RECTANGLE"))
        return OLCAIType::blinkingRectangle;
    return std::nullopt;
}
