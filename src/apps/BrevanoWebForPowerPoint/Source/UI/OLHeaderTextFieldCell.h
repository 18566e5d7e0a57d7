#pragma once

#include "BVUI/UI/TextFields/OLTextFieldCell.h"

#include <QPointF>

// A header cell: a solid bar in the theme's orange with its text centred. The text is
// centred within a frame that starts at (0, 0), as a text field's own cell is; text
// larger than the frame gets a negative offset and is clipped by the view.
class OLHeaderTextFieldCell : public OLTextFieldCell {
public:
    OLHeaderTextFieldCell();
    explicit OLHeaderTextFieldCell(const QString &text);

    // Where the text's rectangle starts within a frame of that size.
    QPointF textOrigin(const QSizeF &frame) const;

    void draw(QPainter &painter, const QRectF &frame) override;
};
