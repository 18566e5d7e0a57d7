/*
 * Draws the bar's icons as vector shapes on a transparent square image. The name picks first the
 * side in pixels and then the shape, whose points are mostly fractions of that side, so its
 * proportions hold if the side changes. Solid shapes use the brush set at the start, while the
 * arrows and the cross switch to a round-capped pen.
 */
#include "UI/OLZephylImages.h"

#include <QPainter>
#include <QPainterPath>

namespace OLZephylImages {

QImage image(const QString &name, const QColor &color)
{
    // An unknown name also gets 18 here and is turned away only in the last branch.
    const int side = name == QLatin1String("logo") ? 30 : name == QLatin1String("dropDown") ? 12 : 18;
    QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    const qreal s = side;
    // The width is in pixels and does not follow the side: 2.2 on the 12-pixel dropDown as on an
    // 18-pixel arrow.
    QPen line(color, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    if (name == QLatin1String("openPolling") || name == QLatin1String("play")) {
        QPainterPath path;
        // At 18 pixels the triangle's corners are (3.96, 2.16), (15.48, 9) and (3.96, 15.84).
        path.moveTo(s * 0.22, s * 0.12);
        path.lineTo(s * 0.86, s * 0.5);
        path.lineTo(s * 0.22, s * 0.88);
        path.closeSubpath();
        p.drawPath(path);
    } else if (name == QLatin1String("closePolling")) {
        p.drawRoundedRect(QRectF(s * 0.18, s * 0.18, s * 0.64, s * 0.64), 2, 2);
    } else if (name == QLatin1String("pause")) {
        p.drawRect(QRectF(s * 0.2, s * 0.15, s * 0.2, s * 0.7));
        p.drawRect(QRectF(s * 0.6, s * 0.15, s * 0.2, s * 0.7));
    } else if (name == QLatin1String("chart")) {
        // Top and height of each bar add up to 0.9 of the side, which gives the three a common
        // baseline: 0.5 + 0.4, 0.2 + 0.7 and 0.38 + 0.52.
        p.drawRect(QRectF(s * 0.1, s * 0.5, s * 0.2, s * 0.4));
        p.drawRect(QRectF(s * 0.4, s * 0.2, s * 0.2, s * 0.7));
        p.drawRect(QRectF(s * 0.7, s * 0.38, s * 0.2, s * 0.52));
    } else if (name == QLatin1String("collapse") || name == QLatin1String("expand") || name == QLatin1String("dropDown")) {
        p.setPen(line);
        // With a brush set, drawPath() would fill the open arrow as if its ends were joined.
        p.setBrush(Qt::NoBrush);
        QPainterPath path;
        if (name == QLatin1String("collapse")) {
            path.moveTo(s * 0.62, s * 0.2);
            path.lineTo(s * 0.32, s * 0.5);
            path.lineTo(s * 0.62, s * 0.8);
        } else if (name == QLatin1String("expand")) {
            path.moveTo(s * 0.38, s * 0.2);
            path.lineTo(s * 0.68, s * 0.5);
            path.lineTo(s * 0.38, s * 0.8);
        } else {
            path.moveTo(s * 0.15, s * 0.35);
            path.lineTo(s * 0.5, s * 0.7);
            path.lineTo(s * 0.85, s * 0.35);
        }
        p.drawPath(path);
    } else if (name == QLatin1String("overflow")) {
        // The centres lie at 0.2, 0.5 and 0.8 of the height, which is 3.6, 9 and 14.4 at 18
        // pixels.
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPointF(s * 0.5, s * (0.2 + 0.3 * i)), s * 0.1, s * 0.1);
    } else if (name == QLatin1String("exit")) {
        p.setPen(line);
        p.drawLine(QPointF(s * 0.22, s * 0.22), QPointF(s * 0.78, s * 0.78));
        p.drawLine(QPointF(s * 0.78, s * 0.22), QPointF(s * 0.22, s * 0.78));
    } else if (name == QLatin1String("anonymous")) {
        p.drawEllipse(QPointF(s * 0.5, s * 0.32), s * 0.2, s * 0.2);
        // Angles count in sixteenths of a degree, so 180 * 16 is the upper half of the ellipse.
        // Its box reaches down to 1.28 of the side, but the chord closes at the middle, 0.93, and
        // stays inside the image.
        p.drawChord(QRectF(s * 0.15, s * 0.58, s * 0.7, s * 0.7), 0, 180 * 16);
    } else if (name == QLatin1String("logo")) {
        // The inset of one pixel keeps the smoothed edge of the disc from being cut off at the
        // image border.
        p.drawEllipse(QRectF(1, 1, s - 2, s - 2));
        p.setPen(Qt::white);
        QFont font;
        font.setBold(true);
        font.setPixelSize(int(s * 0.6));
        p.setFont(font);
        p.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, QStringLiteral("B"));
    } else {
        return {};
    }
    return img;
}

} // namespace OLZephylImages
