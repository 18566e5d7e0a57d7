// The Redoziv's floating panel and pane views: how the panel floats, the frame it draws
// at every size, the grey strip of a pane, and where the bar goes when it appears.
#include "Redoziv/OLRedozivPlacement.h"
#include "UI/OLFlippedView.h"
#include "UI/OLFloatingWindow.h"
#include "UI/OLRedozivPanelView.h"
#include "WindowRender.h"

#include "BVDataObjects/Extensions/OLColor.h"
#include "BVUI/UI/Windows/OLWindowLevel.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Constructs the widgets directly, then reads back their flags, their keyboard answers and single
// pixels of their images; the placement case only passes rectangles to a function and compares the
// result. The pixel checks compare exact colours, so they hold only while frame, strip and fill
// are painted plain and unblended. Each test builds its own objects, so none depends on another
// having run.
TEST(RedozivFloatingWindow, FloatsAboveWithoutTitleBarFocusOrTaskBarEntry)
{
    // What the window system makes of these shows only on a real display; here, that
    // the window asks for it.
    OLFloatingWindow window(QRect(100, 80, 320, 60));
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint)) << "no title bar";
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    // The window type is one value within the masked bits, not a separate flag. testFlag(Qt::Tool)
    // would also pass for Qt::SplashScreen, whose bits include those of Qt::Tool, so the whole
    // masked value is compared.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool) << "a tool window stays out of the task bar";
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(window.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(window.testAttribute(Qt::WA_AlwaysShowToolTips)) << "tool tips while the application is inactive";
    EXPECT_EQ(OLWindowLevel::level(&window), 9);
    EXPECT_TRUE(window.property(OLFloatingPanel::kAllSpacesProperty).toBool());
    EXPECT_FALSE(window.canBecomeKey());
    EXPECT_FALSE(window.canBecomeMain());
    EXPECT_TRUE(window.isMovableByWindowBackground());
    EXPECT_EQ(window.geometry(), QRect(100, 80, 320, 60));
}

TEST(RedozivFloatingWindow, FieldsTakeTheKeyboardAndButtonsDoNot)
{
    // Declared before its children: locals are destroyed in reverse order, so each child leaves
    // the parent before the parent's destructor could delete a stack object.
    QWidget parent;
    QLineEdit field(&parent);
    QPlainTextEdit text(&parent);
    QPushButton button(&parent);
    QComboBox popUp(&parent);
    QLabel label(&parent);
    QLineEdit disabled(&parent);
    disabled.setEnabled(false);
    // The editor gives true but its own viewport false, so the answer is for the exact widget
    // passed, not for its ancestors. The disabled field differs from the first row only in its
    // enabled state.
    const struct {
        const char *what;
        QWidget *widget;
        bool takes;
    } cases[] = {{"field", &field, true},       {"text view", text.viewport(), false}, {"text editor", &text, true},
                 {"button", &button, false},     {"pop-up", &popUp, false},            {"label", &label, false},
                 {"disabled field", &disabled, false}};
    for (const auto &c : cases)
        EXPECT_EQ(OLFloatingPanel::takesKeyboard(c.widget), c.takes) << c.what;
}

TEST(RedozivFloatingWindow, DrawsAFourPointGreyFrameAtEverySize)
{
    OLFloatingWindow window(QRect(0, 0, 200, 48));
    const auto check = [&](const QSize &size) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        const QImage image = window.backgroundImage();
        // A failed ASSERT leaves only this lambda, which is enough to keep the pixel reads below
        // inside an image of the expected size.
        ASSERT_EQ(image.size(), size);
        const QRgb gray = OLColor::customGray().rgb();
        const QRgb fill = OLColor::customViewBackground().rgb();
        const int w = size.width(), h = size.height();
        // The frame covers offsets 0 to 3 from each edge. At 200x48, (3, 24) is its innermost
        // column on the left and (100, 44) its innermost row at the bottom; (4, 4) and (195, 43)
        // are the first fill pixels inside two corners.
        for (const QPoint p : {QPoint(0, 0), QPoint(3, h / 2), QPoint(w - 1, h - 1), QPoint(w - 4, 2), QPoint(w / 2, h - 4)})
            EXPECT_EQ(image.pixel(p), gray) << p.x() << "," << p.y();
        for (const QPoint p : {QPoint(4, 4), QPoint(w / 2, h / 2), QPoint(w - 5, h - 5)})
            EXPECT_EQ(image.pixel(p), fill) << p.x() << "," << p.y();
    };
    // Runs before the window has a layout or has been shown, so the background may depend on
    // neither.
    check(QSize(200, 48));

    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(OLFloatingWindow::kFrameWidth, OLFloatingWindow::kFrameWidth, OLFloatingWindow::kFrameWidth,
                               OLFloatingWindow::kFrameWidth);
    layout->addWidget(new QLabel(QStringLiteral("Polling Closed"), &window), 0, Qt::AlignCenter);
    window.show();
    renderWindow(&window, QStringLiteral("OLFloatingWindow-collapsed"));
    // Wider and narrower, as collapse and expand change it: the frame follows.
    window.setFrame(QRect(0, 0, 420, 48));
    check(QSize(420, 48));
    renderWindow(&window, QStringLiteral("OLFloatingWindow-expanded"));
    window.setFrame(QRect(10, 0, 150, 40));
    check(QSize(150, 40));
}

TEST(RedozivPanelView, DrawsAGreyStripAlongItsTopEdge)
{
    QWidget frame;
    frame.setAutoFillBackground(true);
    QPalette palette = frame.palette();
    palette.setColor(QPalette::Window, OLColor::customViewBackground());
    frame.setPalette(palette);
    frame.resize(240, 40);
    auto *panel = new OLRedozivPanelView(&frame);
    panel->setGeometry(frame.rect());
    frame.show();
    const QImage image = renderWindow(&frame, QStringLiteral("OLRedozivPanelView"));
    const QRgb gray = OLColor::customGray().rgb();
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(image.pixel(120, y), gray) << y;
    // Row 4 is the first below the strip, and row 39 the last of the 40-high panel.
    EXPECT_NE(image.pixel(120, 4), gray);
    EXPECT_NE(image.pixel(120, 39), gray);
    EXPECT_TRUE(OLFlippedView().isFlipped());
}

TEST(RedozivPlacement, ASavedFrameIsUsedOnlyWholeAtTheSameWidthOnOneScreen)
{
    const QRect main(0, 25, 1440, 875);      // below the top bar
    const QRect second(1440, 0, 1920, 1080); // to its right
    const QRect current(500, 500, 420, 48);
    // The fallback place is the main screen's top right: x = 1440 - 420 = 1020, just below the top
    // bar at y = 25.
    const QRect corner(1440 - 420, 25, 420, 48);
    // Each row that falls back to the corner breaks one condition: width 180 is not the current
    // 420, 1300 + 420 = 1720 crosses the screen border at 1440, y = 10 lies above 25, and x = 3500
    // is on no listed screen. With no main screen there is no corner to use, so the current frame
    // stays.
    const struct {
        const char *name;
        QRect saved;
        QList<QRect> screens;
        std::optional<QRect> mainScreen;
        QRect placed;
    } cases[] = {
        {"nothing saved", QRect(0, 0, 0, 0), {main, second}, main, corner},
        {"saved on the main screen", QRect(200, 300, 420, 48), {main, second}, main, QRect(200, 300, 420, 48)},
        {"saved on the second screen", QRect(2000, 900, 420, 48), {main, second}, main, QRect(2000, 900, 420, 48)},
        {"saved collapsed, shown expanded", QRect(200, 300, 180, 48), {main, second}, main, corner},
        {"saved across two screens", QRect(1300, 300, 420, 48), {main, second}, main, corner},
        {"saved under the top bar", QRect(200, 10, 420, 48), {main, second}, main, corner},
        {"a screen that has gone", QRect(3500, 300, 420, 48), {main}, main, corner},
        {"no main screen", QRect(0, 0, 0, 0), {}, std::nullopt, current},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OLRedozivPlacement::placedFrame(current, c.saved, c.screens, c.mainScreen), c.placed) << c.name;
}
