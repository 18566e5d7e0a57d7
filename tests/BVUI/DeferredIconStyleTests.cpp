/*
 * Compares the tool bar extension arrows from OLDeferredIconStyle with those of a second style,
 * created under the name of the style it wraps. The two must agree in available sizes, in pixmaps
 * and when painted, so the wrapper cannot be told apart by its output. The last test fetches an
 * arrow for a tool button inside a menu bar that uses the style.
 */
#include "BVUI/UI/Windows/OLDeferredIconStyle.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QMenuBar>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolButton>

#include <memory>

namespace {
// Goes through QIcon::paint instead of pixmap(), at twice the given size: 8 by 16 becomes 16 by
// 32. The image is cleared first because a new QImage has undefined pixels, which would make equal
// icons differ.
QImage drawn(const QIcon &icon, const QSize &size)
{
    QImage image(size * 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, QRect(QPoint(), image.size()));
    return image;
}
} // namespace

// The arrows come later but look the same: every size and direction, drawn or as pixmaps.
TEST(DeferredIconStyle, ExtensionArrowsAreTheBaseStylesOwn)
{
    OLDeferredIconStyle style;
    // The factory returns null for a name it does not know, and the caller owns what it returns.
    const std::unique_ptr<QStyle> plain(QStyleFactory::create(style.baseStyle()->name()));
    ASSERT_TRUE(plain);
    for (QStyle::StandardPixmap which : {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
        for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            SCOPED_TRACE(testing::Message() << which << " " << direction);
            QStyleOption option;
            option.direction = direction;
            const QIcon deferred = style.standardIcon(which, &option);
            const QIcon expected = plain->standardIcon(which, &option);
            EXPECT_FALSE(deferred.isNull());
            EXPECT_EQ(QIcon(deferred).availableSizes(), expected.availableSizes()); // a copy too
            for (const QSize size : {QSize(8, 16), QSize(16, 32), QSize(12, 12)}) {
                EXPECT_EQ(deferred.actualSize(size), expected.actualSize(size));
                EXPECT_EQ(deferred.pixmap(size).toImage(), expected.pixmap(size).toImage());
                EXPECT_EQ(deferred.pixmap(size, QIcon::Disabled).toImage(), expected.pixmap(size, QIcon::Disabled).toImage());
                EXPECT_EQ(drawn(deferred, size), drawn(expected, size));
            }
        }
    }
    // Every other icon is the base style's, unchanged.
    const QIcon warning = style.standardIcon(QStyle::SP_MessageBoxWarning);
    EXPECT_EQ(warning.pixmap(32).toImage(), plain->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32).toImage());
}

TEST(DeferredIconStyle, MenuBarsGetTheirExtensionArrow)
{
    // Declared before the bar so that it is destroyed after it: setStyle does not take ownership.
    OLDeferredIconStyle style;
    QMenuBar bar;
    bar.setStyle(&style);
    auto *extension = new QToolButton(&bar);
    extension->setIcon(style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, extension));
    EXPECT_FALSE(extension->icon().isNull());
    EXPECT_FALSE(extension->icon().pixmap(16).isNull());
}
