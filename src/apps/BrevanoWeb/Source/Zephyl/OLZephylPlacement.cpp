/*
 * Computes the bar's size and position from the arguments alone, touching no window or screen.
 * windowSize() gives the size that resizedFrame() or placedFrame() then turns into a frame. The
 * caller has to keep the returned movedX and pass it to the next resize.
 */
#include "Zephyl/OLZephylPlacement.h"

namespace OLZephylPlacement {

QSize windowSize(const State &state)
{
    int width = state.collapsed ? kCollapsedWidth : kExpandedWidth;
    int height = kBarHeight;
    // The chart size replaces the collapsed or expanded one, and strips add to either: expanded
    // with the session strip is 565 x 89, a chart with both strips 800 x 670.
    if (state.chartVisible) {
        width = kChartWidth;
        height = kChartHeight;
    }
    if (state.sessionInfoVisible)
        height += kStripHeight;
    if (state.footerVisible)
        height += kStripHeight;
    return {width, height};
}

Resize resizedFrame(const QRect &current, const QSize &size, const std::optional<QRect> &screenVisibleFrame, bool movedX)
{
    Resize result{QRect(current.topLeft(), size), movedX};
    if (screenVisibleFrame) {
        // Exclusive right edge: x + width may reach it, not pass it.
        const int limit = screenVisibleFrame->x() + screenVisibleFrame->width();
        // With the limit at 1440, a bar at x 800 growing to 800 wide would end at 1600, so it
        // moves to 640 and movedX is set. Narrowing to 565 then puts it at 875, flush with the
        // edge, and clears movedX.
        if (result.frame.x() + size.width() > limit) {
            result.frame.moveLeft(limit - size.width());
            result.movedX = true;
        } else if (movedX && size.width() < current.width()) {
            result.frame.moveLeft(limit - size.width());
            result.movedX = false;
        }
    }
    return result;
}

QRect placedFrame(const QRect &current, const QSize &size, const QRectF &saved, const QList<QRect> &screenVisibleFrames,
                  const std::optional<QRect> &mainScreenVisibleFrame)
{
    // QRectF::isNull() looks only at width and height, so the coordinates are tested too: (300,
    // 200) with no size is still a saved position.
    if (!saved.isNull() || saved.x() != 0 || saved.y() != 0) {
        const QPoint corner = saved.topLeft().toPoint();
        for (const QRect &visible : screenVisibleFrames)
            if (visible.contains(corner))
                return QRect(corner, size);
    }
    QPoint origin = current.topLeft();
    if (mainScreenVisibleFrame)
        origin =
            QPoint(mainScreenVisibleFrame->x() + mainScreenVisibleFrame->width() - kExpandedWidth, mainScreenVisibleFrame->y());
    return QRect(origin, size);
}

} // namespace OLZephylPlacement
