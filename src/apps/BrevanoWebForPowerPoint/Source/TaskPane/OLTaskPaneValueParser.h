#pragma once

#include <QString>

#include <optional>

// Reads what the presenter typed into the task pane's number fields. Nothing for text that
// cannot be read; points and countdown times come back clamped to their ranges, so no
// value the selection model would refuse ever reaches it.
namespace OLTaskPaneValueParser {
// Trimmed, read in the user's locale at one decimal, clamped to the score range.
std::optional<double> points(const QString &text);
// Trimmed, an optional sign then digits only, clamped to the countdown range.
std::optional<qint64> countdown(const QString &text);
// As typed, at full precision; finite values only.
std::optional<double> numericValue(const QString &text);
} // namespace OLTaskPaneValueParser
