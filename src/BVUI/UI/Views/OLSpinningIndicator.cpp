/*
 * Draws a ring of fading spokes that ticks only when it is both animating and visible. Starting,
 * stopping, showing and hiding all lead to syncTimer, which compares those two conditions with the
 * timer and corrects it. Each tick advances the phase, and paintEvent derives every spoke's
 * opacity from it. A stopped indicator that stays displayed shows an even, faint ring.
 */
#include "BVUI/UI/Views/OLSpinningIndicator.h"

#include "BVDataObjects/Extensions/OLColor.h"

#include <QPainter>
#include <QTimerEvent>

#include <cmath>

namespace {
constexpr int kSpokes = 12;
constexpr int kStepMs = 80;
} // namespace

OLSpinningIndicator::OLSpinningIndicator(QWidget *parent, int side) : QWidget(parent), m_side(side)
{
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // An explicit hide keeps the indicator hidden when its parent is shown, until it is started or
    // told to stay displayed.
    QWidget::setVisible(false);
}

QSize OLSpinningIndicator::sizeHint() const { return {m_side, m_side}; }

void OLSpinningIndicator::startAnimation()
{
    m_animating = true;
    show();
    // Needed when the indicator was already visible, since show then sends no event. Under a
    // hidden parent the timer stays off until showEvent.
    syncTimer();
}

void OLSpinningIndicator::stopAnimation()
{
    m_animating = false;
    syncTimer();
    if (!m_displayedWhenStopped)
        hide();
    update();
}

void OLSpinningIndicator::setDisplayedWhenStopped(bool displayed)
{
    m_displayedWhenStopped = displayed;
    if (!m_animating)
        setVisible(displayed);
}

void OLSpinningIndicator::syncTimer()
{
    // Only a visible, animating indicator ticks.
    if (m_animating && isVisible()) {
        if (!m_timer.isActive())
            m_timer.start(kStepMs, this);
    } else {
        m_timer.stop();
    }
}

void OLSpinningIndicator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    syncTimer();
}

void OLSpinningIndicator::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    syncTimer();
}

void OLSpinningIndicator::timerEvent(QTimerEvent *event)
{
    // Other timers on this object arrive here too and must not advance the phase.
    if (event->timerId() != m_timer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    m_phase = (m_phase + 1) % kSpokes;
    update();
}

void OLSpinningIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    // At a side of 20 the spokes run from 4.5 to 9 with thickness 2, so their round caps end at
    // 10, just on the edge.
    const double outer = side * 0.5 - 1.0;
    const double inner = outer * 0.5;
    const double thickness = std::max(1.5, side / 10.0);
    painter.translate(width() * 0.5, height() * 0.5);
    const QColor base = isEnabled() ? OLColor::customTextColor() : OLColor::customGray2();
    for (int i = 0; i < kSpokes; ++i) {
        // The spoke at the phase is darkest; the ones behind it fade.
        const int behind = (m_phase - i + kSpokes) % kSpokes;
        QColor color = base;
        // While animating, opacity runs from 1.0 at the phase to 0.2 eleven spokes behind.
        color.setAlphaF(float(m_animating ? 1.0 - 0.8 * behind / (kSpokes - 1.0) : 0.35));
        painter.setPen(QPen(color, thickness, Qt::SolidLine, Qt::RoundCap));
        const double angle = 2.0 * M_PI * i / kSpokes;
        // Widget y grows downward, so the negated cosine puts spoke 0 at the top and the rest
        // follow clockwise: spoke 3 points right.
        const QPointF direction(std::sin(angle), -std::cos(angle));
        painter.drawLine(direction * inner, direction * outer);
    }
}
