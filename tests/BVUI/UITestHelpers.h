#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QWidget>

#include <cstdlib>

// Draws anything with a draw(QPainter &, QRectF) into a transparent image.
template <typename Cell>
QImage renderCell(Cell &cell, int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    cell.draw(painter, QRectF(0, 0, width, height));
    painter.end();
    return image;
}

inline QImage renderWidget(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Colours equal within a small tolerance per component (antialiasing, rounding).
inline bool sameColor(const QColor &a, const QColor &b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

inline QColor pixel(const QImage &image, int x, int y)
{
    return QColor::fromRgba(image.convertToFormat(QImage::Format_ARGB32).pixel(x, y));
}

// The bounding box of the pixels whose colour is near the colour; null if none.
inline QRect extentOf(const QImage &image, const QColor &color, int tolerance = 60)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QRect box;
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            if (sameColor(QColor::fromRgba(argb.pixel(x, y)), color, tolerance))
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

// How many pixels of the rectangle differ from the colour.
inline int pixelsOtherThan(const QImage &image, const QRect &rect, const QColor &color, int tolerance = 3)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (!sameColor(QColor::fromRgba(argb.pixel(x, y)), color, tolerance))
                ++count;
    return count;
}

// An opaque square of one colour.
inline QImage solidImage(int side, const QColor &color)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}
