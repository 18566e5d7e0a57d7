#pragma once

#include <QColor>
#include <QFont>
#include <Qt>

// How a chart label is drawn: font, colour, horizontal alignment inside its
// rectangle and whether a text wider than the rectangle is cut at the tail.
struct OLTextAttributes {
    QFont font;
    QColor color = QColor(0, 0, 0);
    Qt::Alignment alignment = Qt::AlignLeft;
    bool truncatesTail = false;
};
