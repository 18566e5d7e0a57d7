#pragma once

#include "BVUI/UI/TextFields/OLTextFieldCell.h"

// A field painted in the theme's error colours.
class OLErrorTextFieldCell : public OLTextFieldCell {
public:
    OLErrorTextFieldCell();
    explicit OLErrorTextFieldCell(const QString &text);
};
