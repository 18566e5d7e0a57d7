// The toolbar's drawn controls, checked by pixels: the pop-up cell's image and title
// placement and its disabled look, and the push-button cell's title colour following the
// button's enabled state.
#include "UI/OLThemePopUpButtonCell.h"
#include "UI/OLToolbarButtonCell.h"
#include "UI/OLToolbarPopUpButton.h"

#include "BVDataObjects/Extensions/OLColor.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "BVUI/UI/Buttons/OLCellDrawing.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QPainter>

namespace {

constexpr QSize kCell(100, 70);

QImage solid(QColor color, int side = 20)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

QImage draw(OLButtonCell &cell)
{
    QImage image(kCell, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    cell.draw(painter, QRectF(QPointF(), QSizeF(kCell)));
    return image;
}

// The pixels of the area that are neither transparent nor the image's colour.
QList<QColor> inked(const QImage &image, const QRectF &area)
{
    QList<QColor> out;
    const QRect r = area.toAlignedRect().intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qAlpha(image.pixel(x, y)) > 200)
                out << QColor::fromRgba(image.pixel(x, y));
    return out;
}

// Whether a fully inked pixel of the text has the colour (within anti-aliasing).
bool hasTextIn(const QImage &image, const QRectF &area, const QColor &color)
{
    for (const QColor &c : inked(image, area))
        if (std::abs(c.red() - color.red()) < 24 && std::abs(c.green() - color.green()) < 24
            && std::abs(c.blue() - color.blue()) < 24)
            return true;
    return false;
}

} // namespace

TEST(ToolbarControls, PopUpCellPlacesItsImageAndTitleAndDimsThemWhenDisabled)
{
    const QRectF frame = OLThemePopUpButtonCell::contentFrame(QRectF(QPointF(), QSizeF(kCell)));
    // Alone, the image is centred both ways.
    OLThemePopUpButtonCell alone;
    alone.setImage(solid(Qt::red));
    QImage image = draw(alone);
    const QPointF centre = frame.center();
    EXPECT_EQ(QColor(image.pixel(centre.toPoint())), QColor(Qt::red));
    EXPECT_EQ(qAlpha(image.pixel(int(centre.x()), int(frame.top()) + 2)), 0);
    EXPECT_EQ(qAlpha(image.pixel(int(centre.x()), int(centre.y()) + 12)), 0);

    // With a title, the image starts at the top and the title is centred below it.
    OLThemePopUpButtonCell titled(QStringLiteral("Results"), true);
    titled.setImage(solid(Qt::red));
    image = draw(titled);
    EXPECT_EQ(QColor(image.pixel(int(centre.x()), int(frame.top()) + 1)), QColor(Qt::red));
    const QRectF title = OLThemePopUpButtonCell::titleRect(frame.size(), QSizeF(20, 20), QStringLiteral("Results"))
                             .translated(frame.topLeft());
    EXPECT_NEAR(title.center().x(), frame.center().x(), 1.0);
    EXPECT_NEAR(title.center().y(), frame.top() + 20 + (frame.height() - 20) / 2, 1.0);
    EXPECT_TRUE(hasTextIn(image, title, OLColor::customTextColor()));

    // Disabled: the image at half opacity, the title in the lighter disabled grey.
    titled.setEnabled(false);
    image = draw(titled);
    const QRgb dimmed = image.pixel(int(centre.x()), int(frame.top()) + 1);
    EXPECT_NEAR(qAlpha(dimmed), 128, 3);
    EXPECT_TRUE(hasTextIn(image, title, OLCellDrawing::disabledTextColor()));
    EXPECT_FALSE(hasTextIn(image, title, OLColor::customTextColor()));

    // Without an image the title takes the whole frame.
    OLThemePopUpButtonCell plain(QStringLiteral("Live Polling"));
    image = draw(plain);
    const QRectF whole =
        OLThemePopUpButtonCell::titleRect(frame.size(), QSizeF(), QStringLiteral("Live Polling")).translated(frame.topLeft());
    EXPECT_NEAR(whole.center().y(), frame.center().y(), 1.0);
    EXPECT_TRUE(hasTextIn(image, whole, OLColor::customTextColor()));
}

TEST(ToolbarControls, ButtonTitlesTurnGreyWhenTheButtonIsDisabled)
{
    OLButton button(std::make_shared<OLToolbarButtonCell>(solid(Qt::red, 24)));
    button.setText(QStringLiteral("Connect"));
    button.resize(kCell);
    const QRectF frame = OLThemePopUpButtonCell::contentFrame(QRectF(button.rect()));
    const QRectF title = OLThemePopUpButtonCell::titleRect(frame.size(), QSizeF(24, 24), QStringLiteral("Connect"))
                             .translated(frame.topLeft());
    for (const bool enabled : {true, false, true}) {
        SCOPED_TRACE(enabled);
        button.setEnabled(enabled);
        const QImage image = button.renderImage();
        EXPECT_EQ(hasTextIn(image, title, OLColor::customTextColor()), enabled);
        EXPECT_EQ(hasTextIn(image, title, OLCellDrawing::disabledTextColor()), !enabled);
    }
}

TEST(ToolbarControls, PopUpShowsTheChosenItemAndAPullDownKeepsItsTitle)
{
    OLToolbarPopUpButton modes(QString(), false);
    modes.addItem(QStringLiteral("Live Polling"), 0);
    modes.addItem(QStringLiteral("Simulated Polling"), 1);
    EXPECT_EQ(modes.selectedTag(), 0);
    int told = -1;
    QObject::connect(&modes, &OLToolbarPopUpButton::selectionChanged, [&](int tag) { told = tag; });
    modes.itemMenu()->actions().at(1)->trigger();
    EXPECT_EQ(told, 1);
    EXPECT_EQ(modes.text(), QStringLiteral("Simulated Polling"));
    // Chosen in code, the selection says nothing.
    modes.selectItemWithTag(0);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(modes.text(), QStringLiteral("Live Polling"));
    EXPECT_TRUE(modes.itemMenu()->actions().at(0)->isChecked());
    EXPECT_FALSE(modes.itemMenu()->actions().at(1)->isChecked());

    QMenu menu;
    menu.addAction(QStringLiteral("Results"));
    menu.addAction(QStringLiteral("Biology"));
    OLToolbarPopUpButton results(QStringLiteral("Results"), true);
    results.setItemMenu(&menu);
    EXPECT_FALSE(menu.actions().at(0)->isVisible());
    EXPECT_TRUE(menu.actions().at(1)->isVisible());
    menu.actions().at(1)->trigger();
    EXPECT_EQ(results.text(), QStringLiteral("Results"));
    EXPECT_EQ(results.selectedTag(), -1);

    // A menu whose first item is an entry of its own keeps it.
    QMenu slides;
    slides.addAction(QStringLiteral("Multiple Choice"));
    OLToolbarPopUpButton addSlide(QStringLiteral("Add Slide"), true);
    addSlide.setItemMenu(&slides);
    EXPECT_TRUE(slides.actions().at(0)->isVisible());
}
