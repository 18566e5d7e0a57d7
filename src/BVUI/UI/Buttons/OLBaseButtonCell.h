#pragma once

#include "BVUI/UI/Buttons/OLButtonCell.h"

// The hover-tracking cell of the themed buttons: `mouseInside` follows the pointer's
// enter and exit events, and a press ends the hover unless
// `resetMouseInsideOnHighlight` is off. A cell looks hovered only while enabled.
class OLBaseButtonCell : public OLButtonCell {
public:
    OLBaseButtonCell();
    explicit OLBaseButtonCell(const QString &title);
    explicit OLBaseButtonCell(const QImage &image);

    bool mouseInside() const { return m_mouseInside; }
    void setMouseInside(bool inside) { m_mouseInside = inside; }
    bool resetMouseInsideOnHighlight() const { return m_resetMouseInsideOnHighlight; }
    void setResetMouseInsideOnHighlight(bool reset) { m_resetMouseInsideOnHighlight = reset; }
    // mouseInside and enabled.
    bool isHovered() const { return m_mouseInside && isEnabled(); }

    // A cell that gets its control view takes the pointer's position over it.
    void setControlView(QWidget *view) override;
    void mouseEntered() override;
    void mouseExited() override;
    void highlight(bool flag, const QRectF &frame) override;

private:
    void setUp();

    bool m_mouseInside = false;
    bool m_resetMouseInsideOnHighlight = true;
};
