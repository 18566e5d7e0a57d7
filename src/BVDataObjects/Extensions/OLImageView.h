#pragma once

#include <QRect>
#include <QSize>

class QLabel;

// Where an image view shows its image when the image is fitted into the bounds,
// centred, scaled down and never up.
namespace OLImageView {

// Relative to a bounds origin of (0, 0); the zero rectangle without an image.
QRect imageRect(const QSize &bounds, const QSize &imageSize);
// For a label showing a pixmap (the image view of the widgets).
QRect imageRect(const QLabel *view);

} // namespace OLImageView
