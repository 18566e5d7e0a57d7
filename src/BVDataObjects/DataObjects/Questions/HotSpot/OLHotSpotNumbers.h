#pragma once

#include <QString>

#include <optional>

// The decimal form of hot-spot rectangle attributes and group values. Written with "."
// whatever the locale, so a document reads back on any machine; read as a plain "."
// number, or else in the point formatter's notation (documents that carry the locale form).
namespace OLHotSpotNumbers {

inline constexpr int kPrecision = 4;

QString write(double value);
std::optional<double> read(const QString &text);

} // namespace OLHotSpotNumbers
