// Draws pictures of every kind from realistic results into the build folder's
// tests/output, so that a person can look at them.
#include "ChartTestSupport.h"

#include "BVCharts/Charts/OLChartGenerator.h"
#include "BVCharts/Charts/OLHotSpotPlotGenerator.h"
#include "BVCharts/WordCloud/OLWordCloudGenerator.h"
#include "BVDataObjects/DataObjects/Charts/OLHorizontalChartData.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotQuestion.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotRectangleShape.h"
#include "BVDataObjects/Extensions/OLImage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace charttest;

namespace {

// Ten colours, one for each row of the longest chart below; the word clouds use the same list.
const QList<QColor> kThemeColours = {QColor(68, 114, 196), QColor(237, 125, 49), QColor(165, 165, 165), QColor(255, 192, 0),
                                     QColor(91, 155, 213), QColor(112, 173, 71), QColor(38, 68, 120),   QColor(158, 72, 14),
                                     QColor(99, 99, 99),   QColor(153, 115, 0)};

// The counts add up to the response count of 116. The correct row is the second one, so
// correctness colours cannot be mistaken for colours by position.
std::shared_ptr<OLResults> agreement()
{
    return makeResults({{"Strongly agree", 34, false, QString("A")},
                        {"Agree", 51, true, QString("B")},
                        {"Neutral", 18, false, QString("C")},
                        {"Disagree", 9, false, QString("D")},
                        {"Strongly disagree", 4, false, QString("E")}},
                       116);
}

// The counts add up to 115. Warsaw has none, so the charts also have to cope with an empty bar or
// slice.
std::shared_ptr<OLResults> tenAnswers()
{
    // Both arrays are read by the same index, so they must keep ten entries each and the same
    // order.
    const char *names[] = {"Paris", "Berlin", "Madrid", "Rome", "Lisbon", "Vienna", "Prague", "Warsaw", "Dublin", "Oslo"};
    const qint64 counts[] = {41, 12, 9, 22, 5, 7, 3, 0, 14, 2};
    std::vector<Row> rows;
    for (int i = 0; i < 10; ++i)
        rows.push_back({names[i], counts[i], i == 0, QString(QChar('A' + i))});
    return makeResults(rows, 115);
}

// Hands back the path whether or not the file was written; the loop at the end of the test reads
// each file again and finds out.
QString save(const QImage &image, const QString &name)
{
    QString path = QDir(outputFolder()).filePath(name);
    OLImage::saveAsPNG(image, path);
    return path;
}

} // namespace

// One chart generator draws all the charts, and its type, shadow and indicator image stay set from
// one picture to the next. Each setter therefore has to come before the pictures it is meant for.
// The paths are gathered and checked only at the end.
TEST(OutputPictures, EveryKindIsWrittenAsAReadablePNG)
{
    auto charts = std::make_shared<OLChartGenerator>();
    charts->setSchemeChartColors(kThemeColours);
    QImage tick(40, 40, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before painting.
    tick.fill(Qt::transparent);
    {
        // The braces end the painter before the image is handed on; a QImage should not be copied
        // while it is being painted.
        QPainter p(&tick);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(86, 181, 100), 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // A short stroke down and a long one up. With half the pen's width, 3.5, the furthest
        // reach is x = 37.5, inside the 40 pixels.
        p.drawPolyline(QPolygonF({QPointF(6, 21), QPointF(16, 31), QPointF(34, 9)}));
    }
    charts->setCorrectIndicatorImage(tick);
    auto scheme = makeQuestion(OLChartColorType::scheme);
    auto correctness = makeQuestion(OLChartColorType::correctIncorrect);
    // The test question reports no correct answers by default, and correctness colours would then
    // fall back to the no-value colour.
    correctness->correctAnswers = true;

    QStringList written;
    charts->setChartType(OLChartType::cylinder);
    written << save(
        charts->chartImageData(tenAnswers(), scheme, true, OLChartValueFormatType::percent, 0, QSizeF(1592, 972), true).image,
        "bar_cylinders_ten_answers.png");
    written << save(
        charts->chartImageData(agreement(), correctness, false, OLChartValueFormatType::count, 0, QSizeF(2048, 880), false).image,
        "bar_cylinders_result_slide.png");
    charts->setChartType(OLChartType::rectangular);
    charts->setDrawsShadow(true);
    written << save(
        charts->chartImageData(agreement(), scheme, true, OLChartValueFormatType::percent, 0.5, QSizeF(1592, 972), false).image,
        "bar_boxes_paged_with_shadow.png");
    // Switched off again at once, because the shadow would otherwise carry over to the round and
    // horizontal charts.
    charts->setDrawsShadow(false);
    charts->setChartType(OLChartType::pie);
    written << save(
        charts->chartImageData(agreement(), scheme, false, OLChartValueFormatType::percent, 0, QSizeF(1592, 972), false).image,
        "pie_agreement.png");
    charts->setChartType(OLChartType::doughnut);
    written << save(
        charts->chartImageData(tenAnswers(), scheme, false, OLChartValueFormatType::percent, 0, QSizeF(1592, 972), false).image,
        "doughnut_ten_answers.png");
    charts->setChartType(OLChartType::horizontal);
    // QSizeF() is an invalid size of -1 by -1, so no usable size is given here; the check at the
    // end still expects a picture with something drawn.
    written << save(charts->chartImageData(agreement(), scheme, false, OLChartValueFormatType::percent, 0, QSizeF(), false).image,
                    "horizontal_default_geometry.png");

    auto clouds = std::make_shared<OLWordCloudGenerator>();
    clouds->setSchemeChartColors(kThemeColours);
    // Mixed on purpose: "the" is on the built-in stop list, "Innovation" and "innovation" count as
    // two words, and the last entry is over 40 characters, so it is cut after "typed" and gets an
    // ellipsis.
    const char *words[] = {"innovation",
                           "teamwork",
                           "growth",
                           "customer",
                           "quality",
                           "speed",
                           "trust",
                           "community",
                           "learning",
                           "focus",
                           "data",
                           "design",
                           "cloud",
                           "security",
                           "people",
                           "energy",
                           "vision",
                           "agile",
                           "impact",
                           "simplicity",
                           "courage",
                           "curiosity",
                           "respect",
                           "ownership",
                           "the",
                           "Innovation",
                           "balance",
                           "mentoring",
                           "openness",
                           "craft",
                           "a very long answer that somebody typed into the box on purpose"};
    std::vector<Row> rows;
    qint64 count = 60;
    for (const char *word : words) {
        rows.push_back({word, count});
        // Integer steps give 60, 50, 41, 34, 28 and so on, reaching 1 at the 17th word. Without
        // the lower limit the next step, 5 / 6, would be 0.
        count = std::max<qint64>(1, count * 5 / 6);
    }
    const auto cloudResults = makeResults(rows, 400);
    written << save(clouds->generateWordCloud(cloudResults, scheme, QSizeF(1592, 972)), "word_cloud_web.png");
    // No row is flagged correct, so the words here take the colour for incorrect answers.
    written << save(clouds->generateWordCloud(cloudResults, correctness, QSizeF(2048, 1024)), "word_cloud_slide.png");

    // A hot-spot picture with two correct areas and clustered answers.
    QTemporaryDir pictures;
    QImage map(1280, 720, QImage::Format_RGB32);
    {
        // Ends with its block, before the map is saved.
        QPainter p(&map);
        QLinearGradient sky(0, 0, 0, 720);
        sky.setColorAt(0, QColor(180, 210, 240));
        sky.setColorAt(1, QColor(60, 120, 70));
        p.fillRect(map.rect(), sky);
        p.setBrush(QColor(200, 190, 160));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(200, 250, 300, 200));
        p.drawEllipse(QRectF(800, 350, 260, 240));
    }
    const QString mapPath = pictures.filePath("map.png");
    ASSERT_TRUE(map.save(mapPath));
    auto hotSpot = std::make_shared<OLHotSpotQuestion>();
    hotSpot->image()->setPath(mapPath);
    hotSpot->image()->setSize(QSizeF(1280, 720));
    // Built from two corners, unlike the four-number form. In pixels the first area spans about
    // 192 to 512 by 245 to 454 and the second 794 to 1062 by 346 to 590, so each one just encloses
    // its ellipse on the map.
    for (const QRectF &f : {QRectF(QPointF(0.15, 0.34), QPointF(0.40, 0.63)), QRectF(QPointF(0.62, 0.48), QPointF(0.83, 0.82))}) {
        auto group = std::make_shared<OLHotSpotGroup>();
        group->setValueType(OLAnswerValueType::correct);
        auto shape = std::make_shared<OLHotSpotRectangleShape>();
        shape->setLeft(f.left());
        shape->setTop(f.top());
        shape->setRight(f.right());
        shape->setBottom(f.bottom());
        group->shapes().append(shape);
        hotSpot->hotSpotAreas()->groups().append(group);
    }
    // A fixed seed keeps the points the same from run to run, so pictures can be compared.
    QRandomGenerator random(7);
    for (int i = 0; i < 150; ++i) {
        // Fifty answers gather around each of three centres: one in each correct area and one
        // between them, near the top.
        const QPointF centre = i % 3 == 0 ? QPointF(0.28, 0.48) : (i % 3 == 1 ? QPointF(0.72, 0.65) : QPointF(0.5, 0.3));
        // Moves each point by up to 0.15 either way. Around the first centre x runs from 0.13 to
        // 0.43 while the area ends at 0.15 and 0.40, so some answers of that cluster can miss.
        const QPointF p(centre.x() + (random.generateDouble() - 0.5) * 0.3, centre.y() + (random.generateDouble() - 0.5) * 0.3);
        hotSpot->addResponse(std::make_shared<OLResponse>(QStringLiteral("d%1").arg(i), OLPoint(p.x(), p.y())));
    }
    OLHotSpotPlotGenerator plots;
    // Saved once on transparency and once over the map, from the same question and flags.
    written << save(plots.hotSpotPlot(hotSpot, true, true), "hot_spot_plot.png");
    written << save(plots.combinedHotSpotPlotImage(hotSpot, true, true), "hot_spot_combined.png");

    for (const QString &path : written) {
        const QImage image(path, "PNG");
        EXPECT_FALSE(image.isNull()) << path.toStdString();
        // Proves only that something was drawn; how it looks is left to the person opening the
        // file.
        EXPECT_FALSE(isTransparent(image, image.rect())) << path.toStdString();
    }
}
