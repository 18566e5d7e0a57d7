/*
 * Maps the two scoring methods to the raw texts "VALUE" and "RANGE" and back; matching is
 * case-sensitive, so "value" reads as no method.
 */
#include "BVDataObjects/DataObjects/Questions/OLNumericScoringMethod.h"

QString toRawValue(OLNumericScoringMethod method)
{
    return method == OLNumericScoringMethod::value ? QStringLiteral("VALUE") : QStringLiteral("RANGE");
}

template <>
std::optional<OLNumericScoringMethod> fromRawValue<OLNumericScoringMethod>(const QString &raw)
{
    if (raw == QLatin1String("VALUE"))
        return OLNumericScoringMethod::value;
    if (raw == QLatin1String("RANGE"))
        return OLNumericScoringMethod::range;
    return std::nullopt;
}
