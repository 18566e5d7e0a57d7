/*
 * Converts between the value type and its stored integer, giving nothing for integers outside -1
 * to 1.
 */
#include "BVDataObjects/DataObjects/Answers/OLAnswerValueType.h"

qint64 toRawValue(OLAnswerValueType value) { return static_cast<qint64>(value); }

template <>
std::optional<OLAnswerValueType> fromRawValue<OLAnswerValueType>(qint64 raw)
{
    if (raw >= -1 && raw <= 1)
        return static_cast<OLAnswerValueType>(raw);
    return std::nullopt;
}
