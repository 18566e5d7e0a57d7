#pragma once

#include "BVUI/UI/Buttons/OLBaseButtonCell.h"

// An icon beside a label, placed by the cell's image position; no background.
class OLImageTextThemeButtonCell : public OLBaseButtonCell {
public:
    OLImageTextThemeButtonCell();
    explicit OLImageTextThemeButtonCell(const QString &title);
    explicit OLImageTextThemeButtonCell(const QImage &image);

    std::optional<QColor> disabledTextColor() const { return m_disabledTextColor; }
    void setDisabledTextColor(const std::optional<QColor> &color) { m_disabledTextColor = color; }
    QColor normalTextColor() const { return m_normalTextColor; }
    void setNormalTextColor(const QColor &color) { m_normalTextColor = color; }

    QRectF imageRect(const QRectF &frame) const;
    // The text's x and width within the frame.
    QRectF textArea(const QRectF &frame) const;
    QFont titleFont() const;
    // The platform's default text colour stands in for an unset disabledTextColor.
    QColor titleColor() const;
    Qt::Alignment titleAlignment() const;

    void draw(QPainter &painter, const QRectF &frame) override;

private:
    std::optional<QColor> m_disabledTextColor;
    QColor m_normalTextColor;
};
