/*
 * Checks the colours, insets and sizes of text field cells against fixed numbers, then draws the
 * cells into transparent images and looks for the ink. Rectangles reported by a cell are compared
 * with where its text and border really land, so layout and drawing cannot drift apart unnoticed.
 * Each test builds its own cells and shares no state with the others.
 */
#include "UITestHelpers.h"

#include "BVDataObjects/Extensions/OLColor.h"
#include "BVUI/UI/TextFields/OLDefaultTextFieldCell.h"
#include "BVUI/UI/TextFields/OLErrorTextFieldCell.h"
#include "BVUI/UI/TextFields/OLWarningTextFieldCell.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>

#include <memory>

TEST(TextFieldCell, coloursAndInsetsPerClass)
{
    const QRectF frame(0, 0, 200, 30);
    struct Case {
        std::shared_ptr<OLTextFieldCell> cell;
        QColor background;
        QColor border;
        // Empty when the cell class sets no text colour of its own, as the base class does.
        std::optional<QColor> text;
        // In the 200 by 30 frame, insets of 15 and 7.5 leave 170 by 15; the default cell's insets
        // of 7.5 and 2 leave 185 by 26.
        QRectF textFrame;
    } cases[] = {
        {std::make_shared<OLTextFieldCell>(), Qt::transparent, Qt::transparent, std::nullopt, QRectF(15, 7.5, 170, 15)},
        {std::make_shared<OLDefaultTextFieldCell>(), Qt::transparent, Qt::transparent, OLColor::customTextColor(),
         QRectF(7.5, 2, 185, 26)},
        {std::make_shared<OLErrorTextFieldCell>(), OLColor::errorBackground(), OLColor::errorBorder(), OLColor::errorText(),
         QRectF(15, 7.5, 170, 15)},
        {std::make_shared<OLWarningTextFieldCell>(), OLColor::warningBackground(), OLColor::warningBorder(),
         OLColor::warningText(), QRectF(15, 7.5, 170, 15)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.cell->textBackgroundColor(), c.background);
        EXPECT_EQ(c.cell->textBorderColor(), c.border);
        EXPECT_EQ(c.cell->textColor(), c.text);
        EXPECT_EQ(c.cell->textFrame(frame), c.textFrame);
    }
}

TEST(TextFieldCell, errorBoxWithoutPlaceholder)
{
    OLErrorTextFieldCell cell;
    cell.setPlaceholderString(QStringLiteral("Required"));
    const QImage image = renderCell(cell, 200, 30);
    // The box is inset by 4 at the sides and 2 above and below: 200 - 8 = 192 and 30 - 4 = 26.
    EXPECT_EQ(OLTextFieldCell::boxRect(QRectF(0, 0, 200, 30)), QRectF(4, 2, 192, 26));
    EXPECT_EQ(pixel(image, 1, 15).alpha(), 0);
    EXPECT_TRUE(sameColor(pixel(image, 4, 15), OLColor::errorBorder()));
    // Row 1 lies just above the box's top edge at 2, so the border stroke has to reach outside the
    // box as well as inside.
    EXPECT_TRUE(sameColor(pixel(image, 100, 1), OLColor::errorBorder()));
    // Inside the border: only background, no placeholder text.
    EXPECT_EQ(pixelsOtherThan(image, QRect(6, 4, 188, 22), OLColor::errorBackground()), 0);
    // With text, the same box shows it.
    cell.setStringValue(QStringLiteral("Answer"));
    EXPECT_GT(pixelsOtherThan(renderCell(cell, 200, 30), QRect(6, 4, 188, 22), OLColor::errorBackground()), 20);
}

TEST(TextFieldCell, textCentredVertically)
{
    OLDefaultTextFieldCell cell(QStringLiteral("Question"));
    const QRectF rect = cell.textDrawRect(QRectF(0, 0, 300, 40));
    const qreal lineHeight = QFontMetricsF(cell.font()).height();
    // The line is centred by its font height: a height of 16 in 40 would start at 12.
    EXPECT_NEAR(rect.top(), (40 - lineHeight) / 2, 0.5);
    EXPECT_DOUBLE_EQ(rect.left(), 7.5);
    // Drawn text lies in that band.
    const QRect box = extentOf(renderCell(cell, 300, 40), OLColor::customTextColor(), 80);
    ASSERT_FALSE(box.isNull());
    // The left inset of 7.5 falls inside pixel 7, so ink may begin there.
    EXPECT_GE(box.left(), 7);
    EXPECT_GE(box.top(), int(rect.top()));
    EXPECT_LE(box.bottom(), int(rect.top() + lineHeight) + 1);
}

TEST(TextFieldCell, centredAlignmentCentresEachLine)
{
    OLDefaultTextFieldCell cell(QStringLiteral("Mid"));
    cell.setAlignment(Qt::AlignHCenter);
    const QRect box = extentOf(renderCell(cell, 300, 40), OLColor::customTextColor(), 80);
    ASSERT_FALSE(box.isNull());
    EXPECT_NEAR(box.left() + box.width() / 2.0, 150, 3);
}

TEST(TextFieldCell, cellSizeAddsFifteenToNarrowedBase)
{
    OLTextFieldCell cell(QStringLiteral("A fairly long text that wraps over more than one line in a narrow field"));
    const QRectF bounds(0, 0, 200, 20);
    // cellSize is expected to measure its text in bounds narrowed by 15, here 200 - 15 = 185, and
    // to add the 15 back afterwards. The height of 500 leaves room for the wrapped lines.
    const QSizeF base = cell.baseCellSize(QRectF(0, 0, 185, 500));
    const QSizeF size = cell.cellSize(bounds);
    EXPECT_DOUBLE_EQ(size.width(), base.width() + 15);
    EXPECT_DOUBLE_EQ(size.height(), base.height() + 15);
    EXPECT_LE(base.width(), 185);
    EXPECT_GT(base.height(), QFontMetricsF(cell.font()).height()); // wrapped
    // Degenerate bounds give a size, not a crash.
    EXPECT_GE(cell.cellSize(QRectF(0, 0, -5, 0)).width(), 15);
}
