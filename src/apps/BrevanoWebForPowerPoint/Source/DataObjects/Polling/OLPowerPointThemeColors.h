#pragma once

#include <QColor>
#include <QList>
#include <QString>

// The colours of the presentation's theme (message 4).
struct OLPowerPointThemeColors {
    // The parameter of the macro SendThemeColors: "Initialize" at start,
    // "refreshRequestThemeColors" before a refresh.
    QString action;
    QList<QColor> chartColors; // in the add-in's order
    QColor labelColor = QColor(0, 0, 0);

    bool operator==(const OLPowerPointThemeColors &) const = default;
};
