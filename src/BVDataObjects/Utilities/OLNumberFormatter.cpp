#include "BVDataObjects/Utilities/OLNumberFormatter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

constexpr int kMaxFractionDigits = 340;

// The shortest decimal digits that read back as |value|, and the position of the
// decimal point relative to the first digit: value = 0.d1d2d3... x 10^pointPosition.
void shortestDigits(double value, std::string &digits, int &pointPosition)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
    const std::string text(buffer, result.ptr);
    const size_t e = text.find('e');
    digits.clear();
    for (size_t i = 0; i < e; ++i)
        if (text[i] != '.')
            digits.push_back(text[i]);
    pointPosition = std::stoi(text.substr(e + 1)) + 1;
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    if (digits == "0")
        pointPosition = 1;
}

bool isAsciiDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

} // namespace

OLNumberFormatter::OLNumberFormatter(const QLocale &locale) : m_locale(locale) {}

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

QString OLNumberFormatter::decimalSeparator() const
{
    return m_locale.decimalPoint();
}

QString OLNumberFormatter::groupingSeparator() const
{
    return m_locale.groupSeparator();
}

QString OLNumberFormatter::minusSign() const
{
    const QString sign = m_locale.negativeSign();
    return sign.isEmpty() ? QStringLiteral("-") : sign;
}

QString OLNumberFormatter::string(double value) const
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? minusSign() + QStringLiteral("∞") : QStringLiteral("∞");

    const int maxFraction = std::max(m_maximumFractionDigits, m_minimumFractionDigits);
    std::string digits;
    int point = 0;
    shortestDigits(value, digits, point);

    // Round the decimal digits (not the binary value) at maxFraction decimals.
    const long keep = long(point) + maxFraction;
    if (keep < long(digits.size())) {
        bool up = false;
        if (keep >= 0) {
            const char next = digits[size_t(keep)];
            const bool restNonZero = digits.find_first_not_of('0', size_t(keep) + 1) != std::string::npos;
            if (m_roundingMode == RoundingMode::halfUp)
                up = next >= '5';
            else
                up = next > '5' || (next == '5' && (restNonZero || (keep > 0 && (digits[size_t(keep) - 1] - '0') % 2 == 1)));
            digits.resize(size_t(keep));
        } else {
            digits.clear();
        }
        if (up) {
            long i = long(digits.size()) - 1;
            while (i >= 0 && digits[size_t(i)] == '9')
                digits[size_t(i--)] = '0';
            if (i >= 0) {
                ++digits[size_t(i)];
            } else {
                digits.insert(digits.begin(), '1');
                ++point;
            }
        }
        if (digits.empty() || digits.find_first_not_of('0') == std::string::npos) {
            if (!up) {
                digits = "0";
                point = 1;
            }
        }
    }

    std::string integerPart;
    std::string fractionPart;
    if (point <= 0) {
        integerPart = "0";
        fractionPart = std::string(size_t(-point), '0') + digits;
    } else if (size_t(point) >= digits.size()) {
        integerPart = digits + std::string(size_t(point) - digits.size(), '0');
    } else {
        integerPart = digits.substr(0, size_t(point));
        fractionPart = digits.substr(size_t(point));
    }
    while (fractionPart.size() > size_t(m_minimumFractionDigits) && !fractionPart.empty() && fractionPart.back() == '0')
        fractionPart.pop_back();
    if (fractionPart.size() < size_t(m_minimumFractionDigits))
        fractionPart.append(size_t(m_minimumFractionDigits) - fractionPart.size(), '0');
    integerPart.erase(0, std::min(integerPart.find_first_not_of('0'), integerPart.size() - 1));

    const bool zero = integerPart == "0" && fractionPart.find_first_not_of('0') == std::string::npos;
    QString result;
    result.reserve(qsizetype(integerPart.size() + fractionPart.size() + 8));
    // A value that rounds to zero is written without a sign.
    if (value < 0 && !zero)
        result += minusSign();
    const QString group = groupingSeparator();
    const bool grouping = m_usesGroupingSeparator && !group.isEmpty();
    for (size_t i = 0; i < integerPart.size(); ++i) {
        if (grouping && i > 0 && (integerPart.size() - i) % 3 == 0)
            result += group;
        result += QLatin1Char(integerPart[i]);
    }
    if (!fractionPart.empty()) {
        result += decimalSeparator();
        result += QLatin1StringView(fractionPart.data(), qsizetype(fractionPart.size()));
    }
    return result;
}

std::optional<double> OLNumberFormatter::number(const QString &text) const
{
    const qsizetype n = text.size();
    const QStringView view(text);
    const QString decimal = decimalSeparator();
    const QString group = groupingSeparator();
    const QString minus = m_locale.negativeSign();
    qsizetype i = 0;
    std::string ascii;
    ascii.reserve(size_t(n) + 4);

    if (i < n && text[i] == QLatin1Char('-')) {
        ascii.push_back('-');
        ++i;
    } else if (i < n && text[i] == QLatin1Char('+')) {
        ++i;
    } else if (!minus.isEmpty() && view.sliced(i).startsWith(minus)) {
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
                   && view.sliced(i).startsWith(group)) {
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
    if (grouped && groupDigits != 3)
        return std::nullopt;

    size_t fractionDigits = 0;
    if (!decimal.isEmpty() && view.sliced(i).startsWith(decimal)) {
        i += decimal.size();
        ascii.push_back('.');
        while (i < n && isAsciiDigit(text[i])) {
            ascii.push_back(char(text[i].unicode()));
            ++fractionDigits;
            ++i;
        }
    }
    if (integerDigits + fractionDigits == 0)
        return std::nullopt;
    if (integerDigits == 0)
        ascii.insert(ascii.size() - fractionDigits - 1, 1, '0');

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
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}
