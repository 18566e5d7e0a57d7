#include "Redoziv/OLRedozivImages.h"

#include <QPainter>
#include <QPen>
#include <QPolygonF>

namespace OLRedozivImages {

QImage image(const QString &name, const QColor &color)
{
    const bool play = name == QLatin1String("countdown_play");
    const bool previous = name == QLatin1String("results_previous");
    const bool next = name == QLatin1String("results_next");
    if (!play && !previous && !next && name != QLatin1String("countdown_pause"))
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
    else if (previous || next) {
        // A chevron pointing the way the page goes.
        QPen pen(color, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const double tip = previous ? 5.5 : 10.5;
        const double back = previous ? 10.5 : 5.5;
        p.drawPolyline(QPolygonF({QPointF(back, 3), QPointF(tip, 8), QPointF(back, 13)}));
    } else {
        p.drawRect(QRectF(3.5, 2.5, 3, 11));
        p.drawRect(QRectF(9.5, 2.5, 3, 11));
    }
    return img;
}

} // namespace OLRedozivImages
