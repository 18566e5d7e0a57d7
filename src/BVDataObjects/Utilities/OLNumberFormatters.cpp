/*
 * Writes and reads point values through one shared formatter whose digit limits are set anew under
 * m_lock on each use, so no call depends on what an earlier one left behind. points() parses,
 * writes the value rounded and parses that text again, taking the lock separately for each step.
 * The process-wide instance sits in a slot with its own mutex and is created on first request.
 */
#include "BVDataObjects/Utilities/OLNumberFormatters.h"

#include <algorithm>
#include <limits>

namespace {

struct SharedSlot {
    std::mutex lock;
    std::shared_ptr<OLNumberFormatters> instance;
};

SharedSlot &sharedSlot()
{
    // Never deleted, so the mutex and the instance remain usable while other static objects are
    // destroyed at exit.
    static auto *slot = new SharedSlot;
    return *slot;
}

// The clamp is done in 64 bits, before narrowing, so a huge precision becomes 340 instead of
// wrapping around.
int clampedDigits(qint64 precision) { return int(std::clamp<qint64>(precision, 0, 340)); }

} // namespace

OLNumberFormatters::OLNumberFormatters(const QLocale &pointLocale)
    : m_pointLocale(pointLocale), m_englishNumberFormatter(OLNumberFormatter::englishFormatter()), m_pointFormatter(pointLocale)
{
    // Grouping and rounding mode stay as set here; later calls change the fraction limits alone.
    m_pointFormatter.setUsesGroupingSeparator(false);
    m_pointFormatter.setRoundingMode(OLNumberFormatter::RoundingMode::halfUp);
    m_pointFormatter.setMinimumFractionDigits(0);
    m_pointFormatter.setMaximumFractionDigits(2);
}

std::shared_ptr<OLNumberFormatters> OLNumberFormatters::sharedFormatter()
{
    SharedSlot &slot = sharedSlot();
    // Creation happens under the lock, so threads racing for the first use get the same instance.
    std::lock_guard<std::mutex> guard(slot.lock);
    if (!slot.instance)
        slot.instance = std::make_shared<OLNumberFormatters>();
    return slot.instance;
}

void OLNumberFormatters::setSharedFormatter(const std::shared_ptr<OLNumberFormatters> &formatters)
{
    SharedSlot &slot = sharedSlot();
    std::lock_guard<std::mutex> guard(slot.lock);
    // Callers that already hold the old instance keep it alive. Passing null makes the next
    // sharedFormatter() call build a new one.
    slot.instance = formatters;
}

OLNumberFormatter OLNumberFormatters::englishNumberFormatter() const
{
    std::lock_guard<std::mutex> guard(m_englishLock);
    return m_englishNumberFormatter;
}

void OLNumberFormatters::setEnglishNumberFormatter(const OLNumberFormatter &formatter)
{
    std::lock_guard<std::mutex> guard(m_englishLock);
    m_englishNumberFormatter = formatter;
}

QString OLNumberFormatters::stringForPoints(double points, qint64 precision, bool enforceMinDecimalPlaces)
{
    QString text;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const int digits = clampedDigits(precision);
        m_pointFormatter.setMaximumFractionDigits(digits);
        m_pointFormatter.setMinimumFractionDigits(enforceMinDecimalPlaces ? digits : 0);
        text = m_pointFormatter.string(points);
    }
    return text.isEmpty() ? QStringLiteral("0") : text;
}

OLNumberFormatter OLNumberFormatters::pointFormatter(qint64 precision, bool enforceMinDecimalPlaces)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // The settings go to the copy, so the shared formatter is left as it was.
    OLNumberFormatter formatter = m_pointFormatter;
    const int digits = clampedDigits(precision);
    formatter.setMaximumFractionDigits(digits);
    formatter.setMinimumFractionDigits(enforceMinDecimalPlaces ? digits : 0);
    return formatter;
}

std::optional<double> OLNumberFormatters::points(const QString &string) { return points(string, 2); }

std::optional<double> OLNumberFormatters::parseUnderLock(const QString &text, qint64 precision)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // number() does not look at the fraction limits: all decimals of the text are read, and
    // rounding is left to points().
    m_pointFormatter.setMaximumFractionDigits(clampedDigits(precision));
    m_pointFormatter.setMinimumFractionDigits(0);
    return m_pointFormatter.number(text);
}

std::optional<double> OLNumberFormatters::points(const QString &string, qint64 precision)
{
    if (string.isEmpty())
        return std::nullopt;
    std::optional<double> value = parseUnderLock(string, precision);
    if (!value)
        return std::nullopt;
    // Every zero, negative zero included, goes on as plain 0.
    const std::optional<double> negativeZero = parseUnderLock(QStringLiteral("-0"), precision);
    // -0.0 and 0.0 compare equal, so this catches both.
    if (negativeZero && *negativeZero == *value)
        value = 0.0;
    // Rounded half up by writing at the precision and reading that text back.
    const QString rounded = stringForPoints(*value, precision, false);
    const std::optional<double> result = parseUnderLock(rounded, precision);
    if (result && *result == 0)
        return 0.0;
    return result;
}
