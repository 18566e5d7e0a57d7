#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

// PNG encoding tuned for result pictures: 8-bit RGBA, a filter chosen for each row and
// a fast deflate level. Pictures come out near the general encoder's size in well under
// half its time.
namespace OLPngEncoder {
std::optional<QByteArray> encode(const QImage &image);
}
