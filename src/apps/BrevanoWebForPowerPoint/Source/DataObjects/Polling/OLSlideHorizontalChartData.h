#pragma once

#include "BVDataObjects/DataObjects/Charts/OLHorizontalChartData.h"

#include <QString>

#include <memory>

// A changed horizontal-chart layout of one slide (message 22).
struct OLSlideHorizontalChartData {
    QString guid; // hyphenated, lower case
    std::shared_ptr<OLHorizontalChartData> horizontalChartData; // always set from message 22
};
