#pragma once

#include "BVUI/UI/Buttons/OLBaseButtonCell.h"

#include <QColor>

#include <optional>

// The bar's large polling button, drawn whole: a fill inset by 1.5 points whose left
// corners may be rounded, the image 15 points from the left (centred without a
// title) and a white title after it. Pressing keeps the hover fill.
class OLZephylPollingButtonCell : public OLBaseButtonCell {
public:
    OLZephylPollingButtonCell();
    explicit OLZephylPollingButtonCell(const QString &title);
    explicit OLZephylPollingButtonCell(const QImage &image);

    QColor fillColor() const { return m_fillColor; }
    void setFillColor(const QColor &color) { m_fillColor = color; }
    std::optional<QColor> hoverColor() const { return m_hoverColor; }
    void setHoverColor(const std::optional<QColor> &color) { m_hoverColor = color; }
    bool roundTopLeft() const { return m_roundTopLeft; }
    void setRoundTopLeft(bool round) { m_roundTopLeft = round; }
    bool roundBottomLeft() const { return m_roundBottomLeft; }
    void setRoundBottomLeft(bool round) { m_roundBottomLeft = round; }

    // The fill of the current hover state, the background's outline, and where the
    // image and the title go: the drawing's parts, for checks.
    QColor currentFillColor() const;
    QPainterPath backgroundPath(const QRectF &bounds) const;
    QRectF imageRect(const QRectF &frame) const;
    QRectF titleArea(const QRectF &frame) const;

    void draw(QPainter &painter, const QRectF &frame) override;

private:
    void setUp();

    QColor m_fillColor;
    std::optional<QColor> m_hoverColor;
    bool m_roundTopLeft = false;
    bool m_roundBottomLeft = false;
};
