/*
 * Builds the results and questions that the chart tests feed to the generators and measures the
 * images that come back. The functions share no state: the builders return new objects, and the
 * helpers that scan an area clip it to the image first, so an area may reach past the edges.
 * Counting and averaging use the same colour test and therefore see the same pixels.
 */
#include "ChartTestSupport.h"

#include "BVDataObjects/DataObjects/Charts/OLChartColors.h"

#include <QDir>

#include <cmath>
#include <cstdlib>

namespace charttest {

std::shared_ptr<OLResults> makeResults(const std::vector<Row> &rows, qint64 responseCount)
{
    auto results = std::make_shared<OLResults>();
    results->setResponseCount(responseCount);
    for (const Row &row : rows)
        results->results().append(std::make_shared<OLResult>(row.name, row.bullet, row.count, row.correct));
    return results;
}

std::shared_ptr<TestQuestion> makeQuestion(OLChartColorType colorType, const QList<QColor> &definedColors,
                                           const QColor &definedLabelColor)
{
    auto question = std::make_shared<TestQuestion>();
    question->chartColors()->setColorType(colorType);
    question->chartColors()->setDefinedColors(definedColors);
    question->chartColors()->setDefinedLabelColor(definedLabelColor);
    return question;
}

QColor pixel(const QImage &image, int x, int y) { return image.pixelColor(x, y); }

// In an image 100 rows high, yUp 0.5 is row 99 and 99.5 is row 0. floor, unlike a plain cast,
// keeps values below zero outside: -0.5 gives row 100, not 99.
int rowOf(const QImage &image, double yUp) { return image.height() - 1 - int(std::floor(yUp)); }

// An area that misses the image holds no pixel to object to, so the answer is true.
bool isTransparent(const QImage &image, const QRect &area)
{
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

static bool near(QRgb p, const QColor &c, int tolerance)
{
    // Antialiased edge pixels are translucent and must not count as the solid colour.
    if (qAlpha(p) < 250)
        return false;
    return std::abs(qRed(p) - c.red()) <= tolerance && std::abs(qGreen(p) - c.green()) <= tolerance
           && std::abs(qBlue(p) - c.blue()) <= tolerance;
}

int countColor(const QImage &image, const QColor &color, const QRect &area, int tolerance)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const QRect r = area.intersected(argb.rect());
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (near(argb.pixel(x, y), color, tolerance))
                ++n;
    return n;
}

std::optional<QPointF> centroidOf(const QImage &image, const QColor &color, const QRect &area, int tolerance)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const QRect r = area.intersected(argb.rect());
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (near(argb.pixel(x, y), color, tolerance)) {
                sx += x;
                sy += y;
                ++n;
            }
    if (n == 0)
        return std::nullopt;
    // Averages pixel indices, not pixel centres: matches in columns 3 and 4 give 3.5.
    return QPointF(sx / n, sy / n);
}

QRect boundsWhere(const QImage &image, const QRect &area, const std::function<bool(QColor)> &match)
{
    const QRect r = area.intersected(image.rect());
    // Starts as a null rectangle, which united() ignores, and stays null without a match. Matches
    // at (3, 5) and (7, 6) give a box 5 wide and 2 high.
    QRect found;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (match(image.pixelColor(x, y)))
                found = found.united(QRect(x, y, 1, 1));
    return found;
}

QString outputFolder()
{
#ifdef BV_TEST_OUTPUT_DIR
    // The macro must be a string literal, because QStringLiteral pastes a prefix onto it.
    QString folder = QStringLiteral(BV_TEST_OUTPUT_DIR);
#else
    const QString folder = QDir::temp().filePath(QStringLiteral("bvcharts-output"));
#endif
    QDir().mkpath(folder);
    return folder;
}

} // namespace charttest
