#pragma once

#include <QString>

#include <optional>

// Severity of a log message; the raw value is the word written into the log line and
// the order is the ordinal (0 to 4) the crash reporter maps to its severities.
enum class OLLogLevel { debug, info, warning, error, fatal };

QString toRawValue(OLLogLevel level);
int ordinal(OLLogLevel level);

// Construction from a raw value (the same declaration as the model's enumerations use).
template <typename E>
std::optional<E> fromRawValue(const QString &raw);
template <>
std::optional<OLLogLevel> fromRawValue<OLLogLevel>(const QString &raw);
