#include "BVDataObjects/Extensions/OLPngEncoder.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QPainter>

namespace {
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
    painter.end();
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
        EXPECT_EQ(back.convertToFormat(QImage::Format_RGBA8888), image.convertToFormat(QImage::Format_RGBA8888))
            << c.width << "x" << c.height << " format " << int(c.format);
    }
    EXPECT_FALSE(OLPngEncoder::encode(QImage()));
}
