#pragma once

#include "BVCharts/Charts/OLResultsChartTypeTag.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// The payload syntax of add-in messages: separators and the readings of single fields.
// Stateless; any thread.
namespace OLAddInMessageFields {

// Between the fields of a payload.
inline const QString kFieldSeparator = QStringLiteral("|*#*|");
// Between result-slide entries (message 14) and between the numbers of a hot-spot area (23).
inline const QString kEntrySeparator = QStringLiteral("|*^*|");
// Between the GUID and the chart code of one result-slide entry (14).
inline const QString kPairSeparator = QStringLiteral("|*.*|");
// Between the image's width and height and between hot-spot areas (23).
inline const QString kAreaSeparator = QStringLiteral("|*!*|");
// Between the slide GUIDs of message 14.
inline const QString kGuidListSeparator = QStringLiteral("|");

// Plain splitting: "" gives one empty field, adjacent separators an empty one between.
QStringList split(const QString &text, const QString &separator);

// An optional "+" or "-" and ASCII digits only, within 64 bits.
std::optional<qint64> integer(QStringView text);
// True when the text is "True" in any case.
bool flag(const QString &text);
// A chart code of the chart generator; no number, or a number that is no code, is vertical.
OLResultsChartTypeTag chartCode(const QString &text);
// A finite single-precision number in plain decimal notation, widened.
std::optional<double> real(const QString &text);
// The add-in's colour value (red in the lowest byte) as an opaque colour; nothing for a
// text that is no integer. Bits above the 24 colour bits are dropped and negative
// components are held at 0.
std::optional<QColor> color(const QString &text);

// 32 hexadecimal digits, in either case.
bool isGuid(QStringView text);
// The add-in's numeric-entity encoding undone.
QString decoded(const QString &text);
// Decoded, then every carriage return made a line feed.
QString decodedLines(const QString &text);

} // namespace OLAddInMessageFields
