#include "BVUI/UI/Buttons/OLSegmentedControl.h"

#include <QMouseEvent>
#include <QPainter>

OLSegmentedControl::OLSegmentedControl(QWidget *parent)
    : QWidget(parent), m_cell(std::make_unique<OLCustomSegmentedCell>())
{
}

int OLSegmentedControl::segmentAt(const QPointF &point) const
{
    for (int i = 0; i < m_cell->segmentCount(); ++i) {
        const QRectF frame = m_cell->segmentFrame(i, QRectF(rect()));
        // Half-open, so a point on a shared edge belongs to one segment only.
        if (point.x() >= frame.left() && point.x() < frame.right() && point.y() >= frame.top() &&
            point.y() < frame.bottom())
            return i;
    }
    return -1;
}

QSize OLSegmentedControl::sizeHint() const
{
    return {qMax(1, m_cell->segmentCount()) * 100, 32};
}

void OLSegmentedControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_cell->draw(painter, QRectF(rect()));
}

void OLSegmentedControl::mousePressEvent(QMouseEvent *event)
{
    const int segment = segmentAt(event->position());
    if (event->button() != Qt::LeftButton || segment < 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    m_cell->setSelectedSegment(segment);
    update();
    emit segmentSelected(segment);
}
