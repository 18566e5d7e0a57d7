/*
 * Checks OLChartGenerator by drawing charts and measuring the result: the rectangles it returns
 * for bars, value labels and legend entries, and the colours of the pixels it drew. Returned
 * rectangles count y upwards from the bottom of the picture while image rows count downwards, so
 * the tests convert between the two before they look at pixels. Many expected sizes are worked out
 * from the font's metrics and the screen's width, on which the layout depends, and not written as
 * fixed numbers. A primary screen must therefore exist.
 */
#include "ChartTestSupport.h"

#include "BVCharts/Charts/OLChartGenerator.h"
#include "BVCharts/Charts/OLResultsChartTypeTag.h"
#include "BVDataObjects/DataObjects/Charts/OLHorizontalChartData.h"
#include "BVDataObjects/Extensions/OLColor.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>

#include <cmath>
#include <thread>

using namespace charttest;

namespace {

// Bar widths are limited by shares of the screen's width, whatever the size of the picture, so the
// expected values need it too.
double screenWidth() { return QGuiApplication::primaryScreen()->geometry().width(); }

// Font height of the generator's labels on a 72-dpi picture.
QSizeF labelSize(const QFont &font, const QString &text)
{
    // Font metrics depend on the resolution of the device they are made for. 2835 dots per metre
    // is 72 dpi (72 / 0.0254 = 2834.6), where one point is one pixel, so the results can be
    // compared directly with picture coordinates.
    QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    probe.setDotsPerMeterX(2835);
    probe.setDotsPerMeterY(2835);
    const QFontMetricsF metrics(font, &probe);
    return {metrics.horizontalAdvance(text), metrics.height()};
}

std::shared_ptr<OLChartGenerator> newGenerator(OLChartType type = OLChartType::cylinder)
{
    auto generator = std::make_shared<OLChartGenerator>();
    generator->setChartType(type);
    return generator;
}

// Rows named A, B, C and so on with equal counts, so each has a share of 1/n. The total is at
// least 1 even when each is 0. With n = 40 the names run past Z up to 'h'; they only need to be
// one character long.
std::shared_ptr<OLResults> letters(int n, qint64 each = 1)
{
    std::vector<Row> rows;
    for (int i = 0; i < n; ++i)
        rows.push_back({QString(QChar('A' + i)), each, false, std::nullopt});
    return makeResults(rows, std::max<qint64>(1, each * n));
}

} // namespace

TEST(ChartGenerator, DefaultSizeFollowsTheScreenAndAZeroSizeKeepsIt)
{
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    // The factor is a whole number, the larger of the two rounded up. A screen of 1920 by 1080
    // gives max(ceil(5.33), ceil(2.67)) = 6 and so a default picture of 1440 by 1620.
    const float f = std::max(std::ceil(float(screen.width()) / 360.0f), std::ceil(float(screen.height()) / 405.0f));
    auto generator = newGenerator();
    EXPECT_EQ(generator->defaultChartImageSize(), QSizeF(240.0 * f, 270.0 * f));
    EXPECT_EQ(generator->displayFont().pointSizeF(), 54.0);

    const auto question = makeQuestion(OLChartColorType::scheme);
    // QSizeF() is -1 by -1. A side that is not positive makes the whole request count as not
    // given, so -5 by 100 yields the default size and the 100 is dropped. A side that is too large
    // is cut to 8192 on its own, while the other keeps its value.
    const struct {
        QSizeF requested;
        QSize expected;
    } cases[] = {
        {QSizeF(), QSize(int(240 * f), int(270 * f))}, {QSizeF(2048, 880), QSize(2048, 880)},
        {QSizeF(1592, 972), QSize(1592, 972)},         {QSizeF(-5, 100), QSize(int(240 * f), int(270 * f))},
        {QSizeF(1e12, 300), QSize(8192, 300)},
    };
    for (const auto &c : cases) {
        for (OLChartType type : {OLChartType::cylinder, OLChartType::pie, OLChartType::doughnut}) {
            generator->setChartType(type);
            const OLChartImageData data =
                generator->chartImageData(letters(3), question, false, OLChartValueFormatType::percent, 0, c.requested, false);
            EXPECT_EQ(data.image.size(), c.expected) << c.requested.width() << " type " << int(type);
        }
    }
}

TEST(ChartGenerator, ElementsCarryValuesLabelsAndColours)
{
    auto generator = newGenerator();
    generator->setLabelColor(QColor(10, 20, 30));
    // Three colours for five rows, so that the last two rows show what happens when the palette
    // runs out: they turn black, and the colours do not start again.
    generator->setSchemeChartColors({Qt::red, Qt::green, Qt::blue});
    const auto rows = makeResults({{"one", 1, true, QString("A")},
                                   {"two", 2, false, std::nullopt},
                                   {"three", 0, false, QString("C")},
                                   {"four", 0, true, QString("D")},
                                   {"five", 0, false, QString("E")}},
                                  3);

    // The third argument puts the bullets on the axis. With false, further down, the same first
    // row is labelled "one" instead of "A".
    const auto percent =
        generator->chartElements(rows, makeQuestion(OLChartColorType::scheme), true, OLChartValueFormatType::percent, 0);
    ASSERT_EQ(percent.size(), 5);
    EXPECT_EQ(percent[0].dataLabel, "33%");
    EXPECT_EQ(percent[1].dataLabel, "67%");
    // The value is the share of all responses, from 0 to 1, and keeps its full precision; only the
    // label is rounded, to 33% and 67%.
    EXPECT_DOUBLE_EQ(percent[0].value, 1.0 / 3.0);
    EXPECT_EQ(percent[0].axisLabel, "A");
    EXPECT_EQ(percent[1].axisLabel, "two") << "a row without a bullet shows its name";
    EXPECT_EQ(percent[2].color, QColor(Qt::blue));
    EXPECT_EQ(percent[3].color, QColor(0, 0, 0)) << "palette shorter than the rows";
    EXPECT_EQ(percent[4].color, QColor(0, 0, 0));
    EXPECT_TRUE(percent[0].correct);
    // fontColor() reports the label colour chosen by the latest chartElements() call, so it has to
    // be read before the next one.
    EXPECT_EQ(generator->fontColor(), QColor(10, 20, 30));

    const auto counts =
        generator->chartElements(rows, makeQuestion(OLChartColorType::scheme), false, OLChartValueFormatType::count, 0);
    EXPECT_EQ(counts[0].dataLabel, "1");
    EXPECT_EQ(counts[1].dataLabel, "2");
    EXPECT_EQ(counts[0].axisLabel, "one");
    EXPECT_DOUBLE_EQ(counts[1].value, percent[1].value) << "bar heights do not depend on the format";

    // Row 0 is marked correct in the data and row 1 is not, but the mark counts only if the
    // question has correct answers. Without them both rows get the same colour: noValue in
    // correctIncorrect mode and the gray in correctOnly mode.
    struct ColourCase {
        OLChartColorType mode;
        bool correctAnswers;
        QColor correctRow;
        QColor otherRow;
    };
    const ColourCase colourCases[] = {
        {OLChartColorType::correctIncorrect, false, OLColor::noValue(), OLColor::noValue()},
        {OLChartColorType::correctIncorrect, true, OLColor::hotspotPointCorrectFillColor(),
         OLColor::hotspotPointIncorrectFillColor()},
        {OLChartColorType::correctOnly, true, OLColor::hotspotPointCorrectFillColor(), OLColor::customGray4()},
        {OLChartColorType::correctOnly, false, OLColor::customGray4(), OLColor::customGray4()},
    };
    for (const ColourCase &c : colourCases) {
        auto question = makeQuestion(c.mode);
        question->correctAnswers = c.correctAnswers;
        const auto elements = generator->chartElements(rows, question, false, OLChartValueFormatType::percent, 0);
        EXPECT_EQ(elements[0].color, c.correctRow) << int(c.mode) << c.correctAnswers;
        EXPECT_EQ(elements[1].color, c.otherRow) << int(c.mode) << c.correctAnswers;
        EXPECT_EQ(generator->fontColor(), QColor(10, 20, 30));
    }

    // In this mode the colours come from the question, not from the generator's palette. One
    // colour for five rows again leaves the others black.
    const auto defined =
        generator->chartElements(rows, makeQuestion(OLChartColorType::defined, {Qt::yellow}, QColor(200, 100, 50)), false,
                                 OLChartValueFormatType::percent, 0);
    EXPECT_EQ(defined[0].color, QColor(Qt::yellow));
    EXPECT_EQ(defined[1].color, QColor(0, 0, 0));
    EXPECT_EQ(generator->fontColor(), QColor(200, 100, 50)) << "defined mode labels in the defined label colour";
}

TEST(ChartGenerator, ZeroResponsesGiveZeroValuesNeverNaN)
{
    auto generator = newGenerator();
    // With a total of 0 a plain division would give NaN for the first row and infinities for the
    // other two. All three must become 0, including the count of 3 that contradicts the total and
    // the negative one.
    const auto rows = makeResults({{"a", 0}, {"b", 3}, {"c", -2}}, 0);
    const auto elements =
        generator->chartElements(rows, makeQuestion(OLChartColorType::scheme), false, OLChartValueFormatType::percent, 0);
    for (const auto &element : elements) {
        EXPECT_EQ(element.value, 0.0);
        EXPECT_EQ(element.dataLabel, "0%");
    }
    // Drawn in every chart type because a single NaN or infinity would spread through the layout
    // into the returned rectangles.
    for (OLChartType type :
         {OLChartType::rectangular, OLChartType::cylinder, OLChartType::pie, OLChartType::doughnut, OLChartType::horizontal}) {
        generator->setChartType(type);
        const auto data = generator->chartImageData(rows, makeQuestion(OLChartColorType::scheme), false,
                                                    OLChartValueFormatType::percent, 0, QSizeF(800, 600), false);
        ASSERT_FALSE(data.image.isNull());
        // A type that returns no bar rectangles passes this loop; for it the image check above is
        // what counts.
        for (const QRectF &r : data.answerLocations) {
            EXPECT_TRUE(std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height()));
        }
    }
}

TEST(ChartGenerator, PaddingAndMaxValueScaleThePlot)
{
    auto generator = newGenerator(OLChartType::rectangular);
    auto question = makeQuestion(OLChartColorType::scheme);
    const QSizeF size(1592, 972);

    // maxValue above 0 pads to the question's page; 0 never pads.
    const auto three = makeResults({{"A", 3}, {"B", 2}, {"C", 1}}, 10);
    const auto padded = generator->chartElements(three, question, false, OLChartValueFormatType::percent, 10);
    ASSERT_EQ(padded.size(), 10);
    // A value of -1 marks a padding element, which holds a slot open but stands for no answer: 3
    // rows and 7 fillers make 10.
    EXPECT_EQ(std::count_if(padded.begin(), padded.end(), [](const auto &e) { return e.value == -1.0; }), 7);
    const auto paged = generator->chartImageData(three, question, false, OLChartValueFormatType::percent, 0.5, size, false);
    ASSERT_EQ(paged.answerLocations.size(), 3) << "padding elements draw no bar";
    // On a page of ten slots the third bar ends near three tenths of the width. Without padding
    // the same three bars spread over the whole picture, and the third ends beyond 60 %.
    EXPECT_LT(paged.answerLocations[2].right(), size.width() * 0.35) << "ten slots on the page";
    const auto unpadded = generator->chartImageData(three, question, false, OLChartValueFormatType::percent, 0, size, false);
    EXPECT_GT(unpadded.answerLocations[2].right(), size.width() * 0.6);

    // Ten rows, so that padding does not change the layout between the calls.
    auto tenRows = [](qint64 first) {
        // The total is 10, so A has a share of first / 10 and B always has 0.2. B serves as the
        // fixed reference for the calculation below.
        std::vector<Row> rows{{"A", first}, {"B", 2}};
        for (int i = 2; i < 10; ++i)
            rows.push_back({QString(QChar('A' + i)), 0});
        return makeResults(rows, 10);
    };
    // A box is its value times the scale high plus the rise of its depth.
    auto plotShare = [](const OLChartImageData &data, double tallValue) {
        // Two bars give two equations of the form height = value * scale + rise. Subtracting them
        // removes the rise and leaves the scale, and the rise then follows from the lower bar,
        // whose value is 0.2.
        const double scale = (data.answerLocations[0].height() - data.answerLocations[1].height()) / (tallValue - 0.2);
        const double rise = data.answerLocations[1].height() - 0.2 * scale;
        return std::pair{scale, rise};
    };
    const auto unscaled = generator->chartImageData(tenRows(3), question, false, OLChartValueFormatType::percent, 0, size, false);
    const auto halfScale =
        generator->chartImageData(tenRows(3), question, false, OLChartValueFormatType::percent, 0.5, size, false);
    const auto [scale0, rise0] = plotShare(unscaled, 0.3);
    const auto [scale1, rise1] = plotShare(halfScale, 0.3);
    // The rise comes from the depth of the bars, which depends on their width and not on the
    // values, so it must be the same in both calls.
    EXPECT_NEAR(rise0, rise1, 1e-6);
    const double plotH = 0.3 * scale0; // the tallest fills the plot without maxValue
    // 0.3 drawn on an axis that ends at 0.5 reaches 0.3 / 0.5 = 0.6 of the plot's height.
    EXPECT_NEAR(0.3 * scale1 / plotH, 0.6, 1e-9) << "the full height stands for 0.5";

    const auto large = generator->chartImageData(tenRows(8), question, false, OLChartValueFormatType::percent, 0.5, size, false);
    const auto [scale2, rise2] = plotShare(large, 0.8);
    // The axis ends at the larger of maxValue and the largest share. With 0.8 against 0.5 the 0.8
    // wins, so the bar fills the plot and does not run out of it.
    EXPECT_NEAR(0.8 * scale2, plotH, 1e-6) << "a share above maxValue fills the plot";
    EXPECT_NEAR(rise2, rise0, 1e-6);
}

TEST(ChartGenerator, BarWidthsFollowTheKindAndTheScreenClamp)
{
    const double S = screenWidth();
    // At least 2 % and at most 15 % of the screen's width; on a screen 1920 wide that is 38.4 to
    // 288.
    auto clamp = [S](double bw) { return std::min(std::max(bw, 0.02 * S), 0.15 * S); };
    auto question = makeQuestion(OLChartColorType::scheme);
    const double r = 0.333333;
    const double a = 35.0 * M_PI / 180.0;

    struct Case {
        OLChartType type;
        int n;
        QSizeF size;
        double expectedFrontWidth;
    };
    // Each bar gets a slot of (width - 10) / n. On a screen 1920 wide, ten cylinders in 1592 take
    // 0.4 * 158.2 = 63.28 and stay as they are, two in 2048 would take 407.6 and are cut to 288,
    // and forty in 800 would take 7.9 and are raised to 38.4. A box shares 0.85 of its slot
    // between front and depth, hence the division by 1 + r: 336.2 / 1.333 = 252.1.
    const Case cases[] = {
        {OLChartType::cylinder, 10, {1592, 972}, clamp(0.4 * 1582 / 10)},
        {OLChartType::cylinder, 2, {2048, 880}, clamp(0.4 * 2038 / 2)},
        {OLChartType::cylinder, 40, {800, 600}, clamp(0.4 * 790 / 40)},
        {OLChartType::rectangular, 4, {1592, 972}, clamp(0.85 * 1582 / 4 / (1 + r))},
    };
    for (const Case &c : cases) {
        auto generator = newGenerator(c.type);
        const auto data =
            generator->chartImageData(letters(c.n), question, false, OLChartValueFormatType::percent, 0, c.size, false);
        ASSERT_EQ(data.answerLocations.size(), c.n);
        // A box's rectangle includes the depth drawn to the side at 35 degrees, so it is wider
        // than its front by depth * cos(a). A cylinder's rectangle has no such part.
        const double depth = c.type == OLChartType::rectangular ? r * c.expectedFrontWidth : 0.0;
        EXPECT_NEAR(data.answerLocations[0].width(), c.expectedFrontWidth + depth * std::cos(a), 1e-6)
            << int(c.type) << " n=" << c.n;
        // Equal pitch between neighbouring bars.
        const double pitch = data.answerLocations[1].x() - data.answerLocations[0].x();
        // The pitch is taken from the first two bars and must hold for all the others, also where
        // the clamp has changed the widths.
        for (int i = 2; i < c.n; ++i)
            EXPECT_NEAR(data.answerLocations[i].x() - data.answerLocations[i - 1].x(), pitch, 1e-6);
        if (c.type == OLChartType::rectangular) {
            // A box with depth reaches dy above its front face.
            const double h = data.answerLocations[0].height() - depth * std::sin(a);
            EXPECT_GT(h, 0.0);
        }
    }
}

// The height of the label band is not returned, so it is read from where the bars begin: the lower
// edge of the first bar is 5, plus the band, plus 1, above the bottom of the picture.
TEST(ChartGenerator, AnswerLabelsStandLevelOrTurnAndShrinkToFit)
{
    auto question = makeQuestion(OLChartColorType::scheme);
    const QSizeF size(1592, 972);
    const double Hp = 972;
    auto generator = newGenerator(OLChartType::cylinder);
    const double lineHeight = labelSize(generator->displayFont(), "A").height();

    // Short labels under wide bars: the band is one line high.
    const auto level = generator->chartImageData(letters(4), question, false, OLChartValueFormatType::percent, 0, size, false);
    // One line is the lowest band a label can have, so a turned label would lift the bar and fail
    // this check.
    EXPECT_NEAR(level.answerLocations[0].y(), 5 + lineHeight + 1, 1e-6);

    // A 60-character label under narrow bars turns by 45 degrees and is shortened
    // until its turned height is at most half of Hp - 5 (and further, so that the
    // first label does not start left of the picture).
    std::vector<Row> rows;
    for (int i = 0; i < 10; ++i)
        rows.push_back({QString(60, QChar('a' + i)), 1});
    const auto longLabels = makeResults(rows, 10);
    const auto angled = generator->chartImageData(longLabels, question, false, OLChartValueFormatType::percent, 0, size, false);
    // Takes the 5 and the 1 off again and leaves the height of the turned labels. The limit below
    // is 0.5 * (972 - 5) = 483.5.
    const double band = angled.answerLocations[0].y() - 1 - 5;
    const double limit = 0.5 * (Hp - 5);
    EXPECT_LE(band, limit + 1e-9);
    // More than four lines high, so the labels really are turned and still long. A level label,
    // however it was shortened, could not reach this.
    EXPECT_GT(band, 4 * lineHeight);
    // Labels are drawn in the band left of the bars' centres.
    EXPECT_FALSE(isTransparent(angled.image, QRect(0, rowOf(angled.image, band + 5), 1592, int(band) - 2)));

    generator->setDrawsAngledAxisLabels(false);
    const auto flat = generator->chartImageData(longLabels, question, false, OLChartValueFormatType::percent, 0, size, false);
    EXPECT_NEAR(flat.answerLocations[0].y(), 5 + lineHeight + 1, 1e-6) << "angles switched off: level, cut at the tail";
}

TEST(ChartGenerator, CylindersAndValueLabelsStandOnTheFloor)
{
    auto generator = newGenerator(OLChartType::cylinder);
    generator->setSchemeChartColors({QColor(200, 30, 30), QColor(30, 30, 200)});
    auto question = makeQuestion(OLChartColorType::scheme);
    const QSizeF size(1592, 972);
    // "Yes" has no responses and "No" has all five, so one chart shows both ends: a bar without
    // height and a bar over the full plot with the label 100%.
    const auto data = generator->chartImageData(makeResults({{"Yes", 0}, {"No", 5}}, 5), question, false,
                                                OLChartValueFormatType::percent, 0, size, false);
    ASSERT_EQ(data.answerLocations.size(), 2);
    const QRectF disc = data.answerLocations[0];
    const double bw = disc.width();
    // The end ellipse reaches 0.15 of the width above and below its middle, which makes twice that
    // in all. The product is rounded to float first because a float of this size can differ from
    // the double by more than the 1e-6 allowed here.
    EXPECT_NEAR(disc.height(), 2.0 * double(float(0.15 * bw)), 1e-6) << "a zero bar is a flat disc";
    const QRectF tall = data.answerLocations[1];
    EXPECT_GT(tall.height(), 500);

    // Bar bodies are shaded in their colour; the plot above the tall bar is empty
    // but for its value label, which stands right above it.
    const QImage &image = data.image;
    const int midX = int(tall.center().x());
    const QColor inside = pixel(image, midX, rowOf(image, tall.center().y()));
    // Only the balance of the colours is checked, not the exact value, because shading changes the
    // brightness across the bar.
    EXPECT_GT(inside.blue(), inside.red() + 50);
    // Cylinder labels stand the rise of the bar's depth above its top.
    const double rise = 0.333333 * bw * std::sin(35.0 * M_PI / 180.0);
    const QSizeF label = labelSize(generator->displayFont(), "100%");
    const double labelTop = tall.bottom() + rise + label.height(); // QRectF::bottom() is the top in y-up space
    const QRect labelBand(int(tall.x()), rowOf(image, labelTop), int(tall.width()), int(label.height()));
    EXPECT_FALSE(isTransparent(image, labelBand));
    // Runs from the top of the picture to just above the label; the 2 keeps the soft edge of the
    // letters out of the strip.
    const QRect above(int(tall.x()), 0, int(tall.width()), rowOf(image, labelTop + 2));
    EXPECT_TRUE(isTransparent(image, above));

    // Top-row labels all stand at the same height at the top of the plot.
    generator->setAlignsDataLabelsAtTop(true);
    const auto top = generator->chartImageData(makeResults({{"Yes", 1}, {"No", 5}}, 6), question, false,
                                               OLChartValueFormatType::percent, 0, size, false);
    const QRectF low = top.answerLocations[0];
    // Here the low bar has 1 of 6 responses and the tall one 5 of 6. The strip looked at lies over
    // the low bar but just above the height of the tall one, so anything drawn there is a label
    // that has left its own bar for the top row.
    const double plotTop = top.answerLocations[1].bottom() + label.height();
    const QRect overLow(int(low.x()), rowOf(top.image, plotTop), int(low.width()), int(label.height()));
    EXPECT_FALSE(isTransparent(top.image, overLow));
}

TEST(ChartGenerator, CorrectImageKeepsTheBottomStripAndStandsUnderCorrectBars)
{
    auto generator = newGenerator(OLChartType::cylinder);
    // Magenta occurs nowhere else in this chart, so counting its pixels finds the indicator and
    // nothing else.
    QImage check(40, 40, QImage::Format_ARGB32_Premultiplied);
    check.fill(QColor(255, 0, 255));
    generator->setCorrectIndicatorImage(check);
    auto question = makeQuestion(OLChartColorType::scheme);
    const QSizeF size(1592, 972);
    const double lineHeight = labelSize(generator->displayFont(), "A").height();
    const auto rows = makeResults({{"A", 1, true}, {"B", 1, false}}, 2);

    // The image is set but not asked for, since the last argument is false. Its 40 pixels are
    // reserved all the same, so the bars stand at the same height with and without it and do not
    // jump when the answer is revealed.
    const auto without = generator->chartImageData(rows, question, false, OLChartValueFormatType::percent, 0, size, false);
    EXPECT_NEAR(without.answerLocations[0].y(), 5 + 40 + lineHeight + 1, 1e-6);
    EXPECT_EQ(countColor(without.image, QColor(255, 0, 255), without.image.rect()), 0);

    const auto with = generator->chartImageData(rows, question, false, OLChartValueFormatType::percent, 0, size, true);
    // The indicator stands in the bottom 40 rows of the picture, below the axis labels.
    const QRect strip(0, 972 - 40, 1592, 40);
    const auto centre = centroidOf(with.image, QColor(255, 0, 255), strip);
    ASSERT_TRUE(centre);
    EXPECT_NEAR(centre->x(), with.answerLocations[0].center().x(), 2.0) << "centred under the correct bar";
    // About 1600 pixels, give or take 200: nearly the whole image has to be there, and a second
    // copy under the wrong bar B would already be too many.
    EXPECT_NEAR(countColor(with.image, QColor(255, 0, 255), strip), 40 * 40, 200);
}

TEST(ChartGenerator, PieSlicesReadClockwiseFromTwelve)
{
    auto generator = newGenerator(OLChartType::pie);
    generator->setSchemeChartColors({QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)});
    auto question = makeQuestion(OLChartColorType::scheme);
    const QSize size(1000, 1000);
    const QRect upper(0, 0, 1000, 500); // the legend takes the lower half at most

    // Two equal answers and one without responses: the first takes the right
    // half, the second (empty) no slice, the third the left half.
    const auto data = generator->chartImageData(makeResults({{"First", 5}, {"None", 0}, {"Third", 5}}, 10), question, false,
                                                OLChartValueFormatType::percent, 0, size, false);
    const auto red = centroidOf(data.image, QColor(255, 0, 0), upper);
    const auto blue = centroidOf(data.image, QColor(0, 0, 255), upper);
    ASSERT_TRUE(red && blue);
    // The two slices split the pie at the vertical through x = 500, so the centre of each colour
    // must lie clearly on its own side. Red on the right shows that the first slice starts at
    // twelve and runs clockwise.
    EXPECT_GT(red->x(), 520);
    EXPECT_LT(blue->x(), 480);
    EXPECT_EQ(countColor(data.image, QColor(0, 255, 0), upper), 0) << "no slice for zero responses";
    EXPECT_GT(countColor(data.image, QColor(0, 255, 0), QRect(0, 500, 1000, 500)), 0) << "but a legend entry";
    // The walls below the front are the slices' colours at half brightness.
    EXPECT_GT(countColor(data.image, QColor(127, 0, 0), upper, 3) + countColor(data.image, QColor(0, 0, 127), upper, 3), 0);

    // One answer with every response covers the whole top ellipse.
    const auto whole =
        generator->chartImageData(makeResults({{"All", 4}}, 4), question, false, OLChartValueFormatType::percent, 0, size, false);
    const auto wholeRed = countColor(whole.image, QColor(255, 0, 0), upper);
    // The box around the pure red pixels gives the size of the top ellipse, which the generator
    // does not return.
    const QRect redBox = boundsWhere(whole.image, upper, [](QColor c) { return c == QColor(255, 0, 0); });
    EXPECT_GT(redBox.width(), 500);
    EXPECT_NEAR(redBox.center().x(), 500, 3);
    // An ellipse fills pi / 4 of the box around it. At least 70 % of that must be red, which
    // leaves room for the value label on top but not for a missing slice.
    EXPECT_GT(wholeRed, int(0.7 * M_PI / 4 * redBox.width() * redBox.height()));
}

TEST(ChartGenerator, LegendFillsRowsFromTheTopAndShrinksToListEveryItem)
{
    auto generator = newGenerator(OLChartType::pie);
    QList<QColor> colours;
    // Steps of 50 degrees give seven clearly different hues from 0 to 300, so each legend square
    // can be found by its colour alone.
    for (int i = 0; i < 7; ++i)
        colours << QColor::fromHsv(i * 50, 255, 255);
    generator->setSchemeChartColors(colours);
    auto question = makeQuestion(OLChartColorType::scheme);
    std::vector<Row> rows;
    for (int i = 0; i < 7; ++i)
        rows.push_back({QStringLiteral("Answer %1").arg(i + 1), 1});
    const auto results = makeResults(rows, 7);

    // Size the picture so that three items fit a row.
    const QFont font = generator->displayFont();
    const QSizeF answer = labelSize(font, "Answer 7");
    const double p = 0.75 * labelSize(font, "14%").height();
    const double itemWidth = answer.width() + answer.height() + 3 * p;
    // An item is its text, a square as high as the text and three gaps of p. At 3.5 items wide a
    // row holds three and cannot take a fourth, with half an item to spare against rounding.
    const double width = std::ceil(3.5 * itemWidth + p);
    const QSizeF size(width, 1400);
    const auto data = generator->chartImageData(results, question, false, OLChartValueFormatType::percent, 0, size, false);
    const QRect lower(0, 700, int(width), 700);
    std::vector<QPointF> at;
    // Seven items in rows of three make rows of items 0 to 2 and 3 to 5, with item 6 alone in the
    // third; the checks below follow this grouping.
    for (const QColor &c : colours) {
        // Only the squares of the legend are flat in the element's colour in the lower half.
        const auto centre = centroidOf(data.image, c, lower, 0);
        ASSERT_TRUE(centre);
        at.push_back(*centre);
    }
    for (int i : {1, 2})
        EXPECT_NEAR(at[i].y(), at[0].y(), 1.0);
    for (int i : {4, 5})
        EXPECT_NEAR(at[i].y(), at[3].y(), 1.0);
    EXPECT_GT(at[3].y(), at[0].y() + 10) << "second row below the first";
    EXPECT_GT(at[6].y(), at[3].y() + 10);
    EXPECT_NEAR(at[6].x(), at[0].x(), 1.0) << "the seventh starts the third row at the left";
    EXPECT_LT(at[0].x(), at[1].x());

    // When only two rows fit in half the picture, the legend's type shrinks so
    // that the seventh item is still listed, smaller than the others were.
    const double rowHeight = answer.height() + p;
    // The lower half is then 2.5 rows and one gap high: enough for two rows at full size but not
    // for the third, which the seventh item needs.
    const double height = std::floor(2 * (2.5 * rowHeight + p));
    const auto shortData =
        generator->chartImageData(results, question, false, OLChartValueFormatType::percent, 0, QSizeF(width, height), false);
    ASSERT_EQ(shortData.legendLocations.size(), 7);
    ASSERT_EQ(data.legendLocations.size(), 7);
    EXPECT_LT(shortData.legendLocations[6].height(), data.legendLocations[6].height());
    const QRect shortLower(0, int(height / 2), int(width), int(height / 2));
    EXPECT_GT(countColor(shortData.image, colours[6], shortLower, 0), 0);
}

namespace {

// Ten answers with long texts: one large share, thin slices and a 2 % slice.
std::shared_ptr<OLResults> tenThinAnswers()
{
    // The counts add up to 50, so each response is worth 2 %: the first answer has 60 %, the fifth
    // 2 % and the rest 4 or 6 %.
    const qint64 counts[] = {30, 3, 2, 3, 1, 2, 3, 2, 2, 2};
    std::vector<Row> rows;
    for (int i = 0; i < 10; ++i)
        rows.push_back({QStringLiteral("Answer number %1 of ten").arg(i + 1), counts[i]});
    return makeResults(rows, 50);
}

QList<QColor> tenColours()
{
    QList<QColor> colours;
    // The brightness also changes, through 160, 200 and 240, so that neighbouring slices differ in
    // more than a small step of hue.
    for (int i = 0; i < 10; ++i)
        colours << QColor::fromHsv(i * 25, 255, 160 + (i % 3) * 40); // no purples near the label colour
    return colours;
}

// The image pixels of a y-up rectangle.
QRect imageRect(const QImage &image, const QRectF &yUp)
{
    // In a y-up rectangle QRectF::bottom() is the upper edge, so it gives the first image row.
    return QRect(int(std::floor(yUp.left())), rowOf(image, yUp.bottom()), int(std::ceil(yUp.width())),
                 int(std::ceil(yUp.height())));
}

// Rectangles that touch, or that share no more than half a pixel in one direction, do not count as
// overlapping; rounding in the layout can cause that much.
bool overlap(const QRectF &a, const QRectF &b)
{
    const QRectF both = a.intersected(b);
    return both.width() > 0.5 && both.height() > 0.5;
}

const QColor kLabelColour(255, 0, 255);

} // namespace

// Ten entries have to fit pictures from wide to small without one being dropped, drawn over
// another or shrunk beyond reading. The size QSizeF() stands for the default picture.
TEST(ChartGenerator, CircularLegendsListEveryDrawnSlice)
{
    const QSizeF sizes[] = {QSizeF(2048, 880), QSizeF(), QSizeF(700, 500)};
    for (const OLChartType type : {OLChartType::doughnut, OLChartType::pie}) {
        for (const QSizeF &size : sizes) {
            SCOPED_TRACE(testing::Message() << (type == OLChartType::pie ? "pie " : "doughnut ") << size.width() << "x"
                                            << size.height());
            auto generator = newGenerator(type);
            const QList<QColor> colours = tenColours();
            generator->setSchemeChartColors(colours);
            auto question = makeQuestion(OLChartColorType::scheme);
            const auto data = generator->chartImageData(tenThinAnswers(), question, false, OLChartValueFormatType::percent, 0,
                                                        size, false);
            ASSERT_EQ(data.legendLocations.size(), 10) << "every slice, the 2 % one too, has its entry";
            for (int i = 0; i < 10; ++i) {
                const QRectF square = data.legendLocations[i];
                EXPECT_GE(square.height(), 8.0) << "entry " << i << " stays readable";
                const QPoint centre = imageRect(data.image, square).center();
                // The colour must match exactly, which ties entry i to answer i; entries in the
                // wrong order would fail here even if all ten were present.
                EXPECT_EQ(pixel(data.image, centre.x(), centre.y()).rgb(), colours[i].rgb()) << "entry " << i;
                for (int j = 0; j < i; ++j)
                    EXPECT_FALSE(overlap(square, data.legendLocations[j])) << i << " and " << j;
            }
        }
    }
}

// Thin neighbouring slices and bars are the hard case, since their labels would meet if each were
// placed by its own slice or bar alone. The test checks both the returned rectangles and that the
// text is really drawn inside them.
TEST(ChartGenerator, ValueLabelsStandApartFromEachOtherTheLegendAndTheBars)
{
    struct Case {
        OLChartType type;
        QSizeF size;
        bool top;
    };
    const Case cases[] = {
        {OLChartType::doughnut, QSizeF(2048, 880), false}, {OLChartType::doughnut, QSizeF(), false},
        {OLChartType::pie, QSizeF(2048, 880), false},      {OLChartType::pie, QSizeF(), false},
        {OLChartType::rectangular, QSizeF(1592, 972), false}, {OLChartType::rectangular, QSizeF(), false},
        {OLChartType::rectangular, QSizeF(1592, 972), true},  {OLChartType::cylinder, QSizeF(1592, 972), false},
        {OLChartType::cylinder, QSizeF(), false},             {OLChartType::cylinder, QSizeF(1592, 972), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.type) << " " << c.size.width() << "x" << c.size.height()
                                        << (c.top ? " top row" : ""));
        auto generator = newGenerator(c.type);
        generator->setSchemeChartColors(tenColours());
        generator->setLabelColor(kLabelColour);
        generator->setAlignsDataLabelsAtTop(c.top);
        auto question = makeQuestion(OLChartColorType::scheme);
        const auto data =
            generator->chartImageData(tenThinAnswers(), question, false, OLChartValueFormatType::percent, 0, c.size, false);
        // Half a pixel more on each side, so that a label flush with the edge does not fail
        // through rounding.
        const QRectF picture = QRectF(QPointF(0, 0), QSizeF(data.image.size())).adjusted(-0.5, -0.5, 0.5, 0.5);
        ASSERT_EQ(data.valueLabelLocations.size(), 10);
        for (qsizetype i = 0; i < data.valueLabelLocations.size(); ++i) {
            const QRectF label = data.valueLabelLocations[i];
            EXPECT_TRUE(picture.contains(label)) << "label " << i << " inside the picture: " << label.x() << "," << label.y() << " " << label.width() << "x" << label.height();
            // The wide colour tolerance of 60 takes in the softened edges of small letters, which
            // may have few pixels of the pure colour. One match is enough.
            EXPECT_GT(countColor(data.image, kLabelColour, imageRect(data.image, label), 60), 0) << "label " << i << " drawn there";
            for (qsizetype j = 0; j < i; ++j)
                EXPECT_FALSE(overlap(label, data.valueLabelLocations[j])) << "labels " << i << " and " << j;
            // A chart type that returns no bars or no legend entries passes the loop for them, so
            // the same checks serve every case.
            for (qsizetype j = 0; j < data.answerLocations.size(); ++j)
                EXPECT_FALSE(overlap(label, data.answerLocations[j])) << "label " << i << " and bar " << j;
            for (qsizetype j = 0; j < data.legendLocations.size(); ++j)
                EXPECT_FALSE(overlap(label, data.legendLocations[j])) << "label " << i << " and legend entry " << j;
        }
        // No label colour is drawn on the bars' faces.
        for (const QRectF &bar : data.answerLocations)
            EXPECT_EQ(countColor(data.image, kLabelColour, imageRect(data.image, bar.adjusted(2, 2, -2, -2)), 60), 0);
        // Saves one picture per case for viewing. The "-top" suffix is needed because two cases
        // may differ only in that setting and would otherwise write the same file.
        data.image.save(outputFolder() + QStringLiteral("/labels-%1-%2%3.png")
                                              .arg(int(c.type))
                                              .arg(int(c.size.width()))
                                              .arg(c.top ? "-top" : ""));
    }
}

TEST(ChartGenerator, DoughnutRingHoldsTheSlicesAroundAnEmptyCentre)
{
    auto generator = newGenerator(OLChartType::doughnut);
    generator->setSchemeChartColors({QColor(255, 0, 0), QColor(0, 0, 255)});
    auto question = makeQuestion(OLChartColorType::scheme);
    const auto data = generator->chartImageData(makeResults({{"Right", 1}, {"Left", 1}}, 2), question, false,
                                                OLChartValueFormatType::count, 0, QSizeF(1000, 1000), false);
    // Only the upper half is searched, because the legend below repeats the same two colours and
    // would widen the box.
    const QRect upper(0, 0, 1000, 500);
    const QRect ringBox =
        boundsWhere(data.image, upper, [](QColor c) { return c == QColor(255, 0, 0) || c == QColor(0, 0, 255); });
    ASSERT_GT(ringBox.width(), 100);
    const QPoint centre = ringBox.center();
    EXPECT_EQ(pixel(data.image, centre.x(), centre.y()).alpha(), 0) << "the hole is empty";
    // Four tenths of the ring's width is 80 % of its outer radius, a point that must lie on the
    // ring and outside the hole. Red on the right and blue on the left show the same clockwise
    // order from twelve as the pie.
    const int quarter = ringBox.width() * 4 / 10;
    EXPECT_EQ(pixel(data.image, centre.x() + quarter, centre.y() + 5), QColor(255, 0, 0));
    EXPECT_EQ(pixel(data.image, centre.x() - quarter, centre.y() + 5), QColor(0, 0, 255));
}

TEST(ChartGenerator, HorizontalBarsSitOnTheSlideRows)
{
    auto generator = newGenerator(OLChartType::horizontal);
    generator->setSchemeChartColors({QColor(0, 120, 0), QColor(0, 120, 0)});
    auto question = makeQuestion(OLChartColorType::scheme);
    const auto results = makeResults({{"A", 4}, {"B", 2}}, 8);

    // The pass without geometry has to come first: the geometry set in the second pass stays on
    // the question.
    for (bool withData : {false, true}) {
        if (withData) {
            auto geometry = std::make_shared<OLHorizontalChartData>();
            geometry->setSize(QSizeF(500, 200));
            geometry->setBarHeight(20);
            geometry->setPadding(5);
            geometry->setTopPadding(10);
            question->setHorizontalChartData(geometry);
        }
        const QSizeF size = withData ? QSizeF(500, 200) : QSizeF(710, 357);
        // Without geometry on the question the chart uses a picture of 710 by 357 with bars of 30,
        // gaps of 10 and 3.6 above the first bar. The size of 1592 by 972 asked for below is
        // ignored in both passes.
        const double barHeight = withData ? 20 : 30, padding = withData ? 5 : 10, topPadding = withData ? 10 : 3.6;
        const auto data =
            generator->chartImageData(results, question, false, OLChartValueFormatType::percent, 0, QSizeF(1592, 972), true);
        ASSERT_EQ(data.image.size(), size.toSize()) << "the slide's geometry, not the requested size";
        EXPECT_TRUE(data.answerLocations.isEmpty());
        for (int i = 0; i < 2; ++i) {
            // With the geometry, bar 1 has its top at 200 - 20 - 5 - 10 = 165, which is image row
            // 35. The probes then read rows 36 and 53 inside the bar and row 33 in the gap above
            // it, staying clear of the blended edge rows.
            const double top = size.height() - barHeight * i - padding * i - topPadding; // y-up
            const int firstRow = int(std::ceil(size.height() - top)) + 1;
            const int lastRow = int(std::floor(size.height() - top + barHeight)) - 2;
            // The longest bar fills the whole width although it has only 4 of 8 responses: lengths
            // are relative to the largest value, so 2 against 4 gives half the width.
            const double width = (i == 0 ? 1.0 : 0.5) * size.width();
            const int probeX = int(width) - 5;
            EXPECT_GT(pixel(data.image, probeX, firstRow).alpha(), 200) << withData << " bar " << i;
            EXPECT_GT(pixel(data.image, probeX, lastRow).alpha(), 200) << withData << " bar " << i;
            EXPECT_EQ(pixel(data.image, probeX, firstRow - 3).alpha(), 0) << withData << " bar " << i;
            if (i == 1) {
                EXPECT_EQ(pixel(data.image, int(width) + 5, firstRow + 2).alpha(), 0) << "half value, half width";
            }
        }
    }
}

// The lines are joined without a line break at the end, so no rows at all give an empty string.
TEST(ChartGenerator, ResponsesOnlyTextHasOneLabelALine)
{
    auto generator = newGenerator();
    auto question = makeQuestion(OLChartColorType::scheme);
    EXPECT_EQ(generator->responsesOnlyString(makeResults({{"a", 12}, {"b", 30}}, 42), question, OLChartValueFormatType::count),
              "12\n30");
    EXPECT_EQ(generator->responsesOnlyString(makeResults({{"a", 1}, {"b", 3}}, 4), question, OLChartValueFormatType::percent),
              "25%\n75%");
    EXPECT_EQ(generator->responsesOnlyString(makeResults({}, 0), question, OLChartValueFormatType::count), "");
}

TEST(ChartGenerator, FilesGoIntoTheLoadedFolderOnly)
{
    QTemporaryDir root;
    const QString folder = root.filePath("Charts");
    QDir().mkpath(folder);
    // An existing chart makes the check after load() count: a folder that was empty from the start
    // would pass without anything being done.
    QFile old(folder + "/old_Chart.png");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();

    auto generator = newGenerator();
    auto question = makeQuestion(OLChartColorType::scheme);
    const auto results = letters(3);

    // Before load: no path, the rectangles, and nothing in the working folder.
    const QStringList before = QDir::current().entryList({"*_Chart.png"}, QDir::Files);
    // Without a folder the chart is still laid out and its rectangles returned; only the file is
    // left out. Callers can tell by the empty file name.
    const OLChartFileData early = generator->chartFile(results, question, false, OLChartValueFormatType::percent);
    EXPECT_TRUE(early.fileName.isEmpty());
    EXPECT_EQ(early.answerLocations.size(), 3);
    EXPECT_EQ(QDir::current().entryList({"*_Chart.png"}, QDir::Files), before);

    generator->load(folder);
    EXPECT_TRUE(QDir(folder).isEmpty()) << "loading empties the folder";

    // A lower-case GUID without braces, followed by "_Chart.png".
    const QRegularExpression name("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}_Chart\\.png$");
    const OLChartFileData first =
        generator->chartFile(results, question, false, OLChartValueFormatType::percent, 0, QSizeF(2048, 880));
    const OLChartFileData second = generator->chartFile(results, question, false, OLChartValueFormatType::percent);
    for (const OLChartFileData &file : {first, second}) {
        const QFileInfo info(file.fileName);
        EXPECT_EQ(info.absolutePath(), QFileInfo(folder).absoluteFilePath());
        EXPECT_TRUE(name.match(info.fileName()).hasMatch()) << file.fileName.toStdString();
        EXPECT_EQ(file.answerLocations.size(), 3);
    }
    // Each call gets a new name, so a chart that is still being shown is not overwritten by the
    // next one.
    EXPECT_NE(first.fileName, second.fileName);
    // Reads the file back to show that it is a complete PNG in the size that was asked for, not
    // just a name in the folder.
    const QImage written(first.fileName, "PNG");
    EXPECT_EQ(written.size(), QSize(2048, 880));
}

// Runs awkward input through every chart type. A crash or a null image is the failure looked for;
// the look of the chart is not checked, apart from the few facts about bars and empty pies tested
// further down.
TEST(ChartGenerator, BadRowsDrawWithoutHarm)
{
    auto generator = newGenerator();
    auto question = makeQuestion(OLChartColorType::scheme);
    std::vector<Row> equal;
    for (int i = 0; i < 10; ++i)
        equal.push_back({QStringLiteral("Same %1").arg(i), 7});
    const struct {
        const char *what;
        std::shared_ptr<OLResults> results;
    } cases[] = {
        {"empty names", makeResults({{"", 1}, {"", 2}}, 3)},
        {"a name of ten thousand characters", makeResults({{QString(10000, 'w'), 1}, {"b", 1}}, 2)},
        {"ten equal rows", makeResults(equal, 70)},
        {"no rows", makeResults({}, 0)},
        {"null results", nullptr},
    };
    for (OLChartType type :
         {OLChartType::rectangular, OLChartType::cylinder, OLChartType::pie, OLChartType::doughnut, OLChartType::horizontal}) {
        generator->setChartType(type);
        for (const auto &c : cases) {
            const auto data = generator->chartImageData(c.results, question, true, OLChartValueFormatType::percent, 0.5,
                                                        QSizeF(1024, 768), true);
            EXPECT_FALSE(data.image.isNull()) << c.what;
            // The maxValue of 0.5 also switches padding on, yet only real rows may have a
            // rectangle. Null results count as no rows.
            const qsizetype rows = c.results ? c.results->results().size() : 0;
            if (type == OLChartType::rectangular || type == OLChartType::cylinder) {
                EXPECT_EQ(data.answerLocations.size(), rows) << c.what;
            }
        }
        const auto nullQuestion =
            generator->chartImageData(letters(2), nullptr, false, OLChartValueFormatType::count, 0, QSizeF(), false);
        EXPECT_FALSE(nullQuestion.image.isNull());
    }

    generator->setChartType(OLChartType::cylinder);
    const auto same = generator->chartImageData(makeResults(equal, 70), question, false, OLChartValueFormatType::percent, 0,
                                                QSizeF(1592, 972), false);
    // Equal counts must give equal heights, so no bar may pick up a rounding error from its
    // position in the row.
    for (const QRectF &r : same.answerLocations)
        EXPECT_DOUBLE_EQ(r.height(), same.answerLocations[0].height());

    // Pie and doughnut without elements draw no legend box and no slices.
    for (OLChartType type : {OLChartType::pie, OLChartType::doughnut}) {
        generator->setChartType(type);
        const auto empty = generator->chartImageData(makeResults({}, 0), question, false, OLChartValueFormatType::percent, 0,
                                                     QSizeF(600, 600), false);
        // The entire picture must be transparent, so not even an empty frame may be left where the
        // legend would stand.
        EXPECT_TRUE(isTransparent(empty.image, empty.image.rect()));
    }
}

// One generator serves four threads at once, each with its own label colour in the question. If
// the colour of a call were kept in state that the calls share, a label would now and then come
// out in another thread's colour.
TEST(ChartGenerator, ChartCallsFromSeveralThreadsKeepTheirOwnLabelColour)
{
    auto generator = newGenerator(OLChartType::rectangular);
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t) {
        // The lambda refers to the generator and the counter of the test, so the threads must be
        // joined before these go out of scope. Threads only count their failures; the assertion is
        // made once, on the main thread.
        threads.emplace_back([&, t] {
            // The four colours are (0, 0, 255), (60, 0, 195), (120, 0, 135) and (180, 0, 75). None
            // has any green while the bar does, so a pixel without green belongs to a label.
            const QColor label(t * 60, 0, 255 - t * 60);
            auto question = makeQuestion(OLChartColorType::defined, {QColor(0, 200, 0)}, label);
            for (int i = 0; i < 5; ++i) {
                const auto data = generator->chartImageData(makeResults({{"ABCDEFGHIJKLMNOP", 1}}, 1), question, false,
                                                            OLChartValueFormatType::count, 0, QSizeF(400, 300), false);
                // Every dark label pixel is in this call's label colour.
                const QImage argb = data.image.convertToFormat(QImage::Format_ARGB32);
                bool ok = data.answerLocations.size() == 1;
                for (int y = 0; ok && y < argb.height(); ++y)
                    for (int x = 0; ok && x < argb.width(); ++x) {
                        const QRgb p = argb.pixel(x, y);
                        // Compares the ratio of red to blue by cross-multiplying, which needs no
                        // division. For t = 1 its own colour gives 60 * 195 - 195 * 60 = 0, while
                        // the colour of t = 2 gives 120 * 195 - 135 * 60 = 15300, far above the
                        // 1020 allowed for rounding. Only opaque pixels count, as blended ones
                        // have uncertain colours.
                        if (qAlpha(p) == 255 && qGreen(p) == 0 && (qRed(p) > 0 || qBlue(p) > 0)
                            && std::abs(qRed(p) * (255 - t * 60) - qBlue(p) * (t * 60)) > 255 * 4)
                            ok = false;
                    }
                if (!ok)
                    ++wrong;
            }
        });
    }
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(ChartGenerator, ChartTypeTagsAcceptExactlyTheirCodes)
{
    // The range goes past both ends and covers the gap from 6 to 8 and the values after 9, so that
    // a check by smallest and largest code alone would fail.
    for (qint64 raw = -3; raw <= 12; ++raw) {
        const auto tag = fromRawValue<OLResultsChartTypeTag>(raw);
        const bool known = raw == -1 || (raw >= 0 && raw <= 5) || raw == 9;
        EXPECT_EQ(tag.has_value(), known) << raw;
        if (tag) {
            // A code that is accepted must also convert back to the same number.
            EXPECT_EQ(toRawValue(*tag), raw);
        }
    }
}
