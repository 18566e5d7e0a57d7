#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Locale-free number texts for machine forms ("." as decimal separator whatever the
// user's or the process's locale; strtod alone would follow the process locale).
namespace OLPlainNumber {

// The whole text as a C-locale floating-point number: optional sign, digits with ".",
// optional exponent, and the other forms strtod reads in the C locale ("inf", "nan",
// hexadecimal). No leading or trailing blanks, no grouping; "" is no number.
std::optional<double> parse(QStringView text);

// Lenient reading: leading white space skipped, then the longest leading part that
// forms such a number; 0 when there is none ("640px" gives 640).
double parseLeading(QStringView text);

// At most `precision` decimals, rounded half away from zero, no trailing zeros, no
// grouping, "." as separator; "-0" is written "0". Non-finite values as "inf", "-inf", "nan".
QString format(double value, int precision);

} // namespace OLPlainNumber
