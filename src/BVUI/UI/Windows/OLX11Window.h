#pragma once

class QWindow;

// What Qt offers no flag for on X11. Each call does nothing on other platforms.
namespace OLX11Window {

// Asks task bars and pagers to leave the window out (_NET_WM_STATE_SKIP_TASKBAR and
// _NET_WM_STATE_SKIP_PAGER). Call it before every map: the window manager drops the
// state when the window is withdrawn, and Qt merges what it finds when it maps.
void keepOutOfTaskbar(QWindow *window);

// Keeps an always-on-top window above another application's focused full-screen window,
// which window managers stack above every "above" window: while such a window has the
// focus, ours is made its transient (WM_TRANSIENT_FOR), and transients stack above their
// window in its layer. Our own windows taking the focus keep it so; another window
// taking it restores Qt's group transient. Call it after every map (Qt writes the
// property again on each show); the window is followed until it is destroyed.
void keepAboveFullScreen(QWindow *window);

} // namespace OLX11Window
