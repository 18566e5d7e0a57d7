#include "BVDataObjects/DataObjects/OLPlainNumber.h"

#include <QByteArray>
#include <QVarLengthArray>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace OLPlainNumber {

namespace {

locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

bool isBlank(char16_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Copies the text as 8-bit characters for strtod; any character outside ASCII becomes
// a byte strtod never accepts, so the conversion stops there. Embedded NULs likewise
// end the C string early, which the callers' end checks catch.
void toAscii(QStringView text, QVarLengthArray<char, 64> &out)
{
    out.resize(text.size() + 1);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        out[i] = c < 0x80 ? char(c) : '\x7f';
    }
    out[text.size()] = '\0';
}

} // namespace

std::optional<double> parse(QStringView text)
{
    if (text.isEmpty() || isBlank(text.front().unicode()))
        return std::nullopt;
    QVarLengthArray<char, 64> buffer;
    toAscii(text, buffer);
    const char *begin = buffer.constData();
    const char *end = begin + text.size();

    // from_chars reads the decimal forms exactly as strtod does, several times faster and
    // without any locale; it takes no "+", and leaves hexadecimal and out-of-range texts
    // to strtod.
    const char *digits = begin;
    if (*digits == '+') {
        ++digits;
        if (digits == end || *digits == '+' || *digits == '-')
            return std::nullopt;
    }
    double value = 0;
    const auto [stop, error] = std::from_chars(digits, end, value);
    if (error == std::errc() && stop == end)
        return value;

    const locale_t locale = cLocale();
    if (!locale)
        return std::nullopt;
    char *last = nullptr;
    value = strtod_l(begin, &last, locale);
    if (last == begin || last != end)
        return std::nullopt;
    return value;
}

double parseLeading(QStringView text)
{
    const locale_t locale = cLocale();
    if (!locale)
        return 0.0;
    QVarLengthArray<char, 64> buffer;
    toAscii(text, buffer);
    const char *begin = buffer.constData();
    char *end = nullptr;
    const double value = strtod_l(begin, &end, locale); // skips leading white space itself
    return end == begin ? 0.0 : value;
}

QString format(double value, int precision)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    // Qt rounds the exact binary value, ties away from zero (0.125 at 2 gives 0.13).
    QString text = QString::number(value, 'f', qBound(0, precision, 17));
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

} // namespace OLPlainNumber
