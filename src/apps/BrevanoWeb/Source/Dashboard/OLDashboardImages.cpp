/*
 * Loads the settings picture from the bundle and falls back to painting one, so the caller gets an
 * image even when the file is absent or cannot be decoded.
 */
#include "Dashboard/OLDashboardImages.h"

#include "platform/OLBundle.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

QImage OLDashboardImages::settingsImage()
{
    const QString path = OLBundle::main()->pathForResource(QStringLiteral("settings"), QStringLiteral("png"));
    if (!path.isEmpty()) {
        QImage fromBundle(path);
        if (!fromBundle.isNull())
            return fromBundle;
    }
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    const QPointF centre(24, 24);
    QPainterPath gear;
    constexpr int kTeeth = 8;
    // Sixteen steps, 22.5 degrees apart, alternate between radius 21 (tooth) and 15 (gap). Each
    // adds two points, 0.18 radians either side of its angle: i = 0 gives a tooth's outer edge, i
    // = 1 the floor of the gap beside it.
    for (int i = 0; i < kTeeth * 2; ++i) {
        const double angle = i * M_PI / kTeeth;
        const double radius = (i % 2 == 0) ? 21.0 : 15.0;
        for (double step : {-0.18, 0.18}) {
            const QPointF point = centre + QPointF(std::cos(angle + step) * radius, std::sin(angle + step) * radius);
            if (gear.elementCount() == 0)
                gear.moveTo(point);
            else
                gear.lineTo(point);
        }
    }
    gear.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(centre, 7, 7);
    painter.drawPath(gear.subtracted(hole));
    return image;
}
