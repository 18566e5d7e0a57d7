// Pie, doughnut and horizontal charts of OLChartGenerator, in y-up picture
// coordinates; angles in degrees, counter-clockwise from the positive x axis.
#include "BVCharts/Charts/OLChartDrawing.h"
#include "BVCharts/Charts/OLChartGenerator.h"
#include "BVCharts/Charts/OLChartPieSliceData.h"
#include "BVDataObjects/DataObjects/Charts/OLHorizontalChartData.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {
double radians(double degrees) { return degrees * M_PI / 180.0; }
double cosDegrees(double degrees) { return std::cos(radians(degrees)); }
double sinDegrees(double degrees) { return std::sin(radians(degrees)); }
double tanDegrees(double degrees) { return std::tan(radians(degrees)); }

// Brings an angle into 0 to 360, both ends included: -30 becomes 330, 450 becomes 90, and 360
// stays 360. A value that is not finite becomes 0, which also keeps the loops below from running
// forever.
double normalizedAngle(double angle)
{
    if (!std::isfinite(angle))
        return 0.0;
    // Large angles are cut down in one step, so the loops have few turns left: 7300 becomes 100
    // here.
    if (std::fabs(angle) > 3600.0)
        angle = std::fmod(angle, 360.0);
    while (angle < 0.0)
        angle += 360.0;
    while (angle > 360.0)
        angle -= 360.0;
    return angle;
}

// Elements with a positive value: their count, the sum of their values.
struct PositiveElements {
    qsizetype count = 0;
    double sum = 0.0;
};

// Zero, negative and not-a-number values fail the test, so padding elements do not distort the
// shares. A count of zero tells the callers to draw no rim or ring.
PositiveElements positiveElements(const QList<OLChartElement> &elements)
{
    PositiveElements p;
    for (const OLChartElement &element : elements) {
        if (element.value > 0.0) {
            ++p.count;
            p.sum += element.value;
        }
    }
    return p;
}

// Gives the wall of a slice a darker tone than its top. An invalid colour counts as black, and the
// result is opaque even if the slice's colour is not.
QColor darkerHalf(const QColor &color)
{
    const QColor rgb = color.isValid() ? color.toRgb() : QColor(0, 0, 0);
    return QColor::fromRgbF(rgb.redF() * 0.5f, rgb.greenF() * 0.5f, rgb.blueF() * 0.5f, 1.0f);
}

QPen thinBlackPen(double width = 0.5) { return QPen(QColor(0, 0, 0), width); }

// Legend and value labels never shrink below this size.
constexpr double kSmallestLegendPoints = 8.0;


using PlacedLabel = OLPlacedLabel;

// Moves the labels of one side apart vertically, keeping their order, within
// the band from `low` to `high` (y up).
void spreadVertically(std::vector<PlacedLabel *> side, double low, double high, double gap)
{
    if (side.empty())
        return;
    // Sorted from highest to lowest; equal heights keep the order they came in. The vector is a
    // copy, so the caller's order is untouched.
    std::stable_sort(side.begin(), side.end(),
                     [](const PlacedLabel *a, const PlacedLabel *b) { return a->box.center().y() > b->box.center().y(); });
    auto moveTo = [](PlacedLabel *label, double bottom) {
        if (std::fabs(label->box.y() - bottom) > 0.01) {
            label->box.moveTop(bottom); // QRectF's top is the lower edge in y-up space
            label->moved = true;
        }
    };
    // Downwards from the highest, then back up from the floor.
    double ceiling = high;
    for (PlacedLabel *label : side) {
        // A label may go down but not up in this pass. With heights of 10 and a gap of 2, lower
        // edges at 50, 45 and 44 become 50, 38 and 26.
        const double bottom = std::min(label->box.y(), ceiling - label->box.height());
        moveTo(label, bottom);
        ceiling = bottom - gap;
    }
    double floor = low;
    // The first pass may push the lowest labels under the floor, so this one lifts them and
    // whatever they then run into. When the labels need more than the band, the floor wins and the
    // highest pass `high`.
    for (auto it = side.rbegin(); it != side.rend(); ++it) {
        PlacedLabel *label = *it;
        if (label->box.y() < floor)
            moveTo(label, floor);
        floor = label->box.y() + label->box.height() + gap;
    }
}

// Gives the x at which a label of that box stands clear of the chart's shape
// on its side, once its height is settled.
using LabelColumn = std::function<double(const QRectF &box, bool left)>;

// Spreads the labels of each side within `bounds`, first shrinking the type of
// a side whose labels cannot all stand there one above the other, then moves
// each beside the chart's shape.
void separateLabels(std::vector<PlacedLabel> &labels, const QRectF &bounds, OLTextAttributes &leftType,
                    OLTextAttributes &rightType, const LabelColumn &column)
{
    const double gap = 2.0;
    // Each side is settled by itself with its own type, so a crowded left side does not make the
    // labels on the right smaller.
    for (const bool left : {true, false}) {
        OLTextAttributes &type = left ? leftType : rightType;
        std::vector<PlacedLabel *> side;
        double needed = 0.0;
        for (PlacedLabel &label : labels) {
            if (label.left == left) {
                side.push_back(&label);
                needed += label.box.height() + gap;
            }
        }
        // Ten labels of 18 points with their gaps need 200; in a band of 150 a 16-point type
        // becomes 16 * 0.92 * 0.75, about 11 points. At the smallest size the labels may still
        // need more than the band.
        if (needed > bounds.height() && type.font.pointSizeF() > 0.0) {
            // Line heights do not shrink quite in step with the size; keep a margin.
            const double size = std::max(kSmallestLegendPoints, type.font.pointSizeF() * 0.92 * bounds.height() / needed);
            type.font.setPointSizeF(size);
            for (PlacedLabel *label : side) {
                const QSizeF text = OLChartDrawing::measure(label->text, type.font);
                const QPointF centre = label->box.center();
                // The edge facing the chart stays where it was while the text shrinks: the right
                // edge for labels on the left, the left edge for the others.
                const double x = label->left ? label->box.right() - text.width() : label->box.left();
                label->box = QRectF(x, centre.y() - 0.5 * text.height(), text.width(), text.height());
            }
        }
        // In y-up space the rectangle's top() is its lower y, so it is passed as the low end.
        spreadVertically(side, bounds.top(), bounds.bottom(), gap);
        for (PlacedLabel *label : side) {
            // Beside the shape, and inside the picture sideways too.
            const double beside = label->moved ? column(label->box, label->left) : label->box.x();
            // The inner maximum keeps the upper limit from falling below the lower one, which
            // std::clamp does not allow; a label wider than the bounds starts at their left edge.
            const double x = std::clamp(beside, bounds.left(), std::max(bounds.left(), bounds.right() - label->box.width()));
            if (std::fabs(x - label->box.x()) > 0.01) {
                label->box.moveLeft(x);
                // A sideways move also parts the label from its slice, so it gets a leader line
                // too.
                label->moved = true;
            }
        }
    }
}

// Boxes that merely touch do not count as overlapping, since their common part has no width or no
// height.
bool boxesOverlap(const QRectF &a, const QRectF &b)
{
    const QRectF both = a.intersected(b);
    return both.width() > 0.0 && both.height() > 0.0;
}

// Draws the labels; one that moved from its slice gets a leader line to it.
void drawPlacedLabels(QPainter &painter, const std::vector<PlacedLabel> &labels, const OLTextAttributes &leftType,
                      const OLTextAttributes &rightType, QList<QRectF> *locations)
{
    for (const PlacedLabel &label : labels) {
        const OLTextAttributes &type = label.left ? leftType : rightType;
        if (label.moved) {
            // The line stops two points short of the label's edge facing the chart, at half its
            // height.
            const QPointF end(label.left ? label.box.right() + 2.0 : label.box.left() - 2.0, label.box.center().y());
            painter.setPen(QPen(type.color, 1.0));
            painter.drawLine(label.anchor, end);
        }
        // The box already says where the text goes, so the side's own alignment and tail cutting
        // are switched off for this copy.
        OLTextAttributes exact = type;
        exact.alignment = Qt::AlignLeft;
        exact.truncatesTail = false;
        const QRectF drawn = OLChartDrawing::drawText(painter, label.text, label.box, exact);
        if (locations && !drawn.isEmpty())
            locations->append(drawn);
    }
}
} // namespace

// Measures the labels, draws the legend at the bottom, then gives the chart what height is left.
// The legend comes first because its height is known only once its rows are laid out. An element
// list without positive values still gets its legend, but no pie or ring.
OLChartImageData OLChartGenerator::circularChartImage(const QList<OLChartElement> &chartElements, const QSizeF &overriddenSize)
{
    const DrawState state = drawState();
    const QSizeF size = resolvedSize(overriddenSize);
    OLChartImageData result;
    result.image = OLChartDrawing::makeCanvas(size);
    if (result.image.isNull())
        return result;
    const double W = size.width();
    const double H = size.height();

    double dw = 0.0, dh = 0.0, aw = 0.0, ah = 0.0;
    for (const OLChartElement &element : chartElements) {
        const QSizeF d = OLChartDrawing::measure(element.dataLabel, state.centerAttributes.font);
        const QSizeF an = OLChartDrawing::measure(element.axisLabel, state.leftAttributes.font);
        dw = std::max(dw, d.width());
        dh = std::max(dh, d.height());
        aw = std::max(aw, an.width());
        ah = std::max(ah, an.height());
    }
    // The padding follows the height of the value labels, so spacing grows with the type. It
    // widens the label slot here and also separates the legend's entries.
    const double p = 0.75 * dh;
    const double lw = dw + p;
    const double lh = dh;

    QPainter painter(&result.image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    OLChartDrawing::beginYUp(painter, result.image.height());

    // The legend may take up to the lower half of the picture but reports the height it really
    // used. With a picture 400 high and a legend of 80, the chart gets the 300 points from y = 100
    // upwards.
    const QRectF legend =
        drawCircularChartLegend(painter, QRectF(0.0, 0.0, W, 0.5 * H), chartElements, aw, ah, p, &result.legendLocations);
    const QRectF chartRect(0.0, legend.height() + 20.0, W, H - (legend.height() + 20.0));
    // Both charts start at 90 degrees, which is 12 o'clock in y-up coordinates.
    if (state.chartType == OLChartType::doughnut)
        drawDoughnutChart(painter, chartRect, chartElements, 90.0, &result.valueLabelLocations);
    else
        drawPieChart(painter, chartRect, chartElements, lw, lh, p, 90.0, &result.valueLabelLocations);
    painter.end();
    return result;
}

// Finds a grid of columns and rows that fits `rect`, then draws the frame centred sideways on the
// rectangle's lower edge, filling it row by row from the top. The label sizes passed in are used
// for the first try; after shrinking the type, the method measures the labels itself.
QRectF OLChartGenerator::drawCircularChartLegend(QPainter &painter, const QRectF &rect,
                                                 const QList<OLChartElement> &chartElements, double maxLabelWidth,
                                                 double maxLabelHeight, double labelPadding, QList<QRectF> *itemLocations)
{
    const DrawState state = drawState();
    const qsizetype n = chartElements.size();
    const double rx = rect.x();
    const double ry = rect.y();
    const double rw = rect.width();
    const double rh = rect.height();
    double m = maxLabelWidth;
    // Without elements there is nothing to pair; no box is drawn.
    if (n == 0 || !std::isfinite(rw) || !std::isfinite(rh))
        return QRectF(rx + rw * 0.5, ry, 0.0, 0.0);

    // The legend pairs every slice with its answer: when the entries do not all
    // fit at the labels' size, the legend's type shrinks until they do (down to
    // a smallest readable size, below which the last entries are left out).
    OLTextAttributes attributes = state.leftAttributes;
    const double fullSize = attributes.font.pointSizeF();
    double scale = 1.0;
    double h = maxLabelHeight;
    double p = labelPadding;
    double iw = 0.0;
    qsizetype columns = 1;
    qsizetype rows = 0;
    double rowH = 0.0;
    for (;;) {
        // An entry is a square of side h, the label, and three paddings: one between the two and
        // two after the label. A label 80 wide with h = 16 and p = 12 makes 132, so a rectangle
        // 600 wide holds floor(588 / 132) = 4 columns.
        iw = m + h + 3.0 * p;
        const double fitting = iw > 0.0 ? std::floor((rw - p) / iw) : double(n);
        if (!(fitting >= 1.0)) {
            // When not even one entry fits, a single column is used and the label's width is cut
            // to what remains, down to nothing.
            m = std::max(0.0, (rw - p) - h - 3.0 * p);
            iw = m + h + 3.0 * p;
            columns = 1;
        } else {
            // Limited to n before the conversion, so a huge quotient cannot overflow the integer
            // and there are no empty columns.
            columns = qsizetype(std::min(fitting, double(n)));
        }
        // Division rounded up: seven entries in four columns take two rows.
        rows = (n + columns - 1) / columns;
        rowH = h + p;
        const bool fits = !(double(rows) * rowH > rh - p);
        // Each round takes off a tenth: 12 points goes to 10.8, 9.72 and 8.75, and stops there
        // because the next step would fall below 8. A font without a point size is not shrunk.
        const double nextSize = fullSize * scale * 0.9;
        if (fits || !(fullSize > 0.0) || nextSize < kSmallestLegendPoints)
            break;
        scale *= 0.9;
        attributes.font.setPointSizeF(nextSize);
        // Widths and heights are measured afresh, as smaller labels may also allow more columns in
        // the next round.
        m = 0.0;
        h = 0.0;
        for (const OLChartElement &element : chartElements) {
            const QSizeF size = OLChartDrawing::measure(element.axisLabel, attributes.font);
            m = std::max(m, size.width());
            h = std::max(h, size.height());
        }
        p = labelPadding * scale;
    }
    // Reached with too many rows only if the type could not shrink further; whole rows are dropped
    // from the end.
    while (rows > 0 && double(rows) * rowH > rh - p)
        --rows;

    const double boxW = double(columns) * iw + p;
    const double boxH = double(rows) * rowH + p;
    const double x = rx + (rw - boxW) * 0.5;
    const double y = ry;

    QPainterPath box;
    box.addRoundedRect(QRectF(x, y, boxW, boxH), 5.0, 5.0);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0, 0, 0), 1.0));
    painter.drawPath(box);

    const qsizetype shown = std::min(n, rows * columns);
    for (qsizetype index = 0; index < shown; ++index) {
        const qsizetype row = index / columns;
        const qsizetype column = index % columns;
        // Row 0 is the highest since y grows upwards. The last row ends up one padding above the
        // frame's lower edge.
        const double rowY = ry + boxH - double(row + 1) * rowH;
        const double itemX = x + p + double(column) * iw;
        const OLChartElement &element = chartElements.at(index);
        const QRectF square(itemX, rowY, h, h);
        painter.fillRect(square, element.color);
        painter.setPen(QPen(QColor(0, 0, 0), 1.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(square);
        // Squares are added in element order, so for the entries shown the position added matches
        // the element's index.
        if (itemLocations)
            itemLocations->append(square);
        OLChartDrawing::drawText(painter, element.axisLabel, QRectF(itemX + h + p, rowY, m, h), attributes);
    }
    return QRectF(x, y, boxW, boxH);
}

// Paints from back to front: the walls of the front slices, the lower rim, the top face over them,
// then the labels. The top face must follow the walls because their rectangles reach up to its
// centre line.
void OLChartGenerator::drawPieChart(QPainter &painter, const QRectF &rect, const QList<OLChartElement> &chartElements,
                                    double labelWidth, double labelHeight, double labelPadding, double arcStartAngle,
                                    QList<QRectF> *labelLocations)
{
    const DrawState state = drawState();
    const double cx0 = rect.x();
    const double cy0 = rect.y();
    const double cw = rect.width();
    const double chh = rect.height();
    // Leaves a label's width and height free on each side, plus half a point, so that labels at
    // the rim stay within `rect`.
    const QRectF R = rect.adjusted(0.5, 0.5, -0.5, -0.5).adjusted(labelWidth, labelHeight, -labelWidth, -labelHeight);
    const double x2 = R.x();
    const double y2 = R.y();
    const double w2 = R.width();
    const double h2 = R.height();

    double ew = w2;
    // The top ellipse is a quarter as high as it is wide and the wall is half the ellipse's
    // height, so the body is 0.375 of its width: 400 wide needs 100 + 50 = 150.
    double eh = 0.25 * ew;
    double t = 0.5 * eh;
    double need = eh + t;
    double ex;
    double ey;
    if (h2 >= need) {
        ex = x2;
        ey = cy0 + (chh - need) * 0.5;
    } else {
        // Too little height, so the same proportions are worked out backwards from it: 150 gives
        // 150 / 1.5 * 4 = 400 wide. The narrower pie is then centred in the rectangle.
        ew = h2 / 1.5 * 4.0;
        eh = 0.25 * ew;
        t = 0.5 * eh;
        need = h2;
        ex = cx0 + (cw - ew) * 0.5;
        ey = y2;
    }
    if (!(ew > 0.0) || !(eh > 0.0))
        return; // no room for a pie
    // Two equal ellipses one wall height apart; `body` spans both.
    const QRectF top(ex, ey + t, ew, eh);
    const QRectF bottom(ex, ey, ew, eh);
    const QRectF body(ex, ey, ew, need);

    const PositiveElements positive = positiveElements(chartElements);
    std::vector<std::shared_ptr<OLChartPieSliceData>> slices;
    double running = arcStartAngle;
    // The last element is placed first and angles grow counter-clockwise, so
    // the elements read clockwise from 12 o'clock in element order.
    for (qsizetype i = chartElements.size() - 1; i >= 0 && positive.sum > 0.0; --i) {
        const OLChartElement &element = chartElements.at(i);
        if (!(element.value > 0.0))
            continue;
        const double share = element.value / positive.sum;
        if (!(share > 0.0))
            continue;
        // t is passed as the vertical half-axis: the wall's height and half the ellipse's height
        // are the same number. Each slice starts at the ellipse angle where the one before it
        // ended, which leaves no seams.
        auto slice = OLChartPieSliceData::sliceDataWithCalculatedAngles(running, 0.5 * ew, t, share);
        slice->setSliceColor(element.color);
        slice->setDataLabel(element.dataLabel);
        slice->setShouldHideLabels(false);
        running = slice->ellipseEndAngle();
        slices.push_back(slice);
    }

    // Front walls.
    for (const auto &slice : slices) {
        const double cs = slice->circleStartAngle();
        const double ce = slice->circleEndAngle();
        // Angles from 180 to 360 are the lower, visible half in y-up space. A slice has a wall
        // there if it starts or ends in that half, or covers it from side to side.
        const bool startsInFront = cs > 180.0 && cs < 360.0;
        const bool endsInFront = ce > 180.0 && ce < 360.0;
        const bool spansFront = cs <= 180.0 && ce >= 360.0;
        if (startsInFront || endsInFront || spansFront)
            drawPieSliceHeight(painter, body, top, bottom, cs, ce, darkerHalf(slice->sliceColor()));
    }

    if (positive.count > 0) {
        // The lower rim.
        painter.save();
        // The clip lies within the lower half of the bottom ellipse, so its back edge is not
        // stroked across the walls.
        QPainterPath clip;
        clip.addEllipse(QRectF(ex, ey, ew, t));
        painter.setClipPath(clip, Qt::IntersectClip);
        painter.setPen(thinBlackPen());
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(bottom);
        painter.restore();
    }

    painter.save();
    // Slices are filled as polygons reaching the corners of the ellipse's rectangle; this clip
    // gives them their curved edge.
    QPainterPath topClip;
    topClip.addEllipse(top);
    painter.setClipPath(topClip, Qt::IntersectClip);
    // Each slice strokes only its starting edge, as its ending edge is the start of the next one.
    // A slice whose two angles coincide gets no dividing line.
    for (const auto &slice : slices)
        drawPieSlice(painter, top, slice->ellipseStartAngle(), slice->ellipseEndAngle(),
                     slice->ellipseStartAngle() != slice->ellipseEndAngle(), false, slice->sliceColor());
    painter.restore();

    if (positive.count > 0) {
        painter.setPen(QPen(QColor(0, 0, 0), 1.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(top);
    }

    // Labels stand where the slices put them unless two would overlap (thin
    // slices side by side); then each side's labels spread apart, with leader
    // lines to their slices.
    std::vector<PlacedLabel> labels;
    for (const auto &slice : slices) {
        if (slice->shouldHideLabels())
            continue;
        if (auto label = pieChartDataLabel(state, *slice, top, QSizeF(labelWidth, labelHeight), labelPadding))
            labels.push_back(*label);
    }
    // One overlapping pair is enough to rearrange the labels of the whole pie.
    bool crowded = false;
    for (size_t i = 0; i < labels.size() && !crowded; ++i)
        for (size_t j = 0; j < i && !crowded; ++j)
            crowded = boxesOverlap(labels[i].box, labels[j].box);
    OLTextAttributes leftType = state.centerAttributes;
    OLTextAttributes rightType = state.centerAttributes;
    if (crowded) {
        // Spread labels stand in a column beside the pie.
        for (PlacedLabel &label : labels)
            label.moved = true;
        const auto column = [&](const QRectF &box, bool left) {
            return left ? ex - labelPadding - box.width() : ex + ew + labelPadding;
        };
        separateLabels(labels, rect, leftType, rightType, column);
    }
    drawPlacedLabels(painter, labels, leftType, rightType, labelLocations);
}

// Paints the outer wall of one slice in two parts that meet at the bottom ellipse's centre line: a
// plain rectangle above it and one clipped to the ellipse below it. The upper end is left straight
// because the top face is painted over it later.
void OLChartGenerator::drawPieSliceHeight(QPainter &painter, const QRectF &rect, const QRectF &topEllipseRect,
                                          const QRectF &bottomEllipseRect, double circleStartAngle, double circleEndAngle,
                                          const QColor &sliceColor) const
{
    const QRectF &T = topEllipseRect;
    const double cs = circleStartAngle;
    const double ce = circleEndAngle;
    // In the front half, angles grow from left to right, so the start angle gives the left edge.
    // With an ellipse 400 wide at x = 100, a start of 240 degrees lies at 300 - 0.5 * 200 = 200. A
    // slice starting behind begins at the far left.
    const double left = (cs > 180.0 && cs < 360.0) ? T.x() + 0.5 * T.width() + cosDegrees(cs) * 0.5 * T.width() : T.x();
    double width;
    bool rightEdge;
    if (ce > 180.0 && ce < 360.0) {
        width = (rect.x() + 0.5 * rect.width() + cosDegrees(ce) * 0.5 * rect.width()) - left;
        // The right edge is left to the neighbour, which draws it as its own left edge; only a
        // wall reaching the far right of the pie draws it here.
        rightEdge = false;
    } else {
        width = T.x() + T.width() - left;
        rightEdge = true;
    }
    const double hh = 0.5 * T.height();

    painter.fillRect(QRectF(left, T.y(), width, hh), sliceColor);
    painter.setPen(thinBlackPen());
    painter.drawLine(QPointF(left, T.y() + hh), QPointF(left, T.y()));
    if (rightEdge)
        painter.drawLine(QPointF(left + width, T.y() + hh), QPointF(left + width, T.y()));

    painter.save();
    QPainterPath clip;
    clip.addEllipse(bottomEllipseRect);
    painter.setClipPath(clip, Qt::IntersectClip);
    // One point higher than needed, so that no thin line shows where the two parts meet.
    painter.fillRect(QRectF(left, rect.y(), width, hh + 1.0), sliceColor);
    painter.setPen(thinBlackPen());
    painter.drawLine(QPointF(left, rect.y() + hh + 1.0), QPointF(left, rect.y()));
    if (rightEdge)
        painter.drawLine(QPointF(left + width, rect.y() + hh + 1.0), QPointF(left + width, rect.y()));
    painter.restore();
}

// Fills a polygon from the centre out to the edges of the rectangle, not to the ellipse. The
// caller must have set a clip to the ellipse, or the corners would show.
void OLChartGenerator::drawPieSlice(QPainter &painter, const QRectF &rect, double startAngle, double endAngle,
                                    bool strokeStartingEdge, bool strokeEndingEdge, const QColor &color) const
{
    const double x = rect.x();
    const double y = rect.y();
    const double w = rect.width();
    const double h = rect.height();
    const QPointF centre(x + 0.5 * w, y + 0.5 * h);
    // Angle of the rectangle's diagonal above the x axis, which decides the edge a ray leaves
    // through. A rectangle 400 by 100 gives about 14 degrees.
    const double diagonal = std::asin((0.5 * h) / std::sqrt(0.25 * h * h + 0.25 * w * w)) * 180.0 / M_PI;

    const OLRectEdge startEdge = edgeOfIntersectionOfLineSegmentFromRectCenter(startAngle, diagonal, 90.0 - diagonal);
    const OLRectEdge endEdge = edgeOfIntersectionOfLineSegmentFromRectCenter(endAngle, diagonal, 90.0 - diagonal);
    const QPointF ps = intersectionOfLineAtAngleFromCenter(startAngle, rect, startEdge);
    const QPointF pe = intersectionOfLineAtAngleFromCenter(endAngle, rect, endEdge);

    QPainterPath wedge;
    wedge.moveTo(centre);
    wedge.lineTo(ps);
    // Walk the corners counter-clockwise; a slice whose end does not lie past
    // its start goes once around (it covers nearly the whole ellipse).
    const bool aroundOnce = startAngle >= endAngle && !(startAngle > 270.0 && endAngle < 90.0);
    OLRectEdge edge = startEdge;
    // In a rectangle 400 by 100, a slice from 100 to 200 degrees leaves through the top and ends
    // on the bottom, so it takes in the upper-left and lower-left corners. Going once around takes
    // four corners and stops at the fifth step, back on the starting edge.
    for (int step = 0; step < 5; ++step) {
        if (edge == endEdge && !(step == 0 && aroundOnce))
            break;
        switch (edge) {
        case OLRectEdge::top:
            wedge.lineTo(x, y + h);
            edge = OLRectEdge::left;
            break;
        case OLRectEdge::left:
            wedge.lineTo(x, y);
            edge = OLRectEdge::bottom;
            break;
        case OLRectEdge::bottom:
            wedge.lineTo(x + w, y);
            edge = OLRectEdge::right;
            break;
        case OLRectEdge::right:
            wedge.lineTo(x + w, y + h);
            edge = OLRectEdge::top;
            break;
        }
    }
    wedge.lineTo(pe);
    wedge.closeSubpath();

    painter.save();
    painter.fillPath(wedge, color);
    painter.setPen(QPen(QColor(0, 0, 0), 1.0));
    if (strokeStartingEdge)
        painter.drawLine(centre, ps);
    if (strokeEndingEdge)
        painter.drawLine(pe, centre);
    painter.restore();
}

// Expects the diagonal's angle and its complement to 90. The ranges include their start but not
// their end, so an angle on a corner belongs to one edge. With 14 and 76 degrees the top takes 14
// to 166, the left 166 to 194, the bottom 194 to 346.
OLRectEdge OLChartGenerator::edgeOfIntersectionOfLineSegmentFromRectCenter(double angle, double diagonalAngle1,
                                                                           double diagonalAngle2)
{
    const double s = normalizedAngle(angle);
    if (diagonalAngle1 <= s && s < 90.0 + diagonalAngle2)
        return OLRectEdge::top;
    if (90.0 + diagonalAngle2 <= s && s < diagonalAngle1 + 180.0)
        return OLRectEdge::left;
    if (diagonalAngle1 + 180.0 <= s && s < diagonalAngle2 + 270.0)
        return OLRectEdge::bottom;
    // The right edge takes what is left on both sides of 0, so its range needs no test that wraps
    // around.
    return OLRectEdge::right;
}

// Measures along the given edge from its middle, using the tangent of the angle between the ray
// and the edge's perpendicular. The edge must be the one found for the same angle; for another one
// the point would lie outside the rectangle. In a rectangle 400 by 100 at the origin, 45 degrees
// on the top edge gives (250, 100).
QPointF OLChartGenerator::intersectionOfLineAtAngleFromCenter(double angle, const QRectF &rect, OLRectEdge edge)
{
    const double s = normalizedAngle(angle);
    const double x = rect.x();
    const double y = rect.y();
    const double w = rect.width();
    const double h = rect.height();
    const double mx = x + w / 2.0;
    const double my = y + h / 2.0;
    switch (edge) {
    case OLRectEdge::top:
        if (s < 90.0)
            return {mx + (h / 2.0) * tanDegrees(90.0 - s), y + h};
        if (s > 90.0)
            return {mx - (h / 2.0) * tanDegrees(s - 90.0), y + h};
        return {mx, y + h};
    case OLRectEdge::left:
        if (s < 180.0)
            return {x, my + (w / 2.0) * tanDegrees(180.0 - s)};
        if (s > 180.0)
            return {x, my - (w / 2.0) * tanDegrees(s - 180.0)};
        return {x, my};
    case OLRectEdge::bottom:
        if (s < 270.0)
            return {mx - (h / 2.0) * tanDegrees(270.0 - s), y};
        if (s > 270.0)
            return {mx + (h / 2.0) * tanDegrees(s - 270.0), y};
        return {mx, y};
    case OLRectEdge::right:
        // Angles just below 360 come here too; their tangent is negative and puts the point under
        // the middle. 350 degrees in the same rectangle gives y = 50 - 35.3 = 14.7.
        if (s > 0.0)
            return {x + w, my + (w / 2.0) * tanDegrees(s)};
        return {x + w, my};
    }
    return {mx, my};
}

// Where a slice's value label stands: at the slice's middle on the rim, below
// the wall for the front half, beside the point on the side it faces.
std::optional<OLPlacedLabel> OLChartGenerator::pieChartDataLabel(const DrawState &state, const OLChartPieSliceData &slice,
                                                                const QRectF &ellipseRect, const QSizeF &labelSize,
                                                                double horizontalLabelPadding) const
{
    const double x = ellipseRect.x();
    const double y = ellipseRect.y();
    const double w = ellipseRect.width();
    const double h = ellipseRect.height();
    const double lw = labelSize.width();
    const double lh = labelSize.height();
    const double p = horizontalLabelPadding;
    const double cs = slice.circleStartAngle();
    // The circle angles are the ones that, scaled by the half-axes, give points on the rim; the
    // ellipse angles used for the wedges are directions seen from the centre.
    const double mid = cs + (slice.circleEndAngle() - cs) * 0.5;
    const double mx = x + 0.5 * w;
    const double my = y + 0.5 * h;
    const double px = mx + cosDegrees(mid) * 0.5 * w;
    double py = my + sinDegrees(mid) * 0.5 * h;
    // Kept before py is lowered, so a leader line ends on the edge of the top face even for slices
    // in front.
    const QPointF rim(px, py);

    double ly;
    if (std::fabs(py - my) < 0.01) {
        ly = my - 0.5 * lh;
    } else if (py < my) {
        // Half the ellipse's height is also the height of the wall, so this moves the label from
        // the upper rim to the lower one.
        py = py - 0.5 * h; // below the wall
        ly = py - lh;
    } else {
        ly = py;
    }

    double lx;
    Qt::Alignment alignment;
    if (std::fabs(px - mx) < 0.01) {
        lx = mx - 0.5 * lw;
        alignment = Qt::AlignHCenter;
    } else if (px > mx) {
        lx = px + (py == my ? p : 0.0);
        alignment = Qt::AlignLeft;
    } else if (px < mx) {
        lx = px - lw - (py == my ? p : 0.0);
        alignment = Qt::AlignRight;
    } else {
        return std::nullopt; // not a number
    }
    const QSizeF text = OLChartDrawing::measure(slice.dataLabel(), state.centerAttributes.font);
    if (text.isEmpty())
        return std::nullopt;
    // The slot is as wide as the widest label plus padding; the text is placed within it so that
    // it touches the side facing the pie.
    const double width = std::min(text.width(), lw);
    double textX = lx;
    if (alignment & Qt::AlignHCenter)
        textX = lx + (lw - width) * 0.5;
    else if (alignment & Qt::AlignRight)
        textX = lx + lw - width;
    PlacedLabel label;
    label.text = slice.dataLabel();
    // Aligned to the slot's upper edge, since a text may be lower than the slot.
    label.box = QRectF(textX, ly + lh - text.height(), width, text.height());
    label.anchor = rim;
    // Centred labels, at the very top or bottom, count as right-hand ones when the sides are
    // spread.
    label.left = alignment & Qt::AlignRight;
    return label;
}

// Draws shadow, wedges, value labels and finally the outline, so the wedges do not cover the line
// around the ring. Labels are placed in two rounds: those that fit on the ring are drawn at once,
// the others are collected, spread and drawn beside it.
void OLChartGenerator::drawDoughnutChart(QPainter &painter, const QRectF &rect, const QList<OLChartElement> &chartElements,
                                         double arcStartAngle, QList<QRectF> *labelLocations) const
{
    const DrawState state = drawState();
    const double cx0 = rect.x();
    const double cy0 = rect.y();
    const double cw = rect.width();
    const double chh = rect.height();
    const PositiveElements positive = positiveElements(chartElements);

    // The ring takes 0.8 of the shorter side, leaving a border for labels and shadow. In 500 by
    // 300 that is 240, and 233 after the inset, so r is 116.5 and the hole's radius 46.6.
    const double D = 2.0 * std::min(cw / 2.5, chh / 2.5);
    const QRectF Q = QRectF(cx0 + (cw - D) * 0.5, cy0 + (chh - D) * 0.5, D, D).adjusted(3.5, 3.5, -3.5, -3.5);
    const double r = 0.5 * Q.width();
    if (!(r > 0.0))
        return; // no room for a ring
    const QPointF centre(Q.x() + r, Q.y() + r);
    const double ri = 0.4 * r;
    const QRectF inner(centre.x() - ri, centre.y() - ri, 2.0 * ri, 2.0 * ri);

    QPainterPath ring;
    // With the odd-even rule the area inside both circles counts as outside, which leaves the hole
    // free when this path is the clip.
    ring.setFillRule(Qt::OddEvenFill);
    ring.addEllipse(Q);
    ring.addEllipse(inner);
    QPainterPath innerCircle;
    innerCircle.addEllipse(inner);

    auto strokeRing = [&](QPainter &p) {
        p.setPen(QPen(QColor(0, 0, 0), 1.0));
        p.setBrush(Qt::NoBrush);
        p.drawPath(ring);
        p.drawPath(innerCircle);
    };
    if (positive.count > 0) {
        const QPaintDevice *device = painter.device();
        // The shadow is cast by the outline alone, before the wedges are painted over its inner
        // part.
        OLChartDrawing::drawWithShadow(painter, QSize(device->width(), device->height()), 3.0, QPointF(2.0, -2.0),
                                       QColor(0, 0, 0), strokeRing);
    }

    // Angles in degrees and the element's index; `end` may exceed 360, as the wedges run from 90
    // to 450 and are not wrapped.
    struct Wedge {
        double start;
        double end;
        qsizetype index;
    };
    std::vector<Wedge> wedges;
    double running = arcStartAngle;
    qsizetype firstPositive = -1;
    for (qsizetype i = 0; i < chartElements.size(); ++i) {
        if (chartElements.at(i).value > 0.0) {
            firstPositive = i;
            break;
        }
    }
    // Runs from the last element to the first, so that counter-clockwise growth reads clockwise in
    // element order, as in the pie.
    for (qsizetype i = chartElements.size() - 1; i >= 0 && positive.sum > 0.0; --i) {
        const double q = chartElements.at(i).value / positive.sum;
        if (!(chartElements.at(i).value > 0.0) || !(q > 0.0))
            continue;
        // The first positive element is drawn last and closes the ring exactly.
        const double end = i == firstPositive ? arcStartAngle + 360.0 : running + q * 360.0;
        wedges.push_back({running, end, i});
        running = end;
    }

    painter.save();
    // The wedges are full sectors down to the centre; the clip cuts the hole out of them.
    painter.setClipPath(ring, Qt::IntersectClip);
    for (const Wedge &wedge : wedges) {
        const OLChartElement &element = chartElements.at(wedge.index);
        QPainterPath path;
        path.moveTo(centre);
        path.lineTo(centre + QPointF(r * cosDegrees(wedge.start), r * sinDegrees(wedge.start)));
        // QPainterPath sweeps counter-clockwise for positive angles in y-down
        // space; in this flipped space the sign turns.
        path.arcTo(Q, -wedge.start, -(wedge.end - wedge.start));
        path.lineTo(centre);
        path.closeSubpath();
        painter.fillPath(path, element.color);
        const double q = element.value / positive.sum;
        // A single element filling the ring has no neighbour, so it gets no dividing line.
        if (q < 1.0) {
            painter.setPen(QPen(QColor(0, 0, 0), 1.0));
            painter.drawLine(centre + QPointF(r * cosDegrees(wedge.end), r * sinDegrees(wedge.end)), centre);
        }
    }
    painter.restore();

    // Value labels stand on the ring where they fit their wedge and clear the
    // others; the rest stand outside the ring, spread apart, with a leader line.
    const double labelRadius = (r - ri) * 0.5 + ri;
    std::vector<const Wedge *> bySize;
    for (const Wedge &wedge : wedges)
        bySize.push_back(&wedge);
    // The widest wedges choose their place first, so when two labels collide it is the smaller
    // wedge's that moves outside. Rectangles are therefore reported in this order, not in element
    // order.
    std::stable_sort(bySize.begin(), bySize.end(),
                     [](const Wedge *a, const Wedge *b) { return a->end - a->start > b->end - b->start; });
    std::vector<QRectF> inside;
    std::vector<PlacedLabel> outside;
    OLTextAttributes leftType = state.centerAttributes;
    OLTextAttributes rightType = state.centerAttributes;
    for (const Wedge *wedge : bySize) {
        const QString &text = chartElements.at(wedge->index).dataLabel;
        const QSizeF size = OLChartDrawing::measure(text, state.centerAttributes.font);
        if (size.isEmpty())
            continue;
        const double mid = (wedge->end - wedge->start) * 0.5 + wedge->start;
        const QPointF at = centre + QPointF(labelRadius * cosDegrees(mid), labelRadius * sinDegrees(mid));
        const QRectF box(at.x() - 0.5 * size.width(), at.y() - 0.5 * size.height(), size.width(), size.height());
        // The label's extent across the wedge against the wedge's width there.
        const double across = std::fabs(size.width() * sinDegrees(mid)) + std::fabs(size.height() * cosDegrees(mid));
        // Length of the wedge's arc through the middle of the ring: with a radius of 81.55, 30
        // degrees give 42.7 points, enough for the 40 above.
        const double room = labelRadius * radians(wedge->end - wedge->start);
        const bool clear = std::none_of(inside.begin(), inside.end(), [&](const QRectF &other) { return boxesOverlap(box, other); });
        if (across <= room && clear) {
            inside.push_back(box);
            OLTextAttributes exact = state.centerAttributes;
            exact.truncatesTail = false;
            // Half a point of extra width leaves room for rounding when the text is laid out.
            const QRectF drawn = OLChartDrawing::drawText(painter, text, box.adjusted(0.0, 0.0, 0.5, 0.0), exact);
            if (labelLocations && !drawn.isEmpty())
                labelLocations->append(drawn);
            continue;
        }
        PlacedLabel label;
        label.text = text;
        label.left = cosDegrees(mid) < 0.0;
        label.anchor = centre + QPointF(r * cosDegrees(mid), r * sinDegrees(mid));
        // Just outside the ring, the near side of the label towards its wedge.
        const QPointF out = centre + QPointF((r + 6.0) * cosDegrees(mid), (r + 6.0) * sinDegrees(mid));
        // Shifts the box by the direction it lies in. A label 16 high stands on its point at the
        // top of the ring (0), is centred on it at the sides (-8), and hangs below it at the
        // bottom (-16).
        const double lift = 0.5 * size.height() * (sinDegrees(mid) - 1.0);
        label.box = QRectF(label.left ? out.x() - size.width() : out.x(), out.y() + lift, size.width(), size.height());
        label.moved = true; // always tied to its wedge
        outside.push_back(label);
    }
    // Outside labels keep clear of the ring at whatever height they end up.
    const double clearance = r + 6.0;
    const auto hugRing = [&](const QRectF &box, bool left) {
        // The part of the label nearest to the centre's height decides, as the ring is widest
        // there. With a clearance of 100 and a nearest edge 60 above the centre, the label must
        // stand sqrt(10000 - 3600) = 80 to the side.
        const double nearest = std::clamp(centre.y(), box.top(), box.bottom()) - centre.y();
        // A label wholly above or below the ring needs no sideways distance and may start at the
        // centre line.
        const double dx = std::fabs(nearest) < clearance ? std::sqrt(clearance * clearance - nearest * nearest) : 0.0;
        return left ? centre.x() - dx - box.width() : centre.x() + dx;
    };
    separateLabels(outside, rect, leftType, rightType, hugRing);
    drawPlacedLabels(painter, outside, leftType, rightType, labelLocations);

    // Drawn again on top, as the wedges have covered the inner half of the first outline.
    if (positive.count > 0)
        strokeRing(painter);
}

// Places bars by the slide's measurements instead of fitting them to the picture: the maximum
// value spans the full width, and heights and distances come straight from the data. An empty
// element list returns the blank canvas.
OLChartImageData OLChartGenerator::horizontalChartImage(const QList<OLChartElement> &chartElements,
                                                        const std::shared_ptr<OLHorizontalChartData> &horizontalChartData)
{
    const DrawState state = drawState();
    const std::shared_ptr<OLHorizontalChartData> data =
        horizontalChartData ? horizontalChartData : std::make_shared<OLHorizontalChartData>();
    const QSizeF size = OLChartDrawing::boundedSize(data->size());
    OLChartImageData result;
    result.image = OLChartDrawing::makeCanvas(size);
    if (result.image.isNull() || chartElements.isEmpty())
        return result;

    // Without a positive maximum the bars get no width, but their labels are still drawn.
    const double scale = state.elementMaxValue > 0.0 ? size.width() / state.elementMaxValue : 0.0;
    QPainter painter(&result.image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    OLChartDrawing::beginYUp(painter, result.image.height());
    for (qsizetype i = 0; i < chartElements.size(); ++i) {
        const OLChartElement &element = chartElements.at(i);
        // Padding elements have no bar (their width would be negative).
        if (element.isPadding())
            continue;
        const double di = double(i);
        // The upper edge of bar i, counted down from the top of the picture. Skipped elements keep
        // their place because i still counts them. With a height of 300, top padding 10, bars of
        // 40 and padding 20, the first two edges are at 290 and 230.
        const double yi = size.height() - data->barHeight() * di - data->padding() * di - data->topPadding();
        drawHorizontalBar(painter, state, element.value * scale, data->barHeight(), element.color, element.dataLabel,
                          QPointF(0.0, yi));
    }
    painter.end();
    return result;
}

// `point` is the upper-left corner, so the bar extends downwards from it, unlike the vertical
// bars, which grow up from theirs.
void OLChartGenerator::drawHorizontalBar(QPainter &painter, const DrawState &state, double width, double height,
                                         const QColor &color, const QString &dataLabel, const QPointF &point) const
{
    const double x = point.x();
    const double y = point.y();
    const OLChartDrawing::Shading shade = OLChartDrawing::shading(color);
    OLChartDrawing::fillGradientDownwards(painter, QRectF(x, y - height, width, height), shade.light, shade.dark);

    OLTextAttributes attributes = state.leftAttributes;
    // The size is fixed and set on a copy, so neither the display font's size nor the shared
    // attributes matter here.
    attributes.font.setPointSizeF(12.0);
    const QSizeF labelSize = OLChartDrawing::measure(dataLabel, attributes.font);
    // The label starts ten points from the picture's left edge whatever the bar's length, so it
    // can run past the end of a short bar; it is centred on the bar's height.
    OLChartDrawing::drawText(
        painter, dataLabel,
        QRectF(10.0, (y - height) + (height - labelSize.height()) * 0.5, labelSize.width(), labelSize.height()), attributes);
}
