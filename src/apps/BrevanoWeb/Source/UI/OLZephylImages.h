#pragma once

#include <QColor>
#include <QImage>
#include <QString>

// The bar's images, drawn in code at the size the bar shows them: "openPolling",
// "closePolling", "play", "pause", "chart", "collapse", "expand", "overflow", "exit",
// "dropDown", "logo", "anonymous". An unknown name gives a null image.
namespace OLZephylImages {

QImage image(const QString &name, const QColor &color = Qt::white);

} // namespace OLZephylImages
