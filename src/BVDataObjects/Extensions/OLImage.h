#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

#include <optional>

// Image helpers: PNG files and bytes, tinting. Any thread.
namespace OLImage {

// Writes the image as a PNG file at path (an existing file is replaced atomically).
// Failures are logged with the component "NSImage" and write nothing.
void saveAsPNG(const QImage &image, const QString &withName);
// The image as PNG bytes; nothing for a null image or a failed encoding.
std::optional<QByteArray> pngData(const QImage &image);
// A copy with the colour painted wherever the image has coverage; transparency stays.
QImage tint(const QImage &image, const QColor &withColor);

} // namespace OLImage
