#pragma once

#include <QObject>
#include <QRect>

class QWidget;

// A tiling Wayland compositor (sway) floats a window only when it maps at a fixed size;
// any other window it tiles, stretched over its share of the screen. Installed on a
// window that must float (the bars, alerts), this asks the compositor for exactly the
// window's size each time it maps, and gives the window its own size limits back once its
// first frame is on the screen, so that it can still change its size. Elsewhere it does
// nothing.
class OLWaylandFloating : public QObject {
    Q_OBJECT
public:
    static void install(QWidget *window);
    // Gives a window a new frame and keeps it at that size on Wayland: the compositor's
    // configure events carry the size it last saw, and one sent before it saw the new size
    // would otherwise take the window back.
    static void setFrame(QWidget *window, const QRect &frame);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit OLWaylandFloating(QWidget *window);
    void restoreLimits();

    QWidget *m_window;
    bool m_asked = false;
};
