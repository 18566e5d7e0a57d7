// The bar's size table and its placement rules, on screens of any arrangement.
#include "ZephylTestSupport.h"

#include "Zephyl/OLZephylPlacement.h"

using namespace OLZephylPlacement;

// The expected sizes add up from parts. The bar is 54 high, and the strip and the footer add 35
// each: 54 + 35 + 35 = 124. With the chart the base is 800 by 600, so both extras give 670.
// Collapsing narrows the bar from 565 to 250 but has no effect while the chart shows.
TEST(ZephylPlacement, WindowSizesFollowTheTable)
{
    struct Case {
        bool chart, collapsed, strip, footer;
        QSize size;
    };
    const Case cases[] = {
        {false, false, true, false, {565, 89}}, {false, false, false, false, {565, 54}}, {false, false, true, true, {565, 124}},
        {false, false, false, true, {565, 89}}, {true, false, true, true, {800, 670}},   {true, false, false, false, {800, 600}},
        {true, false, true, false, {800, 635}}, {true, true, false, false, {800, 600}},  {false, true, false, true, {250, 89}},
        {false, true, false, false, {250, 54}}, {false, true, true, false, {250, 89}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(windowSize({c.chart, c.collapsed, c.strip, c.footer}), c.size) << c.chart << c.collapsed << c.strip << c.footer;
}

TEST(ZephylPlacement, ResizeKeepsTheTopEdgeAndTheRightEdgeOnItsScreen)
{
    const QRect main(0, 0, 1920, 1080);
    const QRect second(1920, 0, 1280, 1024); // to the right of the main display
    // movedX goes in as the flag from the previous resize and movedAfter is the flag expected
    // back. It records that the window was pushed left, so that narrowing can return it to the
    // right edge.
    struct Step {
        const char *name;
        QRect current;
        QSize size;
        std::optional<QRect> screen;
        bool movedX;
        QRect frame;
        bool movedAfter;
    };
    // Growing at x 1355 would end at 1355 + 800 = 2155, past 1920, so x becomes 1920 - 800 = 1120.
    // Narrowing with the flag set goes back to 1920 - 565 = 1355; without it x stays at 1120. On
    // the second display the limit is 1920 + 1280 = 3200, which gives 2400.
    const Step steps[] = {
        {"grows in place", {100, 200, 565, 89}, {800, 635}, main, false, {100, 200, 800, 635}, false},
        {"pushed left at the right edge", {1355, 0, 565, 89}, {800, 635}, main, false, {1120, 0, 800, 635}, true},
        {"flush while narrowing", {1120, 0, 800, 635}, {565, 89}, main, true, {1355, 0, 565, 89}, false},
        {"narrowing unpushed stays", {1120, 0, 800, 635}, {565, 89}, main, false, {1120, 0, 565, 89}, false},
        {"growing while pushed stays flush", {1355, 0, 565, 89}, {800, 670}, main, true, {1120, 0, 800, 670}, true},
        {"second display keeps it", {2600, 10, 565, 89}, {800, 635}, second, false, {2400, 10, 800, 635}, true},
        {"no screen: only the size", {5000, 5, 565, 89}, {800, 635}, std::nullopt, false, {5000, 5, 800, 635}, false},
        {"right edge may touch the limit", {1355, 0, 250, 54}, {565, 54}, main, false, {1355, 0, 565, 54}, false},
    };
    for (const Step &s : steps) {
        const Resize r = resizedFrame(s.current, s.size, s.screen, s.movedX);
        EXPECT_EQ(r.frame, s.frame) << s.name;
        EXPECT_EQ(r.movedX, s.movedAfter) << s.name;
    }
}

TEST(ZephylPlacement, SavedCornerOnAScreenIsUsedElseTheMainScreensTopRight)
{
    const QList<QRect> screens{QRect(0, 25, 1920, 1055), QRect(1920, 0, 1280, 1024)};
    // Its position survives only when there is neither a usable saved corner nor a main screen;
    // its height of 54 is replaced by the requested 89 in every case.
    const QRect current(7, 9, 565, 54);
    struct Case {
        const char *name;
        QRectF saved;
        std::optional<QRect> main;
        QRect frame;
    };
    // Only the corner of the saved frame counts, so a saved 800 by 670 still yields 565 by 89. The
    // fallback is the main screen's top right: x is 1920 - 565 = 1355, and y is 25 because that
    // screen's area starts there.
    const Case cases[] = {
        {"saved on the main screen", {300, 400, 800, 670}, screens[0], {300, 400, 565, 89}},
        {"saved on the second screen", {2000, 100, 565, 89}, screens[0], {2000, 100, 565, 89}},
        {"saved on a display that is gone", {4000, 100, 565, 89}, screens[0], {1355, 25, 565, 89}},
        {"nothing saved", {}, screens[0], {1355, 25, 565, 89}},
        {"no main screen", {}, std::nullopt, {7, 9, 565, 89}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(placedFrame(current, {565, 89}, c.saved, screens, c.main), c.frame) << c.name;
}
