#pragma once

#include <QList>
#include <QRect>

#include <optional>

// Where the Redoziv goes when it appears, apart from any window so that the rule can be
// checked on screens the test machine does not have. Screen coordinates: origin top
// left, y grows downwards.
namespace OLRedozivPlacement {

// The saved frame, whole, when it is not the zero rectangle, has the current frame's
// width (a frame saved collapsed does not fit an expanded bar) and lies entirely inside
// the visible frame of one of the screens; otherwise the current frame moved to the
// top-right corner of the main screen's visible frame (where it is without a main screen).
QRect placedFrame(const QRect &current, const QRect &saved, const QList<QRect> &screenVisibleFrames,
                  const std::optional<QRect> &mainScreenVisibleFrame);

} // namespace OLRedozivPlacement
