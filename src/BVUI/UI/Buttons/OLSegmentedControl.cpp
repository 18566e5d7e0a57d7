/*
 * Makes a clickable widget of a segmented cell, which holds the segments and the selection.
 * Painting and hit testing both pass the widget's whole rect to the cell, so the two share one
 * layout area.
 */
#include "BVUI/UI/Buttons/OLSegmentedControl.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

OLSegmentedControl::OLSegmentedControl(QWidget *parent) : QWidget(parent), m_cell(std::make_unique<OLCustomSegmentedCell>()) {}

int OLSegmentedControl::segmentAt(const QPointF &point) const
{
    for (int i = 0; i < m_cell->segmentCount(); ++i) {
        const QRectF frame = m_cell->segmentFrame(i, QRectF(rect()));
        // Half-open, so a point on a shared edge belongs to one segment only.
        if (point.x() >= frame.left() && point.x() < frame.right() && point.y() >= frame.top() && point.y() < frame.bottom())
            return i;
    }
    return -1;
}

QSize OLSegmentedControl::sizeHint() const
{
    qreal width = 0;
    // A segment without a width counts as 100: widths of 60 and unset give 160. The sum is rounded
    // up so that no fraction is cut off.
    for (int i = 0; i < m_cell->segmentCount(); ++i)
        width += m_cell->width(i).value_or(100);
    return {qMax(100, int(std::ceil(width))), 32};
}

void OLSegmentedControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_cell->draw(painter, QRectF(rect()));
}

void OLSegmentedControl::mousePressEvent(QMouseEvent *event)
{
    const int segment = segmentAt(event->position());
    // The index is tested before isEnabled, so the cell is not asked about segment -1.
    if (event->button() != Qt::LeftButton || segment < 0 || !m_cell->isEnabled(segment)) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    // Stored before the signal, so a slot that reads the cell finds the new selection. Pressing
    // the selected segment again emits too.
    m_cell->setSelectedSegment(segment);
    update();
    emit segmentSelected(segment);
}
