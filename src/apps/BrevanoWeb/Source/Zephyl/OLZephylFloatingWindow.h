#pragma once

#include "BVUI/UI/Windows/OLFloatingPanel.h"
#include "platform/OLNotificationCenter.h"

#include <QImage>

#include <vector>

// The bar's panel, a floating panel (BVUI) on every desktop, one step lower while one of
// our modal alerts is up. Draws its rounded grey background itself, always at its
// current size.
class OLZephylFloatingWindow : public OLFloatingPanel {
    Q_OBJECT
public:
    explicit OLZephylFloatingWindow(const QRect &contentRect = QRect());
    ~OLZephylFloatingWindow() override;

    bool canBecomeKey() const { return true; }
    bool canBecomeMain() const { return false; }

    // Moves and resizes, then redraws the background at the new size.
    void setFrame(const QRect &frame);
    // The background picture of the frame's size.
    void drawBackground();
    QImage backgroundImage() const { return m_background; }

    void notificationCallback(const OLNotification &notification);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void childEvent(QChildEvent *event) override;

private:
    QImage m_background;
    QWidget *m_outline = nullptr; // above every tile
    std::vector<OLObserverGuard> m_observers;
};
