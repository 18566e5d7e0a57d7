/*
 * Paints a white shape, then an optional image and an optional title. The shape follows the
 * control view's bounds, while image and title are laid out in the frame given to draw. The
 * image's left edge is computed in both imageRect and draw, and the two must agree.
 */
#include "BVUI/UI/Buttons/OLRoundedButtonCell.h"

#include "BVUI/UI/Buttons/OLCellDrawing.h"

#include <QPainter>

QPainterPath OLRoundedButtonCell::shape(const QRectF &frame) const
{
    const QRectF bounds = controlView() ? QRectF(controlView()->rect()) : frame;
    return OLCellDrawing::roundedRectPath(bounds, m_roundTopLeft, m_roundTopRight, m_roundBottomLeft, m_roundBottomRight);
}

QRectF OLRoundedButtonCell::imageRect(const QRectF &frame) const
{
    if (!hasImage())
        return {};
    const qreal W = frame.width(), H = frame.height();
    const QImage img = image();
    // An image alone is centred; beside a title it starts 15 from the left.
    const qreal x = title().isEmpty() ? (W - img.width()) / 2 : 15;
    const QRectF full(x, (H - img.height()) / 2, img.width(), img.height());
    return isHovered() ? full : OLCellDrawing::insetImageRect(full);
}

QFont OLRoundedButtonCell::titleFont() const { return font().value_or(OLCellDrawing::systemFont(20)); }

void OLRoundedButtonCell::draw(QPainter &painter, const QRectF &frame)
{
    const qreal W = frame.width(), H = frame.height();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape(frame), Qt::white);
    painter.restore();

    QRectF area = frame;
    if (hasImage()) {
        const QImage img = image();
        const qreal imageX = title().isEmpty() ? (W - img.width()) / 2 : 15;
        OLCellDrawing::drawImage(painter, imageRect(frame), img, isEnabled() ? 1.0 : 0.5);
        // The text starts 10 after the image and stops 5 before the edge: W 200 and an image 20
        // wide give 45 to 195. The full image width is used, so the text stays put when hovering
        // changes the image size.
        area = QRectF(imageX + img.width() + 10, 0, W - (imageX + img.width() + 15), H);
    }
    if (title().isEmpty())
        return;
    const QFont font = titleFont();
    const QSizeF size = OLCellDrawing::measureText(title(), font, QSizeF(area.width(), H));
    OLCellDrawing::drawText(painter, QRectF(area.x(), area.top() + (H - size.height()) / 2, area.width(), H), title(), font,
                            Qt::white);
}
