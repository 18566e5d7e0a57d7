/*
 * Turns typed answers and version strings into numbers, draws random values and does small
 * arithmetic. Typed answers go through NumericResponseReader, which tries the given locale's
 * notation, then French, then English, and leaves the conversion to the English formatter. The
 * shorter overloads fill in the default locale or the bundle's version and call the full ones.
 * Random values come from the system generator, and surplus draws are rejected to keep them
 * uniform.
 */
#include "BVDataObjects/Extensions/OLNumber.h"

#include "BVDataObjects/Extensions/OLBundleVersion.h"
#include "BVDataObjects/Extensions/OLString.h"
#include "BVDataObjects/Utilities/OLNumberFormatters.h"

#include <QRandomGenerator>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace OLNumber {

std::optional<double> numberFromNumericResponseString(const QString &string, const QLocale &locale)
{
    return NumericResponseReader(locale).number(string);
}

NumericResponseReader::Notation NumericResponseReader::notation(const QLocale &locale)
{
    return {locale.groupSeparator(), locale.decimalPoint(), locale.negativeSign()};
}

// French and English are fetched whatever the given locale is, since number() falls back on them
// in that order.
NumericResponseReader::NumericResponseReader(const QLocale &locale)
    : m_locale(notation(locale)), m_french(notation(QLocale(QLocale::French, QLocale::France))),
      m_english(notation(QLocale(QLocale::English, QLocale::UnitedStates))),
      m_englishFormatter(OLNumberFormatters::sharedFormatter()->englishNumberFormatter()),
      m_localeDecimalIsDot(m_locale.decimal == QLatin1String("."))
{}

std::optional<double> NumericResponseReader::number(const QString &string) const
{
    // The steps of OLString::processedNumericResponseString with the notations at hand.
    // (trimmed() costs a call into Qt even when there is nothing to trim)
    const bool blankEnds = !string.isEmpty() && (string.front().isSpace() || string.back().isSpace());
    QString t = blankEnds ? string.trimmed() : string;
    // One sign at most is removed and a lone "+" is kept: "++5" goes on as "+5".
    if (t.size() >= 2 && t.front() == QLatin1Char('+'))
        t.remove(0, 1);
    // The empty separator is never found: QString::contains("") would say yes.
    auto has = [](const QString &s, const QString &separator) {
        if (separator.size() == 1)
            return s.contains(separator.front());
        return !separator.isEmpty() && s.contains(separator);
    };
    // A decimal separator that is "." already needs no replacing.
    auto replaced = [](const QString &s, const QString &from, bool isDot) {
        if (from.isEmpty() || isDot)
            return s;
        return QString(s).replace(from, QStringLiteral("."));
    };
    std::optional<QString> processed;
    // A text holding the notation's group separator is not read in that notation. Under en_US
    // "3,5" contains the group separator, so it passes to the French scan, and if that completes
    // it becomes "3.5".
    if (!has(string, m_locale.group) && OLString::doubleScanCompletes(t, m_locale.decimal, m_locale.negative))
        processed = replaced(t, m_locale.decimal, m_localeDecimalIsDot);
    else if (!has(string, m_french.group) && OLString::doubleScanCompletes(t, m_french.decimal, m_french.negative))
        processed = replaced(t, QStringLiteral(","), false);
    else if (!string.contains(QLatin1Char(',')))
        processed = std::move(t);
    else if (OLString::doubleScanCompletes(t, m_english.decimal, m_english.negative))
        processed = std::move(t);
    // Only a text with a comma that no scan could complete ends here; one without a comma goes on
    // to the formatter whatever the scans said.
    if (!processed)
        return std::nullopt;
    const std::optional<double> number = m_englishFormatter.number(*processed);
    if (!number)
        return std::nullopt;
    // Negative zero also compares equal to 0, so it leaves here as +0.
    if (*number == 0)
        return 0.0;
    return number;
}

std::optional<double> numberFromNumericResponseString(const QString &string)
{
    return numberFromNumericResponseString(string, QLocale());
}

double softwareVersion() { return softwareVersion(OLBundleVersion::fullVersion()); }

double softwareVersion(const QString &fullVersion)
{
    const QStringList components = fullVersion.split(QLatin1Char('.'));
    if (components.size() < 2)
        return 0;
    std::string text = (components[0] + QLatin1Char('.') + components[1]).toStdString();
    size_t start = (!text.empty() && text[0] == '+') ? 1 : 0;
    // from_chars takes neither a leading "+" nor white space; a second sign stays unreadable.
    if (start < text.size() && (text[start] == '+' || std::isspace(static_cast<unsigned char>(text[start]))))
        return 0;
    double value = 0;
    const char *begin = text.data() + start;
    const char *end = text.data() + text.size();
    const auto result = std::from_chars(begin, end, value, std::chars_format::general);
    // Parsing must reach the end of the text: "3.2b" stops at the "b" and gives 0.
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value))
        return 0;
    return value;
}

double random(double from, double to)
{
    if (from > to)
        std::swap(from, to);
    const double width = to - from;
    // The width is also infinite for finite ends too far apart, such as -1e308 and 1e308.
    if (!std::isfinite(width) || width == 0)
        return from;
    // 2^53 + 1 equally likely steps, so both ends can come out.
    constexpr quint64 steps = quint64(1) << 53;
    quint64 draw;
    do {
        // 2^53 + 1 values need 54 bits; about half of the draws lie above steps and are repeated.
        draw = QRandomGenerator::system()->generate64() >> 10; // 54 bits
    } while (draw > steps);
    const double value = from + width * (double(draw) / double(steps));
    // Rounding in the product and the sum could put the value just outside the range.
    return std::min(std::max(value, from), to);
}

qint64 random(qint64 from, qint64 to)
{
    if (from > to)
        std::swap(from, to);
    // Unsigned subtraction wraps, so a range across zero gives the right span: -2 to 3 gives 5.
    const quint64 span = quint64(to) - quint64(from); // number of values minus one
    QRandomGenerator *generator = QRandomGenerator::system();
    // For the full 64-bit range span + 1 would wrap to 0 and the modulo below would divide by
    // zero; here any draw is a valid result.
    if (span == std::numeric_limits<quint64>::max())
        return qint64(generator->generate64());
    const quint64 count = span + 1;
    // Rejection keeps the draw uniform when count does not divide 2^64.
    const quint64 limit = std::numeric_limits<quint64>::max() - (std::numeric_limits<quint64>::max() % count + 1) % count;
    // The limit cuts off the incomplete last block of draws: for a count of 6, 2^64 leaves a
    // remainder of 4, so the top four values are drawn again.
    quint64 draw;
    do {
        draw = generator->generate64();
    } while (draw > limit);
    // The sum is unsigned because it may wrap: from -2, a remainder of 5 gives 3.
    return qint64(quint64(from) + draw % count);
}

double rounded(double value, qint64 toDecimalPlaces)
{
    if (toDecimalPlaces < 0 || value == 0)
        return value;
    if (toDecimalPlaces > 330)
        return value;
    const double scale = std::pow(10.0, double(toDecimalPlaces));
    const double scaled = value * scale;
    // The scale itself is infinite beyond 308 places, and large values overflow sooner, such as
    // 1e300 at 10 places.
    if (!std::isfinite(scaled))
        return value;
    // With 2 places 0.125 scales to 12.5, rounds to 13 and comes back as 0.13.
    return std::round(scaled) / scale;
}

// The factor is pi / 180; radiansToDegrees uses its reciprocal.
double degreesToRadians(double degrees) { return degrees * 0.017453292519943295; }

double radiansToDegrees(double radians) { return radians * 57.29577951308232; }

} // namespace OLNumber
