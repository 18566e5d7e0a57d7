/*
 * Holds the text, image and shape helpers that cells call while painting. Measuring and drawing
 * share textFlags(), so a height from measureText() fits the lines drawText() lays out in the same
 * width. The drawing helpers save and restore the painter, which leaves the caller's pen, font and
 * opacity as they were.
 */
#include "BVUI/UI/Buttons/OLCellDrawing.h"

#include "BVDataObjects/Extensions/OLColor.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>

namespace OLCellDrawing {

namespace {
// Only the horizontal part of the alignment is kept, with left as the fallback. Text starts at the
// top, so a caller that wants it centred vertically has to shift the rectangle.
int textFlags(Qt::Alignment alignment)
{
    const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
    return int(Qt::AlignTop) | int(horizontal ? horizontal : Qt::AlignLeft) | int(Qt::TextWordWrap);
}
} // namespace

QFont systemFont(qreal pointSize, bool bold)
{
    QFont font = QApplication::font();
    // Qt rejects point sizes of zero or less, so those become 13.
    font.setPointSizeF(pointSize > 0 ? pointSize : 13.0);
    font.setBold(bold);
    return font;
}

QFont bodyFont(bool bold)
{
    QFont font = QApplication::font();
    font.setBold(bold);
    return font;
}

QColor disabledFillColor() { return OLColor::customGray1(); }

QColor disabledTextColor() { return OLColor::customGray2(); }

QSizeF measureText(const QString &text, const QFont &font, const QSizeF &maxSize, Qt::Alignment alignment)
{
    // Empty text takes no room, not even the height of one line.
    if (text.isEmpty())
        return {0, 0};
    const QFontMetricsF metrics(font);
    // A caller's insets can exceed a small frame, so negative sizes are raised to 0.
    const QRectF limit(0, 0, qMax<qreal>(0, maxSize.width()), qMax<qreal>(0, maxSize.height()));
    // The limit's height does not clip the measurement: wrapped text may be taller.
    const QRectF used = metrics.boundingRect(QRectF(limit.topLeft(), QSizeF(limit.width(), 1e6)), textFlags(alignment), text);
    return {used.width(), used.height()};
}

void drawText(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font, const QColor &color,
              Qt::Alignment alignment, bool underline)
{
    if (text.isEmpty() || rect.width() <= 0)
        return;
    painter.save();
    QFont drawn = font;
    drawn.setUnderline(underline);
    painter.setFont(drawn);
    painter.setPen(color);
    painter.drawText(rect, textFlags(alignment), text);
    painter.restore();
}

QRectF insetImageRect(const QRectF &rect)
{
    // A 200 by 100 rectangle loses 10 at the left and right and 5 at the top and bottom, leaving
    // 180 by 90.
    const qreal dx = rect.width() * 0.05;
    const qreal dy = rect.height() * 0.05;
    return rect.adjusted(dx, dy, -dx, -dy);
}

void drawImage(QPainter &painter, const QRectF &rect, const QImage &image, qreal opacity)
{
    if (image.isNull() || rect.isEmpty())
        return;
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // This replaces the painter's current opacity and does not multiply with it.
    painter.setOpacity(opacity);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect, image, QRectF(image.rect()));
    painter.restore();
}

QPainterPath roundedRectPath(const QRectF &rect, bool topLeft, bool topRight, bool bottomLeft, bool bottomRight, qreal radius)
{
    QPainterPath path;
    if (rect.isEmpty())
        return path;
    // A radius larger than half the shorter side would make the arcs cross.
    const qreal r = qMin(radius, qMin(rect.width(), rect.height()) / 2.0);
    // For a 100 by 20 rectangle and radius 15, r is 10 and d is 20, so two rounded corners on one
    // short side form a half circle.
    const qreal d = 2 * r;
    const qreal x0 = rect.left(), x1 = rect.right(), y0 = rect.top(), y1 = rect.bottom();

    // The outline runs clockwise on screen from the right end of the bottom edge. With a rounded
    // bottom-right corner it starts r further left, where the last arc will end.
    path.moveTo(bottomRight ? x1 - r : x1, y1);
    // Bottom edge to the bottom-left corner.
    if (bottomLeft) {
        path.lineTo(x0 + r, y1);
        // Qt measures arc angles counter-clockwise from three o'clock, so 270 is the bottom of the
        // circle and a sweep of -90 goes clockwise to its left side. The other corners follow the
        // same pattern.
        path.arcTo(QRectF(x0, y1 - d, d, d), 270, -90);
    } else {
        path.lineTo(x0, y1);
    }
    // Left edge to the top-left corner.
    if (topLeft) {
        path.lineTo(x0, y0 + r);
        path.arcTo(QRectF(x0, y0, d, d), 180, -90);
    } else {
        path.lineTo(x0, y0);
    }
    // Top edge to the top-right corner.
    if (topRight) {
        path.lineTo(x1 - r, y0);
        path.arcTo(QRectF(x1 - d, y0, d, d), 90, -90);
    } else {
        path.lineTo(x1, y0);
    }
    // Right edge to the bottom-right corner.
    if (bottomRight) {
        path.lineTo(x1, y1 - r);
        path.arcTo(QRectF(x1 - d, y1 - d, d, d), 0, -90);
    } else {
        path.lineTo(x1, y1);
    }
    path.closeSubpath();
    return path;
}

} // namespace OLCellDrawing
