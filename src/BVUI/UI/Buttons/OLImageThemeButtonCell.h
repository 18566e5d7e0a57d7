#pragma once

#include "BVUI/UI/Buttons/OLBaseButtonCell.h"

// A filled button whose main content is an image, with an optional title below it;
// hovering changes the fill and, with `resizeOnHighlight`, grows image and title.
class OLImageThemeButtonCell : public OLBaseButtonCell {
public:
    OLImageThemeButtonCell();
    explicit OLImageThemeButtonCell(const QString &title);
    explicit OLImageThemeButtonCell(const QImage &image);

    QColor fillColor() const { return m_fillColor; }
    void setFillColor(const QColor &color) { m_fillColor = color; }
    QColor hoverColor() const { return m_hoverColor; }
    void setHoverColor(const QColor &color) { m_hoverColor = color; }
    std::optional<QColor> customImageColor() const { return m_customImageColor; }
    void setCustomImageColor(const std::optional<QColor> &color) { m_customImageColor = color; }
    std::optional<QColor> customImageHighlightColor() const { return m_customImageHighlightColor; }
    void setCustomImageHighlightColor(const std::optional<QColor> &color) { m_customImageHighlightColor = color; }
    bool resizeOnHighlight() const { return m_resizeOnHighlight; }
    void setResizeOnHighlight(bool resize) { m_resizeOnHighlight = resize; }
    bool drawsBorder() const { return m_drawsBorder; }
    void setDrawsBorder(bool draws) { m_drawsBorder = draws; }

    // The parts of the current look, for the draw and for callers that lay out.
    QRectF imageRect(const QRectF &frame) const;
    std::optional<QColor> imageTint() const;
    QFont titleFont() const;
    QColor titleColor() const;
    QRectF titleRect(const QRectF &frame) const;

    void draw(QPainter &painter, const QRectF &frame) override;

private:
    bool grows() const { return isHovered() && m_resizeOnHighlight; }

    QColor m_fillColor;
    QColor m_hoverColor;
    std::optional<QColor> m_customImageColor;
    std::optional<QColor> m_customImageHighlightColor;
    bool m_resizeOnHighlight = false;
    bool m_drawsBorder = false;
};
