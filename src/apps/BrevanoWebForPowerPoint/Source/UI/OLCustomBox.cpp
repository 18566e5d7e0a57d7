/*
 * Paints a group box by hand, from geometry that depends only on the rectangle passed in. The
 * separator's rectangle is derived from the caption's, and draw() lays down separator, shadow,
 * dotted edge and title in that order, so the title ends up above the shading. paintEvent() merely
 * opens a painter on the widget and passes its whole rectangle.
 */
#include "UI/OLCustomBox.h"

#include "BVDataObjects/Extensions/OLColor.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace {

constexpr double kCaptionHeight = 12;

QColor grey(double white, double alpha) { return QColor::fromRgbF(float(white), float(white), float(white), float(alpha)); }

// A radial gradient over the rectangle from its centre point (relative -1...1 on each
// axis) out to its farthest corner.
QRadialGradient radialIn(const QRectF &rect, QPointF relativeCentre, const QColor &from, const QColor &to)
{
    const QPointF centre(rect.center().x() + relativeCentre.x() * rect.width() / 2,
                         rect.center().y() + relativeCentre.y() * rect.height() / 2);
    // The larger distance on each axis leads to the farthest corner: with a relative centre of (0,
    // 1) in a 100 by 50 rectangle, both distances are 50 and the radius is about 70.7.
    const double dx = std::max(std::abs(centre.x() - rect.left()), std::abs(rect.right() - centre.x()));
    const double dy = std::max(std::abs(centre.y() - rect.top()), std::abs(rect.bottom() - centre.y()));
    QRadialGradient gradient(centre, std::hypot(dx, dy));
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    return gradient;
}

} // namespace

OLCustomBox::OLCustomBox(QWidget *parent) : QGroupBox(parent) {}

OLCustomBox::OLCustomBox(const QString &title, QWidget *parent) : QGroupBox(title, parent) {}

QRectF OLCustomBox::captionRect(const QRectF &bounds)
{
    return {bounds.x() + 8, bounds.y(), bounds.width() - 10, kCaptionHeight};
}

QRectF OLCustomBox::separatorRect(const QRectF &bounds)
{
    const QRectF caption = captionRect(bounds);
    // For bounds 200 wide at x 0 the caption spans 8 to 198 and this spans -12 to 218, so the
    // widget's edges cut the fade before it is fully transparent.
    return {caption.x() - 20, caption.bottom(), caption.width() + 40, 1};
}

QLineF OLCustomBox::edgeLine(const QRectF &bounds)
{
    const double x = bounds.right() - 0.5;
    return {x, bounds.top() + 5, x, bounds.bottom() - 5};
}

QFont OLCustomBox::captionFont()
{
    QFont font = QApplication::font();
    font.setPixelSize(9);
    return font;
}

void OLCustomBox::draw(QPainter &painter, const QRectF &bounds) const
{
    painter.save();
    // Without antialiasing the one-wide separator and dots keep hard pixel edges.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QRectF caption = captionRect(bounds);

    const QRectF separator = separatorRect(bounds);
    painter.fillRect(separator, radialIn(separator, {0, 0}, grey(0.7, 1), grey(1, 0)));

    // A faint shadow over the caption band, darkest at the middle of its lower edge: the
    // whole box squeezed into the band's 12 points.
    if (bounds.height() > 0) {
        painter.save();
        painter.translate(caption.x(), caption.y());
        // A box 120 high is scaled by 0.1, which flattens the round gradient into an ellipse; the
        // height check above prevents a division by zero.
        painter.scale(1, kCaptionHeight / bounds.height());
        const QRectF box(bounds.x(), 0, bounds.width(), bounds.height());
        painter.fillRect(box, radialIn(box, {0, 1}, grey(0, 0.08), grey(1, 0)));
        painter.restore();
    }

    const QLineF edge = edgeLine(bounds);
    QPen pen(grey(0.21, 0.5), 1, Qt::CustomDashLine, Qt::FlatCap);
    pen.setDashPattern({1, 2});
    painter.setPen(pen);
    painter.drawLine(edge);
    pen.setColor(grey(1, 0.7));
    // Starting 2 units into the 3-unit pattern leaves one unit of gap, so light dots fall at 1, 4,
    // 7 beside the dark ones at 0, 3, 6.
    pen.setDashOffset(2);
    painter.setPen(pen);
    painter.drawLine(edge);

    painter.setFont(captionFont());
    painter.setPen(OLColor::customTextColor());
    painter.drawText(caption, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, title());
    painter.restore();
}

void OLCustomBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    draw(painter, QRectF(rect()));
}
