#pragma once

#include <QColor>
#include <QImage>
#include <QString>

// The Redoziv's images, drawn in code at the size the bar shows them: "countdown_play",
// "countdown_pause", "results_previous", "results_next". An unknown name gives a null image.
namespace OLRedozivImages {

QImage image(const QString &name, const QColor &color);

} // namespace OLRedozivImages
