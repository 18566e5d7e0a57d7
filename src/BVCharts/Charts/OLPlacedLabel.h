#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>

// A value label laid out beside its slice: its line box (y up), the point on
// the slice it belongs to, the side of the chart it stands on, and whether it
// left its own place (it then gets a leader line).
struct OLPlacedLabel {
    QString text;
    QRectF box;
    QPointF anchor;
    bool left = false;
    bool moved = false;
};
