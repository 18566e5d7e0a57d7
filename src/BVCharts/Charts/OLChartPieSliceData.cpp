/*
 * Turns a pie slice's share into start and end angles on an ellipse. The start angle is mapped to
 * a circle, where equal angles cover equal areas, the share is added there, and the end is mapped
 * back. quadrantForAngle supplies the half or full turn that atan loses in each mapping.
 */
#include "BVCharts/Charts/OLChartPieSliceData.h"

#include <cmath>

namespace {
constexpr double kDegreesPerRadian = 180.0 / M_PI;

double radians(double degrees) { return degrees * M_PI / 180.0; }
} // namespace

OLChartPieSliceData::Quadrant OLChartPieSliceData::quadrantForAngle(double angle)
{
    if (!std::isfinite(angle))
        return Quadrant::fourth;
    // fmod first so that a huge angle does not loop for long; then the exact
    // add/subtract steps bring it into 0...360.
    if (std::fabs(angle) > 3600.0)
        angle = std::fmod(angle, 360.0);
    // Exactly 360 is kept rather than becoming 0, so it counts as fourth quadrant and a full turn
    // ends at 360.
    while (angle < 0.0)
        angle += 360.0;
    while (angle > 360.0)
        angle -= 360.0;
    if (angle <= 90.0)
        return Quadrant::first;
    if (angle < 180.0)
        return Quadrant::second;
    if (angle <= 270.0)
        return Quadrant::third;
    return Quadrant::fourth;
}

std::shared_ptr<OLChartPieSliceData> OLChartPieSliceData::sliceDataWithCalculatedAngles(double ellipseStartAngle,
                                                                                        double ellipseHalfWidth,
                                                                                        double ellipseHalfHeight,
                                                                                        double slicePercentage)
{
    const double e0 = ellipseStartAngle;
    // A zero axis gives a factor of 0 instead of a division by zero.
    const double ratio = ellipseHalfHeight != 0.0 ? ellipseHalfWidth / ellipseHalfHeight : 0.0;
    const double inverse = ellipseHalfWidth != 0.0 ? ellipseHalfHeight / ellipseHalfWidth : 0.0;

    double c0 = std::atan(ratio * std::tan(radians(e0))) * kDegreesPerRadian;
    // The share is a fraction: 0.25 adds 90 degrees.
    double c1 = c0 + slicePercentage * 360.0;
    auto correction = [](Quadrant q) {
        switch (q) {
        case Quadrant::second:
        case Quadrant::third:
            return 180.0;
        case Quadrant::fourth:
            return 360.0;
        case Quadrant::first:
            break;
        }
        return 0.0;
    };
    // Both circle angles get the start's correction, which keeps their difference equal to the
    // share.
    const double startCorrection = correction(quadrantForAngle(e0));
    c0 += startCorrection;
    c1 += startCorrection;
    double e1 = std::atan(inverse * std::tan(radians(c1))) * kDegreesPerRadian;
    // With half axes 2 and 1, start 45 and share 0.25, c0 is about 63.4, c1 153.4, and atan gives
    // -14, corrected to 166. Past a full turn this end wraps while c1 does not: on a circle, c1 =
    // 390 gives 30.
    e1 += correction(quadrantForAngle(c1));

    auto slice = std::make_shared<OLChartPieSliceData>();
    slice->m_circleStartAngle = c0;
    slice->m_circleEndAngle = c1;
    slice->m_ellipseStartAngle = e0;
    slice->m_ellipseEndAngle = e1;
    return slice;
}
