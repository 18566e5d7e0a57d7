#pragma once

#include "BVUI/UI/Buttons/OLButtonCell.h"

// A link: the underlined title alone, darker while the pointer is over its control.
class OLHyperlinkThemeButtonCell : public OLButtonCell {
public:
    OLHyperlinkThemeButtonCell();
    explicit OLHyperlinkThemeButtonCell(const QString &title);
    explicit OLHyperlinkThemeButtonCell(const QImage &image);

    // Whether the pointer is over the control view now (asked at each drawing;
    // the enabled state does not count).
    bool isPointerInside() const;
    QColor linkColor() const;

    void draw(QPainter &painter, const QRectF &frame) override;
};
