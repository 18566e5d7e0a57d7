/*
 * Encodes images to PNG and has Qt's own reader decode them, so the encoder is held against an
 * independent implementation. Painted images cover several pixel formats and a single pixel, while
 * computed ones vary the kind of content from row to row. The decoded pixels must equal the source
 * exactly, as the format is lossless.
 */
#include "BVDataObjects/Extensions/OLPngEncoder.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QPainter>

namespace {
// The half-transparent brush and the smoothed edges give many alpha values, and the opaque
// rectangle overlaps them. At 17 by 3 that rectangle starts at x 8 and is 9 wide and 1 high, so it
// reaches the right edge.
QImage sample(int width, int height, QImage::Format format)
{
    QImage image(width, height, format);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(200, 40, 90, 128));
    painter.drawEllipse(QRectF(0, 0, width * 0.8, height * 0.9));
    painter.fillRect(QRect(width / 2, 0, width / 2 + 1, height / 3), QColor(10, 200, 30));
    // The painter refers to the image, so painting has to be finished before the image is handed
    // out.
    painter.end();
    return image;
}

// Gradients, noise and repeated rows, so that every row filter gets chosen somewhere.
QImage mixed(int width, int height)
{
    // Not premultiplied, so the colour of a nearly transparent pixel is kept as it was set and can
    // be compared exactly later.
    QImage image(width, height, QImage::Format_ARGB32);
    // A fixed start makes the noise the same in every run, so a failure can be repeated.
    quint32 noise = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Unsigned arithmetic wraps around, which the generator relies on.
            noise = noise * 1103515245u + 12345u;
            QColor color;
            // The first row that looks at the one above it is row 5, so y - 1 is never negative.
            if (y % 7 == 3)
                color = QColor(x * 255 / width, 255 - x * 255 / width, y * 255 / height, 255); // Sub
            else if (y % 7 == 5)
                color = QColor::fromRgb(image.pixel(x, y - 1)); // Up
            else if (y < height / 2)
                color = QColor((x + y) & 255, (x * y) & 255, (x ^ y) & 255, (x * 3 + y) & 255); // Paeth, Average
            else
                color = QColor(int(noise >> 24), int(noise >> 16) & 255, int(noise >> 8) & 255, 128 + (x & 127));
            image.setPixelColor(x, y, color);
        }
    }
    return image;
}
} // namespace

TEST(PngEncoder, DecodesToTheSamePixels)
{
    struct Case {
        int width;
        int height;
        QImage::Format format;
    } cases[] = {
        {1, 1, QImage::Format_ARGB32_Premultiplied},
        {17, 3, QImage::Format_ARGB32},
        {320, 200, QImage::Format_ARGB32_Premultiplied},
        {33, 65, QImage::Format_RGB32},
        {40, 40, QImage::Format_Grayscale8},
    };
    for (const auto &c : cases) {
        const QImage image = sample(c.width, c.height, c.format);
        const auto png = OLPngEncoder::encode(image);
        ASSERT_TRUE(png) << c.width << "x" << c.height;
        QImage back;
        ASSERT_TRUE(back.loadFromData(*png, "PNG")) << c.width << "x" << c.height;
        // Both sides are converted to one format first, because the reader chooses its own and
        // images of different formats do not compare equal.
        EXPECT_EQ(back.convertToFormat(QImage::Format_RGBA8888), image.convertToFormat(QImage::Format_RGBA8888))
            << c.width << "x" << c.height << " format " << int(c.format);
    }
    for (const QSize size : {QSize(61, 37), QSize(4, 9), QSize(300, 20)}) {
        const QImage image = mixed(size.width(), size.height());
        const auto png = OLPngEncoder::encode(image);
        ASSERT_TRUE(png);
        QImage back;
        ASSERT_TRUE(back.loadFromData(*png, "PNG"));
        EXPECT_EQ(back.convertToFormat(QImage::Format_ARGB32), image) << size.width() << "x" << size.height();
    }
    // A null image has no pixels to write and gives no PNG.
    EXPECT_FALSE(OLPngEncoder::encode(QImage()));
}
