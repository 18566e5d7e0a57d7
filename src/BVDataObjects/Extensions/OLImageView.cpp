/*
 * Computes where a picture lands in its bounds: the label overload supplies the sizes, the size
 * overload centres the picture, and imageRatio gives the shrink factor.
 */
#include "BVDataObjects/Extensions/OLImageView.h"

#include <QLabel>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace {
double imageRatio(const QSize &bounds, const QSize &image)
{
    if (image.width() <= 0 || image.height() <= 0)
        return 1.0;
    if (image.width() <= bounds.width() && image.height() <= bounds.height())
        return 1.0;
    // The smaller factor makes both sides fit: 400x200 in 100x100 gives min(0.25, 0.5) = 0.25,
    // hence 100x50 at (0, 25).
    return std::min(double(bounds.width()) / image.width(), double(bounds.height()) / image.height());
}
} // namespace

QRect OLImageView::imageRect(const QSize &bounds, const QSize &imageSize)
{
    if (imageSize.width() <= 0 || imageSize.height() <= 0)
        return QRect(0, 0, 0, 0);
    const double r = imageRatio(bounds, imageSize);
    const int w = int(std::floor(imageSize.width() * r + 0.5));
    const int h = int(std::floor(imageSize.height() * r + 0.5));
    const int x = int(std::floor((bounds.width() - w) * 0.5 + 0.5));
    const int y = int(std::floor((bounds.height() - h) * 0.5 + 0.5));
    return QRect(x, y, w, h);
}

QRect OLImageView::imageRect(const QLabel *view)
{
    if (!view)
        return QRect(0, 0, 0, 0);
    const QPixmap pixmap = view->pixmap();
    if (pixmap.isNull())
        return QRect(0, 0, 0, 0);
    // The label's size is in device-independent units, so the pixmap's must be too: 200 pixels at
    // a ratio of 2 count as 100.
    return imageRect(view->size(), pixmap.deviceIndependentSize().toSize());
}
