/*
 * Paints a background in one of two ways, picked by whether a corner is rounded. The corner
 * setters go through cornersChanged, which recomputes m_wantsLayer and schedules a repaint.
 * paintEvent then follows that flag, filling either the plain rectangle with the layer colour or
 * the antialiased path with the background colour.
 */
#include "BVUI/UI/Views/OLCustomView.h"

#include "BVUI/UI/Buttons/OLCellDrawing.h"

#include <QPainter>
#include <QPalette>

// The layer colour starts unset, so a square view paints nothing until a background is set,
// although backgroundColor already answers the palette's base colour.
OLCustomView::OLCustomView(QWidget *parent) : QWidget(parent), m_backgroundColor(palette().color(QPalette::Base)) {}

void OLCustomView::setRoundTopRight(bool round)
{
    m_roundTopRight = round;
    cornersChanged();
}

void OLCustomView::setRoundBottomRight(bool round)
{
    m_roundBottomRight = round;
    cornersChanged();
}

void OLCustomView::setRoundTopLeft(bool round)
{
    m_roundTopLeft = round;
    cornersChanged();
}

void OLCustomView::setRoundBottomLeft(bool round)
{
    m_roundBottomLeft = round;
    cornersChanged();
}

void OLCustomView::cornersChanged()
{
    // A square layer would show past the rounded corners, so the layer goes.
    m_wantsLayer = !(m_roundTopRight || m_roundBottomRight || m_roundTopLeft || m_roundBottomLeft);
    update();
}

void OLCustomView::setBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
    if (m_wantsLayer)
        setLayerBackgroundColor(color);
}

void OLCustomView::setLayerBackgroundColor(const QColor &color)
{
    m_layerBackgroundColor = color;
    update();
}

QPainterPath OLCustomView::shapePath() const
{
    return OLCellDrawing::roundedRectPath(QRectF(rect()), m_roundTopLeft, m_roundTopRight, m_roundBottomLeft, m_roundBottomRight);
}

void OLCustomView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_wantsLayer) {
        if (m_layerBackgroundColor)
            painter.fillRect(rect(), *m_layerBackgroundColor);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shapePath(), m_backgroundColor);
}
