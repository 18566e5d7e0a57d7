/*
 * Checks how numbers become text and text becomes numbers, with the locale passed in explicitly
 * and not taken from the process. Points are formatted and parsed to a given precision, typed
 * numeric responses are first normalised and then parsed, and a separate English formatter handles
 * grouped numbers. The checks cover rounding, the sign of zero, grouping and concurrent use of one
 * shared formatter object.
 */
#include "BVDataObjects/Extensions/OLNumber.h"
#include "BVDataObjects/Extensions/OLString.h"
#include "BVDataObjects/Utilities/OLNumberFormatters.h"

#include "platform/OLQueue.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <cmath>

namespace {

const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
const QLocale kGerman(QLocale::German, QLocale::Germany);
const QLocale kFrench(QLocale::French, QLocale::France);

// A tie moves away from zero on both sides: 2.5 gives 3 and -2.5 gives -3. The enforce flag pads
// with zeros up to the precision, so 1234.5 becomes 1234.50; without it trailing zeros are
// dropped.
TEST(PointFormatting, RoundsHalfUpWithoutGroupingInTheFormattersLocale)
{
    struct Case {
        QLocale locale;
        double points;
        int precision;
        bool enforce;
        QString text;
    };
    // Rounding starts from the short decimal form of the double. That is why 0.1 at 16 places
    // shows no stray digits, and why 0.30000000000000004 loses its seventeenth decimal and reads
    // 0.3.
    const Case cases[] = {
        {kEnglish, 2.5, 0, false, "3"},
        {kEnglish, -2.5, 0, false, "-3"},
        {kEnglish, 0.125, 2, false, "0.13"},
        {kEnglish, 1234.5, 2, false, "1234.5"},
        {kEnglish, 1234.5, 2, true, "1234.50"},
        {kEnglish, 10, 2, false, "10"},
        {kEnglish, 10, 2, true, "10.00"},
        {kEnglish, 1.005, 2, false, "1.01"}, // the decimal form is rounded, not the binary value
        {kEnglish, 2.675, 2, false, "2.68"},
        {kEnglish, 9.995, 2, false, "10"}, // the carry runs into the integer part
        {kEnglish, 1234567.891, 1, false, "1234567.9"},
        {kEnglish, 0.1, 16, false, "0.1"},
        {kEnglish, 0.1, 16, true, "0.1000000000000000"},
        {kEnglish, 1e21, 0, false, "1000000000000000000000"},
        {kEnglish, 0.004, 2, false, "0"},
        {kEnglish, -0.004, 2, false, "0"}, // no "-0"
        {kEnglish, -0.0, 2, true, "0.00"},
        {kEnglish, 3.7, -1, false, "4"}, // a negative precision counts as 0
        {kEnglish, 5e-17, 16, false, "0.0000000000000001"}, // rounded up from below the last place
        {kEnglish, -5e-17, 16, false, "-0.0000000000000001"},
        {kEnglish, 2.5e-17, 16, false, "0"},
        {kEnglish, 0.30000000000000004, 16, false, "0.3"},
        {kEnglish, 999.9996, 3, false, "1000"}, // a carry into a new leading digit
        {kEnglish, 0.0096, 2, true, "0.01"},
        {kEnglish, 123456789012345678.0, 0, false, "123456789012345680"},
        {kGerman, 1234.5, 2, false, "1234,5"},
        {kGerman, 2.345, 2, true, "2,35"},
        {kGerman, -1000.25, 1, false, "-1000,3"},
        {kFrench, 0.5, 0, false, "1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString() + " " + std::to_string(c.points));
        OLNumberFormatters formatters(c.locale);
        EXPECT_EQ(formatters.stringForPoints(c.points, c.precision, c.enforce), c.text);
    }
}

TEST(PointFormatting, ParsingRoundsToThePrecisionAndNormalisesZero)
{
    struct Case {
        QLocale locale;
        QString text;
        int precision;
        std::optional<double> points;
    };
    // The text has to use the locale's own decimal sign, so German reads "1,239" and rejects
    // "1.5". An exponent is accepted, and rounding follows the formatting rule: -1.235 gives
    // -1.24.
    const Case cases[] = {
        {kEnglish, "", 2, std::nullopt},   {kEnglish, "abc", 2, std::nullopt},
        {kEnglish, "2", 2, 2.0},           {kEnglish, "1.239", 2, 1.24},
        {kEnglish, "-1.235", 2, -1.24},    {kEnglish, "1,000", 2, std::nullopt}, // no grouping in the point notation
        {kEnglish, " 1", 2, std::nullopt}, {kEnglish, "1e2", 2, 100.0},
        {kEnglish, "0.4", 0, 0.0},         {kGerman, "1,239", 2, 1.24},
        {kGerman, "1.5", 2, std::nullopt}, {kGerman, "-0,001", 2, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString() + " '" + c.text.toStdString() + "'");
        OLNumberFormatters formatters(c.locale);
        const auto points = formatters.points(c.text, c.precision);
        EXPECT_EQ(points, c.points);
        if (points && *points == 0) {
            // Negative zero compares equal to zero, so the comparison above cannot notice it and
            // the sign bit has to be checked.
            EXPECT_FALSE(std::signbit(*points)) << "negative zero leaked";
        }
    }
    OLNumberFormatters english(kEnglish);
    const auto negativeZero = english.points("-0");
    ASSERT_TRUE(negativeZero);
    EXPECT_EQ(*negativeZero, 0.0);
    EXPECT_FALSE(std::signbit(*negativeZero));
    EXPECT_EQ(english.points("1.239"), 1.24); // precision 2 by default
}

TEST(PointFormatting, TheProcessLocaleDoesNotLeakIn)
{
    // strtod and printf follow LC_NUMERIC; the formatters must not.
    const char *previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because later setlocale calls may overwrite the text behind the returned
    // pointer.
    const std::string saved = previous ? previous : "C";
    bool set = false;
    // Stops at the first installed locale. A failed attempt leaves the process locale unchanged,
    // so the skip below has nothing to restore.
    for (const char *name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
        set = set || std::setlocale(LC_NUMERIC, name);
    if (!set)
        GTEST_SKIP() << "no decimal-comma C locale is installed";
    OLNumberFormatters english(kEnglish);
    EXPECT_EQ(english.stringForPoints(1.5, 2, false), "1.5");
    EXPECT_EQ(english.points("1.5"), 1.5);
    EXPECT_EQ(OLNumber::numberFromNumericResponseString("2.25", kEnglish), 2.25);
    // The checks above are nonfatal, so this line is reached even when one fails and later tests
    // get the old locale back.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(PointFormatting, ConcurrentCallersEachGetTheirOwnPrecision)
{
    // The precision is set on the shared formatter before each use: without the
    // lock a caller can format with another caller's precision.
    auto formatters = std::make_shared<OLNumberFormatters>(kEnglish);
    auto queue = OLQueue::concurrent("points");
    std::atomic<int> done{0};
    std::atomic<int> wrong{0};
    constexpr int kTasks = 8;
    for (int t = 0; t < kTasks; ++t) {
        queue->async([=, &done, &wrong] {
            for (int i = 0; i < 2000; ++i) {
                // Neighbouring tasks and successive rounds alternate between 4 places and 1, so a
                // mixed-up precision shows in the text: 1.23456 gives either 1.2346 or 1.2.
                const bool four = (t + i) % 2 == 0;
                const QString text = formatters->stringForPoints(1.23456, four ? 4 : 1, four);
                if (text != (four ? "1.2346" : "1.2"))
                    ++wrong;
            }
            // Counted after the loop, so once all eight tasks are in, wrong holds every mismatch.
            ++done;
        });
    }
    ASSERT_TRUE(waitFor([&] { return done == kTasks; }, 20000));
    EXPECT_EQ(wrong, 0);
}

TEST(NumericResponses, NormalisationAndParsing)
{
    struct Case {
        QLocale locale;
        QString typed;
        std::optional<QString> normalised;
        std::optional<double> number;
    };
    const QString narrowNoBreak = QString(QChar(0x202F));
    // Normalising rewrites the text without judging it: "abc" passes through and fails in the
    // number step. Outer blanks and a leading plus go, and a lone comma becomes a point, so
    // "1,000" means 1. Text with both a grouping sign and a decimal sign gives no result at all.
    // "-0" keeps its sign as text, but the number loses it.
    const Case cases[] = {
        {kEnglish, " 3.5 ", "3.5", 3.5},
        {kEnglish, "+5", "5", 5.0},
        {kEnglish, "+", "+", std::nullopt},
        {kEnglish, "1,5", "1.5", 1.5}, // through fr_FR
        {kEnglish, "1,000", "1.000", 1.0}, // not 1000
        {kEnglish, "1,000.5", std::nullopt, std::nullopt},
        {kEnglish, "-0", "-0", 0.0},
        {kEnglish, "abc", "abc", std::nullopt},
        {kEnglish, "", "", std::nullopt},
        {kEnglish, "\n-2.5e1\t", "-2.5e1", -25.0},
        {kEnglish, "1 000", "1 000", std::nullopt},
        {kGerman, "3,5", "3.5", 3.5},
        {kGerman, "3.5", "3.5", 3.5}, // the last step: no comma at all
        {kGerman, "1.000,5", std::nullopt, std::nullopt},
        {kFrench, "2,25", "2.25", 2.25},
        {kFrench, "1" + narrowNoBreak + "000,5", std::nullopt, std::nullopt}, // grouped: ambiguous
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString() + " '" + c.typed.toStdString() + "'");
        EXPECT_EQ(OLString::processedNumericResponseString(c.typed, c.locale), c.normalised);
        const auto number = OLNumber::numberFromNumericResponseString(c.typed, c.locale);
        EXPECT_EQ(number, c.number);
        if (number && *number == 0) {
            EXPECT_FALSE(std::signbit(*number));
        }
    }
}

TEST(NumericResponses, DoubleScanNeedsTheWholeTextButSkipsLeadingSpace)
{
    struct Case {
        QString text;
        QLocale locale;
        bool completes;
    };
    // The scan follows the given locale strictly, so French completes "1,5" but not "1.5". An
    // exponent without digits or a point alone leaves it incomplete.
    const Case cases[] = {
        {"  1.5", kEnglish, true}, {"1.5 ", kEnglish, false}, {"", kEnglish, false},
        {"1,5", kFrench, true},    {"-.5", kEnglish, true},   {"1e", kEnglish, false},
        {"1e-3", kEnglish, true},  {".", kEnglish, false},    {"1.5", kFrench, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OLString::doubleScanCompletes(c.text, c.locale), c.completes) << c.text.toStdString();
}

TEST(EnglishNumberFormatter, ReadsGroupedMachineNumbers)
{
    // Taken from a German set of formatters to show that this one stays English whatever the set's
    // locale is.
    const OLNumberFormatter english = OLNumberFormatters(kGerman).englishNumberFormatter();
    struct Case {
        QString text;
        std::optional<double> number;
    };
    // Commas must stand at proper groups of three, so "12,34" fails, as does one at either end.
    // "1e400" is too large for a double and gives no number.
    const Case cases[] = {
        {"1,000.5", 1000.5},    {"1,234,567", 1234567.0}, {"12,34", std::nullopt}, {"1,", std::nullopt},
        {",100", std::nullopt}, {"-3.25", -3.25},         {"1e400", std::nullopt}, {"", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(english.number(c.text), c.number) << c.text.toStdString();
    EXPECT_EQ(english.string(1234567.125), "1,234,567.125");
    // The point formatter treats a tie differently: it turns 0.125 at two places into 0.13.
    EXPECT_EQ(english.string(0.0625), "0.062"); // ties to even by default
}

} // namespace
