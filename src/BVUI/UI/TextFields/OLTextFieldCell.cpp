/*
 * Holds a field's text, font and colours, and paints its box and then its text. textFrame is the
 * point where subclasses change the insets: textDrawRect goes through it, while the box and
 * cellSize use fixed numbers of their own.
 */
#include "BVUI/UI/TextFields/OLTextFieldCell.h"

#include "BVUI/UI/Buttons/OLCellDrawing.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

OLTextFieldCell::OLTextFieldCell() : m_font(OLCellDrawing::bodyFont()) {}

OLTextFieldCell::OLTextFieldCell(const QString &text) : OLTextFieldCell() { m_stringValue = text; }

void OLTextFieldCell::setColors(const QColor &background, const QColor &border, const std::optional<QColor> &text)
{
    m_textBackgroundColor = background;
    m_textBorderColor = border;
    m_textColor = text;
}

QRectF OLTextFieldCell::textFrame(const QRectF &frame) const { return frame.adjusted(15, 7.5, -15, -7.5); }

QSizeF OLTextFieldCell::baseCellSize(const QRectF &bounds) const
{
    return OLCellDrawing::measureText(m_stringValue, m_font, bounds.size(), m_alignment);
}

QSizeF OLTextFieldCell::cellSize(const QRectF &bounds) const
{
    // The 15 is taken off before measuring and added back after, so text limited to the reduced
    // width still fits the bounds. Text of 100 by 16 gives 115 by 31. The height limit is 500
    // whatever the bounds' height.
    const QSizeF base = baseCellSize(QRectF(bounds.topLeft(), QSizeF(bounds.width() - 15, 500)));
    return {base.width() + 15, base.height() + 15};
}

QRectF OLTextFieldCell::boxRect(const QRectF &frame) { return frame.adjusted(4, 2, -4, -2); }

QRectF OLTextFieldCell::textDrawRect(const QRectF &frame) const
{
    const QRectF text = textFrame(frame);
    const Qt::Alignment align = (m_alignment & Qt::AlignHCenter) ? Qt::AlignHCenter : Qt::AlignLeft;
    const QSizeF size = OLCellDrawing::measureText(m_stringValue, m_font, text.size(), align);
    // The text is centred on the frame's height, not on the text frame's: a frame 40 high and text
    // 16 high give y = 12.
    return {text.x(), (frame.height() - size.height()) / 2, text.width(), text.height()};
}

void OLTextFieldCell::draw(QPainter &painter, const QRectF &frame)
{
    const QRectF box = boxRect(frame);
    painter.save();
    painter.fillRect(box, m_textBackgroundColor);
    // The pen is centred on the box's edge, so the border reaches 1 outside it, still within the
    // inset of boxRect.
    painter.setPen(QPen(m_textBorderColor, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box);
    painter.restore();

    if (m_stringValue.isEmpty())
        return;
    // The same reduction to centre or left as in textDrawRect, so the text is drawn as it was
    // measured.
    const Qt::Alignment align = (m_alignment & Qt::AlignHCenter) ? Qt::AlignHCenter : Qt::AlignLeft;
    const QColor color = m_textColor.value_or(QGuiApplication::palette().color(QPalette::Text));
    OLCellDrawing::drawText(painter, textDrawRect(frame), m_stringValue, m_font, color, align);
}
