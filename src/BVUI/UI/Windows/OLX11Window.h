#pragma once

class QWindow;

// What Qt offers no flag for on X11. Each call does nothing on other platforms.
namespace OLX11Window {

// Asks task bars and pagers to leave the window out (_NET_WM_STATE_SKIP_TASKBAR and
// _NET_WM_STATE_SKIP_PAGER). Call it before every map: the window manager drops the
// state when the window is withdrawn, and Qt merges what it finds when it maps.
void keepOutOfTaskbar(QWindow *window);

// Once the window manager has mapped the window, tells Qt where the window is when Qt
// believes otherwise: Qt reads a new window's place back from the server while the
// window manager is still putting it into its frame, and may keep the frame's passing
// place. Call it before every map; the window is followed until it is destroyed.
void keepPlaceKnown(QWindow *window);

// Keeps an always-on-top window above another application's focused full-screen window,
// which window managers stack above every "above" window: while such a window has the
// focus, ours is made its transient (WM_TRANSIENT_FOR), and transients stack above their
// window in its layer. Our own windows taking the focus keep it so; another window
// taking it, or that window leaving full screen, closing or hiding, restores Qt's group
// transient, and undoes what the window manager did to ours along with it (minimised,
// moved to another desktop). Call it before every map (the transient is written once
// the window is mapped, after Qt's own); the window is followed until it is destroyed.
void keepAboveFullScreen(QWindow *window);

} // namespace OLX11Window
