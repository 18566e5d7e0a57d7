#include "BVUI/UI/Views/OLClickableView.h"

#include <QMouseEvent>
#include <QPainter>

OLClickableView::OLClickableView(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    updateTrackingAreas();
}

void OLClickableView::reportClick()
{
    if (const auto delegate = m_delegate.lock())
        delegate->viewClicked(m_viewIndex);
}

bool OLClickableView::accessibilityPerformPress()
{
    reportClick();
    return true;
}

void OLClickableView::mouseEntered()
{
    if (m_highlightColor) {
        m_layerBackgroundColor = *m_highlightColor;
        update();
    }
}

void OLClickableView::mouseExited()
{
    if (m_highlightColor) {
        m_layerBackgroundColor = QColor(Qt::transparent);
        update();
    }
}

void OLClickableView::updateTrackingAreas()
{
    // Enter and leave events cover the whole widget; tracking stays on without a
    // pressed button, whatever window is active.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover, true);
}

void OLClickableView::mousePressEvent(QMouseEvent *event)
{
    // Reported at mouse-down and not passed on to the parent.
    event->accept();
    reportClick();
}

void OLClickableView::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    mouseEntered();
}

void OLClickableView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    mouseExited();
}

void OLClickableView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateTrackingAreas();
}

void OLClickableView::paintEvent(QPaintEvent *)
{
    if (!m_layerBackgroundColor)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), *m_layerBackgroundColor);
}
