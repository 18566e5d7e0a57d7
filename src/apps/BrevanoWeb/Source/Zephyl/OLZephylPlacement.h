#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

// The bar's geometry rules, apart from any window so that they can be checked on
// screens that the test machine does not have. Screen coordinates: origin top left,
// y grows downwards; a window's "top-left corner" is its frame's (x, y).
namespace OLZephylPlacement {

inline constexpr int kBarHeight = 54;
inline constexpr int kStripHeight = 35; // session strip and footer, each
inline constexpr int kExpandedWidth = 565;
inline constexpr int kCollapsedWidth = 250;
inline constexpr int kChartWidth = 800;
inline constexpr int kChartHeight = 600; // bar and chart pane
inline constexpr int kSheetOffset = 54; // sheets open this much lower
inline constexpr double kAnimationSeconds = 0.25;

struct State {
    bool chartVisible = false;
    bool collapsed = false;
    bool sessionInfoVisible = true;
    bool footerVisible = false;
};

QSize windowSize(const State &state);

struct Resize {
    QRect frame;
    bool movedX = false;
};
// The new frame for a resize to size: the top edge stays, the right edge stays on the
// screen's visible frame (when the window is on one), and a bar pushed against that
// edge stays flush with it while it narrows.
Resize resizedFrame(const QRect &current, const QSize &size, const std::optional<QRect> &screenVisibleFrame, bool movedX);

// Where a bar of size goes when shown: on the first screen whose visible frame holds the
// saved top-left corner, else at the top-right corner of the main screen's visible
// frame (without a main screen at current's origin). A saved rectangle that is the
// zero rectangle counts as none.
QRect placedFrame(const QRect &current, const QSize &size, const QRectF &saved, const QList<QRect> &screenVisibleFrames,
                  const std::optional<QRect> &mainScreenVisibleFrame);

} // namespace OLZephylPlacement
