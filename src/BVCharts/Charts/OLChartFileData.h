#pragma once

#include <QList>
#include <QRectF>
#include <QString>

// A chart written as a PNG file. fileName is the full path, or empty when no
// output folder had been loaded. answerLocations are the drawn bars'
// rectangles in picture coordinates (origin lower left, y up, points).
struct OLChartFileData {
    QString fileName;
    QList<QRectF> answerLocations;
};
