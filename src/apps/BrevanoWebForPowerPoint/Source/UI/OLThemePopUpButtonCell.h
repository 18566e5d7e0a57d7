#pragma once

#include "BVUI/UI/Buttons/OLButtonCell.h"

// The toolbar's pop-up cell: no bezel and no arrow, only its image and its title. Alone,
// the image is centred; with a title it sits at the top and the title is centred in the
// height below it. Disabled, the image is drawn at half opacity and the title in grey.
class OLThemePopUpButtonCell : public OLButtonCell {
public:
    explicit OLThemePopUpButtonCell(const QString &title = {}, bool pullsDown = false);

    bool pullsDown() const { return m_pullsDown; }

    // The part of a control's rectangle that the toolbar's cells draw into.
    static QRectF contentFrame(const QRectF &bounds) { return bounds.adjusted(4, 5, -4, -4); }
    static QFont titleFont();
    // The enabled or disabled title colour.
    static QColor titleColor(bool enabled);
    // Where the image goes in a frame of that size (frame-relative).
    static QRectF imageRect(const QSizeF &frame, const QSizeF &image, bool hasTitle);
    // The title's rectangle, centred in what the image leaves (frame-relative).
    static QRectF titleRect(const QSizeF &frame, const QSizeF &image, const QString &title);
    // The whole drawing, shared with the toolbar's button cell.
    static void drawImageAndTitle(QPainter &painter, const QRectF &frame, const QImage &image, const QString &title,
                                  bool enabled);

    void draw(QPainter &painter, const QRectF &frame) override;

private:
    bool m_pullsDown = false;
};
