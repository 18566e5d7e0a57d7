/*
 * Paints a card and reports presses on it: paintEvent hands the widget's rectangle to the static
 * draw, which takes both shapes from cardRect and headerPath, so they share one inset.
 */
#include "UI/OLCardView.h"

#include "BVDataObjects/Extensions/OLColor.h"

#include <QMouseEvent>
#include <QPainter>

OLCardView::OLCardView(QWidget *parent) : QWidget(parent) { setCursor(Qt::PointingHandCursor); }

QRectF OLCardView::cardRect(const QRectF &bounds) { return bounds.adjusted(kInset, kInset, -kInset, -kInset); }

QPainterPath OLCardView::headerPath(const QRectF &bounds)
{
    // The band along the top, its upper corners rounded like the card's.
    const QRectF r = cardRect(bounds);
    QPainterPath path;
    path.moveTo(r.left(), r.top() + kHeaderHeight);
    path.lineTo(r.right(), r.top() + kHeaderHeight);
    path.lineTo(r.right(), r.top() + kCornerRadius);
    // Both control points sit on the corner itself, so the curve bulges closer to it than a
    // circular arc of the same radius.
    path.cubicTo(r.topRight(), r.topRight(), QPointF(r.right() - kCornerRadius, r.top()));
    path.lineTo(r.left() + kCornerRadius, r.top());
    path.cubicTo(r.topLeft(), r.topLeft(), QPointF(r.left(), r.top() + kCornerRadius));
    path.closeSubpath();
    return path;
}

void OLCardView::draw(QPainter &painter, const QRectF &bounds)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath card;
    card.addRoundedRect(cardRect(bounds), kCornerRadius, kCornerRadius);
    painter.setPen(QPen(OLColor::secondary(), 2));
    painter.setBrush(Qt::white);
    painter.drawPath(card);
    // Filled after the outline, so the band covers the inner half of the 2-wide border, 1 unit,
    // along its edges.
    painter.fillPath(headerPath(bounds), OLColor::primary());
    painter.restore();
}

void OLCardView::mousePressEvent(QMouseEvent *event)
{
    // The locked pointer keeps the delegate alive during the call; an expired one counts as none.
    // Any mouse button triggers this, on press.
    if (const auto delegate = m_delegate.lock()) {
        delegate->cardViewClicked(this, m_representedObject);
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void OLCardView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    draw(painter, QRectF(rect()));
}
