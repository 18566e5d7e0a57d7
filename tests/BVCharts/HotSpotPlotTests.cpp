/*
 * Checks the hot-spot plot generator by drawing small questions and reading single pixels back. A
 * helper turns fractions of the picture into correct areas and responses, the generator draws them
 * on a transparent image of the picture's size, and the tests compare positions and colours worked
 * out by hand. Later tests cover the files the generator writes, the plot laid over the picture,
 * and the two ways of drawing discs. Several tests change one question or generator step by step,
 * so the order of their statements matters.
 */
#include "ChartTestSupport.h"

#include "BVCharts/Charts/OLHotSpotPlotGenerator.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotQuestion.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotRectangleShape.h"
#include "BVDataObjects/Extensions/OLColor.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace charttest;

namespace {

// Coordinates are fractions of the picture with y running down, so (0.75, 0.75) in 800 by 600 lies
// at pixel (600, 450). QRectF takes left, top, width and height, whereas the shape stores its
// right and bottom edges.
std::shared_ptr<OLHotSpotQuestion> hotSpotQuestion(const QSizeF &size, const std::vector<QRectF> &correctFractions,
                                                   const std::vector<QPointF> &fractions)
{
    auto question = std::make_shared<OLHotSpotQuestion>();
    question->image()->setSize(size);
    for (const QRectF &f : correctFractions) {
        // Each rectangle gets a group of its own, marked correct. Without rectangles the question
        // has no groups at all, and its points then count as having no verdict.
        auto group = std::make_shared<OLHotSpotGroup>();
        group->setValueType(OLAnswerValueType::correct);
        auto rectangle = std::make_shared<OLHotSpotRectangleShape>();
        rectangle->setLeft(f.left());
        rectangle->setTop(f.top());
        rectangle->setRight(f.right());
        rectangle->setBottom(f.bottom());
        group->shapes().append(rectangle);
        question->hotSpotAreas()->groups().append(group);
    }
    // Numbered names (device0, device1, ...) keep two points from sharing one device.
    int device = 0;
    for (const QPointF &p : fractions)
        question->addResponse(std::make_shared<OLResponse>(QStringLiteral("device%1").arg(device++), OLPoint(p.x(), p.y())));
    return question;
}

// The number of drawn pixels along the row through the point.
int runAcross(const QImage &image, int x, int y)
{
    // The start pixel must lie inside the image and is counted without being tested, so the result
    // is at least 1. The walk goes outwards both ways until a fully transparent pixel or the image
    // edge; translucent edge pixels count as drawn.
    int left = x, right = x;
    while (left > 0 && qAlpha(image.pixel(left - 1, y)) > 0)
        --left;
    while (right < image.width() - 1 && qAlpha(image.pixel(right + 1, y)) > 0)
        ++right;
    return right - left + 1;
}

} // namespace

TEST(HotSpotPlot, CirclesGrowWithThePicture)
{
    OLHotSpotPlotGenerator generator;
    // Both diameters equal the square root of the picture's area divided by 75: 960 / 75 = 12.8
    // and 554.26 / 75 = 7.39.
    const struct {
        QSizeF size;
        double diameter;
    } cases[] = {{{1280, 720}, 12.8}, {{640, 480}, 7.39}};
    for (const auto &c : cases) {
        EXPECT_NEAR(OLHotSpotPlotGenerator::pointDiameter(c.size.width(), c.size.height()), c.diameter, 0.005);
        const auto question = hotSpotQuestion(c.size, {}, {{0.5, 0.5}});
        const QImage plot = generator.hotSpotPlot(question, false, false);
        ASSERT_EQ(plot.size(), c.size.toSize());
        const int cx = int(c.size.width() / 2), cy = int(c.size.height() / 2);
        // The outline (a d/8 pen centred on the edge) widens the disc by d/8.
        EXPECT_NEAR(runAcross(plot, cx, cy), c.diameter * 1.125, 2.0) << c.size.width();
        // For 1280 by 720 this covers columns 0 to 627 and rows 0 to 347, while the disc with its
        // outline starts near column 633, so a stray mark up there would show.
        EXPECT_TRUE(isTransparent(plot, QRect(0, 0, cx - int(c.diameter), cy - int(c.diameter))));
    }
}

TEST(HotSpotPlot, PointsAreFilledByTheirVerdict)
{
    OLHotSpotPlotGenerator generator;
    const QSizeF size(800, 600);
    const QColor correct = OLColor::hotspotPointCorrectFillColor();
    const QColor incorrect = OLColor::hotspotPointIncorrectFillColor();
    const QColor noValue = OLColor::hotspotPointNoValueFillColor();
    const QRectF area(0.5, 0.5, 0.5, 0.5); // the lower-right quarter
    // The first point lies in the centre of the correct area and the second outside it. Colours
    // depend on the verdict only when groups exist and verdicts are asked for; otherwise both
    // points take the no-value colour.
    struct Case {
        const char *what;
        bool withAreas;
        bool showCorrectIncorrect;
        QColor inside;
        QColor outside;
    };
    const Case cases[] = {
        {"verdicts", true, true, correct, incorrect},
        {"verdicts hidden", true, false, noValue, noValue},
        {"no groups", false, true, noValue, noValue},
    };
    for (const Case &c : cases) {
        const auto question =
            hotSpotQuestion(size, c.withAreas ? std::vector<QRectF>{area} : std::vector<QRectF>{}, {{0.75, 0.75}, {0.25, 0.25}});
        const QImage plot = generator.hotSpotPlot(question, c.showCorrectIncorrect, false);
        EXPECT_EQ(pixel(plot, 600, 450), c.inside) << c.what;
        EXPECT_EQ(pixel(plot, 200, 150), c.outside) << c.what;
        // White outline around the disc.
        const double d = OLHotSpotPlotGenerator::pointDiameter(800, 600);
        // Here d is about 9.24, so the pen covers distances of about 4.04 to 5.20 from the centre.
        // The pixel at 200 + 4 spans 4 to 5 and lies almost wholly in the ring; pure white would
        // sum to 765.
        const QColor rim = pixel(plot, 200 + int(d / 2), 150);
        EXPECT_GT(rim.red() + rim.green() + rim.blue(), 600) << c.what;
    }
}

TEST(HotSpotPlot, CorrectAreasAreDrawnOnlyWhenAsked)
{
    OLHotSpotPlotGenerator generator;
    const auto question = hotSpotQuestion({400, 300}, {{0.25, 0.25, 0.5, 0.5}}, {});
    // Verdicts are on but areas are off, which shows that the two flags work independently.
    const QImage without = generator.hotSpotPlot(question, true, false);
    EXPECT_TRUE(isTransparent(without, without.rect())) << "no responses and no areas: fully transparent";

    const QImage with = generator.hotSpotPlot(question, true, true);
    const QColor fill = pixel(with, 200, 150);
    const QColor expected = OLColor::hotspotShapeFillColor();
    // The fill is half opaque. At that alpha, stored colour components lose a little precision,
    // hence the margin of 2 here and below.
    EXPECT_NEAR(fill.alpha(), 128, 2);
    EXPECT_NEAR(fill.red(), expected.red(), 2);
    EXPECT_NEAR(fill.green(), expected.green(), 2);
    EXPECT_NEAR(fill.blue(), expected.blue(), 2);
    EXPECT_EQ(pixel(with, 50, 50).alpha(), 0) << "outside the area";
    // The left edge is at 0.25 * 400 = 100, so column 99 can be reached only by the outer half of
    // the outline.
    EXPECT_GT(pixel(with, 99, 150).alpha(), 0) << "the outline reaches over the edge";
    // The shape now carries its pixel rectangle for this picture.
    const auto shape = std::dynamic_pointer_cast<OLHotSpotRectangleShape>(question->hotSpotAreas()->groups()[0]->shapes()[0]);
    // Stops here if no rectangle was set, since the next line dereferences it.
    ASSERT_TRUE(shape->rect());
    EXPECT_EQ(*shape->rect(), QRectF(100, 75, 200, 150));
}

TEST(HotSpotPlot, PointsOnOrBeyondTheEdgeAreCutByThePicture)
{
    OLHotSpotPlotGenerator generator;
    const QSizeF size(1280, 720);
    // The first point is centred on the left edge and the second on the lower-right corner (1280,
    // 720), one step past the last pixel. The last two lie far outside, with values no int can
    // hold once scaled, and must neither fail nor disturb the others.
    const auto question = hotSpotQuestion(size, {}, {{0.0, 0.5}, {1.0, 1.0}, {-3.0, 40.0}, {1e300, -1e300}});
    const QImage plot = generator.hotSpotPlot(question, true, false);
    ASSERT_EQ(plot.size(), QSize(1280, 720));
    EXPECT_EQ(pixel(plot, 0, 360), OLColor::hotspotPointNoValueFillColor());
    EXPECT_GT(pixel(plot, 1279, 719).alpha(), 0);
    // 14.4 / 2 = 7.2 pixels remain, because the walk to the left stops at column 0.
    EXPECT_NEAR(runAcross(plot, 0, 360), 12.8 * 1.125 / 2, 2.0) << "half a circle at the left edge";
}

TEST(HotSpotPlot, FilesAndCombinedImages)
{
    QTemporaryDir root;
    OLHotSpotPlotGenerator generator;
    // The correct area is the left half, so the point at pixel (240, 300) is correct and the one
    // at (720, 300) incorrect.
    const auto question = hotSpotQuestion({960, 600}, {{0, 0, 0.5, 1}}, {{0.25, 0.5}, {0.75, 0.5}});

    // Without a folder nothing is written (the working folder stays untouched).
    const QStringList before = QDir::current().entryList({"*_HotSpotPlot.png"}, QDir::Files);
    EXPECT_TRUE(generator.hotSpotPlotFile(question, true, true).isEmpty());
    EXPECT_EQ(QDir::current().entryList({"*_HotSpotPlot.png"}, QDir::Files), before);

    generator.load(root.path());
    const QString first = generator.hotSpotPlotFile(question, true, true);
    const QString second = generator.hotSpotPlotFile(question, true, true);
    EXPECT_NE(first, second);
    // A lower-case UUID without braces, in groups of 8, 4, 4, 4 and 12 digits, then the fixed
    // ending.
    const QRegularExpression name("^[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}_HotSpotPlot\\.png$");
    for (const QString &path : {first, second}) {
        EXPECT_TRUE(name.match(QFileInfo(path).fileName()).hasMatch()) << path.toStdString();
        EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(root.path()).absoluteFilePath());
        EXPECT_EQ(QImage(path).size(), QSize(960, 600));
    }
    // A folder that does not exist: the path comes back, the failure is logged.
    generator.load(root.filePath("missing"));
    const QString missing = generator.hotSpotPlotFile(question, true, true);
    EXPECT_TRUE(missing.startsWith(root.filePath("missing")));
    EXPECT_FALSE(QFile::exists(missing));

    // Combined: the picture beneath, the plot over it.
    const QString picturePath = root.filePath("picture.png");
    QImage picture(960, 600, QImage::Format_RGB32);
    picture.fill(QColor(40, 40, 40));
    ASSERT_TRUE(picture.save(picturePath));
    question->image()->setPath(picturePath);
    // Areas stay off: pixel (10, 590) lies inside the correct half, and its fill would tint the
    // background sampled below.
    const QImage combined = generator.combinedHotSpotPlotImage(question, true, false);
    ASSERT_EQ(combined.size(), QSize(960, 600));
    const QColor background = pixel(combined, 10, 590);
    EXPECT_EQ(background.alpha(), 255);
    EXPECT_NEAR(background.red(), 40, 4);
    EXPECT_EQ(pixel(combined, 240, 300), OLColor::hotspotPointCorrectFillColor());
    EXPECT_EQ(pixel(combined, 720, 300), OLColor::hotspotPointIncorrectFillColor());

    // A picture above 1280 by 720 lies beneath at its own pixels, as the plot does.
    const QString largePath = root.filePath("large.png");
    QImage large(1600, 900, QImage::Format_RGB32);
    large.fill(QColor(40, 40, 40));
    ASSERT_TRUE(large.save(largePath));
    question->image()->setPath(largePath);
    // The question's size sets the size of the plot, so it has to change along with the path.
    question->image()->setSize(QSizeF(1600, 900));
    const QImage largeCombined = generator.combinedHotSpotPlotImage(question, true, false);
    ASSERT_EQ(largeCombined.size(), QSize(1600, 900));
    // Two of these corners lie beyond column 1280, so a picture shrunk to 1280 by 720 would leave
    // them transparent.
    for (const QPoint &corner : {QPoint(1590, 10), QPoint(10, 10), QPoint(1590, 890)}) {
        EXPECT_EQ(pixel(largeCombined, corner.x(), corner.y()).alpha(), 255) << corner.x() << "," << corner.y();
        EXPECT_NEAR(pixel(largeCombined, corner.x(), corner.y()).red(), 40, 4);
    }
    // Restores the size for which the sample points (240, 300) and (10, 590) were worked out.
    question->image()->setSize(QSizeF(960, 600));

    // A path that is not a readable image leaves the plot over transparency.
    question->image()->setPath(root.filePath("nothing.png"));
    const QImage alone = generator.combinedHotSpotPlotImage(question, true, false);
    EXPECT_EQ(pixel(alone, 10, 590).alpha(), 0);
    EXPECT_EQ(pixel(alone, 240, 300), OLColor::hotspotPointCorrectFillColor());

    // A picture of no size: an empty plot.
    question->image()->setSize(QSizeF(0, 0));
    EXPECT_TRUE(generator.hotSpotPlot(question, true, true).isNull());
    EXPECT_TRUE(generator.combinedHotSpotPlotImage(question, true, true).isNull());
    EXPECT_TRUE(generator.hotSpotPlot(nullptr, true, true).isNull());
}

TEST(HotSpotPlot, ManyPointsLookTheSameAsFewPoints)
{
    // From 64 points on, discs are stamped from pictures drawn once; they must
    // land where the directly drawn discs do.
    OLHotSpotPlotGenerator generator;
    std::vector<QPointF> points;
    // Apart from one another (the response table has no order) at varied sub-pixel offsets.
    for (int i = 0; i < 63; ++i) {
        const int column = i % 9;
        const int row = i / 9;
        points.push_back(QPointF((0.5 + column + 0.013 * i) / 9.5, (0.5 + row + 0.017 * i) / 7.5));
    }
    // The area runs from 0.2 to 0.8 across and from 0.2 to 0.9 down, so both verdict colours
    // occur.
    const auto few = hotSpotQuestion({1280, 720}, {{0.2, 0.2, 0.6, 0.7}}, points);
    // This is the 64th response, which moves the second question to stamped discs.
    points.push_back(QPointF(-50, -50)); // far outside: changes nothing drawn
    const auto many = hotSpotQuestion({1280, 720}, {{0.2, 0.2, 0.6, 0.7}}, points);
    // Compared premultiplied, so that nearly transparent edge pixels count for little.
    const QImage direct = generator.hotSpotPlot(few, true, false).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage stamped = generator.hotSpotPlot(many, true, false).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(direct.size(), stamped.size());
    int largest = 0;
    qint64 total = 0;
    for (int y = 0; y < direct.height(); ++y)
        for (int x = 0; x < direct.width(); ++x) {
            const QRgb a = direct.pixel(x, y), b = stamped.pixel(x, y);
            // A pixel's difference is that of its worst channel, alpha included, so a shift in
            // cover counts even where the colour agrees.
            const int diff = std::max({std::abs(qAlpha(a) - qAlpha(b)), std::abs(qRed(a) - qRed(b)),
                                       std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
            largest = std::max(largest, diff);
            total += diff;
        }
    EXPECT_LT(largest, 96) << "only edge pixels may differ, by a fraction of a pixel's coverage";
    // Spreads the total over a 13 by 13 square for each of the 63 discs, so the empty background
    // cannot dilute it. The limit of 8 allows a sum of about 85,000.
    EXPECT_LT(double(total) / (63 * 13 * 13), 8.0);
}
