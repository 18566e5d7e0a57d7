// Speed goals of the result pictures:
// - a ten-answer bar chart at 1592 x 972: drawn in 5 ms or less, written as PNG in 60 ms or less;
// - a word cloud of 500 distinct words at 2048 x 1024: laid out and drawn in 40 ms or less
//   (the counter "unplaced" tells how many words that met the count threshold did not fit);
// - a hot-spot plot of 10,000 points on a 1280 x 720 picture: 20 ms or less;
// - result PNGs against Qt's own writer on the same picture: at most 1.2 times its size in
//   at most half its time (size_ratio, time_ratio);
// - a cloud of 100,000 tied words, all laid out, and a live-results tick of a word-cloud
//   question with 100,000 responses: results, cloud drawn (no goal; the figures).
#include "BVCharts/Charts/OLChartDrawing.h"
#include "BVCharts/Charts/OLChartGenerator.h"
#include "BVCharts/Charts/OLHotSpotPlotGenerator.h"
#include "BVCharts/WordCloud/OLWordCloudGenerator.h"
#include "BVCharts/WordCloud/OLWordCloudLayout.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotQuestion.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotRectangleShape.h"
#include "BVDataObjects/DataObjects/Questions/OLShortAnswerQuestion.h"
#include "BVDataObjects/DataObjects/Results/OLResults.h"
#include "BVDataObjects/Extensions/OLImage.h"
#include "BVDataObjects/Extensions/OLPngEncoder.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

const QList<QColor> kPalette = {QColor(68, 114, 196), QColor(237, 125, 49), QColor(165, 165, 165),
                                QColor(255, 192, 0),  QColor(91, 155, 213), QColor(112, 173, 71)};

std::shared_ptr<OLResults> tenAnswers()
{
    auto results = std::make_shared<OLResults>();
    const qint64 counts[] = {41, 12, 9, 22, 5, 7, 3, 0, 14, 2};
    qint64 total = 0;
    for (int i = 0; i < 10; ++i) {
        results->results().append(
            std::make_shared<OLResult>(QStringLiteral("Answer %1").arg(i + 1), QString(QChar('A' + i)), counts[i], i == 0));
        total += counts[i];
    }
    results->setResponseCount(total);
    return results;
}

std::shared_ptr<OLChartGenerator> barGenerator()
{
    auto generator = std::make_shared<OLChartGenerator>();
    generator->setChartType(OLChartType::cylinder);
    generator->setSchemeChartColors(kPalette);
    return generator;
}

void BM_BarChartDrawTenAnswers(benchmark::State &state)
{
    auto generator = barGenerator();
    const auto results = tenAnswers();
    const auto question = std::make_shared<OLQuestion>();
    for (auto _ : state) {
        const OLChartImageData data =
            generator->chartImageData(results, question, true, OLChartValueFormatType::percent, 0, QSizeF(1592, 972), false);
        benchmark::DoNotOptimize(data.image.constBits());
    }
}
BENCHMARK(BM_BarChartDrawTenAnswers)->Unit(benchmark::kMillisecond);

void BM_BarChartWritePNG(benchmark::State &state)
{
    auto generator = barGenerator();
    const QImage image = generator
                             ->chartImageData(tenAnswers(), std::make_shared<OLQuestion>(), true, OLChartValueFormatType::percent,
                                              0, QSizeF(1592, 972), false)
                             .image;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bench_Chart.png"));
    for (auto _ : state)
        OLImage::saveAsPNG(image, path);
    state.counters["bytes"] = double(QFileInfo(path).size());
}
BENCHMARK(BM_BarChartWritePNG)->Unit(benchmark::kMillisecond);

void BM_WordCloud500Words(benchmark::State &state)
{
    // 500 distinct answers with counts falling like a real tally: a few big
    // words and a long tail of ones and twos.
    auto results = std::make_shared<OLResults>();
    for (int i = 0; i < 500; ++i)
        results->results().append(std::make_shared<OLResult>(QStringLiteral("answer%1").arg(i), 1000 / (i + 1), false));
    results->setResponseCount(5000);
    OLWordCloudGenerator generator;
    generator.setStopWords({});
    const OLWordCloudLayout::WordMap words = generator.wordMap(results);
    OLWordCloudLayout::Options options;
    options.size = QSizeF(2048, 1024);
    options.schemeColors = kPalette;
    int unplaced = 0;
    int eligible = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Fresh words for every generation, as the generator makes them.
        OLWordCloudLayout::WordMap fresh;
        for (auto it = words.cbegin(); it != words.cend(); ++it)
            fresh.insert(it.key(), std::make_shared<OLWordCloudWord>(it.value()->text(), it.value()->count(), false));
        state.ResumeTiming();
        QImage image = OLChartDrawing::makeCanvas(options.size);
        const OLWordCloudLayout::Result layout = OLWordCloudLayout::layOut(fresh, options);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        OLChartDrawing::beginYUp(painter, image.height());
        OLWordCloudLayout::draw(painter, layout);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
        unplaced = layout.unplacedCount();
        eligible = layout.eligibleCount;
    }
    state.counters["unplaced"] = unplaced;
    state.counters["eligible"] = eligible;
}
BENCHMARK(BM_WordCloud500Words)->Unit(benchmark::kMillisecond);

void BM_HotSpotPlot10000Points(benchmark::State &state)
{
    auto question = std::make_shared<OLHotSpotQuestion>();
    question->image()->setSize(QSizeF(1280, 720));
    auto group = std::make_shared<OLHotSpotGroup>();
    auto shape = std::make_shared<OLHotSpotRectangleShape>();
    shape->setLeft(0.2);
    shape->setTop(0.2);
    shape->setRight(0.6);
    shape->setBottom(0.7);
    group->shapes().append(shape);
    question->hotSpotAreas()->groups().append(group);
    QRandomGenerator random(42);
    for (int i = 0; i < 10000; ++i)
        question->addResponse(std::make_shared<OLResponse>(QStringLiteral("device%1").arg(i),
                                                           OLPoint(random.generateDouble(), random.generateDouble())));
    OLHotSpotPlotGenerator generator;
    for (auto _ : state) {
        const QImage plot = generator.hotSpotPlot(question, true, true);
        benchmark::DoNotOptimize(plot.constBits());
    }
}
BENCHMARK(BM_HotSpotPlot10000Points)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// A cloud of 100,000 rows of one count: every word tied with position 100 is laid out.
void BM_WordCloudHundredThousandTiedWords(benchmark::State &state)
{
    auto results = std::make_shared<OLResults>();
    for (int i = 0; i < 100000; ++i)
        results->results().append(std::make_shared<OLResult>(QStringLiteral("word%1").arg(i), 3, false));
    results->setResponseCount(300000);
    OLWordCloudGenerator generator;
    generator.setStopWords({});
    OLWordCloudLayout::Options options;
    options.size = QSizeF(1592, 972);
    qint64 moves = 0;
    int placed = 0;
    for (auto _ : state) {
        const OLWordCloudLayout::Result layout = OLWordCloudLayout::layOut(generator.wordMap(results), options);
        moves = layout.spiralMoves;
        placed = layout.placedCount;
    }
    state.counters["moves"] = double(moves);
    state.counters["placed"] = placed;
}
BENCHMARK(BM_WordCloudHundredThousandTiedWords)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// The result-picture encoder against Qt's own PNG writer on the same picture, run
// interleaved: size_ratio (ours / Qt's bytes, goal <= 1.2) and time_ratio (goal <= 0.5).
void pngAgainstQt(benchmark::State &state, const QImage &image)
{
    std::vector<double> ours;
    std::vector<double> theirs;
    qsizetype ourBytes = 0;
    qsizetype qtBytes = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const auto png = OLPngEncoder::encode(image);
        ours.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        start = std::chrono::steady_clock::now();
        QByteArray qt;
        QBuffer buffer(&qt);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        theirs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        state.SetIterationTime(ours.back() / 1000.0);
        ourBytes = png ? png->size() : 0;
        qtBytes = qt.size();
    }
    // The median of each iteration's own ratio: both encoders of one iteration see the
    // same machine load.
    std::vector<double> ratios;
    for (size_t i = 0; i < ours.size(); ++i)
        ratios.push_back(ours[i] / theirs[i]);
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters["project_ms"] = median(ours);
    state.counters["qt_ms"] = median(theirs);
    state.counters["time_ratio"] = median(ratios);
    state.counters["project_bytes"] = double(ourBytes);
    state.counters["qt_bytes"] = double(qtBytes);
    state.counters["size_ratio"] = double(ourBytes) / double(qtBytes);
}

void BM_PngBarChartAgainstQt(benchmark::State &state)
{
    const QImage image = barGenerator()
                             ->chartImageData(tenAnswers(), std::make_shared<OLQuestion>(), true, OLChartValueFormatType::percent,
                                              0, QSizeF(1592, 972), false)
                             .image;
    pngAgainstQt(state, image);
}
BENCHMARK(BM_PngBarChartAgainstQt)->UseManualTime()->Iterations(21)->Unit(benchmark::kMillisecond);

void BM_PngWordCloudAgainstQt(benchmark::State &state)
{
    auto results = std::make_shared<OLResults>();
    for (int i = 0; i < 300; ++i)
        results->results().append(std::make_shared<OLResult>(QStringLiteral("answer%1").arg(i), 1000 / (i + 1), false));
    results->setResponseCount(5000);
    OLWordCloudGenerator generator;
    generator.setStopWords({});
    generator.setSchemeChartColors(kPalette);
    const QImage image = generator.generateWordCloud(results, std::make_shared<OLQuestion>(), QSizeF(1592, 972));
    pngAgainstQt(state, image);
}
BENCHMARK(BM_PngWordCloudAgainstQt)->UseManualTime()->Iterations(21)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// One live-results tick of a word-cloud question holding 100,000 responses: the tally and
// the cloud drawn at the web application's size. range(0) distinct answers.
void BM_LiveWordCloudTick(benchmark::State &state)
{
    auto question = std::make_shared<OLShortAnswerQuestion>();
    question->setWordCloud(true);
    const int distinct = int(state.range(0));
    QRandomGenerator random(6);
    for (int i = 0; i < 100000; ++i) {
        const int word = distinct >= 100000 ? i : int(random.bounded(distinct));
        question->addResponse(QStringLiteral("device-%1").arg(i), QStringLiteral("answer %1").arg(word));
    }
    OLWordCloudGenerator generator;
    generator.setStopWords({});
    generator.setSchemeChartColors(kPalette);
    for (auto _ : state) {
        std::shared_ptr<OLResults> results = question->results();
        QImage image = generator.generateWordCloud(results, question, QSizeF(1592, 972));
        benchmark::DoNotOptimize(image.constBits());
        state.PauseTiming();
        results.reset();
        image = QImage();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LiveWordCloudTick)->ArgName("distinct")->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
