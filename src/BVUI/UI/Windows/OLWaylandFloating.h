#pragma once

#include <QObject>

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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit OLWaylandFloating(QWidget *window);
    void restoreLimits();

    QWidget *m_window;
    bool m_asked = false;
};
