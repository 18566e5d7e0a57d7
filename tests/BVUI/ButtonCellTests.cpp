/*
 * Checks the button cells in two ways: by drawing them off-screen and probing pixels, and by
 * asking them directly for fonts, colours, frames and state. A drawing test sets flags on a new
 * cell, renders it with renderCell at a fixed size and reads points chosen to fall on one layer
 * only, such as the fill, the border or the image; extentOf finds where a colour landed. Tests of
 * real pointer events or size hints put the cell in an OLButton, and a shared_ptr kept by the test
 * lets it inspect the cell after the button has handled an event. Colours are compared through
 * sameColor, with a tolerance where blending or antialiasing shifts the channels.
 */
#include "UITestHelpers.h"

#include "BVDataObjects/Extensions/OLButtonExtensions.h"
#include "BVDataObjects/Extensions/OLColor.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "BVUI/UI/Buttons/OLCheckBoxButtonCell.h"
#include "BVUI/UI/Buttons/OLCustomPopUpButtonCell.h"
#include "BVUI/UI/Buttons/OLCustomSegmentedCell.h"
#include "BVUI/UI/Buttons/OLHyperlinkThemeButtonCell.h"
#include "BVUI/UI/Buttons/OLThemeButtonCell.h"
#include "BVUI/UI/Buttons/OLToggleButtonCell.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QEnterEvent>
#include <QMouseEvent>

TEST(ThemeButtonCell, fillFollowsHoverAndEnabledState)
{
    struct Case {
        bool enabled;
        bool mouseInside;
        QColor expected;
    } cases[] = {
        {true, false, OLColor::primaryButton()},
        {true, true, OLColor::secondary()},
        {false, true, OLColor::customGray1()}, // a disabled cell never looks hovered
        {false, false, OLColor::customGray1()},
    };
    for (const Case &c : cases) {
        OLThemeButtonCell cell;
        cell.setEnabled(c.enabled);
        cell.setMouseInside(c.mouseInside);
        const QImage image = renderCell(cell, 80, 30);
        // The probe is at half the width and just below the top edge, so it reads the fill away
        // from the rounded corners and from the middle, where a title would go.
        EXPECT_TRUE(sameColor(pixel(image, 40, 3), c.expected)) << c.enabled << c.mouseInside;
        // Radius-3 corners leave the very corner pixel mostly empty.
        EXPECT_LT(pixel(image, 0, 0).alpha(), 160);
    }
}

TEST(ThemeButtonCell, titleIsAtTheBodySizeAndBoldOnlyWhenFilled)
{
    OLThemeButtonCell cell;
    EXPECT_TRUE(cell.titleFont().bold());
    EXPECT_DOUBLE_EQ(cell.titleFont().pointSizeF(), QApplication::font().pointSizeF());
    cell.setDrawsBackground(false);
    EXPECT_FALSE(cell.titleFont().bold()) << "a secondary action is not bold";
    EXPECT_DOUBLE_EQ(cell.titleFont().pointSizeF(), QApplication::font().pointSizeF());
    // The background goes back on before the font is set, so the bold weight has to come from the
    // cell while the 17 points come from the supplied font. A cell that returned either font
    // unchanged would fail one of the two checks.
    cell.setDrawsBackground(true);
    QFont font = QApplication::font();
    font.setPointSizeF(17);
    cell.setFont(font);
    EXPECT_TRUE(cell.titleFont().bold());
    EXPECT_DOUBLE_EQ(cell.titleFont().pointSizeF(), 17.0);
}

// Perceived lightness: a disabled control is drawn lighter than body text.
static double lightness(const QColor &c) { return 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF(); }

TEST(ThemeButtonCell, disabledButtonsLookDisabledWithAndWithoutBackground)
{
    for (const bool filled : {true, false}) {
        // Wide letters with thick stems give the title fully opaque pixels even without a fill;
        // thin strokes might leave only antialiased ones, which the alpha test below skips.
        OLThemeButtonCell cell(QStringLiteral("MMMMMM"));
        cell.setDrawsBackground(filled);
        cell.setEnabled(false);
        const QImage image = renderCell(cell, 160, 30);
        // The darkest pixel drawn (title or fill) is lighter than body text and
        // nowhere near the theme's primary colours.
        QColor darkest(255, 255, 255);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = pixel(image, x, y);
                // Untouched pixels read as black with alpha 0 and would win as the darkest colour,
                // so only nearly opaque ones count.
                if (c.alpha() > 250 && lightness(c) < lightness(darkest))
                    darkest = c;
            }
        // The weights in lightness add up to 1, so it runs from 0 for black to 1 for white and the
        // margin of 0.1 is a tenth of the full range.
        EXPECT_GT(lightness(darkest), lightness(OLColor::customTextColor()) + 0.1) << filled;
        // In a negative check the wide tolerance makes the test stricter: even a colour within 40
        // of a theme colour fails.
        for (const QColor &theme : {OLColor::primaryButton(), OLColor::secondary(), OLColor::primary()})
            EXPECT_FALSE(sameColor(darkest, theme, 40)) << filled;
    }
}

TEST(ButtonExtensions, aDisabledCheckBoxTitleIsLighterThanAnEnabledOne)
{
    QCheckBox box(QStringLiteral("Make this my default course"));
    // The colour is set once, while the box is enabled. The same box is then drawn in both states,
    // so the disabled title has to fade from this colour without a second call.
    OLButtonExtensions::setTitleColor(&box, OLColor::customTextColor());
    // The size hint fits the indicator and title closely, so the title is not clipped and fills
    // the part of the image scanned below.
    box.resize(box.sizeHint());
    const QImage enabled = renderWidget(box);
    box.setEnabled(false);
    const QImage disabled = renderWidget(box);
    // Returns the lightness of the darkest opaque pixel in the right two thirds of the image; in
    // one 210 wide the scan starts at x = 70. Leaving out the left third keeps the outline of the
    // indicator from being taken for text. With no opaque pixel the result stays at 1.0, white.
    auto darkestText = [](const QImage &image) {
        double darkest = 1.0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = image.width() / 3; x < image.width(); ++x) // the title, right of the box
                if (pixel(image, x, y).alpha() > 250)
                    darkest = std::min(darkest, lightness(pixel(image, x, y)));
        return darkest;
    };
    EXPECT_GT(darkestText(disabled), darkestText(enabled) + 0.15);
}

TEST(ThemeButtonCell, titlePlacementWithoutBackground)
{
    const QColor titleColor = OLColor::primaryButton();
    // Left-aligned without an image: the title starts at the left edge.
    OLThemeButtonCell left(QStringLiteral("MMMM"));
    // Without a background the title takes the primary button colour. With one, the fill would
    // have that same colour and extentOf would measure the whole button instead of the title.
    left.setDrawsBackground(false);
    left.setAlignment(Qt::AlignLeft);
    // The extent is null when the colour is not found, so the assertion after it stops the test
    // before its edges are used.
    QRect box = extentOf(renderCell(left, 200, 30), titleColor);
    ASSERT_FALSE(box.isNull());
    EXPECT_LE(box.left(), 3);

    // Left-aligned with an image: image and title are centred together.
    OLThemeButtonCell withImage(QStringLiteral("MMMM"));
    withImage.setDrawsBackground(false);
    withImage.setAlignment(Qt::AlignLeft);
    // Red is far from the title colour, so image and title can be measured separately in one
    // rendering.
    withImage.setImage(solidImage(10, Qt::red));
    const QImage image = renderCell(withImage, 200, 30);
    const QRect imageBox = extentOf(image, Qt::red, 10);
    box = extentOf(image, titleColor);
    ASSERT_FALSE(imageBox.isNull());
    ASSERT_FALSE(box.isNull());
    const int leftGap = imageBox.left();
    // QRect::right() is the last column inside the rectangle, hence the extra 1: a title ending in
    // column 149 leaves 200 - 149 - 1 = 50 free columns.
    const int rightGap = 200 - box.right() - 1;
    // Equal gaps mean that the pair is centred as one block. The tolerance allows for the blank
    // space that glyphs carry at their sides.
    EXPECT_NEAR(leftGap, rightGap, 6);
    EXPECT_EQ(imageBox.top(), 10); // (30 - 10) / 2
}

TEST(ThemeButtonCell, pressEndsHoverThroughTheHostingButton)
{
    auto cell = std::make_shared<OLThemeButtonCell>(QStringLiteral("Go"));
    OLButton button(cell);
    button.resize(80, 30);

    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    // sendEvent delivers the event before it returns, so the cell can be checked on the next line
    // without running an event loop.
    QApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(cell->mouseInside());
    EXPECT_TRUE(sameColor(pixel(button.renderImage(), 40, 3), OLColor::secondary()));

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&button, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&button, &release);
    // The pointer has not moved and no leave event was sent, so the hover ended through the click
    // alone and the fill is back to its normal colour.
    EXPECT_FALSE(cell->mouseInside());
    EXPECT_TRUE(sameColor(pixel(button.renderImage(), 40, 3), OLColor::primaryButton()));

    // With the reset off a press keeps the hovered look.
    cell->setResetMouseInsideOnHighlight(false);
    // Here the cell is driven directly: mouseEntered sets the hover again, and highlight(true) is
    // the call that would clear it if the reset were still on.
    cell->mouseEntered();
    cell->highlight(true, {});
    EXPECT_TRUE(cell->mouseInside());

    QEvent leave(QEvent::Leave);
    // Turning off the reset affects presses only; a leave event through the button still ends the
    // hover.
    QApplication::sendEvent(&button, &leave);
    EXPECT_FALSE(cell->mouseInside());
}

TEST(ButtonHost, sizeHintIs15Wider)
{
    OLButton button(std::make_shared<OLThemeButtonCell>(QStringLiteral("Save")));
    // The hint is compared with the platform's own hint instead of a fixed number, so the test
    // does not depend on the font or style in use. The extra 15 is in the width alone.
    EXPECT_EQ(button.sizeHint().width(), button.platformSizeHint().width() + 15);
    EXPECT_EQ(button.sizeHint().height(), button.platformSizeHint().height());
}

TEST(ToggleButtonCell, borderOutlineOnlyWhenOff)
{
    for (const bool on : {false, true}) {
        OLToggleButtonCell cell;
        cell.setDrawsBorder(true);
        cell.setState(on ? OLControlStateValue::on : OLControlStateValue::off);
        const QImage image = renderCell(cell, 40, 40);
        const QColor expectedFill = on ? OLColor::primaryButton() : QColor(Qt::white);
        EXPECT_TRUE(sameColor(pixel(image, 20, 20), expectedFill)) << on;
        EXPECT_EQ(*cell.backgroundColor(), expectedFill);
        // The outer half of the 4-point stroke shows only in the off state.
        const QColor edge = pixel(image, 0, 20);
        if (on) {
            EXPECT_EQ(edge.alpha(), 0);
        } else {
            // 0.4 * 255 = 102. The stroke is translucent and nothing lies beneath it at the edge,
            // so its own alpha can be read from the image.
            EXPECT_NEAR(edge.alpha(), 102, 8); // 0.4 of opaque
            QColor grey = OLColor::customGray2();
            // Taking over the measured alpha leaves only the colour channels to compare. They are
            // less exact at low alpha, because they are recovered from premultiplied values, hence
            // the tolerance.
            grey.setAlpha(edge.alpha());
            EXPECT_TRUE(sameColor(edge, grey, 6));
        }
    }
}

TEST(ToggleButtonCell, imageSizeAndOpacityFollowState)
{
    struct Case {
        bool hovered;
        bool enabled;
        // A 20-pixel image centred in 40 pixels covers x = 10 to 29, so column 10 is its first one
        // and becomes empty as soon as the image is drawn smaller.
        bool pixelAt10Drawn; // x = 10 is inside the full-size image only
        int alpha;
    } cases[] = {
        {false, true, false, 255},
        {true, true, true, 255},
        {false, false, false, 128},
    };
    for (const Case &c : cases) {
        OLToggleButtonCell cell(solidImage(20, Qt::red));
        // A tint would recolour the red image, and a background would hide its alpha. With both
        // out of the way the pixels show the image's own colour and opacity.
        cell.setTintImage(false);
        cell.setNormalBackgroundColor(Qt::transparent);
        cell.setMouseInside(c.hovered);
        cell.setEnabled(c.enabled);
        const QImage image = renderCell(cell, 40, 40);
        EXPECT_EQ(pixel(image, 10, 20).alpha() > 0, c.pixelAt10Drawn) << c.hovered << c.enabled;
        EXPECT_NEAR(pixel(image, 20, 20).alpha(), c.alpha, 2);
        // Half opacity lowers the alpha only; the red channel, read without premultiplication,
        // stays at 255.
        EXPECT_EQ(pixel(image, 20, 20).red(), 255);
    }
}

TEST(ToggleButtonCell, tintFollowsStateAndReplacesImage)
{
    OLToggleButtonCell cell(solidImage(20, Qt::red));
    cell.setState(OLControlStateValue::on);
    QImage image = renderCell(cell, 40, 40);
    EXPECT_TRUE(sameColor(pixel(image, 20, 20), Qt::white));
    // Going from on to off on the same cell shows that the new tint fully takes the place of the
    // earlier white instead of mixing with it.
    cell.setState(OLControlStateValue::off);
    image = renderCell(cell, 40, 40);
    EXPECT_TRUE(sameColor(pixel(image, 20, 20), OLColor::customGray4()));
    // After drawing, the image held by the cell is itself tinted: reading it back gives the grey,
    // not the red it was built with.
    EXPECT_TRUE(sameColor(QColor::fromRgba(cell.image().pixel(5, 5)), OLColor::customGray4()));
}

TEST(CheckBoxButtonCell, nextState)
{
    struct Case {
        bool allowsMixed;
        OLControlStateValue from;
        OLControlStateValue to;
    } cases[] = {
        {true, OLControlStateValue::on, OLControlStateValue::off},
        {true, OLControlStateValue::off, OLControlStateValue::on},
        {true, OLControlStateValue::mixed, OLControlStateValue::mixed},
        {false, OLControlStateValue::off, OLControlStateValue::on},
        {false, OLControlStateValue::on, OLControlStateValue::off},
    };
    for (const Case &c : cases) {
        OLCheckBoxButtonCell cell;
        cell.setAllowsMixedState(c.allowsMixed);
        cell.setState(c.from);
        // Allowing the mixed state adds no third step to the cycle: on and off still swap, and a
        // mixed cell stays mixed. Here the mixed state is entered through setState alone.
        cell.setNextState();
        EXPECT_EQ(cell.state(), c.to) << c.allowsMixed << int(c.from);
    }
}

TEST(HyperlinkThemeButtonCell, underlinedTitleInPrimaryAwayFromPointer)
{
    OLHyperlinkThemeButtonCell cell(QStringLiteral("Help"));
    EXPECT_EQ(cell.linkColor(), OLColor::primary());
    const QImage image = renderCell(cell, 120, 30);
    // The pointer flag is never set, so the title is drawn in the link colour. Its extent should
    // be centred on x = 60, half of 120.
    const QRect box = extentOf(image, OLColor::primary());
    ASSERT_FALSE(box.isNull());
    EXPECT_NEAR(box.center().x(), 60, 3);
}

TEST(CustomSegmentedCell, selectedSegmentHasAccentBarEvenWithoutLabel)
{
    OLCustomSegmentedCell cell;
    EXPECT_EQ(cell.controlTint(), OLCustomSegmentedCell::kClearControlTint);
    // The count comes first because a label for an index outside the current segments is dropped,
    // as the calls at the end of this test show.
    cell.setSegmentCount(2);
    cell.setLabel(QStringLiteral("Polling"), 1);
    cell.setSelectedSegment(0);
    QImage image = renderCell(cell, 200, 30);
    // Two segments share 200 pixels, so x = 50 and x = 150 are their centres. The bar lies along
    // the bottom: row 28 of 30 is covered and row 26 is still clear.
    EXPECT_TRUE(sameColor(pixel(image, 50, 28), OLColor::accent1()));
    EXPECT_EQ(pixel(image, 50, 26).alpha(), 0);
    EXPECT_EQ(pixel(image, 150, 28).alpha(), 0);
    // The unselected label is in the text colour, the selected one in the accent.
    EXPECT_FALSE(extentOf(image, OLColor::customTextColor(), 30).isNull());
    cell.setSelectedSegment(1);
    image = renderCell(cell, 200, 30);
    // Only segment 1 has a label, so once it is selected nothing in the text colour may remain.
    EXPECT_TRUE(extentOf(image, OLColor::customTextColor(), 30).isNull());
    EXPECT_TRUE(sameColor(pixel(image, 150, 28), OLColor::accent1()));
    // Out-of-range input is ignored, not a crash.
    cell.setSelectedSegment(7);
    // Index 7 does not exist with two segments, and the selection, which was 1, reads back as -1
    // for none.
    EXPECT_EQ(cell.selectedSegment(), -1);
    cell.setLabel(QStringLiteral("x"), -3);
    EXPECT_TRUE(cell.label(9).isEmpty());
}

TEST(CustomPopUpButtonCell, titleColourMovesTitleIn)
{
    OLCustomPopUpButtonCell cell(QStringLiteral("Region"));
    EXPECT_EQ(cell.titleColor(), OLColor::customTextColor());
    // With a title colour the frame moves 7 right and 3 down and loses 32 in width, 200 - 32 =
    // 168, which leaves 25 free at the right; the height stays 24. Without a colour the frame is
    // returned as given.
    EXPECT_EQ(cell.titleFrame(QRectF(0, 0, 200, 24)), QRectF(7, 3, 168, 24));
    cell.setTitleColor(std::nullopt);
    EXPECT_EQ(cell.titleFrame(QRectF(0, 0, 200, 24)), QRectF(0, 0, 200, 24));
    // An empty title still draws (nothing) without trouble.
    cell.setTitle({});
    QImage image(50, 20, QImage::Format_ARGB32_Premultiplied);
    // Declared after the image, the painter is destroyed first; a QPainter must not outlive the
    // device it paints on.
    QPainter painter(&image);
    cell.drawTitle(painter, QRectF(0, 0, 50, 20));
}
