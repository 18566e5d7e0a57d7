/*
 * Hands a left press to the window system as a window move, and falls back to the label's handling
 * when no move starts.
 */
#include "BVUI/UI/Views/OLCustomImageView.h"

#include <QMouseEvent>
#include <QWindow>

void OLCustomImageView::mousePressEvent(QMouseEvent *event)
{
    QWindow *handle = window() ? window()->windowHandle() : nullptr;
    if (event->button() == Qt::LeftButton && handle && mouseDownCanMoveWindow() && handle->startSystemMove()) {
        event->accept();
        return;
    }
    QLabel::mousePressEvent(event);
}
