/*
 * A field whose box is painted fully transparent, so that only its text shows.
 */
#include "BVUI/UI/TextFields/OLDefaultTextFieldCell.h"

#include "BVDataObjects/Extensions/OLColor.h"

OLDefaultTextFieldCell::OLDefaultTextFieldCell() : OLDefaultTextFieldCell(QString()) {}

OLDefaultTextFieldCell::OLDefaultTextFieldCell(const QString &text) : OLTextFieldCell(text)
{
    setColors(Qt::transparent, Qt::transparent, OLColor::customTextColor());
}

// A frame 100 wide leaves 85 for the text, against 70 in the base cell.
QRectF OLDefaultTextFieldCell::textFrame(const QRectF &frame) const { return frame.adjusted(7.5, 2, -7.5, -2); }
