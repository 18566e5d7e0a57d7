/*
 * Draws a ring of fading spokes whose bright head moves on one spoke per timer tick. The timer is
 * also the animation state: paintEvent draws only while it is active, so starting and stopping
 * need just the timer and a repaint. The step survives a stop, and the next start resumes from it.
 */
#include "BVUI/UI/Views/OLProgressIndicator.h"

#include "BVDataObjects/Extensions/OLColor.h"

#include <QPainter>

#include <algorithm>

namespace {
constexpr int kSpokes = 12;
constexpr int kIntervalMs = 80; // one turn a second, about
} // namespace

OLProgressIndicator::OLProgressIndicator(QWidget *parent) : QWidget(parent), m_color(OLColor::customTextColor())
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % kSpokes;
        update();
    });
}

void OLProgressIndicator::startAnimation()
{
    // Starting a running QTimer would restart its interval and delay the next step, so a repeated
    // call leaves it alone.
    if (!m_timer.isActive())
        m_timer.start();
    update();
}

void OLProgressIndicator::stopAnimation()
{
    m_timer.stop();
    update();
}

void OLProgressIndicator::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void OLProgressIndicator::paintEvent(QPaintEvent *)
{
    if (!isAnimating())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(width(), height());
    painter.translate(width() / 2.0, height() / 2.0);
    const qreal outer = side / 2.0;
    const qreal inner = outer * 0.45;
    const qreal thickness = std::max(2.0, side / 11.0);
    QPen pen;
    pen.setWidthF(thickness);
    pen.setCapStyle(Qt::RoundCap);
    for (int i = 0; i < kSpokes; ++i) {
        // The brightest spoke is the current step; the ones behind it fade out.
        const int behind = (m_step - i + kSpokes) % kSpokes;
        QColor color = m_color;
        // Opacity falls evenly from 1.0 to 0.15. At step 0, spoke 11 is one behind and gets about
        // 0.92, while spoke 1 is eleven behind and gets 0.15.
        color.setAlphaF(float(std::max(0.15, 1.0 - behind * (0.85 / (kSpokes - 1)))));
        pen.setColor(color);
        painter.setPen(pen);
        painter.save();
        painter.rotate(i * 360.0 / kSpokes);
        // The round cap reaches half a thickness past the line's end, so the line stops that much
        // short of the outer radius.
        painter.drawLine(QPointF(0, -inner), QPointF(0, -(outer - thickness / 2.0)));
        painter.restore();
    }
}
