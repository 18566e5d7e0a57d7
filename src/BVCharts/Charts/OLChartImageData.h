#pragma once

#include <QImage>
#include <QList>
#include <QRectF>

// A chart picture in memory (null when nothing was drawn) with the drawn bars'
// rectangles in picture coordinates (origin lower left, y up, points).
struct OLChartImageData {
    QImage image;
    QList<QRectF> answerLocations;
};
