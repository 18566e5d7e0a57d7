/*
 * Looks a name up in a table of drawing functions and runs the one it finds on a fresh transparent
 * image. An entry pairs the side of its square canvas with a function that paints in the colour it
 * is given, so one shape serves any tint. Coordinates are written for the entry's own side, 16 or
 * 20, and nothing scales them. The painter keeps pen and brush between calls, so a drawing sets
 * them again where its style changes.
 */
#include "Redoziv/OLRedozivImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <functional>
#include <map>

namespace OLRedozivImages {

namespace {

using Drawing = std::function<void(QPainter &p, const QColor &color)>;

QPen line(const QColor &color, double width = 2.0)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Without a pen the shape ends exactly at its coordinates; an outline would make it larger by half
// the pen's width.
void fill(QPainter &p, const QColor &color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
}

// The empty brush keeps rectangles and ellipses hollow after an earlier fill.
void stroke(QPainter &p, const QColor &color, double width = 2.0)
{
    p.setPen(line(color, width));
    p.setBrush(Qt::NoBrush);
}

const std::map<QString, std::pair<int, Drawing>> &drawings()
{
    // Built on the first call and deliberately not deleted, so a lookup during program exit still
    // finds the table.
    static const auto *table = new std::map<QString, std::pair<int, Drawing>>{
        {QStringLiteral("countdown_play"), {16, [](QPainter &p, const QColor &c) {
             fill(p, c);
             p.drawPolygon(QPolygonF({QPointF(4, 2), QPointF(14, 8), QPointF(4, 14)}));
         }}},
        {QStringLiteral("countdown_pause"), {16, [](QPainter &p, const QColor &c) {
             fill(p, c);
             // Two bars 3 wide from 3.5 to 6.5 and from 9.5 to 12.5, which puts the pair's middle
             // at 8, the centre of the canvas.
             p.drawRect(QRectF(3.5, 2.5, 3, 11));
             p.drawRect(QRectF(9.5, 2.5, 3, 11));
         }}},
        // Chevrons pointing the way the page goes.
        {QStringLiteral("results_previous"), {16, [](QPainter &p, const QColor &c) {
             stroke(p, c, 2.2);
             p.drawPolyline(QPolygonF({QPointF(10.5, 3), QPointF(5.5, 8), QPointF(10.5, 13)}));
         }}},
        {QStringLiteral("results_next"), {16, [](QPainter &p, const QColor &c) {
             stroke(p, c, 2.2);
             p.drawPolyline(QPolygonF({QPointF(5.5, 3), QPointF(10.5, 8), QPointF(5.5, 13)}));
         }}},
        {QStringLiteral("play"), {20, [](QPainter &p, const QColor &c) {
             fill(p, c);
             p.drawPolygon(QPolygonF({QPointF(5, 3), QPointF(17, 10), QPointF(5, 17)}));
         }}},
        {QStringLiteral("stop"), {20, [](QPainter &p, const QColor &c) {
             fill(p, c);
             p.drawRoundedRect(QRectF(4, 4, 12, 12), 1.5, 1.5);
         }}},
        {QStringLiteral("collapse_redoziv"), {20, [](QPainter &p, const QColor &c) {
             stroke(p, c);
             // Points right, the way the bar folds: the controller moves its left edge and leaves
             // the right one in place.
             p.drawPolyline(QPolygonF({QPointF(5, 5), QPointF(10, 10), QPointF(5, 15)}));
             p.drawPolyline(QPolygonF({QPointF(11, 5), QPointF(16, 10), QPointF(11, 15)}));
         }}},
        {QStringLiteral("expand_redoziv"), {20, [](QPainter &p, const QColor &c) {
             stroke(p, c);
             p.drawPolyline(QPolygonF({QPointF(9, 5), QPointF(4, 10), QPointF(9, 15)}));
             p.drawPolyline(QPolygonF({QPointF(15, 5), QPointF(10, 10), QPointF(15, 15)}));
         }}},
        {QStringLiteral("repoll"), {20, [](QPainter &p, const QColor &c) {
             stroke(p, c);
             // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock. The
             // arc runs from 100 to 390 degrees, that is to 30, and leaves a gap of 70 degrees
             // near the top for the arrowhead.
             p.drawArc(QRectF(4, 4, 12, 12), 100 * 16, 290 * 16);
             fill(p, c);
             p.drawPolygon(QPolygonF({QPointF(9, 1.5), QPointF(13, 4.5), QPointF(9, 7.5)}));
         }}},
        {QStringLiteral("add_slide"), {20, [](QPainter &p, const QColor &c) {
             stroke(p, c, 1.6);
             p.drawRoundedRect(QRectF(2.5, 4.5, 13, 10), 1.5, 1.5);
             // Only the pen changes for the plus sign, whose strokes cross at (15, 14.5) near the
             // slide's lower right corner.
             p.setPen(line(c, 2.0));
             p.drawLine(QPointF(15, 11), QPointF(15, 18));
             p.drawLine(QPointF(11.5, 14.5), QPointF(18.5, 14.5));
         }}},
        {QStringLiteral("connection_info"), {20, [](QPainter &p, const QColor &c) {
             stroke(p, c, 1.6);
             p.drawEllipse(QRectF(2.5, 2.5, 15, 15));
             p.setPen(line(c, 2.0));
             p.drawLine(QPointF(10, 9), QPointF(10, 14));
             fill(p, c);
             p.drawEllipse(QPointF(10, 6), 1.2, 1.2);
         }}},
        {QStringLiteral("countdown_timer"), {20, [](QPainter &p, const QColor &c) {
             stroke(p, c, 1.6);
             p.drawEllipse(QRectF(3, 4, 14, 14));
             p.setPen(line(c, 1.8));
             // Both hands start at (10, 11), the centre of the 14-wide circle, which sits low to
             // leave room for the stroke on top.
             p.drawLine(QPointF(10, 11), QPointF(10, 7));
             p.drawLine(QPointF(10, 11), QPointF(13, 12.5));
             p.drawLine(QPointF(8, 1.5), QPointF(12, 1.5));
         }}},
        {QStringLiteral("mobile_responses"), {20, [](QPainter &p, const QColor &c) {
             stroke(p, c, 1.6);
             p.drawRoundedRect(QRectF(5.5, 1.5, 9, 17), 2, 2);
             fill(p, c);
             p.drawEllipse(QPointF(10, 15.5), 1.1, 1.1);
         }}},
    };
    return *table;
}

} // namespace

QImage image(const QString &name, const QColor &color)
{
    const auto found = drawings().find(name);
    // The null image tells the caller that the name is unknown.
    if (found == drawings().end())
        return {};
    const int side = found->second.first;
    QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before painting.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    found->second.second(p, color);
    return img;
}

} // namespace OLRedozivImages
