#pragma once

#include <QImage>
#include <QList>
#include <QRectF>

// A chart picture in memory (null when nothing was drawn) with the drawn bars'
// rectangles in picture coordinates (origin lower left, y up, points).
struct OLChartImageData {
    QImage image;
    QList<QRectF> answerLocations;
    // Where the value labels stand (their line boxes, in drawing order) and,
    // for pie and doughnut charts, the colour square of each legend entry in
    // element order; same coordinates. Callers use them to keep other marks
    // clear of the labels.
    QList<QRectF> valueLabelLocations;
    QList<QRectF> legendLocations;
};
