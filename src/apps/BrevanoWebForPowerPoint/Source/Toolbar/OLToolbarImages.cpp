/*
 * Paints the toolbar's icons with QPainter when they are asked for, from a table that maps each
 * icon name to a small drawing function. image() looks the name up, prepares a transparent canvas
 * and hands the painter and the text colour to that function. Coordinates are canvas pixels with y
 * growing downwards, so a drawing has to stay within 0 to 24. The helpers for the door, phone,
 * badge and receiver hold the parts that several icons share, and the pen a helper sets stays in
 * force for what is drawn after it.
 */
#include "Toolbar/OLToolbarImages.h"

#include "BVDataObjects/Extensions/OLColor.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

#include <functional>
#include <map>

namespace {

using Drawing = std::function<void(QPainter &, const QColor &)>;

QPen stroke(const QColor &color, qreal width = 1.8)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Draws with whatever pen the painter holds, so the caller sets one first; both sign-in icons get
// it from door().
void arrow(QPainter &p, QPointF from, QPointF to)
{
    p.drawLine(from, to);
    // Dividing by the length gives a unit vector, and the floor of 1 keeps equal end points from
    // dividing by zero. From (4, 12) to (14, 12) d is (1, 0) and n is (0, 1), so the head's
    // strokes run from the tip to (10, 16) and (10, 8).
    const QPointF d = (to - from) / std::max(1.0, std::hypot(to.x() - from.x(), to.y() - from.y()));
    const QPointF n(-d.y(), d.x());
    p.drawLine(to, to - d * 4 + n * 4);
    p.drawLine(to, to - d * 4 - n * 4);
}

// The frame has no left side, which leaves the way open for the arrow that the callers draw next
// with the same pen.
void door(QPainter &p, const QColor &c)
{
    p.setPen(stroke(c));
    p.drawPolyline(QPolygonF({QPointF(13, 5), QPointF(19, 5), QPointF(19, 19), QPointF(13, 19)}));
}

void phone(QPainter &p, const QColor &c)
{
    p.setPen(stroke(c));
    p.drawRoundedRect(QRectF(7, 3, 10, 18), 2, 2);
    p.drawLine(QPointF(10.5, 17.5), QPointF(13.5, 17.5));
}

// Must be drawn after the phone, whose lower right corner it covers. The brush is cleared at the
// end so that later shapes are not filled, but the white pen stays set.
void badge(QPainter &p, const QColor &fill)
{
    p.setPen(QPen(Qt::white, 1.2));
    p.setBrush(fill);
    p.drawEllipse(QRectF(14, 13, 9, 9));
    p.setBrush(Qt::NoBrush);
}

void receiver(QPainter &p, const QColor &c)
{
    p.setPen(stroke(c));
    p.drawRoundedRect(QRectF(5, 13, 14, 7), 1.5, 1.5);
    p.drawLine(QPointF(12, 13), QPointF(12, 8));
}

const std::map<QString, Drawing> &drawings()
{
    // Built once, at the first call. The status colours are read inside the drawing functions, so
    // they are looked up at each painting and not fixed when the table is built.
    static const std::map<QString, Drawing> table{
        {QStringLiteral("sign_in"),
         [](QPainter &p, const QColor &c) {
             door(p, c);
             arrow(p, QPointF(4, 12), QPointF(14, 12));
         }},
        {QStringLiteral("sign_out"),
         [](QPainter &p, const QColor &c) {
             door(p, c);
             arrow(p, QPointF(11, 12), QPointF(22, 12));
         }},
        {QStringLiteral("refresh"),
         [](QPainter &p, const QColor &c) {
             p.setPen(stroke(c));
             // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock.
             // This arc starts at 60 degrees and sweeps 280, which leaves a gap of 80 degrees at
             // the right; the filled triangle sits on the starting end.
             p.drawArc(QRectF(5, 5, 14, 14), 60 * 16, 280 * 16);
             p.setBrush(c);
             p.drawPolygon(QPolygonF({QPointF(14.5, 2.5), QPointF(18.5, 6.5), QPointF(13.5, 8.5)}));
         }},
        {QStringLiteral("mobile_responses"), [](QPainter &p, const QColor &c) { phone(p, c); }},
        {QStringLiteral("mobile_responses_connected"),
         [](QPainter &p, const QColor &c) {
             phone(p, c);
             badge(p, OLColor::correct());
         }},
        {QStringLiteral("mobile_responses_connection_error"),
         [](QPainter &p, const QColor &c) {
             phone(p, c);
             badge(p, OLColor::incorrect());
             p.setPen(QPen(Qt::white, 1.4));
             p.drawLine(QPointF(16.5, 15.5), QPointF(20.5, 19.5));
             p.drawLine(QPointF(20.5, 15.5), QPointF(16.5, 19.5));
         }},
        {QStringLiteral("save"),
         [](QPainter &p, const QColor &c) {
             p.setPen(stroke(c));
             p.drawRoundedRect(QRectF(5, 5, 14, 14), 2, 2);
             p.drawRect(QRectF(8.5, 5, 7, 4.5));
             p.drawRect(QRectF(8, 13, 8, 6));
         }},
        {QStringLiteral("polling_mode"),
         [](QPainter &p, const QColor &c) {
             p.setPen(stroke(c));
             // Both arcs share the centre (12, 12), with radii 8 and 4, and run from 30 to 150
             // degrees, so they open above the dot.
             p.drawArc(QRectF(4, 4, 16, 16), 30 * 16, 120 * 16);
             p.drawArc(QRectF(8, 8, 8, 8), 30 * 16, 120 * 16);
             p.setBrush(c);
             p.drawEllipse(QPointF(12, 15), 2, 2);
         }},
        {QStringLiteral("results"),
         [](QPainter &p, const QColor &c) {
             // Without an outline the bars keep their exact widths. Each one's top and height add
             // up to 19, the common base line: 12 + 7, 6 + 13 and 9 + 10.
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             p.drawRect(QRectF(5, 12, 3.5, 7));
             p.drawRect(QRectF(10.25, 6, 3.5, 13));
             p.drawRect(QRectF(15.5, 9, 3.5, 10));
         }},
        {QStringLiteral("add_slide"),
         [](QPainter &p, const QColor &c) {
             p.setPen(stroke(c));
             p.drawRoundedRect(QRectF(3, 5, 18, 14), 1.5, 1.5);
             p.drawLine(QPointF(12, 8.5), QPointF(12, 15.5));
             p.drawLine(QPointF(8.5, 12), QPointF(15.5, 12));
         }},
        {QStringLiteral("slide_show"),
         [](QPainter &p, const QColor &c) {
             p.setPen(stroke(c));
             p.drawRoundedRect(QRectF(3, 4, 18, 13), 1.5, 1.5);
             p.drawLine(QPointF(12, 17), QPointF(12, 21));
             p.setPen(Qt::NoPen);
             p.setBrush(c);
             p.drawPolygon(QPolygonF({QPointF(10, 7.5), QPointF(15.5, 10.5), QPointF(10, 13.5)}));
         }},
        {QStringLiteral("feedback"),
         [](QPainter &p, const QColor &c) {
             p.setPen(stroke(c));
             p.drawRoundedRect(QRectF(3.5, 6, 17, 12), 1.5, 1.5);
             p.drawPolyline(QPolygonF({QPointF(4, 7), QPointF(12, 13), QPointF(20, 7)}));
         }},
        {QStringLiteral("preferences"),
         [](QPainter &p, const QColor &c) {
             p.setPen(stroke(c, 2.6));
             for (int i = 0; i < 8; ++i) {
                 // The teeth are 45 degrees apart and run from radius 6 to 8.5; the first goes
                 // from (18, 12) to (20.5, 12). The rim drawn afterwards at radius 5.5 closes the
                 // gap at their inner ends.
                 const qreal a = i * M_PI / 4;
                 p.drawLine(QPointF(12 + 6 * std::cos(a), 12 + 6 * std::sin(a)),
                            QPointF(12 + 8.5 * std::cos(a), 12 + 8.5 * std::sin(a)));
             }
             p.setPen(stroke(c));
             p.drawEllipse(QPointF(12, 12), 5.5, 5.5);
             p.drawEllipse(QPointF(12, 12), 2, 2);
         }},
        {QStringLiteral("user"),
         [](QPainter &p, const QColor &c) {
             p.setPen(stroke(c));
             p.drawEllipse(QPointF(12, 8.5), 4, 4);
             QPainterPath shoulders;
             shoulders.moveTo(4.5, 20.5);
             // Both control points lie at y 13.5, so the curve peaks at 15.25 and stays below the
             // head, which ends at 12.5.
             shoulders.cubicTo(5.5, 13.5, 18.5, 13.5, 19.5, 20.5);
             p.drawPath(shoulders);
         }},
        {QStringLiteral("receiver_connected"),
         [](QPainter &p, const QColor &c) {
             receiver(p, c);
             p.setPen(stroke(OLColor::correct(), 1.6));
             // Both arcs are centred on (12, 7), near the tip of the antenna, with radii 4 and 7.
             p.drawArc(QRectF(8, 3, 8, 8), 30 * 16, 120 * 16);
             p.drawArc(QRectF(5, 0, 14, 14), 40 * 16, 100 * 16);
         }},
        {QStringLiteral("receiver_disconnected"),
         [](QPainter &p, const QColor &c) {
             receiver(p, c);
             p.setPen(stroke(OLColor::incorrect(), 1.6));
             p.drawLine(QPointF(4, 4), QPointF(20, 22));
         }},
    };
    return table;
}

} // namespace

namespace OLToolbarImages {

QImage image(const QString &name)
{
    const auto found = drawings().find(name);
    // An unknown name ends here, before a canvas is made.
    if (found == drawings().end())
        return {};
    QImage img(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be cleared before anything is painted on
    // it.
    img.fill(Qt::transparent);
    QPainter painter(&img);
    painter.setRenderHint(QPainter::Antialiasing);
    found->second(painter, OLColor::customTextColor());
    return img;
}

} // namespace OLToolbarImages
