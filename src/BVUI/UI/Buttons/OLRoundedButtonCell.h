#pragma once

#include "BVUI/UI/Buttons/OLBaseButtonCell.h"

#include <QPainterPath>

// A white button with individually rounded corners (the right-hand two at first),
// an optional image and a white title.
class OLRoundedButtonCell : public OLBaseButtonCell {
public:
    OLRoundedButtonCell() = default;
    explicit OLRoundedButtonCell(const QString &title) : OLBaseButtonCell(title) {}
    explicit OLRoundedButtonCell(const QImage &image) : OLBaseButtonCell(image) {}

    bool roundTopRight() const { return m_roundTopRight; }
    void setRoundTopRight(bool round) { m_roundTopRight = round; }
    bool roundBottomRight() const { return m_roundBottomRight; }
    void setRoundBottomRight(bool round) { m_roundBottomRight = round; }
    bool roundTopLeft() const { return m_roundTopLeft; }
    void setRoundTopLeft(bool round) { m_roundTopLeft = round; }
    bool roundBottomLeft() const { return m_roundBottomLeft; }
    void setRoundBottomLeft(bool round) { m_roundBottomLeft = round; }

    // The shape over the control view's bounds (the frame when there is no view).
    QPainterPath shape(const QRectF &frame) const;
    QRectF imageRect(const QRectF &frame) const;
    QFont titleFont() const;

    void draw(QPainter &painter, const QRectF &frame) override;

private:
    bool m_roundTopRight = true;
    bool m_roundBottomRight = true;
    bool m_roundTopLeft = false;
    bool m_roundBottomLeft = false;
};
