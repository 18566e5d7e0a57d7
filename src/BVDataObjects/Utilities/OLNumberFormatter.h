#pragma once

#include <QLocale>
#include <QString>

#include <optional>

// A decimal number formatter for one locale: the locale's decimal separator and
// minus sign, optional grouping, fraction digits between a minimum and a maximum,
// rounding of the shortest decimal form of the value. Locale-free inside: it
// never goes through strtod or printf, so the process locale does not matter.
// A value type; not guarded, so a shared one needs its owner's lock.
class OLNumberFormatter {
public:
    enum class RoundingMode {
        halfUp, // to the nearest, ties away from zero
        halfEven, // to the nearest, ties to the even digit
    };

    OLNumberFormatter();
    explicit OLNumberFormatter(const QLocale &locale);

    // en_US, grouping on, 0 to 3 fraction digits, ties to even.
    static OLNumberFormatter englishFormatter();

    QLocale locale() const { return m_locale; }
    void setLocale(const QLocale &locale);
    bool usesGroupingSeparator() const { return m_usesGroupingSeparator; }
    void setUsesGroupingSeparator(bool on) { m_usesGroupingSeparator = on; }
    int minimumFractionDigits() const { return m_minimumFractionDigits; }
    // Negative values count as 0; values above 340 as 340.
    void setMinimumFractionDigits(int digits);
    int maximumFractionDigits() const { return m_maximumFractionDigits; }
    void setMaximumFractionDigits(int digits);
    RoundingMode roundingMode() const { return m_roundingMode; }
    void setRoundingMode(RoundingMode mode) { m_roundingMode = mode; }

    const QString &decimalSeparator() const { return m_decimal; }
    const QString &groupingSeparator() const { return m_group; }
    const QString &minusSign() const { return m_minus; }

    // The value in this notation; "NaN", "∞" or "-∞" for the special values.
    QString string(double value) const;
    // The whole text as one number in this notation (sign, digits, grouping when on
    // and placed in threes, decimal separator, exponent); nothing otherwise. Fraction
    // digits are not limited when reading.
    std::optional<double> number(const QString &text) const;

private:
    // The locale's texts, fetched once: QLocale builds a new string at every ask.
    void fetchSymbols();

    QLocale m_locale = QLocale::c();
    QString m_decimal;
    QString m_group;
    QString m_minus; // the locale's minus sign, "-" when it has none
    QString m_negativeSign; // the locale's own, possibly empty
    bool m_usesGroupingSeparator = false;
    int m_minimumFractionDigits = 0;
    int m_maximumFractionDigits = 3;
    RoundingMode m_roundingMode = RoundingMode::halfEven;
};
