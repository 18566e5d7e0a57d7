#pragma once

#include "BVUI/UI/TextFields/OLTextFieldCell.h"

// The plain field in the theme's text colour, with narrower insets.
class OLDefaultTextFieldCell : public OLTextFieldCell {
public:
    OLDefaultTextFieldCell();
    explicit OLDefaultTextFieldCell(const QString &text);

    QRectF textFrame(const QRectF &frame) const override;
};
