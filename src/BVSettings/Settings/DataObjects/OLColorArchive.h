#pragma once

#include <QByteArray>
#include <QColor>

#include <optional>

// The stored byte form of one colour (chart colours and the label colour; they never
// leave the machine). 37 bytes: the magic "OLC1", one colour-space byte (1: calibrated
// RGB), then red, green, blue and alpha as big-endian IEEE doubles in 0...1.
namespace OLColorArchive {

QByteArray archivedData(const QColor &color);
// Nothing for bytes of any other length, magic or space, or components outside 0...1.
std::optional<QColor> unarchive(const QByteArray &data);

} // namespace OLColorArchive
