#pragma once

#include "platform/OLNotificationCenter.h"

#include <QImage>
#include <QWidget>

#include <vector>

// The bar's panel: frameless, above every other window, on every desktop, never taking
// the focus from the application being shown when it appears or a button is clicked,
// but taking the keyboard when the presenter clicks into a field, and one step lower
// while one of our modal alerts is up. Draws its rounded grey background itself, always at its current
// size. Dragging anywhere on the background moves it.
class OLZephylFloatingWindow : public QWidget {
    Q_OBJECT
public:
    // Recorded window properties (decision: levels and spaces are approximations).
    static constexpr const char *kAllSpacesProperty = "OLVisibleOnAllSpaces";

    explicit OLZephylFloatingWindow(const QRect &contentRect = QRect());
    ~OLZephylFloatingWindow() override;

    bool isMovableByWindowBackground() const { return true; }
    bool allowsToolTipsWhenApplicationIsInactive() const { return true; }
    bool canBecomeKey() const { return true; }
    bool canBecomeMain() const { return false; }

    // Moves and resizes, then redraws the background at the new size.
    void setFrame(const QRect &frame);
    // The background picture of the frame's size.
    void drawBackground();
    QImage backgroundImage() const { return m_background; }

    void notificationCallback(const OLNotification &notification);

    // Whether a click on this widget of the bar asks for the keyboard (a text field, an
    // editor's shape), as opposed to a button that acts without it.
    static bool takesKeyboard(const QWidget *widget);

signals:
    // The presenter dragged the window (not a move of ours).
    void windowDidMove();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void childEvent(QChildEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Lets the window system give the bar the keyboard (and asks for it), or keeps it
    // from doing so.
    void setAcceptsKeyboard(bool accepts);

    QImage m_background;
    QWidget *m_outline = nullptr; // above every tile
    std::vector<OLObserverGuard> m_observers;
    QPoint m_dragOffset;
    bool m_dragging = false;
};
