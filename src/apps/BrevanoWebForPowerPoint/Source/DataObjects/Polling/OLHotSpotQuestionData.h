#pragma once

#include <QList>
#include <QRectF>
#include <QString>

// Image and answer areas of a hot-spot slide (message 23).
struct OLHotSpotQuestionData {
    QString guid; // hyphenated, lower case
    QRectF imageRect; // origin 0, 0 and the image's size; all zero without a usable size
    QList<QRectF> hotSpotAreas; // in the add-in's order, in the units of the image size

    bool operator==(const OLHotSpotQuestionData &) const = default;
};
