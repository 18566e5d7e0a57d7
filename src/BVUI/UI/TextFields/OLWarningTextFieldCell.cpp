/*
 * Both constructors end in the one taking text, which hands the three warning colours to the base
 * cell once.
 */
#include "BVUI/UI/TextFields/OLWarningTextFieldCell.h"

#include "BVDataObjects/Extensions/OLColor.h"

OLWarningTextFieldCell::OLWarningTextFieldCell() : OLWarningTextFieldCell(QString()) {}

OLWarningTextFieldCell::OLWarningTextFieldCell(const QString &text) : OLTextFieldCell(text)
{
    setColors(OLColor::warningBackground(), OLColor::warningBorder(), OLColor::warningText());
}
