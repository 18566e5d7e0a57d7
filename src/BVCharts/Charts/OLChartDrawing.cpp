/*
 * Offers drawing helpers for charts laid out with y pointing up, while Qt's images have y pointing
 * down. makeCanvas() gives an image on which a point is a pixel, and beginYUp() flips its painter.
 * The text and image helpers expect that flipped painter and turn it back locally so that their
 * content stands upright. Shadows are made by drawing into a separate layer, blurring its alpha
 * and painting both onto the target.
 */
#include "BVCharts/Charts/OLChartDrawing.h"

#include <QFontMetricsF>
#include <QLinearGradient>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// 72 / 0.0254 is 2834.6, rounded up.
constexpr int kDotsPerMeter72 = 2835; // 72 dots per inch

// One horizontal and one vertical pass of a running-sum box blur over the alpha
// channel of a premultiplied image, radius r.
void boxBlurAlpha(std::vector<float> &alpha, int w, int h, int r)
{
    if (r <= 0 || w <= 0 || h <= 0)
        return;
    std::vector<float> tmp(alpha.size());
    // The window is 2r + 1 pixels wide, so r = 2 divides by 5. The divisor stays the same at the
    // borders, where pixels outside the image count as transparent.
    const float norm = 1.0f / float(2 * r + 1);
    for (int y = 0; y < h; ++y) {
        const float *row = alpha.data() + size_t(y) * size_t(w);
        float *out = tmp.data() + size_t(y) * size_t(w);
        float sum = 0.0f;
        // The starting sum covers the window around x = 0, which is columns 0 to r. The test
        // against w matters when the image is narrower than that.
        for (int k = 0; k <= r && k < w; ++k)
            sum += row[k];
        for (int x = 0; x < w; ++x) {
            out[x] = sum * norm;
            // Moves the window one pixel on. With r = 2 and x = 5 the sum covers 3 to 7, so adding
            // 8 and dropping 3 gives the sum for x = 6. The cost per pixel does not depend on r.
            const int add = x + r + 1;
            const int sub = x - r;
            if (add < w)
                sum += row[add];
            if (sub >= 0)
                sum -= row[sub];
        }
    }
    // The vertical pass reads tmp and writes to alpha, so the result ends up in the caller's
    // buffer.
    for (int x = 0; x < w; ++x) {
        float sum = 0.0f;
        for (int k = 0; k <= r && k < h; ++k)
            sum += tmp[size_t(k) * size_t(w) + size_t(x)];
        for (int y = 0; y < h; ++y) {
            alpha[size_t(y) * size_t(w) + size_t(x)] = sum * norm;
            const int add = y + r + 1;
            const int sub = y - r;
            if (add < h)
                sum += tmp[size_t(add) * size_t(w) + size_t(x)];
            if (sub >= 0)
                sum -= tmp[size_t(sub) * size_t(w) + size_t(x)];
        }
    }
}
} // namespace

QSize OLChartDrawing::pixelSize(const QSizeF &points)
{
    auto side = [](double v) {
        // NaN, infinity, zero and negative lengths all become 0, which marks the size as not
        // drawable.
        if (!std::isfinite(v) || v <= 0.0)
            return 0;
        // A part of a pixel takes a whole one: 100.2 gives 101. The small subtraction keeps
        // rounding noise such as 100.0000000001 at 100. The limit is applied before the
        // conversion, so a huge value can't overflow int.
        return int(std::min<double>(maxImageSide, std::ceil(v - 1e-9)));
    };
    return {side(points.width()), side(points.height())};
}

bool OLChartDrawing::isDrawableSize(const QSizeF &points)
{
    const QSize px = pixelSize(points);
    return px.width() > 0 && px.height() > 0;
}

QSizeF OLChartDrawing::boundedSize(const QSizeF &points)
{
    // Only large sides are cut. Negative and NaN values pass through, and pixelSize() turns those
    // into 0.
    return {std::min<double>(points.width(), maxImageSide), std::min<double>(points.height(), maxImageSide)};
}

QImage OLChartDrawing::makeCanvas(const QSizeF &points)
{
    const QSize px = pixelSize(points);
    // Callers get a null image both for an undrawable size and when the allocation fails, so one
    // isNull() test covers the two.
    if (px.isEmpty())
        return {};
    QImage image(px, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    // A new QImage has undefined contents and must be cleared before anything is blended onto it.
    image.fill(Qt::transparent);
    image.setDotsPerMeterX(kDotsPerMeter72);
    image.setDotsPerMeterY(kDotsPerMeter72);
    return image;
}

void OLChartDrawing::beginYUp(QPainter &painter, double height)
{
    // The order matters: moving first and then flipping maps y to height - y, so with a height of
    // 100 a point at y = 30 lands on row 70.
    painter.translate(0.0, height);
    painter.scale(1.0, -1.0);
}

QString OLChartDrawing::singleLine(const QString &text)
{
    // Looks for a break first so that ordinary text is returned without being copied.
    const bool breaks = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
    });
    if (!breaks)
        return text;
    QString line = text;
    for (QChar &c : line) {
        const char16_t u = c.unicode();
        // Each break becomes one blank and the length stays the same; a carriage return with a
        // line feed gives two blanks.
        if ((u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029)
            c = QLatin1Char(' ');
    }
    return line;
}

QSizeF OLChartDrawing::measure(const QString &text, const QFont &font)
{
    if (text.isEmpty())
        return {0.0, 0.0};
    // Measured against a 72-dpi canvas so that points are pixels.
    static const QImage probe = makeCanvas(QSizeF(1, 1));
    const QFontMetricsF metrics(font, &probe);
    // Measured in the one-line form that drawText() and drawTextAtPoint() paint, so the sizes
    // agree.
    return {metrics.horizontalAdvance(singleLine(text)), metrics.height()};
}

QFont OLChartDrawing::fittingFont(const QFont &font, const QString &text, double width, double smallest)
{
    QFont fitted = font;
    const double size = font.pointSizeF();
    const double wide = measure(text, font).width();
    // Written as negations so that NaN also leads out here. A font set in pixels has a point size
    // of -1 and is returned unchanged, as is one that already fits.
    if (!(size > 0.0) || !(wide > width) || !(width > 0.0))
        return fitted;
    // Widths grow about linearly with the size; one more step absorbs hinting.
    double next = std::max(smallest, std::floor(size * width / wide * 2.0) / 2.0);
    // The estimate is rounded down to half points: size 20 with text 150 wide and room for 100
    // gives 13.33, so 13.
    fitted.setPointSizeF(next);
    // Steps down by half a point until the text fits. At the smallest size it stops even if the
    // text is still too wide, so the caller may need to truncate it.
    while (next > smallest && measure(text, fitted).width() > width) {
        next = std::max(smallest, next - 0.5);
        fitted.setPointSizeF(next);
    }
    return fitted;
}

QRectF OLChartDrawing::drawText(QPainter &painter, const QString &text, const QRectF &rect, const OLTextAttributes &attributes)
{
    // A width of NaN fails the comparison and is caught with the empty ones. The height need only
    // be finite, since it serves just to find the top edge.
    if (text.isEmpty() || !(rect.width() > 0.0) || !std::isfinite(rect.x()) || !std::isfinite(rect.y())
        || !std::isfinite(rect.width()) || !std::isfinite(rect.height()))
        return {};
    const QFontMetricsF metrics(attributes.font, painter.device());
    QString line = singleLine(text);
    if (attributes.truncatesTail)
        line = metrics.elidedText(line, Qt::ElideRight, rect.width());
    if (line.isEmpty())
        return {};
    painter.save();
    // Moves the origin to the rectangle's top left corner and turns y down again; under the
    // flipped painter the glyphs would appear upside down.
    painter.translate(rect.x(), rect.y() + rect.height());
    painter.scale(1.0, -1.0);
    painter.setFont(attributes.font);
    painter.setPen(attributes.color);
    const double width = metrics.horizontalAdvance(line);
    double x = 0.0;
    // Text wider than the rectangle gets a negative x here and sticks out equally on both sides.
    if (attributes.alignment & Qt::AlignHCenter)
        x = (rect.width() - width) * 0.5;
    else if (attributes.alignment & Qt::AlignRight)
        x = rect.width() - width;
    // Qt places text by its baseline, which lies one ascent below the top.
    painter.drawText(QPointF(x, metrics.ascent()), line);
    painter.restore();
    // The result is in the caller's y-up coordinates, with the text hanging from the top edge: y =
    // 10, height 40 and a text height of 15 give y = 35.
    return QRectF(rect.x() + x, rect.y() + rect.height() - metrics.height(), width, metrics.height());
}

void OLChartDrawing::drawTextAtPoint(QPainter &painter, const QString &text, const QPointF &point, const QFont &font,
                                     const QColor &color)
{
    if (text.isEmpty() || !std::isfinite(point.x()) || !std::isfinite(point.y()))
        return;
    const QFontMetricsF metrics(font, painter.device());
    painter.save();
    painter.translate(point.x(), point.y());
    painter.scale(1.0, -1.0);
    painter.setFont(font);
    painter.setPen(color);
    // Raises the baseline by the descent, so that the given point is the lower left corner of the
    // text's box and not a point on the baseline.
    painter.drawText(QPointF(0.0, -metrics.descent()), singleLine(text));
    painter.restore();
}

void OLChartDrawing::drawImage(QPainter &painter, const QImage &image, const QRectF &rect)
{
    if (image.isNull() || rect.isEmpty())
        return;
    painter.save();
    // The same local flip as for text, so that the image's first row lies at the top of the
    // rectangle.
    painter.translate(rect.x(), rect.y() + rect.height());
    painter.scale(1.0, -1.0);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0.0, 0.0, rect.width(), rect.height()), image);
    painter.restore();
}

std::optional<OLChartDrawing::HSB> OLChartDrawing::hsb(const QColor &color)
{
    if (!color.isValid())
        return std::nullopt;
    const QColor hsv = color.toHsv();
    HSB out;
    const float hue = hsv.hsvHueF();
    // Qt reports a hue of -1 for greys, which have none; 0 stands in so that the value can be used
    // to build a colour.
    out.hue = hue < 0.0f ? 0.0 : double(hue);
    out.saturation = hsv.hsvSaturationF();
    out.brightness = hsv.valueF();
    out.alpha = hsv.alphaF();
    return out;
}

OLChartDrawing::Shading OLChartDrawing::shading(const QColor &color)
{
    const HSB c = hsb(color).value_or(HSB{});
    Shading s;
    s.brightness = c.brightness;
    // Light is paler and brighter, dark is stronger and dimmer: saturation 0.5 and brightness 0.6
    // give 0.3 and 0.9 for light, 0.7 and 0.45 for dark.
    const double lightS = std::max(0.0, c.saturation - 0.2);
    const double lightB = std::min(1.0, c.brightness + 0.3);
    const double darkS = c.saturation > 0.04 ? std::min(1.0, c.saturation + 0.2) : 0.0;
    const double darkB = std::max(0.0, c.brightness - 0.15);
    s.light = QColor::fromHsvF(float(c.hue), float(lightS), float(lightB), float(c.alpha));
    s.dark = QColor::fromHsvF(float(c.hue), float(darkS), float(darkB), float(c.alpha));
    return s;
}

void OLChartDrawing::fillGradientDownwards(QPainter &painter, const QRectF &rect, const QColor &light, const QColor &dark)
{
    if (!(rect.width() > 0.0) || !(rect.height() > 0.0))
        return;
    // With y pointing up, the larger y is the top, so the gradient starts there with the light
    // colour.
    QLinearGradient gradient(QPointF(rect.x(), rect.y() + rect.height()), QPointF(rect.x(), rect.y()));
    gradient.setColorAt(0.0, light);
    gradient.setColorAt(1.0, dark);
    painter.fillRect(rect, gradient);
}

void OLChartDrawing::drawWithShadow(QPainter &target, const QSize &size, double blurRadius, const QPointF &yUpOffset,
                                    const QColor &color, const std::function<void(QPainter &)> &draw)
{
    if (size.isEmpty())
        return;
    // Multiplied as 64-bit so that two large sides can't overflow. Above the limit the content is
    // still drawn, just without its shadow.
    if (qint64(size.width()) * size.height() > maxShadowPixels) {
        draw(target);
        return;
    }
    QImage layer(size, QImage::Format_ARGB32_Premultiplied);
    QImage shadow(size, QImage::Format_ARGB32_Premultiplied);
    // If memory is short, the shadow is dropped and the content kept.
    if (layer.isNull() || shadow.isNull()) {
        draw(target);
        return;
    }
    layer.fill(Qt::transparent);
    layer.setDotsPerMeterX(kDotsPerMeter72);
    layer.setDotsPerMeterY(kDotsPerMeter72);
    {
        QPainter p(&layer);
        p.setRenderHints(target.renderHints());
        // The layer takes over the target's transform, so draw() can use the same coordinates as
        // on the target itself.
        p.setTransform(target.transform());
        draw(p);
    }

    // The shadow: the layer's coverage, blurred, in the shadow colour.
    const int w = layer.width();
    const int h = layer.height();
    std::vector<float> alpha(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(layer.constScanLine(y));
        for (int x = 0; x < w; ++x)
            alpha[size_t(y) * size_t(w) + size_t(x)] = float(qAlpha(row[x])) / 255.0f;
    }
    // Three box passes approximate a Gaussian of sigma blurRadius / 2.
    const int r = std::max(0, int(std::lround(blurRadius / 2.0)));
    // A blur radius of 6 gives r = 3, a window of 7 pixels, and three passes spread the edge by up
    // to 9 pixels.
    for (int pass = 0; pass < 3; ++pass)
        boxBlurAlpha(alpha, w, h, r);
    const double ca = color.alphaF();
    for (int y = 0; y < h; ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(shadow.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // The running sums gather small rounding errors that can leave the range slightly,
            // hence the clamp.
            const double a = std::clamp(double(alpha[size_t(y) * size_t(w) + size_t(x)]) * ca, 0.0, 1.0);
            // The format is premultiplied, so each colour channel must be scaled by the alpha.
            row[x] = qRgba(int(color.red() * a), int(color.green() * a), int(color.blue() * a), int(a * 255.0));
        }
    }

    target.save();
    // Both layers are already in device pixels; with the transform still active they would be
    // flipped and moved a second time.
    target.resetTransform();
    target.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The offset is given with y up, so its sign is turned: -3 puts the shadow 3 pixels lower. The
    // shadow goes first so that the content covers it.
    target.drawImage(QPointF(yUpOffset.x(), -yUpOffset.y()), shadow);
    target.drawImage(QPointF(0.0, 0.0), layer);
    target.restore();
}
