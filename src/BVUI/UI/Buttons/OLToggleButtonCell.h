#pragma once

#include "BVUI/UI/Buttons/OLBaseButtonCell.h"

// A two-state button that shows only its image, on a background and in a tint
// that follow its state.
class OLToggleButtonCell : public OLBaseButtonCell {
public:
    OLToggleButtonCell();
    explicit OLToggleButtonCell(const QString &title);
    explicit OLToggleButtonCell(const QImage &image);

    QColor normalBackgroundColor() const { return m_normalBackgroundColor; }
    void setNormalBackgroundColor(const QColor &color) { m_normalBackgroundColor = color; }
    QColor toggledBackgroundColor() const { return m_toggledBackgroundColor; }
    void setToggledBackgroundColor(const QColor &color) { m_toggledBackgroundColor = color; }
    QColor normalImageTintColor() const { return m_normalImageTintColor; }
    void setNormalImageTintColor(const QColor &color) { m_normalImageTintColor = color; }
    QColor toggledImageTintColor() const { return m_toggledImageTintColor; }
    void setToggledImageTintColor(const QColor &color) { m_toggledImageTintColor = color; }
    bool tintImage() const { return m_tintImage; }
    void setTintImage(bool tint) { m_tintImage = tint; }
    bool drawsBorder() const { return m_drawsBorder; }
    void setDrawsBorder(bool draws) { m_drawsBorder = draws; }

    // Where the image goes: centred, 90 % of its size, full size while hovered.
    QRectF imageRect(const QRectF &frame) const;

    // Rewrites the cell's background colour and (with tintImage) its image.
    void draw(QPainter &painter, const QRectF &frame) override;

private:
    QColor m_normalBackgroundColor;
    QColor m_toggledBackgroundColor;
    QColor m_normalImageTintColor;
    QColor m_toggledImageTintColor;
    bool m_tintImage = true;
    bool m_drawsBorder = false;
};
