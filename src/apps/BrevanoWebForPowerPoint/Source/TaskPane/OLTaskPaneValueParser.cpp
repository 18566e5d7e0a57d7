/*
 * Turns typed text into numbers: each reader parses, gives nothing for text that does not parse,
 * and clamps where the field has a range.
 */
#include "TaskPane/OLTaskPaneValueParser.h"

#include "BVDataObjects/DataObjects/Questions/OLNumericResponseQuestion.h"
#include "BVDataObjects/Utilities/OLModuleConstants.h"
#include "BVDataObjects/Utilities/OLNumberFormatters.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace OLTaskPaneValueParser {

std::optional<double> points(const QString &text)
{
    const auto value = OLNumberFormatters::sharedFormatter()->points(text.trimmed(), 1);
    // NaN has to go before the clamp: it compares false with both ends, so std::clamp would hand
    // it back. Infinity passes here and becomes an end of the range.
    if (!value || std::isnan(*value))
        return std::nullopt;
    return std::clamp(*value, kScoreMinimum, kScoreMaximum);
}

std::optional<qint64> countdown(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    const QString trimmed = text.trimmed();
    if (!pattern.match(trimmed).hasMatch())
        return std::nullopt;
    // Digits beyond what a 64-bit number holds are still far above the maximum.
    bool ok = false;
    // The pattern let through only a sign and digits, so a failure here means overflow:
    // "-99999999999999999999" gives the minimum.
    const qint64 value = trimmed.toLongLong(&ok);
    if (!ok)
        return trimmed.startsWith(QLatin1Char('-')) ? kCountdownTimeMinimum : kCountdownTimeMaximum;
    return std::clamp<qint64>(value, kCountdownTimeMinimum, kCountdownTimeMaximum);
}

std::optional<double> numericValue(const QString &text)
{
    const auto value = OLNumberFormatters::sharedFormatter()->points(text, kNumericResponseValuePrecision);
    // Nothing clamps this value, so infinity is refused along with NaN.
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

} // namespace OLTaskPaneValueParser
