#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

#include <memory>
#include <optional>

class OLRunLoopThread;

// Image helpers: PNG files and bytes, tinting. Any thread.
namespace OLImage {

// The one thread on which the pictures made at every poll (charts, word clouds, hot-spot
// plots, screenshots and their encodings) are drawn and encoded. Drawn on the shared
// pool's many threads, their canvases stay behind in the C library's per-thread arenas,
// and memory grows poll by poll through a lecture.
const std::shared_ptr<OLRunLoopThread> &drawingThread();

// Writes the image as a PNG file at path (an existing file is replaced atomically).
// Failures are logged with the component "NSImage" and write nothing.
void saveAsPNG(const QImage &image, const QString &withName);
// The image as PNG bytes; nothing for a null image or a failed encoding.
std::optional<QByteArray> pngData(const QImage &image);
// A copy with the colour painted wherever the image has coverage; transparency stays.
QImage tint(const QImage &image, const QColor &withColor);

} // namespace OLImage
