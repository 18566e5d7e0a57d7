/*
 * Converts chart tags to and from their stored numbers: toRawValue casts, while fromRawValue goes
 * through a switch, because casting 7 would yield a tag without an enumerator. A new enumerator
 * therefore needs its own case here.
 */
#include "BVCharts/Charts/OLResultsChartTypeTag.h"

qint64 toRawValue(OLResultsChartTypeTag value) { return static_cast<qint64>(value); }

template <>
std::optional<OLResultsChartTypeTag> fromRawValue<OLResultsChartTypeTag>(qint64 raw)
{
    switch (raw) {
    case -1:
        return OLResultsChartTypeTag::unknown;
    case 0:
        return OLResultsChartTypeTag::vertical;
    case 1:
        return OLResultsChartTypeTag::horizontal;
    case 2:
        return OLResultsChartTypeTag::offset;
    case 3:
        return OLResultsChartTypeTag::pie;
    case 4:
        return OLResultsChartTypeTag::distributedPie;
    case 5:
        return OLResultsChartTypeTag::doughnut;
    case 9:
        return OLResultsChartTypeTag::resultsOnly;
    default:
        return std::nullopt;
    }
}
