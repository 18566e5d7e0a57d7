/*
 * Checks how chart data and shape positions are read from a text of fields joined by "|!!|", and
 * how the objects compare and copy. Table rows are joined into such a text, an object is built
 * from it, and its getters are compared with the expected values. Too few fields give the defaults
 * throughout; otherwise a bad field falls back alone, except that width and height fall back as a
 * pair. Reading must not depend on the locale, and equality has no tolerance.
 */
#include "BVDataObjects/DataObjects/Charts/OLHorizontalChartData.h"
#include "BVDataObjects/DataObjects/Shapes/OLShapePosition.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QStringList>

#include <clocale>
#include <cmath>
#include <limits>

namespace {

// A text from a literal, embedded NULs included.
template <qsizetype N>
QString literal(const char16_t (&text)[N])
{
    // N counts the closing NUL of the literal, hence the minus one. Passing the length matters,
    // since without it fromUtf16 would stop at the first embedded NUL.
    return QString::fromUtf16(text, N - 1);
}

// The list {""} gives an empty text, while {"", ""} gives a lone separator.
QString joined(const QStringList &parts) { return parts.join(QStringLiteral("|!!|")); }

struct ChartCase {
    const char *name;
    QStringList parts;
    double width, height, barHeight, padding, topPadding;
};

TEST(HorizontalChartData, ParsesFieldsAndFallsBackPerField)
{
    // The defaults are 710 by 357, bar height 30, padding 10 and top padding 3.6. Signs, exponents
    // and the hexadecimal form are read, so "-3E1" is a height of -30 and "0x10" a width of 16.
    // Blanks around a number make it invalid, and there is no range check on negative sizes.
    const ChartCase cases[] = {
        {"all five", {"500", "300", "25", "8", "2.5"}, 500, 300, 25, 8, 2.5},
        {"four parts keep defaults", {"500", "300", "25", "8"}, 710, 357, 30, 10, 3.6},
        {"bad width keeps the size", {"abc", "300", "25", "8", "2.5"}, 710, 357, 25, 8, 2.5},
        {"bad height keeps the size", {"500", "", "25", "8", "2.5"}, 710, 357, 25, 8, 2.5},
        {"decimal comma is no number", {"500", "300", "25,5", "8", "2.5"}, 500, 300, 30, 8, 2.5},
        {"leading blank is no number", {"500", "300", " 25", "8", "2.5"}, 500, 300, 30, 8, 2.5},
        {"leading tab is no number", {"500", "300", "\t25", "8", "2.5"}, 500, 300, 30, 8, 2.5},
        {"trailing blank is no number", {"500", "300", "25 ", "8", "2.5"}, 500, 300, 30, 8, 2.5},
        {"sixth part ignored", {"500", "300", "25", "8", "2.5", "99"}, 500, 300, 25, 8, 2.5},
        {"sign and exponent", {"+5e2", "-3E1", "2.5e0", ".5", "-0"}, 500, -30, 2.5, 0.5, 0},
        {"empty text", {""}, 710, 357, 30, 10, 3.6},
        {"separator only", {"", ""}, 710, 357, 30, 10, 3.6},
        {"empty parts", {"", "", "", "", ""}, 710, 357, 30, 10, 3.6},
        {"hexadecimal form", {"0x10", "300", "25", "8", "2.5"}, 16, 300, 25, 8, 2.5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const OLHorizontalChartData data(joined(c.parts));
        EXPECT_EQ(data.size().width(), c.width);
        EXPECT_EQ(data.size().height(), c.height);
        EXPECT_EQ(data.barHeight(), c.barHeight);
        EXPECT_EQ(data.padding(), c.padding);
        EXPECT_EQ(data.topPadding(), c.topPadding);
    }
}

TEST(HorizontalChartData, NumbersIgnoreTheProcessLocale)
{
    // A decimal-comma locale for both Qt and the C library must not change the reading.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const char *old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because the next setlocale call may overwrite the text that the pointer
    // refers to.
    const std::string saved = old ? old : "C";
    // A null result means that the locale isn't installed and the old one stays in force, so only
    // the Qt half of the test has any effect.
    const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;

    // Both objects have to be built while the German settings are in force, since the text is read
    // during construction.
    const OLHorizontalChartData point(joined({"500.5", "300", "25.25", "8", "2.5"}));
    const OLHorizontalChartData comma(joined({"500", "300", "25,25", "8", "2.5"}));

    std::setlocale(LC_NUMERIC, saved.c_str());
    QLocale::setDefault(previous);

    EXPECT_EQ(point.size().width(), 500.5);
    EXPECT_EQ(point.barHeight(), 25.25);
    // "25,25" is no number even under a German locale, so the bar height takes its default of 30.
    EXPECT_EQ(comma.barHeight(), 30.0);
    if (!german)
        GTEST_LOG_(INFO) << "de_DE.UTF-8 not installed; C-library locale part not exercised";
}

TEST(HorizontalChartData, EqualityIsExactAndNaNNeverEqual)
{
    const QString text = joined({"500", "300", "25", "8", "2.5"});
    const OLHorizontalChartData a(text);
    OLHorizontalChartData b(text);
    EXPECT_TRUE(a.equals(b));
    EXPECT_TRUE(a.equals(*a.copy()));

    // The unary plus turns each lambda into a plain function pointer; without it the entries would
    // have different types and no list type could be deduced. Each entry alters one field, some by
    // as little as 1e-12, which still changes a double near 25.
    const auto changes = {
        +[](OLHorizontalChartData &d) { d.setSize(QSizeF(d.size().width() + 1e-9, d.size().height())); },
        +[](OLHorizontalChartData &d) { d.setSize(QSizeF(d.size().width(), d.size().height() + 1e-9)); },
        +[](OLHorizontalChartData &d) { d.setBarHeight(d.barHeight() + 1e-12); },
        +[](OLHorizontalChartData &d) { d.setPadding(d.padding() + 1); },
        +[](OLHorizontalChartData &d) { d.setTopPadding(d.topPadding() + 1); },
    };
    for (auto change : changes) {
        OLHorizontalChartData c(text);
        change(c);
        EXPECT_FALSE(a.equals(c));
        // Asked in both directions, since equality has to be symmetric.
        EXPECT_FALSE(c.equals(a));
    }

    // The text "nan" counts as a number, so the field doesn't fall back to 30.
    OLHorizontalChartData nan(joined({"500", "300", "nan", "8", "2.5"}));
    EXPECT_TRUE(std::isnan(nan.barHeight()));
    EXPECT_FALSE(nan.equals(*nan.copy()));
    // Even an object compared with itself is unequal here, so equals can't take a shortcut when
    // both addresses are the same.
    EXPECT_FALSE(nan.equals(nan));
}

TEST(HorizontalChartData, CopyIsIndependent)
{
    OLHorizontalChartData source(joined({"500", "300", "25", "8", "2.5"}));
    const auto copy = source.copy();
    // Changing the copy must not reach the source, so the two may not share their fields.
    copy->setBarHeight(99);
    EXPECT_EQ(source.barHeight(), 25.0);
}

struct ShapeCase {
    const char *name;
    QStringList parts;
    double left, top, width, height;
};

TEST(ShapePosition, ParsesFieldsAndFallsBackPerField)
{
    // Four fields are needed, and each default is 0. A bad height also clears a good width of 200,
    // while a bad left leaves the top at 40.
    const ShapeCase cases[] = {
        {"all four", {"12.5", "40", "200", "60"}, 12.5, 40, 200, 60},  {"three parts", {"12.5", "40", "200"}, 0, 0, 0, 0},
        {"bad height", {"12.5", "40", "200", "x"}, 12.5, 40, 0, 0},    {"bad left", {"left", "40", "200", "60"}, 0, 40, 200, 60},
        {"fifth part ignored", {"1", "2", "3", "4", "5"}, 1, 2, 3, 4}, {"empty text", {""}, 0, 0, 0, 0},
        {"comma", {"12,5", "40", "200", "60"}, 0, 40, 200, 60},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const OLShapePosition position(joined(c.parts));
        EXPECT_EQ(position.left(), c.left);
        EXPECT_EQ(position.top(), c.top);
        EXPECT_EQ(position.size().width(), c.width);
        EXPECT_EQ(position.size().height(), c.height);
    }
}

TEST(ShapePosition, EqualityIsExact)
{
    const QString text = joined({"12.5", "40", "200", "60"});
    const OLShapePosition a(text);
    EXPECT_TRUE(a.equals(OLShapePosition(text)));
    EXPECT_TRUE(a.equals(*a.copy()));

    OLShapePosition moved(text);
    // A difference of 1e-7 is far above the precision of a double near 40, so it has to count.
    moved.setTop(40.0000001);
    EXPECT_FALSE(a.equals(moved));
    OLShapePosition resized(text);
    resized.setSize(QSizeF(200, 60.0000001));
    EXPECT_FALSE(a.equals(resized));

    const OLShapePosition nan(joined({"nan", "40", "200", "60"}));
    EXPECT_FALSE(nan.equals(nan));
}

TEST(GeometryStrings, HostileTextsNeverCrash)
{
    // The texts cover a very long run of bars, separators back to back, embedded NULs, exponents
    // far out of range and characters beyond ASCII. Results are discarded: the test is that both
    // classes get through them.
    const QString hostile[] = {
        QString(100000, QLatin1Char('|')),
        QStringLiteral("|!!||!!||!!||!!|"),
        literal(u"\u0000|!!|1|!!|2|!!|3|!!|4"),
        QStringLiteral("1e999999|!!|-1e999999|!!|1e-999999|!!|0x|!!|inf"),
        literal(u"\U0001F600|!!|\u00A0 1|!!|1\u0000 2|!!|3|!!|4"),
    };
    for (const auto &text : hostile) {
        OLHorizontalChartData chart(text);
        OLShapePosition shape(text);
        (void)chart.equals(chart);
        (void)shape.equals(shape);
    }
    const QString nul = literal(u"1\u00002|!!|300|!!|25|!!|8|!!|2.5");
    // Guards the test text itself: had the NUL cut it short, the check below would pass for the
    // wrong reason. The first field is "1", NUL, "2", which is no number, so the width is the
    // default 710 and not 1.
    ASSERT_EQ(nul.size(), 28);
    EXPECT_EQ(OLHorizontalChartData(nul).size().width(), 710.0);
    // Out-of-range values read as the conversion gives them (infinity), not as failures.
    EXPECT_TRUE(std::isinf(OLHorizontalChartData(QStringLiteral("1e999|!!|1|!!|1|!!|1|!!|1")).size().width()));
}

} // namespace
