#pragma once

#include "BVUI/UI/TextFields/OLTextFieldCell.h"

// A field painted in the theme's warning colours.
class OLWarningTextFieldCell : public OLTextFieldCell {
public:
    OLWarningTextFieldCell();
    explicit OLWarningTextFieldCell(const QString &text);
};
