#pragma once

#include "BVCharts/Charts/OLResultsChartTypeTag.h"
#include "BVDataObjects/DataObjects/Questions/OLQuestionEnumerations.h"

#include <QString>

// One result slide. Each producer fills one of the two chart fields: the add-in's
// report its chart code (chartType stays vertical), the insert-result-slide dialog the
// chosen chart type (chartTypeTag stays vertical).
struct OLResultSlideData {
    // The question (polling slide) whose results the slide shows, hyphenated; the key
    // under which the polling session files the value.
    QString guid;
    OLResultsChartTypeTag chartTypeTag = OLResultsChartTypeTag::vertical;
    OLResultsChartType chartType = OLResultsChartType::vertical;

    bool operator==(const OLResultSlideData &) const = default;
};
