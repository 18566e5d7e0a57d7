#pragma once

// The kind of the next chart a generator draws. Rectangular and cylinder are
// bar charts; pie and doughnut are circular charts; horizontal follows the
// geometry PowerPoint reports for a slide.
enum class OLChartType {
    rectangular,
    cylinder,
    pie,
    doughnut,
    horizontal,
};
