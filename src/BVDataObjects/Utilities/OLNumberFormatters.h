#pragma once

#include "BVDataObjects/Utilities/OLNumberFormatter.h"

#include <QLocale>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

// The process's number formatters: a fixed en_US formatter for numbers meant for
// machines, and the point formatter for points and decimals that the presenter
// reads or that go into question-list XML (the user's locale, half-up rounding,
// no grouping). Any thread may call; the point formatter is guarded by its own lock.
class OLNumberFormatters {
public:
    // pointLocale is the locale of the point formatter; the shared instance takes the
    // user's locale when it is first used.
    explicit OLNumberFormatters(const QLocale &pointLocale = QLocale());
    virtual ~OLNumberFormatters() = default;
    OLNumberFormatters(const OLNumberFormatters &) = delete;
    OLNumberFormatters &operator=(const OLNumberFormatters &) = delete;

    static std::shared_ptr<OLNumberFormatters> sharedFormatter();
    static void setSharedFormatter(const std::shared_ptr<OLNumberFormatters> &formatters);

    // en_US, decimal style, grouping on.
    virtual OLNumberFormatter englishNumberFormatter() const;
    virtual void setEnglishNumberFormatter(const OLNumberFormatter &formatter);

    // At most precision decimals (exactly that many when enforce is true), half up,
    // no grouping; "0" when the formatter gives no text.
    virtual QString stringForPoints(double points, qint64 precision, bool enforceMinDecimalPlaces);
    // A copy of the point formatter set up as stringForPoints sets it, for a caller that
    // writes many values at once: its string() gives stringForPoints' text for each
    // (but "" where stringForPoints gives "0"), taking the lock once for all of them.
    virtual OLNumberFormatter pointFormatter(qint64 precision, bool enforceMinDecimalPlaces);
    // points(string, 2).
    virtual std::optional<double> points(const QString &string);
    // The text read in the point locale, rounded half up to precision decimals;
    // any zero comes back as +0. Nothing for an empty or unreadable text.
    virtual std::optional<double> points(const QString &string, qint64 precision);

    QLocale pointLocale() const { return m_pointLocale; }

private:
    std::optional<double> parseUnderLock(const QString &text, qint64 precision);

    const QLocale m_pointLocale;
    mutable std::mutex m_englishLock; // held only to copy the English formatter in or out
    OLNumberFormatter m_englishNumberFormatter;
    std::mutex m_lock; // guards m_pointFormatter; never held while another lock is taken
    OLNumberFormatter m_pointFormatter;
};
