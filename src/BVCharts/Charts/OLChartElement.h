#pragma once

#include <QColor>
#include <QString>

// One bar, slice or label of a chart.
struct OLChartElement {
    // The row's share of the responses (0 to 1), or -1 for a padding element.
    double value = 0.0;
    // Value label: a percentage such as 45% or a count such as 12.
    QString dataLabel;
    // Answer label: bullet letter or answer text.
    QString axisLabel;
    QColor color = QColor(0, 0, 0);
    bool correct = false;

    bool isPadding() const { return value <= -1.0; }
};
