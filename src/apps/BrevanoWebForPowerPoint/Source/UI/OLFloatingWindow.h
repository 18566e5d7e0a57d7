#pragma once

#include "BVUI/UI/Windows/OLFloatingPanel.h"

#include <QImage>

// The Redoziv's panel: a floating, non-activating window above the slide show (level
// 9, no title bar whatever it is created with) that draws its own background, the
// theme's view colour inside a 4-point grey frame, always at its current size.
class OLFloatingWindow : public OLFloatingPanel {
    Q_OBJECT
public:
    static constexpr int kWindowLevel = 9;
    static constexpr int kFrameWidth = 4;

    explicit OLFloatingWindow(const QRect &contentRect = QRect());

    bool canBecomeKey() const { return false; }
    bool canBecomeMain() const { return false; }

    // Moves and resizes, then redraws the background at the new size.
    void setFrame(const QRect &frame);
    void drawBackground();
    QImage backgroundImage() const { return m_background; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QImage m_background;
};
