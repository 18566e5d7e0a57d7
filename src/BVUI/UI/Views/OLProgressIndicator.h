#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

// The spinning progress indicator: twelve spokes, the brightest one turning while it
// animates; nothing is drawn while it is stopped (as the platform's spinner hides when
// stopped). The animation runs on the main thread's timers, so it keeps turning inside
// a modal run.
class OLProgressIndicator : public QWidget {
    Q_OBJECT
public:
    explicit OLProgressIndicator(QWidget *parent = nullptr);

    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return m_timer.isActive(); }
    // Which spoke is brightest now (0 to 11).
    int step() const { return m_step; }

    void setColor(const QColor &color);
    QColor color() const { return m_color; }

    QSize sizeHint() const override { return {32, 32}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTimer m_timer;
    int m_step = 0;
    QColor m_color;
};
