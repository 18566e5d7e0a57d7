/*
 * Works out the top-right fallback first, then returns the saved frame if it passes the tests.
 */
#include "Redoziv/OLRedozivPlacement.h"

namespace OLRedozivPlacement {

QRect placedFrame(const QRect &current, const QRect &saved, const QList<QRect> &screenVisibleFrames,
                  const std::optional<QRect> &mainScreenVisibleFrame)
{
    QRect frame = current;
    // On a main screen from x 0, 1920 wide, a bar 366 wide gets its left edge at 1554.
    if (mainScreenVisibleFrame)
        frame.moveTopLeft(QPoint(mainScreenVisibleFrame->x() + mainScreenVisibleFrame->width() - current.width(),
                                 mainScreenVisibleFrame->y()));
    const bool zero = saved.x() == 0 && saved.y() == 0 && saved.width() == 0 && saved.height() == 0;
    if (zero || saved.width() != current.width())
        return frame;
    for (const QRect &visible : screenVisibleFrames)
        if (visible.contains(saved))
            return saved;
    return frame;
}

} // namespace OLRedozivPlacement
