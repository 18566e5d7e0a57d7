#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

// PNG encoding tuned for result pictures: 8-bit RGBA, the "up" filter on every row and
// a fast deflate level. Flat chart areas compress almost as well as with the general
// encoder, at a fraction of its time.
namespace OLPngEncoder {
std::optional<QByteArray> encode(const QImage &image);
}
