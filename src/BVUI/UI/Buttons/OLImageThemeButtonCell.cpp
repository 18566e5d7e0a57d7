/*
 * Paints a filled shape, then the image, then the title, with the look following the hover state.
 * Hover alone switches the fill; the larger image, the highlight tint and the bold title also need
 * m_resizeOnHighlight. titleRect is built on imageRect, so a change of image height moves the
 * title's area too.
 */
#include "BVUI/UI/Buttons/OLImageThemeButtonCell.h"

#include "BVDataObjects/Extensions/OLColor.h"
#include "BVDataObjects/Extensions/OLImage.h"
#include "BVUI/UI/Buttons/OLCellDrawing.h"

#include <QPainter>
#include <QPainterPath>

OLImageThemeButtonCell::OLImageThemeButtonCell() : OLImageThemeButtonCell(QString()) {}

OLImageThemeButtonCell::OLImageThemeButtonCell(const QString &title)
    : OLBaseButtonCell(title), m_fillColor(OLColor::accent1()), m_hoverColor(OLColor::accent1Hover())
{}

OLImageThemeButtonCell::OLImageThemeButtonCell(const QImage &image) : OLImageThemeButtonCell(QString()) { setImage(image); }

QRectF OLImageThemeButtonCell::imageRect(const QRectF &frame) const
{
    if (!hasImage())
        return {};
    const QImage img = image();
    // With a title the image moves to the top to leave room below; alone it is centred.
    const qreal y = title().isEmpty() ? (frame.height() - img.height()) / 2 : 0;
    const QRectF full((frame.width() - img.width()) / 2, y, img.width(), img.height());
    // With resizing off the image is at full size all the time; it is inset only when hovering can
    // make it grow.
    if (grows() || !m_resizeOnHighlight)
        return full;
    return OLCellDrawing::insetImageRect(full);
}

std::optional<QColor> OLImageThemeButtonCell::imageTint() const
{
    // Without a highlight colour, hovering falls back to the ordinary tint, and if that is unset
    // too the image is drawn as it is.
    if (grows() && m_customImageHighlightColor)
        return m_customImageHighlightColor;
    return m_customImageColor;
}

QFont OLImageThemeButtonCell::titleFont() const
{
    // The enlarged title overrides the cell's own font, which applies only in the normal look.
    if (grows())
        return OLCellDrawing::systemFont(12, true);
    return font().value_or(OLCellDrawing::systemFont(11));
}

QColor OLImageThemeButtonCell::titleColor() const { return isEnabled() ? QColor(Qt::black) : OLColor::customGray(); }

QRectF OLImageThemeButtonCell::titleRect(const QRectF &frame) const
{
    const qreal W = frame.width(), H = frame.height();
    QRectF area = frame;
    if (hasImage()) {
        const qreal imageHeight = imageRect(frame).height();
        area = QRectF(0, imageHeight, W, H - imageHeight);
    }
    const QSizeF size = OLCellDrawing::measureText(title(), titleFont(), area.size());
    const qreal x = area.x() + (area.width() - size.width()) / 2;
    // Below an image the title sits on the bottom edge: H 60, an image 40 high and a title 14 high
    // give y = 40 + 6 = 46. Without an image it is centred, at 23.
    const qreal y = hasImage() ? area.top() + (area.height() - size.height()) : area.top() + (area.height() - size.height()) / 2;
    return {x, y, area.width(), area.height()};
}

void OLImageThemeButtonCell::draw(QPainter &painter, const QRectF &frame)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    if (m_drawsBorder) {
        // Half of the 4 wide outline falls outside the path, so the inset of 2 lets it end exactly
        // at the frame's edge.
        shape.addRoundedRect(frame.adjusted(2, 2, -2, -2), 5, 5);
        QColor outline = OLColor::customGray2();
        outline.setAlphaF(0.4f);
        painter.strokePath(shape, QPen(outline, 4));
    } else {
        shape.addRect(frame);
    }
    // Filling after stroking lays the fill over the inner half of the outline.
    painter.fillPath(shape, isHovered() ? m_hoverColor : m_fillColor);
    painter.restore();

    if (hasImage()) {
        const auto tint = imageTint();
        // The tinted copy is drawn; the cell keeps its own image.
        const QImage drawn = tint ? OLImage::tint(image(), *tint) : image();
        OLCellDrawing::drawImage(painter, imageRect(frame), drawn, isEnabled() ? 1.0 : 0.5);
    }
    if (!title().isEmpty())
        OLCellDrawing::drawText(painter, titleRect(frame), title(), titleFont(), titleColor());
}
