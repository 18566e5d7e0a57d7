/*
 * Fills the strip after the base class has handled the event, across whatever width the pane
 * currently has.
 */
#include "UI/OLRedozivPanelView.h"

#include "BVDataObjects/Extensions/OLColor.h"

#include <QPainter>

OLRedozivPanelView::OLRedozivPanelView(QWidget *parent) : QWidget(parent) {}

void OLRedozivPanelView::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), kStripHeight), OLColor::customGray());
}
