/*
 * Pins down how numbers are read from text and written to it with a decimal point, whatever the
 * user's locale is. Strict parsing takes a whole text or gives nothing, lenient parsing takes the
 * number at the start, and formatting rounds to a given number of decimals. The tests run under
 * replaced locales, and the written forms are parsed again to show that the directions agree.
 */
#include "BVDataObjects/DataObjects/OLPlainNumber.h"

#include "PointLocaleScope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(PlainNumber, ParsesWholeTextsLikeTheCLocale)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        QString text;
        std::optional<double> value;
    };
    // Too large a number becomes infinity and too small a one becomes 0, but neither is an error.
    // Spaces, a second sign, an unfinished exponent and anything left after the number are.
    const Case cases[] = {
        {"5", 5},
        {"+5", 5},
        {"-5", -5},
        {"0.25", 0.25},
        {".5", 0.5},
        {"5.", 5},
        {"2.5e-1", 0.25},
        {"1E3", 1000},
        {"0x10", 16},
        {"inf", inf},
        {"-Infinity", -inf},
        {"1e999", inf},
        {"-1e999", -inf},
        {"1e-999", 0},
        {"+-5", std::nullopt},
        {"++5", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"", std::nullopt},
        {" 5", std::nullopt},
        {"\t5", std::nullopt},
        {"5 ", std::nullopt},
        {"1e", std::nullopt},
        {"1,5", std::nullopt},
        {"1.000,5", std::nullopt},
        {"٣", std::nullopt},
        {QString::fromUtf16(u"5\u0000", 2), std::nullopt},
        {QString::fromUtf16(u"\u00A05"), std::nullopt},
        {"five", std::nullopt},
        {"0x", std::nullopt},
    };
    // The user's locale plays no part.
    for (const QLocale &locale : {PointLocaleScope::english(), PointLocaleScope::german()}) {
        // Made anew in each round, so one locale is restored before the next is set. Under the
        // German one "1,5" would be a number if the locale were asked.
        PointLocaleScope scope(locale);
        for (const auto &c : cases) {
            SCOPED_TRACE(c.text.toStdString());
            EXPECT_EQ(OLPlainNumber::parse(c.text), c.value);
        }
        // NaN equals nothing, itself included, so it cannot be a row of the table.
        const auto nan = OLPlainNumber::parse(QStringLiteral("nan"));
        ASSERT_TRUE(nan);
        EXPECT_TRUE(std::isnan(*nan));
    }
}

TEST(PlainNumber, LenientAndWrittenForms)
{
    struct Leading {
        const char *text;
        double value;
    };
    // Leading blanks are skipped and reading stops at the first character that does not fit:
    // "\t-2.5e1x" gives -25 and "12,5" gives 12. No number at all gives 0.
    const Leading leading[] = {{" 640px", 640}, {"\t-2.5e1x", -25}, {"abc", 0}, {"", 0}, {"12,5", 12}, {"+7", 7}};
    for (const auto &c : leading)
        EXPECT_EQ(OLPlainNumber::parseLeading(QString::fromUtf8(c.text)), c.value) << c.text;

    struct Written {
        double value;
        int precision;
        const char *text;
    };
    // Halves go away from zero (2.5 to "3", -2.5 to "-3"), trailing zeros are dropped, and a value
    // that rounds to zero loses its sign, as -0.00001 does at four decimals.
    const Written written[] = {
        {0.125, 2, "0.13"},
        {2.5, 0, "3"},
        {-2.5, 0, "-3"},
        {0.123456, 4, "0.1235"},
        {1234.5, 4, "1234.5"},
        {10, 4, "10"},
        {-0.00001, 4, "0"},
        {-0.0, 4, "0"},
        {1e21, 4, "1000000000000000000000"},
        {std::numeric_limits<double>::quiet_NaN(), 4, "nan"},
        {-std::numeric_limits<double>::infinity(), 4, "-inf"},
    };
    PointLocaleScope scope(PointLocaleScope::german());
    for (const auto &c : written) {
        const QString text = OLPlainNumber::format(c.value, c.precision);
        EXPECT_EQ(text.toStdString(), c.text);
        // What is written reads back (to the written precision).
        const auto back = OLPlainNumber::parse(text);
        ASSERT_TRUE(back) << c.text;
        if (!std::isnan(c.value)) {
            // Compares texts, not values, since rounding has already lost digits: 0.123456 is
            // written as "0.1235" and reads back as that.
            EXPECT_EQ(OLPlainNumber::format(*back, c.precision), text);
        }
    }
}

} // namespace
