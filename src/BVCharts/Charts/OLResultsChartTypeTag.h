#pragma once

#include "BVDataObjects/DataObjects/Questions/OLRawValue.h"

#include <QtGlobal>

#include <optional>

// Chart codes the PowerPoint add-in stores with a slide.
enum class OLResultsChartTypeTag {
    unknown = -1,
    vertical = 0,
    horizontal = 1,
    offset = 2,
    pie = 3,
    distributedPie = 4,
    doughnut = 5,
    resultsOnly = 9,
};

qint64 toRawValue(OLResultsChartTypeTag value);

// Exactly the eight codes above; 6, 7, 8 and every other number give nothing.
template <>
std::optional<OLResultsChartTypeTag> fromRawValue<OLResultsChartTypeTag>(qint64 raw);
