/*
 * Draws a question's response points and correct areas on a transparent canvas the size of its
 * picture, and offers that plot as an image, as a PNG file or laid over the picture itself.
 * hotSpotPlot does the drawing and the other two outputs are built on it. A missing question or
 * picture becomes an empty size, which ends a call at the null canvas before the question is
 * touched again. The output folder is the one piece of state a generator holds; load must set it
 * before hotSpotPlotFile can write.
 */
#include "BVCharts/Charts/OLHotSpotPlotGenerator.h"

#include "BVCharts/Charts/OLChartDrawing.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotQuestion.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotRectangleShape.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLImageValidator.h"
#include "BVDataObjects/Extensions/OLColor.h"
#include "BVDataObjects/Extensions/OLImage.h"
#include "BVDataObjects/Extensions/OLString.h"
#include "BVDataObjects/Logger/OLLogger.h"

#include "platform/OLSharedInstance.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QSet>

#include <array>
#include <atomic>
#include <cmath>

namespace {
const QString kComponent = QStringLiteral("OLHotSpotPlotGenerator");

OLSharedInstance<OLHotSpotPlotGenerator> &sharedSlot()
{
    static auto *slot = new OLSharedInstance<OLHotSpotPlotGenerator>;
    return *slot;
}

// Draws the response discs: a filled circle of diameter d outlined d/8 wide.
// With many points each disc is stamped from a small picture drawn once per
// colour and quarter-pixel offset, which looks the same and is far quicker
// than stroking thousands of antialiased paths.
class DiscPainter {
public:
    // count is the number of points about to be drawn; below 64, or for discs whose extent passes
    // 256 pixels, no stamps are made and draw strokes the path itself.
    DiscPainter(double diameter, const QColor &border, const std::array<QColor, 3> &fills, qsizetype count)
        : m_diameter(diameter), m_border(border), m_fills(fills)
    {
        // The outline straddles the circle, d/16 of it outside at either end, hence d × 1.125; the
        // 2 leaves room for antialiasing. A diameter of 16 gives an extent of 20 and a side of 21.
        const double extent = diameter * 1.125 + 2.0;
        m_stamped = count >= kStampFrom && extent <= kLargestStamp;
        if (!m_stamped)
            return;
        m_side = int(std::ceil(extent)) + 1;
        for (int fill = 0; fill < 3; ++fill)
            for (int phase = 0; phase < kPhases * kPhases; ++phase) {
                QImage stamp(m_side, m_side, QImage::Format_ARGB32_Premultiplied);
                stamp.fill(Qt::transparent);
                QPainter p(&stamp);
                p.setRenderHint(QPainter::Antialiasing);
                const int column = phase % kPhases;
                const int row = phase / kPhases;
                // The offset reaches 0.75 at most and the side leaves room for it: with diameter
                // 16 the outer radius is 9 and the centre at most 11.25, so the disc ends at 20.25
                // of 21 pixels.
                const QPointF centre(m_side / 2.0 + double(column) / kPhases, m_side / 2.0 + double(row) / kPhases);
                paintDisc(p, centre, fill);
                p.end();
                m_stamps[size_t(fill)][size_t(phase)] = stamp;
            }
    }

    void draw(QPainter &painter, const QPointF &centre, int fill) const
    {
        if (!m_stamped) {
            paintDisc(painter, centre, fill);
            return;
        }
        // The stamp's centre sits at (side/2 + phase) inside it.
        const double ox = centre.x() - m_side / 2.0;
        const double oy = centre.y() - m_side / 2.0;
        // Keeps the conversions to int below in range; converting a double that does not fit an
        // int is undefined.
        if (std::fabs(ox) > 1e7 || std::fabs(oy) > 1e7)
            return; // far outside any picture
        // Splits the stamp's corner into a whole pixel and the nearest quarter: side 21 and centre
        // 100.3 give 89.8, so pixel 89 and phase 3, which puts the disc at 100.25. The error stays
        // within an eighth of a pixel.
        const double fx = std::floor(ox);
        const double fy = std::floor(oy);
        int px = int(std::lround((ox - fx) * kPhases));
        int py = int(std::lround((oy - fy) * kPhases));
        int x = int(fx), y = int(fy);
        // A fraction of 0.875 or more rounds up to phase 4, which has no stamp and equals phase 0
        // of the next pixel.
        if (px == kPhases) {
            px = 0;
            ++x;
        }
        if (py == kPhases) {
            py = 0;
            ++y;
        }
        painter.drawImage(QPoint(x, y), m_stamps[size_t(fill)][size_t(py) * kPhases + size_t(px)]);
    }

private:
    static constexpr int kPhases = 4;
    static constexpr qsizetype kStampFrom = 64;
    static constexpr double kLargestStamp = 256.0;

    void paintDisc(QPainter &p, const QPointF &centre, int fill) const
    {
        p.setPen(QPen(m_border, m_diameter / 8.0));
        p.setBrush(m_fills[size_t(fill)]);
        p.drawEllipse(QRectF(centre.x() - m_diameter / 2.0, centre.y() - m_diameter / 2.0, m_diameter, m_diameter));
    }

    double m_diameter;
    QColor m_border;
    std::array<QColor, 3> m_fills;
    bool m_stamped = false;
    int m_side = 0;
    std::array<std::array<QImage, kPhases * kPhases>, 3> m_stamps;
};

// The question's picture at its own pixel size, which the plot is laid out on. The path may
// come from a presentation, so decoding keeps to the image validator's bounds (bitmap
// formats only, no huge files or pixel counts) without its scaling and re-encoding.
QImage loadPicture(const QString &path)
{
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > OLImageValidator::kMaxSourceFileBytes)
        return {};
    static const QSet<QByteArray> formats = {"png", "jpeg", "jpg", "gif", "bmp", "tif", "tiff", "webp", "ico", "cur"};
    QImageReader reader(path);
    if (!reader.canRead() || !formats.contains(reader.format().toLower()))
        return {};
    // Some formats cannot tell their size up front and give an invalid one; those pass here and
    // are held by the allocation limit, in megabytes, below. The product is formed in 64 bits
    // because that of two large ints could overflow.
    const QSize claimed = reader.size();
    if (claimed.isValid() && qint64(claimed.width()) * qint64(claimed.height()) > OLImageValidator::kMaxSourcePixels)
        return {};
    reader.setAllocationLimit(256);
    return reader.read();
}

QSizeF pictureSize(const std::shared_ptr<OLHotSpotQuestion> &question)
{
    if (!question || !question->image())
        return {};
    return OLChartDrawing::boundedSize(question->image()->size());
}
} // namespace

std::shared_ptr<OLHotSpotPlotGenerator> OLHotSpotPlotGenerator::sharedGenerator() { return sharedSlot().get(); }

void OLHotSpotPlotGenerator::setSharedGenerator(const std::shared_ptr<OLHotSpotPlotGenerator> &generator)
{
    sharedSlot().set(generator);
}

void OLHotSpotPlotGenerator::load(const QString &rootPath)
{
    std::lock_guard lock(m_mutex);
    m_rootPath = rootPath;
}

QString OLHotSpotPlotGenerator::rootPath() const
{
    std::lock_guard lock(m_mutex);
    return m_rootPath;
}

double OLHotSpotPlotGenerator::pointDiameter(double width, double height)
{
    // A 1920 × 1080 picture has an area of 2,073,600 with root 1440, giving a diameter of 19.2.
    const float area = float(width * height);
    return double(std::sqrt(area) / 75.0f);
}

QImage OLHotSpotPlotGenerator::hotSpotPlot(const std::shared_ptr<OLHotSpotQuestion> &question, bool showCorrectIncorrect,
                                           bool includeCorrectAreas)
{
    const QSizeF size = pictureSize(question);
    QImage image = OLChartDrawing::makeCanvas(size);
    if (image.isNull())
        return image; // a picture of no size gives an empty plot
    const double W = size.width();
    const double H = size.height();

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The picture's own pixel coordinates: origin top-left, y down; what falls
    // outside the image is cut off by it.

    if (includeCorrectAreas && question->hotSpotAreas()) {
        // Areas are painted before the discs so that the responses stay visible on top of them.
        painter.setPen(QPen(OLColor::hotspotShapeBorderColor(), 0.5));
        painter.setBrush(OLColor::hotspotShapeFillColor());
        for (const auto &group : question->hotSpotAreas()->groups()) {
            if (!group)
                continue;
            for (const auto &shape : group->shapes()) {
                auto rectangle = std::dynamic_pointer_cast<OLHotSpotRectangleShape>(shape);
                if (!rectangle)
                    continue;
                // Must precede rect(), whose pixel rectangle it works out for this picture size.
                // It changes the shape held by the question, so plots of one question share that
                // state.
                rectangle->updateRect(QSizeF(W, H));
                if (const auto rect = rectangle->rect())
                    painter.drawRect(rect->normalized());
            }
        }
    }

    const double d = pointDiameter(W, H);
    const QList<std::shared_ptr<OLResponsePoint>> points = question->responsePoints(showCorrectIncorrect);
    // The order of the fills is the index that draw takes: 0 correct, 1 incorrect, 2 no value.
    DiscPainter discs(d, OLColor::hotspotPointBorderColor(),
                      {OLColor::hotspotPointCorrectFillColor(), OLColor::hotspotPointIncorrectFillColor(),
                       OLColor::hotspotPointNoValueFillColor()},
                      points.size());
    for (const auto &point : points) {
        if (!point)
            continue;
        const QPointF at = point->point();
        // NaN would slip past the range check in draw, since comparisons with it are false, and
        // then be converted to int.
        if (!std::isfinite(at.x()) || !std::isfinite(at.y()))
            continue;
        // Later points cover earlier ones.
        switch (point->value()) {
        case OLAnswerValueType::correct:
            discs.draw(painter, at, 0);
            break;
        case OLAnswerValueType::incorrect:
            discs.draw(painter, at, 1);
            break;
        case OLAnswerValueType::noValue:
            discs.draw(painter, at, 2);
            break;
        }
    }
    painter.end();
    return image;
}

QString OLHotSpotPlotGenerator::hotSpotPlotFile(const std::shared_ptr<OLHotSpotQuestion> &question, bool showCorrectIncorrect,
                                                bool includeCorrectAreas)
{
    const QImage plot = hotSpotPlot(question, showCorrectIncorrect, includeCorrectAreas);
    // One copy serves both the check and the path, so a load from another thread in between cannot
    // mix two folders.
    const QString folder = rootPath();
    if (folder.isEmpty()) {
        // Without a loaded folder the file would land in the working folder.
        OLLogger::sharedLogger()->logMessage(
            QStringLiteral("Hot-spot plot file requested before an output folder was loaded; nothing written"), kComponent,
            OLLogLevel::error);
        return {};
    }
    QString path =
        OLString::stringByAppendingPathComponent(folder, OLString::stringWithNewUUID() + QStringLiteral("_HotSpotPlot.png"));
    OLImage::saveAsPNG(plot, path); // logs its own failures; the path is returned either way
    return path;
}

QImage OLHotSpotPlotGenerator::combinedHotSpotPlotImage(const std::shared_ptr<OLHotSpotQuestion> &question,
                                                        bool showCorrectIncorrect, bool includeCorrectAreas)
{
    const QSizeF size = pictureSize(question);
    QImage image = OLChartDrawing::makeCanvas(size);
    if (image.isNull())
        return image;
    const double W = size.width();
    const double H = size.height();

    QPainter painter(&image);
    const QImage picture = loadPicture(question->image()->path());
    if (!picture.isNull()) {
        // The picture's rectangle (0, 0, W, H) counts from its lower-left
        // corner, which goes to the plot's lower-left corner.
        const double w = std::min(W, double(picture.width()));
        // When the file and the question's recorded size differ, the shared lower-left part is
        // copied unscaled. For a plot 600 high, a picture 650 high loses its top 50 rows, and one
        // 500 high starts at y = 100.
        const double h = std::min(H, double(picture.height()));
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QRectF(0.0, H - h, w, h), picture, QRectF(0.0, picture.height() - h, w, h));
    }
    // Back to blending before the plot goes on: in Source mode its transparent pixels would erase
    // the picture.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QImage plot = hotSpotPlot(question, showCorrectIncorrect, includeCorrectAreas);
    if (!plot.isNull())
        painter.drawImage(QPointF(0.0, 0.0), plot);
    painter.end();
    return image;
}
