/*
 * Takes its title colour, inset and drawing from OLThemePopUpButtonCell so that both cells match,
 * and adds a shade while pressed.
 */
#include "UI/OLToolbarButtonCell.h"

#include "UI/OLThemePopUpButtonCell.h"

#include <QPainter>

QColor OLToolbarButtonCell::titleColor() const { return OLThemePopUpButtonCell::titleColor(isEnabled()); }

void OLToolbarButtonCell::draw(QPainter &painter, const QRectF &frame)
{
    // A pressed button darkens a little, as the platform's toolbar buttons do.
    if (isHighlighted() && isEnabled()) {
        // The shade covers the whole frame, not the inset one, and comes first so it does not dim
        // the content.
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 24));
        painter.drawRoundedRect(frame, 4, 4);
        painter.restore();
    }
    OLThemePopUpButtonCell::drawImageAndTitle(painter, OLThemePopUpButtonCell::contentFrame(frame), image(), title(), isEnabled());
}
