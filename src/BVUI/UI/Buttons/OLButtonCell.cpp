/*
 * Supplies what a cell does unless a subclass overrides it: a vertically centred title with no
 * image or background, a remembered press flag, and the cycle of states that clicks walk through.
 */
#include "BVUI/UI/Buttons/OLButtonCell.h"

#include "BVUI/UI/Buttons/OLCellDrawing.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

void OLButtonCell::draw(QPainter &painter, const QRectF &frame)
{
    // The plain look: the title centred in the platform's text colour.
    const QFont font = m_font.value_or(OLCellDrawing::bodyFont());
    // The measured height serves to centre the text: in a frame 28 high, a title 16 high starts 6
    // below the top.
    const QSizeF size = OLCellDrawing::measureText(m_title, font, frame.size(), Qt::AlignHCenter);
    QColor color = QGuiApplication::palette().color(QPalette::Text);
    if (!m_enabled)
        color = QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text);
    OLCellDrawing::drawText(painter,
                            QRectF(frame.x(), frame.y() + (frame.height() - size.height()) / 2, frame.width(), size.height()),
                            m_title, font, color, Qt::AlignHCenter);
}

void OLButtonCell::highlight(bool flag, const QRectF &) { m_highlighted = flag; }

void OLButtonCell::setNextState()
{
    switch (m_state) {
    case OLControlStateValue::on:
        m_state = OLControlStateValue::off;
        break;
    case OLControlStateValue::off:
        m_state = m_allowsMixedState ? OLControlStateValue::mixed : OLControlStateValue::on;
        break;
    // Can be reached even when mixed is not allowed, since setState() takes it regardless; a click
    // then leads out to on.
    case OLControlStateValue::mixed:
        m_state = OLControlStateValue::on;
        break;
    }
}
