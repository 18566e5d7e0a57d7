#pragma once

#include <QBasicTimer>
#include <QColor>
#include <QWidget>

// The spinning progress indicator: a ring of spokes whose brightest spoke turns
// while it animates, for work whose fraction is unknown. Hidden when stopped
// unless told otherwise.
class OLSpinningIndicator : public QWidget {
    Q_OBJECT
public:
    explicit OLSpinningIndicator(QWidget *parent = nullptr, int side = 20);

    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return m_animating; }
    // Whether a stopped indicator stays visible (default: it hides).
    void setDisplayedWhenStopped(bool displayed);
    // The spoke that is brightest, 0 at twelve o'clock, clockwise.
    int phase() const { return m_phase; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void syncTimer();

    int m_side;
    int m_phase = 0;
    bool m_animating = false;
    bool m_displayedWhenStopped = false;
    QBasicTimer m_timer;
};
