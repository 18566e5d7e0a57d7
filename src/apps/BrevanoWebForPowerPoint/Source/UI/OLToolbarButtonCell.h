#pragma once

#include "BVUI/UI/Buttons/OLButtonCell.h"

// The toolbar's push-button cell: its image above its title, the title in the text
// colour while enabled and in grey while disabled, whatever set the button's state.
class OLToolbarButtonCell : public OLButtonCell {
public:
    OLToolbarButtonCell() = default;
    explicit OLToolbarButtonCell(const QString &title) : OLButtonCell(title) {}
    explicit OLToolbarButtonCell(const QImage &image) : OLButtonCell(image) {}

    QColor titleColor() const;

    void draw(QPainter &painter, const QRectF &frame) override;
};
