#pragma once

#include "BVDataObjects/Utilities/OLJsonValue.h"

#include <optional>

// A point on a hot-spot image as fractions of the image's width and height, from its
// top-left corner; values outside 0...1 are kept as they are.
struct OLPoint {
    double x = 0;
    double y = 0;

    OLPoint() = default;
    OLPoint(double x, double y) : x(x), y(y) {}

    // {"x", "y"}, both numbers and both required.
    static std::optional<OLPoint> fromJson(const OLJsonValue &json);
    OLJsonValue toJson() const;
};
