#include "Redoziv/OLRedozivImages.h"

#include <QPainter>
#include <QPolygonF>

namespace OLRedozivImages {

QImage image(const QString &name, const QColor &color)
{
    const bool play = name == QLatin1String("countdown_play");
    if (!play && name != QLatin1String("countdown_pause"))
        return {};
    constexpr int side = 16;
    QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    if (play)
        p.drawPolygon(QPolygonF({QPointF(4, 2), QPointF(14, 8), QPointF(4, 14)}));
    else {
        p.drawRect(QRectF(3.5, 2.5, 3, 11));
        p.drawRect(QRectF(9.5, 2.5, 3, 11));
    }
    return img;
}

} // namespace OLRedozivImages
