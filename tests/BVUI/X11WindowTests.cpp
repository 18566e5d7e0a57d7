// The task-bar hint is an X11 property: elsewhere it must leave the window as it is.
#include "support/TestSupport.h"
#include "BVUI/UI/Windows/OLFloatingPanel.h"
#include "BVUI/UI/Windows/OLX11Window.h"
#include <gtest/gtest.h>
#include <QLabel>
#include <QVBoxLayout>
#include <QWindow>

TEST(OLX11Window, OffX11TheFloatingPanelShowsUnchanged)
{
    // A null window must be accepted, as a widget has no window handle before its native window
    // exists.
    OLX11Window::keepOutOfTaskbar(nullptr);
    OLFloatingPanel panel(QRect(40, 40, 240, 60));
    auto *layout = new QVBoxLayout(&panel);
    layout->addWidget(new QLabel(QStringLiteral("Session ID: SAQ9N9"), &panel));
    panel.show();
    ASSERT_TRUE(waitFor([&] { return panel.isVisible(); }));
    // Called after the panel is shown, when its window handle is there. The checks below confirm
    // that the panel stays visible and on top and can still be drawn.
    OLX11Window::keepOutOfTaskbar(panel.windowHandle());
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    const QImage picture = panel.grab().toImage();
    EXPECT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(QStringLiteral(BV_TEST_OUTPUT_DIR "/windows/OLX11Window-offscreen.png")));
}
