#include "PowerPointSetup/OLAddInMessageFields.h"

#include "BVDataObjects/Extensions/OLString.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace OLAddInMessageFields {

QStringList split(const QString &text, const QString &separator) { return text.split(separator, Qt::KeepEmptyParts); }

std::optional<qint64> integer(QStringView text)
{
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    // Accumulated towards the sign, so that the 64-bit minimum still reads.
    qint64 value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c.unicode() - u'0';
        if (negative) {
            if (value < (std::numeric_limits<qint64>::min() + digit) / 10)
                return std::nullopt;
            value = value * 10 - digit;
        } else {
            if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
                return std::nullopt;
            value = value * 10 + digit;
        }
    }
    return value;
}

bool flag(const QString &text) { return text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0; }

OLResultsChartTypeTag chartCode(const QString &text)
{
    const auto code = integer(text);
    if (!code)
        return OLResultsChartTypeTag::vertical;
    return fromRawValue<OLResultsChartTypeTag>(*code).value_or(OLResultsChartTypeTag::vertical);
}

std::optional<double> real(const QString &text)
{
    // QString::toFloat would also take surrounding white space.
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return std::nullopt;
    bool ok = false;
    const float value = text.toFloat(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return double(value);
}

std::optional<QColor> color(const QString &text)
{
    const auto value = integer(text);
    if (!value)
        return std::nullopt;
    // Any number keeps its place in the list, so later colours stay where they belong: the
    // bits above 24 fall away, and a negative value's components (C++ remainders truncate
    // toward zero) are held at 0 as the colour space would hold them.
    const auto component = [](qint64 v) { return int(std::max<qint64>(0, v % 256)); };
    return QColor(component(*value), component(*value / 256), component(*value / 65536));
}

bool isGuid(QStringView text)
{
    if (text.size() != 32)
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F')))
            return false;
    }
    return true;
}

QString decoded(const QString &text) { return OLString::powerPointDecodedString(text); }

QString decodedLines(const QString &text)
{
    QString lines = decoded(text);
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return lines;
}

} // namespace OLAddInMessageFields
