/*
 * Checks how OLChartColors turns its colours into a comma-separated tag of packed numbers and
 * back, and where a new object gets its starting values. Colours are compared in packed form
 * through OLColor::intValue, using the helpers and constants below. In a tag that is read,
 * positions 0 to 9 are defined colours and the label colour comes from position 10 on. The
 * defaults test changes process-wide state and puts it back.
 */
#include "BVDataObjects/DataObjects/Charts/OLChartColors.h"
#include "BVDataObjects/DataObjects/Questions/OLQuestionDefaults.h"
#include "BVDataObjects/Extensions/OLColor.h"

#include <gtest/gtest.h>

namespace {

// Packed numbers compare by byte-sized channels, whereas QColor equality also looks at the colour
// model and the finer stored channel values.
QList<qint64> packed(const QList<QColor> &colors)
{
    QList<qint64> values;
    for (const QColor &color : colors)
        values.append(OLColor::intValue(color));
    return values;
}

// Each list entry becomes one position of the tag, so the eleventh entry lands at position 10.
QString parts(std::initializer_list<const char *> list)
{
    QStringList texts;
    for (const char *text : list)
        texts.append(QString::fromLatin1(text));
    return texts.join(u',');
}

// Signed 32-bit readings of alpha, red, green, blue: opaque black is 0xFF000000, which is
// 4278190080 - 4294967296 = -16777216.
constexpr qint64 kBlack = -16777216;
constexpr qint64 kWhite = -1;
constexpr qint64 kRed = -65536;
constexpr qint64 kBlue = -16776961;

} // namespace

TEST(ChartColors, TagIsTheDefinedColoursThenTheLabelColour)
{
    OLChartColors colors;
    colors.setDefinedColors({QColor::fromRgbF(1, 0, 0, 1), QColor::fromRgbF(0, 0, 1, 1)});
    colors.setDefinedLabelColor(QColor::fromRgbF(0, 0, 0, 1));
    EXPECT_EQ(colors.definedColorTagString(), QStringLiteral("-65536,-16776961,-16777216"));
    // With no defined colours the label stands alone, without a leading comma.
    colors.setDefinedColors({});
    colors.setDefinedLabelColor(QColor::fromRgbF(1, 1, 1, 1));
    EXPECT_EQ(colors.definedColorTagString(), QStringLiteral("-1"));
}

TEST(ChartColors, ReadingATagFillsPositionsAndTheLabel)
{
    struct Case {
        QString tag;
        QList<qint64> defined;
        qint64 label;
    };
    // Start: defined [white], label white.
    const Case cases[] = {
        {QString(), {kWhite}, kWhite},
        {QStringLiteral(","), {}, kWhite},
        {QStringLiteral(",,-65536,,"), {kRed}, kWhite},
        {QStringLiteral("-65536,-16776961"), {kRed, kBlue}, kWhite}, // fewer than eleven: no label
        {QStringLiteral(" 5,+5,x,-16777216"), {5, kBlack}, kWhite},
        {QStringLiteral("16711680"), {16711680}, kWhite}, // transparent red
        {QStringLiteral("4294967295"), {kWhite}, kWhite}, // low 32 bits
        {QStringLiteral("99999999999999999999"), {}, kWhite}, // beyond 64 bits: skipped
        // Eleven parts, the third unreadable: nine defined colours, the label from position 10.
        {parts({"1", "2", "abc", "4", "5", "6", "7", "8", "9", "10", "-16777216"}), {1, 2, 4, 5, 6, 7, 8, 9, 10}, kBlack},
        // Thirteen parts: the last readable one from position 10 on wins.
        {parts({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "-16777216", "-65536", "-16776961"}),
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         kBlue},
        {parts({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "-16777216", "-65536", "x"}),
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         kRed},
    };
    // Every case starts from the same white colours, so a result of white shows that the tag left
    // that value alone. The type is set first to show that reading a tag does not change it.
    for (const Case &c : cases) {
        OLChartColors colors;
        colors.setColorType(OLChartColorType::defined);
        colors.setDefinedColors({QColor::fromRgbF(1, 1, 1, 1)});
        colors.setDefinedLabelColor(QColor::fromRgbF(1, 1, 1, 1));
        colors.setDefinedColorsFromTag(c.tag);
        EXPECT_EQ(packed(colors.definedColors()), c.defined) << c.tag.toStdString();
        EXPECT_EQ(OLColor::intValue(colors.definedLabelColor()), c.label) << c.tag.toStdString();
        EXPECT_EQ(colors.colorType(), OLChartColorType::defined);
    }
}

// Ten colours plus the label make eleven parts, which puts the label at position 10, where reading
// looks for it. With fewer colours it would be read back as one more defined colour.
TEST(ChartColors, TenColoursAndALabelRoundTrip)
{
    OLChartColors colors;
    QList<QColor> ten;
    // The four channels differ within a colour and from one colour to the next, so a swap of
    // channels or order would show. The last one, i = 9, is (180, 75, 9, 246).
    for (int i = 0; i < 10; ++i)
        ten.append(QColor(i * 20, 255 - i * 20, i, 255 - i));
    colors.setDefinedColors(ten);
    colors.setDefinedLabelColor(QColor(1, 2, 3, 4));
    OLChartColors read;
    read.setDefinedColorsFromTag(colors.definedColorTagString());
    EXPECT_EQ(packed(read.definedColors()), packed(ten));
    EXPECT_EQ(OLColor::intValue(read.definedLabelColor()), OLColor::intValue(QColor(1, 2, 3, 4)));
}

TEST(ChartColors, TakesTheInstalledDefaultsAndCopiesDeeply)
{
    EXPECT_EQ(fromRawValue<OLChartColorType>(QStringLiteral("DEFINED")), OLChartColorType::defined);
    EXPECT_EQ(fromRawValue<OLChartColorType>(QStringLiteral("defined")), std::nullopt);

    // The built-in values must be checked before defaults are installed below.
    OLChartColors builtIn;
    EXPECT_EQ(builtIn.colorType(), OLChartColorType::scheme);
    EXPECT_EQ(packed(builtIn.definedColors()), QList<qint64>{kBlack});
    EXPECT_EQ(OLColor::intValue(builtIn.definedLabelColor()), kBlack);

    auto defaults = std::make_shared<OLQuestionDefaults>();
    defaults->setChartColorType(OLChartColorType::correctOnly);
    defaults->setDefinedColors({QColor::fromRgbF(1, 0, 0, 1), QColor::fromRgbF(0, 0, 1, 1)});
    OLQuestionDefaults::setSharedDefaults(defaults);
    OLChartColors colors;
    // Removing the defaults before the checks shows that the object took its values when it was
    // constructed, and leaves none behind for other tests.
    OLQuestionDefaults::setSharedDefaults(nullptr);
    EXPECT_EQ(colors.colorType(), OLChartColorType::correctOnly);
    // The extra parentheses keep the macro from splitting its argument at the comma inside the
    // braces.
    EXPECT_EQ(packed(colors.definedColors()), (QList<qint64>{kRed, kBlue}));

    auto copy = colors.copy();
    EXPECT_EQ(copy->colorType(), OLChartColorType::correctOnly);
    copy->definedColors().append(QColor::fromRgbF(0, 0, 0, 1));
    EXPECT_EQ(colors.definedColors().size(), 2);
}
