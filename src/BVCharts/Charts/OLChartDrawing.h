#pragma once

#include "BVCharts/Charts/OLTextAttributes.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

// Drawing helpers shared by the generators. Chart pictures are laid out with
// the origin at the lower-left corner and y growing upwards; a painter set up
// by beginYUp() maps those coordinates onto the image's rows, and text is
// drawn through a local unflip so that it stays upright.
class OLChartDrawing {
public:
    // The largest side a generated picture may have; larger requests are cut.
    static constexpr int maxImageSide = 8192;
    // Pictures with more pixels than this are drawn without a shadow.
    static constexpr qint64 maxShadowPixels = 16 * 1024 * 1024;

    // Pixel size of a picture of the given size in points (one point is one
    // pixel), rounded up and kept within 0...maxImageSide; a side that is not a
    // positive finite number gives 0.
    static QSize pixelSize(const QSizeF &points);
    static bool isDrawableSize(const QSizeF &points);
    // The size with each side cut to maxImageSide.
    static QSizeF boundedSize(const QSizeF &points);

    // A transparent ARGB image whose resolution is 72 dots per inch, so that
    // font point sizes equal pixel sizes.
    static QImage makeCanvas(const QSizeF &points);

    // Points the painter's coordinates at y-up space for an image of that height.
    static void beginYUp(QPainter &painter, double height);

    // The text as one line: line and paragraph breaks become spaces.
    static QString singleLine(const QString &text);
    // Width and height of the text on one line (0 by 0 for an empty text).
    static QSizeF measure(const QString &text, const QFont &font);
    // The font at the largest point size, at most its own and not below
    // `smallest`, at which the text is at most `width` wide.
    static QFont fittingFont(const QFont &font, const QString &text, double width, double smallest);
    // Draws the text on one line at the top of a y-up rectangle, aligned and cut
    // at the tail as the attributes say; gives the line box drawn (empty when
    // nothing was drawn).
    static QRectF drawText(QPainter &painter, const QString &text, const QRectF &rect, const OLTextAttributes &attributes);
    // Draws the text on one line with the lower-left corner of its line box at
    // the y-up point.
    static void drawTextAtPoint(QPainter &painter, const QString &text, const QPointF &point, const QFont &font,
                                const QColor &color);
    // Draws an image upright into a y-up rectangle.
    static void drawImage(QPainter &painter, const QImage &image, const QRectF &rect);

    // Hue, saturation, brightness and alpha of a colour; nullopt when it has none.
    struct HSB {
        double hue = 0.0;
        double saturation = 0.0;
        double brightness = 0.0;
        double alpha = 0.9;
    };
    static std::optional<HSB> hsb(const QColor &color);
    // The light and dark ends of a bar's shading.
    struct Shading {
        QColor light;
        QColor dark;
        double brightness = 0.0;
    };
    static Shading shading(const QColor &color);
    // A linear gradient from light at the top to dark at the bottom of the y-up rectangle.
    static void fillGradientDownwards(QPainter &painter, const QRectF &rect, const QColor &light, const QColor &dark);

    // Draws through `draw` into a layer of the target's size with the same
    // transform, and composes it onto the target with a shadow of the given blur
    // radius, y-up offset and colour beneath it. Very large pictures (and a
    // layer that cannot be allocated) get no shadow.
    static void drawWithShadow(QPainter &target, const QSize &size, double blurRadius, const QPointF &yUpOffset,
                               const QColor &color, const std::function<void(QPainter &)> &draw);
};
