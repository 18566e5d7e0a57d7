#pragma once

#include <QLocale>
#include <QString>

#include <optional>

#include "BVDataObjects/Utilities/OLNumberFormatter.h"

// Number helpers: typed numeric responses, the software version, secure random
// values, rounding and angle conversion. Stateless; any thread may call.
namespace OLNumber {

// The typed response normalised to en_US notation and read by the English
// formatter; any zero comes back as +0. Nothing when it is no number.
std::optional<double> numberFromNumericResponseString(const QString &string, const QLocale &locale);
std::optional<double> numberFromNumericResponseString(const QString &string); // the user's locale

// numberFromNumericResponseString for many texts in one locale: the locales, their
// separators and the English formatter are fetched once instead of for every text.
class NumericResponseReader {
public:
    explicit NumericResponseReader(const QLocale &locale);
    std::optional<double> number(const QString &string) const;

private:
    struct Notation {
        QString group;
        QString decimal;
        QString negative;
    };
    static Notation notation(const QLocale &locale);
    Notation m_locale;
    Notation m_french;
    Notation m_english;
    OLNumberFormatter m_englishFormatter;
    bool m_localeDecimalIsDot;
};

// The main bundle's version cut to its first two components and read as a number
// ('3.2.1' gives 3.2, '3.10.4' gives 3.1); 0 when unreadable or fewer than two.
double softwareVersion();
double softwareVersion(const QString &fullVersion);

// Uniform over the closed range, from the system's secure random source.
// from must not exceed to; a reversed range is swapped, a non-finite one gives from.
double random(double from, double to);
qint64 random(qint64 from, qint64 to);

// Halves away from zero; negative places or a zero value give the value unchanged.
double rounded(double value, qint64 toDecimalPlaces);
double degreesToRadians(double degrees);
double radiansToDegrees(double radians);

} // namespace OLNumber
