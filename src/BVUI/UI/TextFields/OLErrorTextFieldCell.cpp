/*
 * Only the three colours are set here; the box, insets and text layout are inherited from the base
 * cell.
 */
#include "BVUI/UI/TextFields/OLErrorTextFieldCell.h"

#include "BVDataObjects/Extensions/OLColor.h"

OLErrorTextFieldCell::OLErrorTextFieldCell() : OLErrorTextFieldCell(QString()) {}

OLErrorTextFieldCell::OLErrorTextFieldCell(const QString &text) : OLTextFieldCell(text)
{
    setColors(OLColor::errorBackground(), OLColor::errorBorder(), OLColor::errorText());
}
