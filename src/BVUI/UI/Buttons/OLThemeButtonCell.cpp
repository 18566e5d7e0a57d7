/*
 * Draws a title, with an image before it if there is one, either on a coloured fill or in the
 * theme colour itself. The m_drawsBackground flag decides the fill, the bold weight and the title
 * colour together, so themeColor, titleFont and draw all depend on it.
 */
#include "BVUI/UI/Buttons/OLThemeButtonCell.h"

#include "BVDataObjects/Extensions/OLColor.h"
#include "BVUI/UI/Buttons/OLCellDrawing.h"

#include <QPainter>
#include <QPainterPath>

QColor OLThemeButtonCell::themeColor() const
{
    // Disabled reads as unavailable: a light fill, or a light title without one.
    if (!isEnabled())
        return m_drawsBackground ? OLCellDrawing::disabledFillColor() : OLCellDrawing::disabledTextColor();
    return isHovered() ? OLColor::secondary() : OLColor::primaryButton();
}

QFont OLThemeButtonCell::titleFont() const
{
    // Body size; bold marks the filled (default) action only.
    const auto own = font();
    // Qt reports -1 for the size unit a font does not use, so a font sized in pixels fails here
    // and is handled below. Only the size of the cell's font is taken over.
    if (own && own->pointSizeF() > 0)
        return OLCellDrawing::systemFont(own->pointSizeF(), m_drawsBackground);
    if (own && own->pixelSize() > 0) {
        QFont sized = OLCellDrawing::bodyFont(m_drawsBackground);
        sized.setPixelSize(own->pixelSize());
        return sized;
    }
    return OLCellDrawing::bodyFont(m_drawsBackground);
}

void OLThemeButtonCell::draw(QPainter &painter, const QRectF &frame)
{
    const QColor color = themeColor();
    const QFont font = titleFont();
    const qreal W = frame.width();
    const qreal H = frame.height();
    const qreal imageWidth = hasImage() ? image().width() : 0;
    const qreal spacing = hasImage() ? 5 : 0;

    QColor titleColor = color;
    if (m_drawsBackground) {
        QPainterPath shape;
        shape.addRoundedRect(frame, 3, 3);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(shape, color);
        painter.restore();
        // The theme colour is now the background, so the title needs another one to stand out.
        titleColor = isEnabled() ? QColor(Qt::white) : OLCellDrawing::disabledTextColor();
    }

    // The title is measured in the width left after the image and its gap.
    const QSizeF size = OLCellDrawing::measureText(title(), font, QSizeF(W - imageWidth - spacing, H));
    // Without an image, any alignment other than left is centred.
    qreal x = (alignment() & Qt::AlignLeft) ? 0 : (W - size.width()) / 2;
    if (hasImage()) {
        // Image and title are centred together whatever the alignment.
        x = (W - size.width() - imageWidth - 5) / 2;
        const QImage img = image();
        OLCellDrawing::drawImage(painter, QRectF(x, (H - img.height()) / 2, img.width(), img.height()), img, 1.0);
        // With W 200, an image 20 wide and a title 75 wide, the image starts at 50 and the title
        // at 75.
        x += imageWidth + 5;
    }
    const qreal y = (H - size.height()) / 2;
    OLCellDrawing::drawText(painter, QRectF(x, y, W - x, H - y), title(), font, titleColor);
}
