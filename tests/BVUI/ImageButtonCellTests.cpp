/*
 * Tests the cells that combine an image with a title. Layout is checked through imageRect,
 * titleRect and textArea, which compute rectangles from a frame without drawing, while tint, fill
 * and opacity are checked on rendered pixels. Source images are plain red squares, so any other
 * colour at the image's position comes from a tint or a blend. Hover and enabled state are set
 * directly on the cell, and both feed into the image size, the colours and, for some cells, the
 * title font.
 */
#include "UITestHelpers.h"

#include "BVDataObjects/Extensions/OLColor.h"
#include "BVUI/UI/Buttons/OLImageTextThemeButtonCell.h"
#include "BVUI/UI/Buttons/OLImageThemeButtonCell.h"
#include "BVUI/UI/Buttons/OLRoundedButtonCell.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPalette>

TEST(ImageThemeButtonCell, imageSizeAndTitleFontFollowResizeOnHighlight)
{
    const QRectF frame(0, 0, 60, 60);
    // Centred in 60: (60 - 20) / 2 = 20. At 90 % the image is 18 wide and starts at (60 - 18) / 2
    // = 21.
    const QRectF full(20, 20, 20, 20);
    struct Case {
        bool resize;
        bool hovered;
        QRectF rect;
        // The title grows from 11 to 12 points and turns bold only when resizing is on and the
        // pointer is inside, the same condition that brings a resizing image to full size.
        bool boldTitle;
    } cases[] = {
        {false, false, full, false},
        {false, true, full, false},
        {true, false, QRectF(21, 21, 18, 18), false},
        {true, true, full, true},
    };
    for (const Case &c : cases) {
        OLImageThemeButtonCell cell(solidImage(20, Qt::red));
        cell.setResizeOnHighlight(c.resize);
        cell.setMouseInside(c.hovered);
        EXPECT_EQ(cell.imageRect(frame), c.rect) << c.resize << c.hovered;
        EXPECT_EQ(cell.titleFont().bold(), c.boldTitle);
        EXPECT_DOUBLE_EQ(cell.titleFont().pointSizeF(), c.boldTitle ? 12.0 : 11.0);
    }
    // A press with the default reset returns to the 90 % look.
    OLImageThemeButtonCell cell(solidImage(20, Qt::red));
    cell.setResizeOnHighlight(true);
    cell.mouseEntered();
    // highlight(true) clears the hover flag set by mouseEntered, and with resizing on a cell that
    // is not hovered draws its image small.
    cell.highlight(true, frame);
    EXPECT_EQ(cell.imageRect(frame), QRectF(21, 21, 18, 18));
}

TEST(ImageThemeButtonCell, tintAndFillByState)
{
    struct Case {
        bool enabled;
        bool hovered;
        std::optional<QColor> highlightTint;
        QColor fill;
        QColor imageColor;
        int imageAlpha;
    } cases[] = {
        {true, false, std::nullopt, Qt::darkCyan, Qt::blue, 255},
        // No highlight tint: the image keeps customImageColor while hovered.
        {true, true, std::nullopt, Qt::yellow, Qt::blue, 255},
        {true, true, QColor(Qt::green), Qt::yellow, Qt::green, 255},
        // Disabled under the pointer: fillColor, half-opacity image.
        {false, true, QColor(Qt::green), Qt::darkCyan, Qt::blue, 128},
    };
    for (const Case &c : cases) {
        OLImageThemeButtonCell cell(solidImage(20, Qt::red));
        cell.setResizeOnHighlight(true);
        cell.setFillColor(Qt::darkCyan);
        cell.setHoverColor(Qt::yellow);
        cell.setCustomImageColor(QColor(Qt::blue));
        cell.setCustomImageHighlightColor(c.highlightTint);
        cell.setEnabled(c.enabled);
        cell.setMouseInside(c.hovered);
        const QImage image = renderCell(cell, 60, 60);
        // (2, 2) is outside the centred image and shows the fill; (30, 30), read below, is in the
        // middle of the image.
        EXPECT_TRUE(sameColor(pixel(image, 2, 2), c.fill)) << c.enabled << c.hovered;
        QColor expected = c.imageColor;
        // A translucent image lets the fill through, so the expected colour is the blend of both.
        // For blue at 128 over dark cyan (0, 128, 128) that is about (0, 64, 192).
        if (c.imageAlpha < 255) {
            const qreal a = c.imageAlpha / 255.0;
            expected = QColor::fromRgbF(expected.redF() * a + QColor(c.fill).redF() * (1 - a),
                                        expected.greenF() * a + QColor(c.fill).greenF() * (1 - a),
                                        expected.blueF() * a + QColor(c.fill).blueF() * (1 - a));
        }
        EXPECT_TRUE(sameColor(pixel(image, 30, 30), expected, 4)) << c.enabled << c.hovered;
        // The cell's own image is never replaced by the tinted copy.
        EXPECT_EQ(QColor::fromRgba(cell.image().pixel(5, 5)), QColor(Qt::red));
    }
    OLImageThemeButtonCell disabled(QStringLiteral("Go"));
    disabled.setEnabled(false);
    EXPECT_EQ(disabled.titleColor(), OLColor::customGray());
}

TEST(ImageThemeButtonCell, imageCentredAloneOrAtTopAboveTitle)
{
    const QRectF frame(0, 0, 80, 60);
    OLImageThemeButtonCell cell(solidImage(20, Qt::red));
    // Alone, the image is centred: (60 - 20) / 2 = 20. A title moves it to the top edge to make
    // room below.
    EXPECT_EQ(cell.imageRect(frame).top(), 20);
    cell.setTitle(QStringLiteral("Results"));
    EXPECT_EQ(cell.imageRect(frame).top(), 0);
    const QRectF title = cell.titleRect(frame);
    const qreal textHeight = QFontMetricsF(cell.titleFont()).height();
    // The title ends at the bottom edge.
    EXPECT_NEAR(title.top() + textHeight, 60, 1.5);
}

TEST(ImageTextThemeButtonCell, layoutByImagePosition)
{
    const QRectF frame(0, 0, 200, 30);
    struct Case {
        OLCellImagePosition position;
        QRectF textArea;
        qreal imageX;
        Qt::Alignment alignment;
    } cases[] = {
        {OLCellImagePosition::imageLeft, QRectF(26, 0, 174, 30), 0, Qt::AlignLeft},
        {OLCellImagePosition::imageRight, QRectF(0, 0, 164, 30), 174, Qt::AlignRight},
        {OLCellImagePosition::imageAbove, QRectF(0, 0, 200, 30), 0, Qt::AlignLeft},
    };
    for (const Case &c : cases) {
        OLImageTextThemeButtonCell cell(solidImage(16, Qt::red));
        cell.setTitle(QStringLiteral("Clickers"));
        cell.setImagePosition(c.position);
        cell.setMouseInside(true);
        EXPECT_EQ(cell.textArea(frame), c.textArea) << int(c.position);
        EXPECT_EQ(cell.imageRect(frame).left(), c.imageX);
        EXPECT_EQ(cell.titleAlignment(), c.alignment);
    }
    // Right image: the drawn title ends 20 + image width before the right edge.
    OLImageTextThemeButtonCell cell(solidImage(16, Qt::red));
    cell.setTitle(QStringLiteral("MMM"));
    cell.setImagePosition(OLCellImagePosition::imageRight);
    const QRect box = extentOf(renderCell(cell, 200, 30), OLColor::customTextColor());
    ASSERT_FALSE(box.isNull());
    // right() is the last column of the title, so 1 is added to get the edge that is compared with
    // the end of the text area.
    EXPECT_NEAR(box.right() + 1, 164, 3);
}

TEST(ImageTextThemeButtonCell, disabledLook)
{
    OLImageTextThemeButtonCell cell(solidImage(16, Qt::red));
    cell.setImagePosition(OLCellImagePosition::imageLeft);
    cell.setEnabled(false);
    // Until a disabled text colour is set, the title of a disabled cell uses the palette's text
    // colour.
    EXPECT_EQ(cell.titleColor(), QGuiApplication::palette().color(QPalette::Text));
    cell.setDisabledTextColor(QColor(Qt::magenta));
    EXPECT_EQ(cell.titleColor(), QColor(Qt::magenta));
    const QImage image = renderCell(cell, 200, 30);
    QColor expected = OLColor::customGray2();
    expected.setAlpha(128);
    // The centre of the 16-pixel image at the left edge, at half the height. This cell draws no
    // fill there, so the half opacity shows up as alpha 128 and not as a blended colour.
    const QColor drawn = pixel(image, 8, 15);
    EXPECT_NEAR(drawn.alpha(), 128, 2);
    EXPECT_TRUE(sameColor(drawn, expected, 4));
}

TEST(RoundedButtonCell, roundsFlaggedCornersAndStaysWhite)
{
    struct Case {
        bool enabled;
        bool hovered;
    } cases[] = {{true, false}, {true, true}, {false, false}};
    for (const Case &c : cases) {
        OLRoundedButtonCell cell(QStringLiteral("Bar"));
        cell.setEnabled(c.enabled);
        cell.setMouseInside(c.hovered);
        const QImage image = renderCell(cell, 100, 40);
        // Each probe is one pixel in from a corner: 100 - 2 = 98 across and 40 - 2 = 38 down. By
        // default the right corners are rounded, so those points are transparent, while the square
        // left ones are white.
        EXPECT_TRUE(sameColor(pixel(image, 1, 1), Qt::white));
        EXPECT_TRUE(sameColor(pixel(image, 1, 38), Qt::white));
        EXPECT_EQ(pixel(image, 98, 1).alpha(), 0);
        EXPECT_EQ(pixel(image, 98, 38).alpha(), 0);
        EXPECT_TRUE(sameColor(pixel(image, 50, 20), Qt::white));
    }
    OLRoundedButtonCell cell;
    // Each corner has its own flag: these two calls change the bottom right and top left, and the
    // top right stays rounded by default.
    cell.setRoundBottomRight(false);
    cell.setRoundTopLeft(true);
    const QImage image = renderCell(cell, 100, 40);
    EXPECT_EQ(pixel(image, 1, 1).alpha(), 0);
    EXPECT_TRUE(sameColor(pixel(image, 98, 38), Qt::white));
    EXPECT_EQ(pixel(image, 98, 1).alpha(), 0);
}

TEST(RoundedButtonCell, imageSizeAndOpacityAreItsOnlyChanges)
{
    const QRectF frame(0, 0, 120, 40);
    OLRoundedButtonCell cell(solidImage(20, Qt::red));
    // Away from the pointer the image is drawn at 90 %: 18 wide, from (120 - 18) / 2 = 51 and (40
    // - 18) / 2 = 11. Under the pointer it has its full 20 and starts at 50 and 10.
    EXPECT_EQ(cell.imageRect(frame), QRectF(51, 11, 18, 18));
    cell.setMouseInside(true);
    EXPECT_EQ(cell.imageRect(frame), QRectF(50, 10, 20, 20));
    cell.setTitle(QStringLiteral("Go"));
    // With a title the image is no longer centred but sits 15 from the left edge.
    EXPECT_EQ(cell.imageRect(frame).left(), 15);
    EXPECT_DOUBLE_EQ(cell.titleFont().pointSizeF(), 20.0);
    cell.setEnabled(false);
    const QImage image = renderCell(cell, 120, 40);
    const QColor drawn = pixel(image, 20, 20); // half-opacity red over white
    EXPECT_TRUE(sameColor(drawn, QColor(255, 127, 127), 4));
}
