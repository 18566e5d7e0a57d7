#pragma once

#include <functional>

class QWidget;

// Whether a window may appear in screen captures. Linux has no such switch: the type is
// recorded as the window property "OLWindowSharingType" (0 none, 1 read-only), and
// captureWithout() takes the window off the screen around a capture.
namespace OLWindowSharing {

enum class Type { none = 0, readOnly = 1 };

inline constexpr const char *kPropertyName = "OLWindowSharingType";

void setSharingType(QWidget *window, Type type);
Type sharingType(const QWidget *window);

// Runs `capture` on the main thread while the window is off the screen, then shows the
// window again (without activating it) and runs `after`. The window is hidden and the
// capture waits until the screen no longer shows it and what lay under it has been
// redrawn; that wait is bounded and logged when it cannot be confirmed. A window that is
// not shown is captured around at once. `showAgain` is as for captureWithoutUntilDone().
void captureWithout(QWidget *window, std::function<void()> capture, std::function<void()> after = {},
                    std::function<bool()> showAgain = {});

// The same for a capture that finishes later: `capture` gets a `done` to call once (from
// any thread) when the picture has been taken, and the window stays off the screen until
// then. It comes back only when `showAgain` (asked on the main thread at that moment)
// agrees, so that an owner that hid the window meanwhile keeps it hidden; its sharing type
// is read-only again in every case.
using CaptureDone = std::function<void()>;
void captureWithoutUntilDone(QWidget *window, std::function<void(CaptureDone done)> capture, std::function<void()> after = {},
                             std::function<bool()> showAgain = {});

// The bound on the wait for the screen to confirm that the window has gone.
inline constexpr int kHideConfirmationMs = 500;

} // namespace OLWindowSharing
