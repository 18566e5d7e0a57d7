#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

// Drawing rules shared by the themed cells: text measuring, image placement and
// the per-corner rounded shape. Main thread only, like the cells that use them.
namespace OLCellDrawing {

// Corner radius of the per-corner rounded shapes (views and the rounded button).
inline constexpr qreal kCornerRadius = 15.0;

// The platform's system font at the point size, bold or regular.
QFont systemFont(qreal pointSize, bool bold = false);
// The platform's body text: the application font at its own size. Controls
// that sit among labels (buttons, links, fields) use it, so a window keeps one
// type scale.
QFont bodyFont(bool bold = false);
// Colours of a control that cannot be used: lighter than body text, never the
// theme's primary colours.
QColor disabledFillColor();
QColor disabledTextColor();

// Size of the text laid out from its top-left origin within maxSize, wrapping at
// word boundaries and counting the font's leading.
QSizeF measureText(const QString &text, const QFont &font, const QSizeF &maxSize, Qt::Alignment alignment = Qt::AlignLeft);
// Draws the text into rect from its top-left corner, wrapping as measureText does.
void drawText(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font, const QColor &color,
              Qt::Alignment alignment = Qt::AlignLeft, bool underline = false);

// The image rectangle shrunk by 5 % of its width on the left and right and by 5 %
// of its height at the top and bottom: 90 % of its size about the same centre.
QRectF insetImageRect(const QRectF &rect);
// Draws the whole image into rect, source-over, at the opacity.
void drawImage(QPainter &painter, const QRectF &rect, const QImage &image, qreal opacity);

// The rectangle with the flagged corners rounded by quarter circles of radius
// tangent to both edges. Top is the minimum y (y grows downwards on screen).
QPainterPath roundedRectPath(const QRectF &rect, bool topLeft, bool topRight, bool bottomLeft, bool bottomRight,
                             qreal radius = kCornerRadius);

} // namespace OLCellDrawing
