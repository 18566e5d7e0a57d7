/*
 * Writes doubles as locale text and reads such text back, working on decimal digits instead of the
 * binary value. string() takes the shortest digits of the value, rounds them as characters and
 * then lays out sign, groups and fraction. number() goes the other way: it translates the text
 * into plain ASCII notation and lets std::from_chars convert it. Both depend on the symbols cached
 * by fetchSymbols(), which has to run after every change of m_locale.
 */
#include "BVDataObjects/Utilities/OLNumberFormatter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// The shortest digits of the smallest double, 5e-324, end at decimal 324, so this bound still lets
// every double be written in full.
constexpr int kMaxFractionDigits = 340;

// The shortest decimal digits that read back as |value| (no trailing zeros), and the
// position of the decimal point relative to the first digit: value = 0.d1d2d3... x
// 10^pointPosition. Gives the number of digits written to `digits` (at most 17).
int shortestDigits(double value, char *digits, int &pointPosition)
{
    char buffer[64];
    // Without a precision argument to_chars gives the shortest form that reads back the same, here
    // 1234.5 as "1.2345e+03". The sign is dropped by fabs and put back by string().
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
    const char *end = result.ptr;
    const char *e = std::find(static_cast<const char *>(buffer), end, 'e');
    int count = 0;
    for (const char *p = buffer; p < e; ++p)
        if (*p != '.')
            digits[count++] = *p;
    int exponent = 0;
    const char *x = e + 1;
    // std::from_chars does not accept a leading plus sign, so it is stepped over.
    if (x < end && *x == '+')
        ++x;
    std::from_chars(x, end, exponent);
    // The exponent counts from behind the first digit, pointPosition from in front of it:
    // 1.2345e+03 has exponent 3 and becomes 0.12345 x 10^4.
    pointPosition = exponent + 1;
    while (count > 1 && digits[count - 1] == '0')
        --count;
    if (count == 1 && digits[0] == '0')
        pointPosition = 1;
    return count;
}

// Whether `token` stands in the text at `pos` (QStringView::startsWith, without its
// general comparison machinery for what is nearly always one character).
inline bool startsAt(const QString &text, qsizetype pos, const QString &token)
{
    // The length test comes first so that memcmp stays inside the text. An empty token would match
    // everywhere, which is why callers check for that beforehand.
    return pos + token.size() <= text.size()
           && std::memcmp(text.constData() + pos, token.constData(), size_t(token.size()) * sizeof(QChar)) == 0;
}

// Digits of other scripts are not accepted, whatever the locale; string() writes ASCII digits too.
bool isAsciiDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

} // namespace

OLNumberFormatter::OLNumberFormatter() { fetchSymbols(); }

OLNumberFormatter::OLNumberFormatter(const QLocale &locale) : m_locale(locale) { fetchSymbols(); }

void OLNumberFormatter::setLocale(const QLocale &locale)
{
    m_locale = locale;
    fetchSymbols();
}

void OLNumberFormatter::fetchSymbols()
{
    m_decimal = m_locale.decimalPoint();
    m_group = m_locale.groupSeparator();
    m_negativeSign = m_locale.negativeSign();
    // Writing needs some sign, so m_minus has a fallback. number() compares with m_negativeSign,
    // which may stay empty because it accepts "-" in any case.
    m_minus = m_negativeSign.isEmpty() ? QStringLiteral("-") : m_negativeSign;
}

OLNumberFormatter OLNumberFormatter::englishFormatter()
{
    OLNumberFormatter formatter(QLocale(QLocale::English, QLocale::UnitedStates));
    formatter.setUsesGroupingSeparator(true);
    formatter.setMinimumFractionDigits(0);
    formatter.setMaximumFractionDigits(3);
    formatter.setRoundingMode(RoundingMode::halfEven);
    return formatter;
}

void OLNumberFormatter::setMinimumFractionDigits(int digits)
{
    m_minimumFractionDigits = std::clamp(digits, 0, kMaxFractionDigits);
}

void OLNumberFormatter::setMaximumFractionDigits(int digits)
{
    m_maximumFractionDigits = std::clamp(digits, 0, kMaxFractionDigits);
}

QString OLNumberFormatter::string(double value) const
{
    // NaN and the infinities leave early, as the digit steps below need a finite value with an
    // exponent.
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? m_minus + QStringLiteral("∞") : QStringLiteral("∞");

    // A minimum above the maximum wins: minimum 4 with maximum 2 keeps up to 4 decimals.
    const int maxFraction = std::max(m_maximumFractionDigits, m_minimumFractionDigits);
    // One spare place in front for a carry into a new leading digit.
    char digitBuffer[24];
    char *digits = digitBuffer + 1;
    int point = 0;
    int count = shortestDigits(value, digits, point);

    // Round the decimal digits (not the binary value) at maxFraction decimals.
    const long keep = long(point) + maxFraction;
    // `keep` is how many stored digits survive. 1234.5678 at two decimals has point 4 and keep 6,
    // leaving 123456. 0.0004 has point -3 and keep -1: it is under half of 0.01 and drops to zero
    // without looking at a digit.
    if (keep < long(count)) {
        bool up = false;
        if (keep >= 0) {
            const char next = digits[keep];
            bool restNonZero = false;
            for (long i = keep + 1; i < count && !restNonZero; ++i)
                restNonZero = digits[i] != '0';
            // Half up turns 1.005 into 1.01 at two decimals because the decimal digits are judged,
            // although the stored binary value is slightly below 1.005. Half even looks at the
            // digit before an exact tie: 0.125 gives 0.12 and 0.135 gives 0.14. With keep 0 there
            // is no such digit and it counts as even, so 0.5 at no decimals gives 0.
            if (m_roundingMode == RoundingMode::halfUp)
                up = next >= '5';
            else
                up = next > '5' || (next == '5' && (restNonZero || (keep > 0 && (digits[keep - 1] - '0') % 2 == 1)));
            count = int(keep);
        } else {
            count = 0;
        }
        // Nines turn to zeros until a digit can take the carry. 9.996 at two decimals leaves 999,
        // which becomes 000 with a 1 in front and the point moved to 2, so 10.00.
        if (up) {
            int i = count - 1;
            while (i >= 0 && digits[i] == '9')
                digits[i--] = '0';
            if (i >= 0) {
                ++digits[i];
            } else {
                // Steps into the spare place. This also serves an empty digit list: 0.006 at two
                // decimals keeps none, rounds up and becomes the digit 1 with point -1, which is
                // 0.01.
                --digits;
                digits[0] = '1';
                ++count;
                ++point;
            }
        }
        // all_of is true for an empty range, so a value whose digits were all cut off becomes a
        // single 0 here.
        if (std::all_of(digits, digits + count, [](char c) { return c == '0'; }) && !up) {
            digits[0] = '0';
            count = 1;
            point = 1;
        }
    }

    // The integer part's digits are digits[0, point) padded with zeros (or "0" when point
    // <= 0); the fraction's are -point zeros and then the rest.
    auto digitAt = [&](long i) { return i >= 0 && i < count ? digits[i] : '0'; };
    // digitAt() reads 0 outside the stored digits, which supplies the padding on both sides: 1200
    // is stored as "12" with point 4, and 0.05 as "5" with point -1.
    const long integerLength = point <= 0 ? 1 : point;
    long fractionLength = count > point ? long(count) - point : 0;
    // Trailing zeros go down to the minimum; the minimum pads with zeros.
    while (fractionLength > m_minimumFractionDigits && digitAt(point + fractionLength - 1) == '0')
        --fractionLength;
    fractionLength = std::max<long>(fractionLength, m_minimumFractionDigits);
    long integerStart = 0; // leading zeros of the integer part are dropped, one kept
    if (point > 0)
        while (integerStart < integerLength - 1 && digitAt(integerStart) == '0')
            ++integerStart;
    // Judged on the digits about to be written rather than on the value: -0.004 at two decimals
    // has only zeros left, so the sign is omitted.
    bool zero = true;
    for (long i = integerStart; i < integerLength && zero; ++i)
        zero = (point <= 0 ? '0' : digitAt(i)) == '0';
    for (long i = 0; i < fractionLength && zero; ++i)
        zero = digitAt(point + i) == '0';

    QString result;
    const bool grouping = m_usesGroupingSeparator && !m_group.isEmpty();
    const long integerDigits = integerLength - integerStart;
    result.reserve(qsizetype(integerDigits + fractionLength + m_minus.size() + m_decimal.size()
                             + (grouping ? integerDigits / 3 * m_group.size() : 0)));
    // A value that rounds to zero is written without a sign.
    if (value < 0 && !zero)
        result += m_minus;
    for (long i = integerStart; i < integerLength; ++i) {
        const long position = i - integerStart;
        // A separator goes where the digits still to come are a multiple of three: 1234567 gets
        // one with six left and one with three left. Groups are of three in every locale.
        if (grouping && position > 0 && (integerDigits - position) % 3 == 0)
            result += m_group;
        result += QLatin1Char(point <= 0 ? '0' : digitAt(i));
    }
    if (fractionLength > 0) {
        result += m_decimal;
        for (long i = 0; i < fractionLength; ++i)
            result += QLatin1Char(digitAt(point + i));
    }
    return result;
}

std::optional<double> OLNumberFormatter::number(const QString &text) const
{
    // The text is walked once from left to right, each part being copied to `ascii`. A character
    // that fits no part stops the walk before the end, and the text is then refused as a whole.
    const qsizetype n = text.size();
    const QString &decimal = m_decimal;
    const QString &group = m_group;
    const QString &minus = m_negativeSign;
    qsizetype i = 0;
    std::string ascii;
    ascii.reserve(size_t(n) + 4);

    // The ASCII signs are accepted in every locale, before the locale's own minus is tried. A plus
    // sign is not copied, since std::from_chars would reject it.
    if (i < n && text[i] == QLatin1Char('-')) {
        ascii.push_back('-');
        ++i;
    } else if (i < n && text[i] == QLatin1Char('+')) {
        ++i;
    } else if (!minus.isEmpty() && startsAt(text, i, minus)) {
        ascii.push_back('-');
        i += minus.size();
    }

    // Integer digits; with grouping on, separators between groups of three.
    size_t integerDigits = 0;
    size_t groupDigits = 0;
    bool grouped = false;
    while (i < n) {
        if (isAsciiDigit(text[i])) {
            ascii.push_back(char(text[i].unicode()));
            ++integerDigits;
            ++groupDigits;
            ++i;
        } else if (m_usesGroupingSeparator && !group.isEmpty() && group != decimal && integerDigits > 0
                   && startsAt(text, i, group)) {
            // The first group may have one to three digits, later ones exactly three. With a comma
            // as separator, "1234,567" fails at the first comma and "1,23,456" at the second.
            if ((grouped && groupDigits != 3) || (!grouped && groupDigits > 3))
                return std::nullopt;
            grouped = true;
            groupDigits = 0;
            i += group.size();
            if (i >= n || !isAsciiDigit(text[i]))
                return std::nullopt;
        } else {
            break;
        }
    }
    // The last group is not followed by a separator, so it is checked here: "1,23" is refused.
    if (grouped && groupDigits != 3)
        return std::nullopt;

    size_t fractionDigits = 0;
    if (!decimal.isEmpty() && startsAt(text, i, decimal)) {
        i += decimal.size();
        ascii.push_back('.');
        while (i < n && isAsciiDigit(text[i])) {
            ascii.push_back(char(text[i].unicode()));
            ++fractionDigits;
            ++i;
        }
    }
    // A sign or a decimal separator without any digit is not a number.
    if (integerDigits + fractionDigits == 0)
        return std::nullopt;
    // The missing zero goes between the sign and the point: "-.5" becomes "-0.5".
    if (integerDigits == 0)
        ascii.insert(ascii.size() - fractionDigits - 1, 1, '0');

    // Once the letter is there, digits must follow: "1e3" reads as 1000, "1e" as nothing.
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        ++i;
        ascii.push_back('e');
        if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
            ascii.push_back(char(text[i++].unicode()));
        size_t exponentDigits = 0;
        while (i < n && isAsciiDigit(text[i])) {
            ascii.push_back(char(text[i++].unicode()));
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;

    double value = 0;
    const char *begin = ascii.data();
    const char *end = begin + ascii.size();
    const auto result = std::from_chars(begin, end, value, std::chars_format::general);
    // A number beyond the range of double, such as 1e999, is reported in ec and gives nothing
    // instead of infinity.
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}
