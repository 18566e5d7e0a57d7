/*
 * Fills the bar, then draws the wrapped text from an origin computed out of its measured size.
 */
#include "UI/OLHeaderTextFieldCell.h"

#include "BVDataObjects/Extensions/OLColor.h"

#include <QFontMetricsF>
#include <QPainter>

OLHeaderTextFieldCell::OLHeaderTextFieldCell() : OLHeaderTextFieldCell(QString()) {}

OLHeaderTextFieldCell::OLHeaderTextFieldCell(const QString &text) : OLTextFieldCell(text)
{
    // White on the orange bar reads at better than 4.5:1.
    setTextColor(QColor(Qt::white));
}

QPointF OLHeaderTextFieldCell::textOrigin(const QSizeF &frame) const
{
    const QRectF measured = QFontMetricsF(font()).boundingRect(QRectF(QPointF(), frame), Qt::TextWordWrap, stringValue());
    // Text measuring 60 by 16 in a 100 by 20 frame starts at (20, 2).
    return {(frame.width() - measured.width()) / 2, (frame.height() - measured.height()) / 2};
}

void OLHeaderTextFieldCell::draw(QPainter &painter, const QRectF &frame)
{
    painter.fillRect(frame, OLColor::customOrange());
    if (stringValue().isEmpty())
        return;
    painter.save();
    painter.setFont(font());
    painter.setPen(textColor().value_or(QColor(Qt::white)));
    // The rectangle keeps the frame's full width so that lines break where they did when measured.
    // Left alignment means a wrapped text is centred as a block, not line by line.
    painter.drawText(QRectF(textOrigin(frame.size()), frame.size()), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                     stringValue());
    painter.restore();
}
