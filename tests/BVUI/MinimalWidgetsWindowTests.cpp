// The add-in application's start-up is measured against this window (bench/twins): it
// must show what a real window loads, a styled control with its text.
#include "MinimalWidgetsWindow.h"

#include "support/RenderInk.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QPushButton>

#include <gtest/gtest.h>

TEST(MinimalWidgetsWindow, ShowsItsStyledButtonWithItsText)
{
    MinimalWidgetsWindow window;
    window.show();
    ASSERT_TRUE(waitFor([&] { return window.isVisible(); }, 5000));
    const QImage picture = window.grab().toImage();
    EXPECT_EQ(picture.size(), QSize(640, 80));
    auto *button = window.findChild<QPushButton *>();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), QStringLiteral("Ready"));
    EXPECT_TRUE(button->geometry().intersects(renderInkBounds(picture, picture.rect())));
    QDir().mkpath(QStringLiteral(BV_TEST_OUTPUT_DIR "/windows"));
    EXPECT_TRUE(picture.save(QStringLiteral(BV_TEST_OUTPUT_DIR "/windows/MinimalWidgetsWindow.png")));
}
