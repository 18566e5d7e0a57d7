#pragma once

#include "BVUI/UI/Buttons/OLBaseButtonCell.h"

// The themed push button: a filled rounded rectangle with a white bold title, or,
// without `drawsBackground`, the title alone in the theme colour. Disabled, it is
// light grey either way.
class OLThemeButtonCell : public OLBaseButtonCell {
public:
    OLThemeButtonCell() = default;
    explicit OLThemeButtonCell(const QString &title) : OLBaseButtonCell(title) {}
    explicit OLThemeButtonCell(const QImage &image) : OLBaseButtonCell(image) {}

    bool drawsBackground() const { return m_drawsBackground; }
    void setDrawsBackground(bool draws) { m_drawsBackground = draws; }

    // The fill (or, without background, the title) colour of the current state.
    QColor themeColor() const;
    // The cell font's size, else the body size; bold only with the background.
    QFont titleFont() const;

    void draw(QPainter &painter, const QRectF &frame) override;

private:
    bool m_drawsBackground = true;
};
