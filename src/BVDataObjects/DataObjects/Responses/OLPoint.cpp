/*
 * Converts a point to and from a JSON object with the keys x and y, with no range check either
 * way.
 */
#include "BVDataObjects/DataObjects/Responses/OLPoint.h"

std::optional<OLPoint> OLPoint::fromJson(const OLJsonValue &json)
{
    const OLJsonObject *object = json.objectValue();
    if (!object)
        return std::nullopt;
    const OLJsonValue *x = object->value(QStringLiteral("x"));
    const OLJsonValue *y = object->value(QStringLiteral("y"));
    // A missing key rejects the whole point, as does a value without a double, so no coordinate
    // silently stays 0.
    if (!x || !y)
        return std::nullopt;
    const std::optional<double> xValue = x->doubleValue();
    const std::optional<double> yValue = y->doubleValue();
    if (!xValue || !yValue)
        return std::nullopt;
    return OLPoint(*xValue, *yValue);
}

OLJsonValue OLPoint::toJson() const
{
    OLJsonObject object;
    object.insert(QStringLiteral("x"), x);
    object.insert(QStringLiteral("y"), y);
    return object;
}
