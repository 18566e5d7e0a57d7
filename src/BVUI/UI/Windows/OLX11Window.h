#pragma once

class QWindow;

// What Qt offers no flag for on X11. Each call does nothing on other platforms.
namespace OLX11Window {

// Asks task bars and pagers to leave the window out (_NET_WM_STATE_SKIP_TASKBAR and
// _NET_WM_STATE_SKIP_PAGER). Call it before every map: the window manager drops the
// state when the window is withdrawn, and Qt merges what it finds when it maps.
void keepOutOfTaskbar(QWindow *window);

} // namespace OLX11Window
