/*
 * Lays out and paints an image with a title for toolbar cells. The static functions use no cell
 * state, so another cell class can share them; their rectangles are frame-relative, which is why
 * drawImageAndTitle() first moves the painter to the frame's corner. draw() insets the control's
 * rectangle and passes on the cell's current content.
 */
#include "UI/OLThemePopUpButtonCell.h"

#include "BVDataObjects/Extensions/OLColor.h"
#include "BVUI/UI/Buttons/OLCellDrawing.h"

#include <QPainter>

// The pull-down flag is only stored for pullsDown(); both kinds are drawn alike.
OLThemePopUpButtonCell::OLThemePopUpButtonCell(const QString &title, bool pullsDown)
    : OLButtonCell(title), m_pullsDown(pullsDown)
{
    setShowsBorderOnlyWhileMouseInside(true);
}

QFont OLThemePopUpButtonCell::titleFont() { return OLCellDrawing::systemFont(12); }

QColor OLThemePopUpButtonCell::titleColor(bool enabled)
{
    // The theme's grey is the text colour itself; a disabled title must read lighter.
    return enabled ? OLColor::customTextColor() : OLCellDrawing::disabledTextColor();
}

QRectF OLThemePopUpButtonCell::imageRect(const QSizeF &frame, const QSizeF &image, bool hasTitle)
{
    // A 32 by 32 image in a 60 by 50 frame goes to (14, 0) above a title and to (14, 9) alone.
    const qreal y = hasTitle ? 0 : (frame.height() - image.height()) / 2;
    return {(frame.width() - image.width()) / 2, y, image.width(), image.height()};
}

QRectF OLThemePopUpButtonCell::titleRect(const QSizeF &frame, const QSizeF &image, const QString &title)
{
    const QRectF area(0, image.height(), frame.width(), frame.height() - image.height());
    const QSizeF measured = OLCellDrawing::measureText(title, titleFont(), area.size(), Qt::AlignHCenter);
    // With that image and frame, 18 points remain below 32, so a title measuring 40 by 14 lands at
    // (10, 34).
    return {area.x() + (area.width() - measured.width()) / 2, area.y() + (area.height() - measured.height()) / 2,
            measured.width(), measured.height()};
}

void OLThemePopUpButtonCell::drawImageAndTitle(QPainter &painter, const QRectF &frame, const QImage &image,
                                               const QString &title, bool enabled)
{
    painter.save();
    painter.translate(frame.topLeft());
    const QSizeF imageSize = image.isNull() ? QSizeF() : QSizeF(image.size());
    if (!image.isNull())
        OLCellDrawing::drawImage(painter, imageRect(frame.size(), imageSize, !title.isEmpty()), image, enabled ? 1.0 : 0.5);
    if (!title.isEmpty())
        OLCellDrawing::drawText(painter, titleRect(frame.size(), imageSize, title), title, titleFont(), titleColor(enabled),
                                Qt::AlignHCenter);
    painter.restore();
}

void OLThemePopUpButtonCell::draw(QPainter &painter, const QRectF &frame)
{
    drawImageAndTitle(painter, contentFrame(frame), image(), title(), isEnabled());
}
