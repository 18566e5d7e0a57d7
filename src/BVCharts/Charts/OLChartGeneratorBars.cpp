// Vertical bar charts of OLChartGenerator: flat 3D boxes (rectangular) and
// cylinders, in y-up picture coordinates.
#include "BVCharts/Charts/OLChartDrawing.h"
#include "BVCharts/Charts/OLChartGenerator.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {
// Sine and cosine of 45 degrees are equal, so this one factor gives both the rise and the sideways
// run of a turned axis label.
constexpr double kCos45 = 0.7071067811865475;

double sinDegrees(double degrees) { return std::sin(degrees * M_PI / 180.0); }

// The widest and tallest of the labels on one line.
QSizeF largestLabel(const QList<OLChartElement> &elements, const QFont &font, bool dataLabels)
{
    // Width and height are maximised apart, so the result may match no single label; an empty list
    // gives a zero size, which leaves no room for labels in the layout.
    double w = 0.0;
    double h = 0.0;
    for (const OLChartElement &element : elements) {
        const QSizeF size = OLChartDrawing::measure(dataLabels ? element.dataLabel : element.axisLabel, font);
        w = std::max(w, size.width());
        h = std::max(h, size.height());
    }
    return {w, h};
}
} // namespace

// Measures first and draws last: bar width, depth and gaps come from the picture's width, then the
// axis labels fix the band under the floor, and what height remains becomes the plot that values
// are scaled to. Drawing sits in one lambda so that the shadowed and the plain route paint the
// same thing. An empty element list returns the blank canvas.
OLChartImageData OLChartGenerator::barChartImage(const QList<OLChartElement> &chartElements, const QSizeF &overriddenSize,
                                                 bool includeCorrectImage)
{
    // One snapshot serves the whole drawing, so a setter called meanwhile from another thread
    // cannot mix old and new settings in one picture.
    const DrawState state = drawState();
    const QSizeF size = resolvedSize(overriddenSize);
    OLChartImageData result;
    result.image = OLChartDrawing::makeCanvas(size);
    const qsizetype n = chartElements.size();
    if (result.image.isNull() || n == 0)
        return result;

    const double W0 = size.width();
    const double H0 = size.height();
    const bool cylinders = state.chartType != OLChartType::rectangular;
    const bool hasCorrectImage = !state.correctIndicatorImage.isNull();
    const double c = state.correctImageSize;
    const double a = state.chartAngle;
    const double r = state.chartDepthRatio;
    const double dn = double(n);

    const double Wp = std::max(100.0, W0) - 10.0;
    // The strip for the correct-answer image is set aside whenever such an image is set, even if
    // includeCorrectImage is false, so the plot's height does not depend on that argument.
    const double Hp = std::max(100.0, H0) - (hasCorrectImage ? c : 0.0);
    const double baseY = 5.0 + (hasCorrectImage ? c : 0.0);

    double bw;
    if (cylinders) {
        bw = 0.4 * Wp / dn;
    } else if (a > 0.0) {
        // F is the width of a bar together with its depth, and the formula reduces to F / (1 + r).
        // With r = 1/3 and F = 120 the bar is 90 wide and its depth 30.
        const double F = 0.85 * Wp / dn;
        bw = F - F / ((1.0 + r) / r);
    } else {
        bw = 0.8 * Wp / dn;
    }
    if (state.screenSize) {
        // The clamp follows the screen, not the picture.
        const double S = state.screenSize->width();
        // On a screen 1920 points wide the bars stay between 38.4 and 288 points, whatever the
        // share of the picture worked out above.
        if (bw < 0.02 * S)
            bw = 0.02 * S;
        if (bw > 0.15 * S)
            bw = 0.15 * S;
    }

    const double depth = a > 0.0 ? r * bw : 0.0;
    // This is the law of sines in a right triangle: the angles add up so that the divisor is the
    // sine of 90 degrees, which leaves dx = depth * cos(a) and dy = depth * sin(a). A depth of 30
    // at 35 degrees shifts the back face by about 24.6 right and 17.2 up.
    const double divisor = sinDegrees(180.0 - a - (90.0 - a));
    const double dx = a > 0.0 ? depth * sinDegrees(90.0 - a) / divisor : 0.0;
    const double dy = a > 0.0 ? depth * sinDegrees(a) / divisor : 0.0;
    const double dxp = a > 0.0 ? dx : 0.0;
    const double dyp = a > 0.0 ? dy : 0.0;
    // The last bar's back face reaches past its front by dx, so that much width is kept free at
    // the right.
    const double Wq = a > 0.0 ? Wp - (std::fabs(dx) + 2.0) : Wp;
    // The gap lies on both sides of a bar, making its slot bw + 2 * gap. With Wq = 700 and four
    // bars of 100 the gap is 37.5 and the four slots of 175 fill the width. Bars that already fill
    // it get no gap.
    double gap = Wq > dn * bw ? (Wq - dn * bw) / (2.0 * dn) : 0.0;
    double x0 = 5.0;

    const QSizeF axisMax = largestLabel(chartElements, state.rightAttributes.font, false);
    const double maxAxisW = axisMax.width();
    const double maxAxisH = axisMax.height();

    // Labels stay level when the widest fits its bar or when turning is switched off; one decision
    // holds for the whole row.
    const bool levelLabels = bw >= maxAxisW || !state.drawsAngledAxisLabels;
    double band = 0.0;
    double levelWidth = 0.0;
    double k = 0.0;
    double m = 0.0;
    double t = 0.0;
    auto turnedHeight = [&](double width) { return kCos45 * width + k; };
    if (levelLabels) {
        band = maxAxisH;
        levelWidth = a > 0.0 ? dx + bw + gap / 2.0 : bw + gap;
    } else {
        // The share of the label's line height in its turned height: maxAxisH times the sine of 45
        // degrees.
        k = std::sqrt(maxAxisH * maxAxisH * 0.5);
        m = maxAxisW;
        const double limit = 0.5 * (Hp - 5.0);
        // Shorten the label one point at a time until its turned height fits;
        // whole steps are skipped at once for very long labels (exact, as m
        // loses whole points only).
        if (m > 0.0 && std::fabs(turnedHeight(m)) > limit) {
            // With a turned height of 300 and a limit of 200, 100 / 0.7071 is 141.4, so 140 points
            // go at once and the loop below takes the last two. Stopping one step early leaves the
            // exact end to the loop, and the floor of m keeps the length from going negative.
            const double skip = std::floor((turnedHeight(m) - limit) / kCos45) - 1.0;
            if (skip > 0.0)
                m -= std::min(skip, std::floor(m));
        }
        while (m > 0.0 && std::fabs(turnedHeight(m)) > limit)
            m -= 1.0;
        // Offset from a bar's left edge to the left end of its turned label, chosen so that the
        // label's right end comes under the middle of the bar and its depth. It is negative for
        // labels longer than that.
        t = (dxp + bw) * 0.5 - turnedHeight(m);
        x0 = 5.0;
        if (gap > 0.0 && t + x0 + gap < 0.0) {
            // The free space beside the bars moves to the left margin so that
            // the first label fits.
            const double g = std::max(0.0, (Wq - dn * bw + t + gap) / (2.0 * dn));
            // What the gaps lose is added to the margin, so the row of slots still ends at the
            // same right edge. With 300 free points, four bars and t = -120, the gap drops from
            // 37.5 to 27.2 and x0 grows from 5 to 87.5.
            x0 = (gap - g) * 2.0 * dn + 5.0;
            gap = g;
        }
        // If moving the bars was not enough, the labels get shorter; each point removed brings the
        // left end in by about 0.71. The 5.3 points still missing in the example above take eight
        // steps.
        if (m > 0.0 && t + x0 + gap < 0.0) {
            do {
                m -= 1.0;
                t = (dxp + bw) * 0.5 - turnedHeight(m);
            } while (!(m <= 0.0 || x0 + t + gap >= 0.0));
        }
        // Taken after the last shortening, since the floor's height must match the final label
        // length.
        band = std::fabs(turnedHeight(m));
    }

    const double yAxis = baseY + band;
    const QSizeF dataMax = largestLabel(chartElements, state.centerAttributes.font, true);
    const double maxDataW = dataMax.width();
    const double maxDataH = dataMax.height();
    // Centres the value label's box on the bar; for boxes the depth counts as part of the width,
    // for cylinders it does not.
    const double o = cylinders ? 0.5 * bw - 0.5 * maxDataW : (dxp + bw) * 0.5 - 0.5 * maxDataW;
    // Room above the tallest bar for its receding top face plus two points. As bars start one
    // point above the floor, a label of full line height over a full-height bar ends one point
    // below the picture's upper edge.
    const double rim = a > 0.0 ? std::fabs(dy) + 2.0 : 2.0;
    const double plotH = std::max(0.0, (Hp - 5.0) - band - std::fabs(maxDataH) - rim);
    // A maximum of zero or less gives scale 0, so the bars come out flat and nothing is divided by
    // zero.
    const double scale = state.elementMaxValue > 0.0 ? plotH / state.elementMaxValue : 0.0;
    auto barX = [&](qsizetype i) { return x0 + gap + double(i) * (bw + 2.0 * gap); };

    QList<QRectF> locations;
    QList<QRectF> labelLocations;
    // Labels that drew nothing leave no rectangle, so positions in this list need not match
    // element positions.
    auto keepLabel = [&](const QRectF &drawn) {
        if (!drawn.isEmpty())
            labelLocations.append(drawn);
    };
    auto drawAll = [&](QPainter &p) {
        // Floor.
        if (state.drawsHorizontalAxis) {
            const double len = dn * (bw + 2.0 * gap);
            p.setBrush(Qt::NoBrush);
            if (a == 0.0) {
                p.setPen(QPen(QColor::fromRgbF(2.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f), 1.0));
                p.drawLine(QPointF(x0, yAxis), QPointF(x0 + len, yAxis));
            } else {
                // The floor runs four points deeper than the bars, so a strip of it shows behind
                // them.
                const double dxA = (4.0 + depth) * sinDegrees(90.0 - a) / sinDegrees(90.0);
                const double dyA = (4.0 + depth) * sinDegrees(a) / sinDegrees(90.0);
                QPainterPath floor;
                floor.moveTo(x0, yAxis);
                floor.lineTo(x0 + len, yAxis);
                if (cylinders) {
                    // Under cylinders the floor narrows towards the back from both sides, while
                    // under boxes it is a parallelogram leaning with their depth.
                    const double v = 0.1 * bw;
                    floor.lineTo(x0 + len - std::fabs(dxA), yAxis + dyA + v);
                    floor.lineTo(x0 + dxA, yAxis + dyA + v);
                } else {
                    floor.lineTo(x0 + dxA + len, yAxis + dyA);
                    floor.lineTo(x0 + dxA, yAxis + dyA);
                }
                floor.closeSubpath();
                p.setPen(QPen(Qt::black, 1.0));
                p.drawPath(floor);
            }
        }

        // Bars; padding elements keep their slot but draw nothing.
        for (qsizetype i = 0; i < n; ++i) {
            const OLChartElement &element = chartElements.at(i);
            // Written as a negated comparison so that a value that is not a number is skipped too.
            // Skipped elements add no rectangle, so answerLocations can be shorter than the
            // element list.
            if (!(element.value > -1.0))
                continue;
            locations.append(
                drawChartBar(p, state, element.value * scale, bw, element.color, QPointF(barX(i), yAxis + 1.0), a, depth));
        }

        // Answer labels, level or turned by 45 degrees.
        for (qsizetype i = 0; i < n; ++i) {
            const QString &label = chartElements.at(i).axisLabel;
            if (label.isEmpty())
                continue;
            if (levelLabels) {
                OLChartDrawing::drawText(p, label,
                                         QRectF(barX(i) - (levelWidth - bw) / 2.0, yAxis - maxAxisH, levelWidth, maxAxisH),
                                         state.centerAttributes);
            } else {
                p.save();
                // The origin is the text box's lower-left corner. Turning swings the upper-left
                // corner k to the left, which the added k makes up for; the upper-right corner
                // then just touches the floor line.
                p.translate(x0 + double(i) * bw + 2.0 * double(i) * gap + t + gap + k, yAxis - turnedHeight(m));
                p.rotate(45.0); // counter-clockwise in y-up space
                OLChartDrawing::drawText(p, label, QRectF(0.0, 0.0, m, maxAxisH), state.rightAttributes);
                p.restore();
            }
        }

        // Value labels.
        OLTextAttributes valueAttributes = state.centerAttributes;
        // Cylinder labels lose 1.75 points for each element: 24 points with six elements gives
        // 13.5. A font sized in pixels reports a negative point size and is left as it is.
        if (cylinders && state.displayFont.pointSizeF() > 0.0) {
            const float shrunk = float(state.displayFont.pointSizeF()) - 1.75f * float(n);
            valueAttributes.font.setPointSizeF(std::max(1.0f, shrunk));
        }
        // Neighbouring labels never touch: the widest fits one bar's slot.
        QString widest;
        double widestWidth = -1.0;
        for (const OLChartElement &element : chartElements) {
            const double width = OLChartDrawing::measure(element.dataLabel, valueAttributes.font).width();
            if (width > widestWidth) {
                widestWidth = width;
                widest = element.dataLabel;
            }
        }
        valueAttributes.font = OLChartDrawing::fittingFont(valueAttributes.font, widest, bw + 2.0 * gap - 4.0, 1.0);
        // A smaller type sits on its bar rather than at the top of the tallest line.
        const double labelH = std::min(maxDataH, OLChartDrawing::measure(widest, valueAttributes.font).height());
        for (qsizetype i = 0; i < n; ++i) {
            const OLChartElement &element = chartElements.at(i);
            const double labelX = barX(i) + o;
            if (state.alignsDataLabelsAtTop) {
                // Above the top face of the tallest bar.
                keepLabel(OLChartDrawing::drawText(
                    p, element.dataLabel, QRectF(labelX, yAxis + 1.0 + plotH + dyp, maxDataW, labelH), valueAttributes));
                continue;
            }
            const double h = element.value * scale;
            // Boxes too keep their label above the top face, which rises by the depth.
            double yOff = h + dyp;
            // A zero value is drawn as a disc 0.3 * bw high, so its label starts at 0.32 * bw to
            // clear it.
            if (cylinders && h == 0.0)
                yOff = 0.32 * bw;
            keepLabel(OLChartDrawing::drawText(p, element.dataLabel, QRectF(labelX, yAxis + 1.0 + yOff, maxDataW, labelH),
                                               valueAttributes));
            // The image stands in the strip from 0 to c, centred under the value label, and the
            // axis label band starts five points above it.
            if (includeCorrectImage && element.correct && hasCorrectImage)
                OLChartDrawing::drawImage(p, state.correctIndicatorImage, QRectF(labelX + (maxDataW - c) / 2.0, 0.0, c, c));
        }
    };

    QPainter painter(&result.image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    OLChartDrawing::beginYUp(painter, result.image.height());
    if (state.drawsShadow)
        OLChartDrawing::drawWithShadow(painter, result.image.size(), 4.0, QPointF(0.0, -3.0), QColor::fromRgbF(0.5f, 0.5f, 0.5f),
                                       drawAll);
    else
        drawAll(painter);
    painter.end();
    result.answerLocations = locations;
    result.valueLabelLocations = labelLocations;
    return result;
}

// Draws one bar with its front lower-left corner at `point` and returns its rectangle from there:
// for a box it takes in the depth, for a disc it is the disc's height rather than the value's. The
// stroke's width is not counted.
QRectF OLChartGenerator::drawChartBar(QPainter &painter, const DrawState &state, double height, double width, const QColor &color,
                                      const QPointF &point, double angle, double distance) const
{
    const double h = height;
    const double w = width;
    const double x = point.x();
    const double y = point.y();
    double bx = x;
    double by = y;
    if (angle != 0.0 && distance != 0.0) {
        bx = x + distance * sinDegrees(90.0 - angle) / sinDegrees(90.0);
        by = y + distance * sinDegrees(angle) / sinDegrees(90.0);
    }

    QPainterPath outline;
    QPainterPath edges; // extra strokes of a box's top face and front edge
    double lineWidth = 1.0;
    QSizeF rectSize;
    QSizeF gradientSize;
    if (state.chartType != OLChartType::rectangular) {
        // Height of the control points that bend the ends of a cylinder. A bar 100 wide gives 15,
        // so a body with straight sides needs a height of at least 30.
        const double e = double(float(0.15 * w));
        outline.moveTo(x, y + e);
        outline.cubicTo(QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + e));
        if (h > 0.0 && !(h < 2.0 * e)) {
            lineWidth = 3.0;
            outline.lineTo(x + w, y + h - e);
            outline.cubicTo(QPointF(x + w, y + h), QPointF(x, y + h), QPointF(x, y + h - e));
            outline.lineTo(x, y + e);
            rectSize = QSizeF(w, h);
        } else {
            // Too short for a body: a flat disc.
            if (h > 0.0)
                lineWidth = 3.0;
            outline.cubicTo(QPointF(x + w, y + 2.0 * e), QPointF(x, y + 2.0 * e), QPointF(x, y + e));
            outline.lineTo(x, y + e);
            rectSize = QSizeF(w, 2.0 * e);
        }
        gradientSize = rectSize;
    } else {
        outline.moveTo(x, y);
        if (bx == x && by == y) {
            outline.lineTo(x + w, y);
            if (h > 0.0) {
                outline.lineTo(x + w, y + h);
                outline.lineTo(x, y + h);
                outline.lineTo(x, y);
            }
            rectSize = QSizeF(w, h);
        } else {
            outline.lineTo(x + w, y);
            outline.lineTo(bx + w, by);
            outline.lineTo(bx + w, by + h);
            outline.lineTo(bx, by + h);
            outline.lineTo(x, y + h);
            outline.lineTo(x, y);
            // The outline follows the silhouette only, so the front face's upper and right edges
            // need strokes of their own.
            edges.moveTo(x, y + h);
            edges.lineTo(x + w, y + h);
            edges.lineTo(bx + w, by + h);
            edges.moveTo(x + w, y + h);
            edges.lineTo(x + w, y);
            rectSize = QSizeF(w + (bx - x), h + (by - y));
        }
        gradientSize = QSizeF(w + std::fabs(bx - x), h + (by - y));
    }
    outline.closeSubpath();

    // A white ground keeps the floor behind from showing through wherever the gradient is not
    // opaque.
    painter.fillPath(outline, Qt::white);

    const std::optional<OLChartDrawing::HSB> components = OLChartDrawing::hsb(color);
    const OLChartDrawing::Shading shade = OLChartDrawing::shading(color);
    // The clip ends before the outline is stroked; otherwise the outer half of the line would be
    // cut away.
    painter.save();
    painter.setClipPath(outline, Qt::IntersectClip);
    OLChartDrawing::fillGradientDownwards(painter, QRectF(QPointF(x, y), gradientSize), shade.light, shade.dark);
    painter.restore();

    // Dark bars get a white outline to keep their edges visible; a colour without components
    // counts as dark.
    const double brightness = components ? components->brightness : 0.0;
    const QPen pen(brightness > 0.3 ? Qt::black : Qt::white, lineWidth);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
    if (!edges.isEmpty())
        painter.drawPath(edges);
    return QRectF(QPointF(x, y), rectSize);
}
