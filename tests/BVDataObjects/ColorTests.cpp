/*
 * Checks the conversion between QColor and a signed packed number, and the choice between fallback
 * and catalogue colours in the theme palette. Packing puts alpha in the top byte, then red, green
 * and blue; unpacking uses the low 32 bits. The palette reads a process-wide catalogue, so its
 * test clears it before and after use.
 */
#include "BVDataObjects/Extensions/OLColor.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(PackedColors, PackAlphaRedGreenBlueIntoASigned32BitNumber)
{
    struct Case {
        QColor color;
        qint64 packed;
    };
    // Each channel is scaled by 255 and cut to a whole number. Alpha 0.5 gives 127.5, so 127, and
    // the result is 0x7FFFFFFF = 2147483647; 0.2 and 0.4 give 51 and 102, which are 0x33 and 0x66.
    const Case cases[] = {
        {QColor::fromRgbF(0, 0, 0, 1), -16777216},
        {QColor::fromRgbF(1, 1, 1, 1), -1},
        {QColor::fromRgbF(0, 0, 0, 0), 0},
        {QColor::fromRgbF(1, 0, 0, 1), -65536},
        {QColor::fromRgbF(1, 1, 1, 0.5), 2147483647},
        {QColor::fromRgbF(0.999f, 0, 0, 0), 254 << 16}, // truncated, not rounded
        {QColor::fromRgbF(0, 0.2f, 0.4f, 1), qint64(qint32(0xFF003366))},
        {QColor::fromHsvF(0, 1, 1, 1), -65536}, // another model is converted first
        {QColor::fromRgbF(1.5f, -0.5f, 0, 1), -65536}, // clamped
    };
    for (const Case &c : cases)
        EXPECT_EQ(OLColor::intValue(c.color), c.packed) << c.color.name(QColor::HexArgb).toStdString();
}

TEST(PackedColors, UnpackingReadsTheLow32BitsAndRoundTripsEveryByte)
{
    EXPECT_EQ(OLColor::colorFromIntValue(-1), QColor::fromRgbF(1, 1, 1, 1));
    EXPECT_EQ(OLColor::colorFromIntValue(4294967295), QColor::fromRgbF(1, 1, 1, 1));
    // Bit 32 is dropped, and the remaining 0x80FF0000 comes back negative because its top bit is
    // set.
    EXPECT_EQ(OLColor::intValue(OLColor::colorFromIntValue(0x1'80FF0000)), qint64(qint32(0x80FF0000)));
    // Each channel passes through all 256 byte values, in a different pattern except for alpha and
    // green. For v = 1 they are alpha 1, red 254, green 1 and blue 0x5B. The casts to quint32 come
    // before the shifts so that a large alpha does not shift into the sign bit of an int.
    for (int v = 0; v < 256; ++v) {
        const qint64 packed =
            qint64(qint32((quint32(v) << 24) | (quint32(255 - v) << 16) | (quint32(v) << 8) | quint32(v ^ 0x5A)));
        ASSERT_EQ(OLColor::intValue(OLColor::colorFromIntValue(packed)), packed) << v;
    }
}

TEST(ThemePalette, FallbacksWithoutACatalogueAndCatalogueColoursWithOne)
{
    OLColor::setCatalogue(nullptr);
    EXPECT_EQ(OLColor::primary(), QColor::fromRgbF(28 / 255.0f, 106 / 255.0f, 143 / 255.0f));
    EXPECT_EQ(OLColor::primary().rgb(), qRgb(28, 106, 143));
    EXPECT_EQ(OLColor::hotspotShapeFillColor().rgb(), qRgb(242, 141, 42));
    // The shift binds tighter than the mask, so this is the top byte. The mask matters for alpha
    // values from 128 up, where the packed number is negative and the shift brings in sign bits.
    EXPECT_EQ(OLColor::intValue(OLColor::hotspotShapeFillColor()) >> 24 & 0xFF, 127);
    EXPECT_EQ(OLColor::correct(), QColor(Qt::green));
    EXPECT_EQ(OLColor::incorrect(), QColor(Qt::red));
    EXPECT_EQ(OLColor::noValue(), QColor(Qt::blue));

    struct Named {
        const char *name;
        std::function<QColor()> color;
        bool fromCatalogue;
    };
    const Named named[] = {
        {"primary", OLColor::primary, true},
        {"customTextColor", OLColor::customTextColor, true},
        {"hotspotPointBorderColor", OLColor::hotspotPointBorderColor, true},
        {"correct", OLColor::correct, true},
        {"checkboxHover", OLColor::checkboxHover, false},
        {"customOrange", OLColor::customOrange, false},
        {"successBackground", OLColor::successBackground, false},
        {"successBorder", OLColor::successBorder, false},
        {"successText", OLColor::successText, false},
    };
    auto catalogue = std::make_shared<OLColor::Catalogue>();
    // The catalogue gets the same colour under all the names, including those marked false. A
    // false row therefore shows that the palette ignores an entry that does exist.
    for (const Named &n : named)
        catalogue->insert(n.name, QColor(1, 2, 3));
    OLColor::setCatalogue(catalogue);
    for (const Named &n : named)
        EXPECT_EQ(n.color() == QColor(1, 2, 3), n.fromCatalogue) << n.name;
    // Clearing the catalogue must bring the fallback back, which also shows that the catalogue
    // colour was not kept.
    OLColor::setCatalogue(nullptr);
    EXPECT_EQ(OLColor::primary().rgb(), qRgb(28, 106, 143));
}

} // namespace
