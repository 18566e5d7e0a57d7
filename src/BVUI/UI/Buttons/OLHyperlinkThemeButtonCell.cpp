/*
 * Paints a link as underlined text centred in its frame, with neither fill nor image. The colour
 * is worked out anew for each draw from the enabled state and the live pointer position, not from
 * a stored hover flag.
 */
#include "BVUI/UI/Buttons/OLHyperlinkThemeButtonCell.h"

#include "BVDataObjects/Extensions/OLColor.h"
#include "BVDataObjects/Extensions/OLView.h"
#include "BVUI/UI/Buttons/OLCellDrawing.h"

OLHyperlinkThemeButtonCell::OLHyperlinkThemeButtonCell() : OLHyperlinkThemeButtonCell(QString()) {}

OLHyperlinkThemeButtonCell::OLHyperlinkThemeButtonCell(const QString &title) : OLButtonCell(title)
{
    setShowsBorderOnlyWhileMouseInside(true);
}

OLHyperlinkThemeButtonCell::OLHyperlinkThemeButtonCell(const QImage &image) : OLHyperlinkThemeButtonCell(QString())
{
    setImage(image);
}

bool OLHyperlinkThemeButtonCell::isPointerInside() const { return OLView::isMouseInBounds(controlView()); }

QColor OLHyperlinkThemeButtonCell::linkColor() const
{
    // Tested first, so a disabled link does not react to the pointer.
    if (!isEnabled())
        return OLCellDrawing::disabledTextColor();
    return isPointerInside() ? OLColor::secondary() : OLColor::primary();
}

void OLHyperlinkThemeButtonCell::draw(QPainter &painter, const QRectF &frame)
{
    const QFont font = OLCellDrawing::bodyFont();
    const qreal W = frame.width();
    const qreal H = frame.height();
    const QSizeF size = OLCellDrawing::measureText(title(), font, QSizeF(W, H));
    const qreal x = (W - size.width()) / 2;
    const qreal y = (H - size.height()) / 2;
    // The rectangle runs from the text's corner to the far edges: in a 100 wide frame a 60 wide
    // title starts at 20 and has 80 to use.
    OLCellDrawing::drawText(painter, QRectF(x, y, W - x, H - y), title(), font, linkColor(), Qt::AlignLeft, true);
}
