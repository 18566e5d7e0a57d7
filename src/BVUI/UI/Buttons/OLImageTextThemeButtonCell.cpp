/*
 * Draws an icon and a label side by side without a fill. The image goes first, then the title in
 * the area left beside it. imageRect and textArea each branch on the image position with their own
 * gap numbers, so they have to be changed together.
 */
#include "BVUI/UI/Buttons/OLImageTextThemeButtonCell.h"

#include "BVDataObjects/Extensions/OLColor.h"
#include "BVDataObjects/Extensions/OLImage.h"
#include "BVUI/UI/Buttons/OLCellDrawing.h"

#include <QGuiApplication>
#include <QPalette>

OLImageTextThemeButtonCell::OLImageTextThemeButtonCell() : OLImageTextThemeButtonCell(QString()) {}

OLImageTextThemeButtonCell::OLImageTextThemeButtonCell(const QString &title)
    : OLBaseButtonCell(title), m_normalTextColor(OLColor::customTextColor())
{}

OLImageTextThemeButtonCell::OLImageTextThemeButtonCell(const QImage &image) : OLImageTextThemeButtonCell(QString())
{
    setImage(image);
}

QRectF OLImageTextThemeButtonCell::imageRect(const QRectF &frame) const
{
    if (!hasImage())
        return {};
    const qreal W = frame.width(), H = frame.height();
    const qreal iw = image().width(), ih = image().height();
    // An image on the right keeps 10 free at the frame's edge: W 200 and iw 16 give x = 174. Other
    // positions start at the left edge.
    const qreal x = imagePosition() == OLCellImagePosition::imageRight ? W - iw - 10 : 0;
    const QRectF full(x, (H - ih) / 2, iw, ih);
    return isHovered() ? full : OLCellDrawing::insetImageRect(full);
}

QRectF OLImageTextThemeButtonCell::textArea(const QRectF &frame) const
{
    const qreal W = frame.width(), H = frame.height();
    if (!hasImage())
        return {0, 0, W, H};
    const qreal iw = image().width();
    switch (imagePosition()) {
    case OLCellImagePosition::imageLeft:
        return {iw + 10, 0, W - iw - 10, H};
    case OLCellImagePosition::imageRight:
        // The 20 is the 10 right of the image plus a gap of 10 before it: with W 200 and iw 16 the
        // text ends at 164 and the image starts at 174.
        return {0, 0, W - iw - 20, H};
    default:
        return {0, 0, W, H};
    }
}

QFont OLImageTextThemeButtonCell::titleFont() const
{
    QFont f = font().value_or(OLCellDrawing::bodyFont());
    // Only a font set on the cell grows on hover; the fallback body font keeps its size.
    if (font() && isHovered())
        f.setPointSizeF(f.pointSizeF() + 1);
    return f;
}

QColor OLImageTextThemeButtonCell::titleColor() const
{
    if (isEnabled())
        return m_normalTextColor;
    return m_disabledTextColor.value_or(QGuiApplication::palette().color(QPalette::Text));
}

Qt::Alignment OLImageTextThemeButtonCell::titleAlignment() const
{
    // Right alignment puts the text against the icon rather than at the far side of its area.
    if (hasImage() && imagePosition() == OLCellImagePosition::imageRight)
        return Qt::AlignRight;
    // The cell's own alignment counts only without an image, and only for centring.
    if (!hasImage() && (alignment() & Qt::AlignHCenter))
        return Qt::AlignHCenter;
    return Qt::AlignLeft;
}

void OLImageTextThemeButtonCell::draw(QPainter &painter, const QRectF &frame)
{
    if (hasImage()) {
        // The grey tint stays in a local, so the cell's own image is still there when the button
        // is enabled again.
        const QImage drawn = isEnabled() ? image() : OLImage::tint(image(), OLColor::customGray2());
        OLCellDrawing::drawImage(painter, imageRect(frame), drawn, isEnabled() ? 1.0 : 0.5);
    }
    const QRectF area = textArea(frame);
    const QFont font = titleFont();
    const Qt::Alignment align = titleAlignment();
    // Only the measured height is used, to centre the text: a frame 30 high and text 14 high give
    // y = 8.
    const QSizeF size = OLCellDrawing::measureText(title(), font, QSizeF(area.width(), frame.height()), align);
    OLCellDrawing::drawText(painter, QRectF(area.x(), (frame.height() - size.height()) / 2, area.width(), frame.height()),
                            title(), font, titleColor(), align);
}
