// A poll's close to its chart on the slide: from the add-in's end-polling message (sent by
// the PowerPoint stand-in) to the start of the script runner that carries AddChart, with
// the poll on a hosted stand-in session and 1,000 or 10,000 participants' answers in
// through its socket,
// beside Qt alone drawing the same bar chart into a QImage and saving it as PNG, measured
// around each close (goal: within 1.1 times at 1,000, 1.2 times at 10,000). Each slide's
// floor is drawn just before the idle moment that precedes its close and just after the
// close, and the slide's ratio is its close against the mean of the two, so a load that
// comes and goes weighs on both alike; the figure is the median of the slides' ratios,
// with their quartiles and extremes beside it. The first macro after the close must not
// start late while the program idles (first_macro_ms is its median start after the
// message, longest_first_macro_ms the longest). Where the time goes, as medians: the
// message to the hosted service's close done (service_close_ms), from there to the first
// macro's runner start, and visibility_to_chart_ms from that start to AddChart's.

#include "Polling/OLPowerPointPollingSession.h"
#include "PowerPointBenchSupport.h"
#include "PowerPointSetup/OLPowerPointNotifications.h"

#include "BVCharts/Charts/OLChartGenerator.h"
#include "BVDataObjects/DataObjects/Answers/OLAnswer.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/DataObjects/Results/OLResults.h"
#include "support/HostedBenchSession.h"

#include <benchmark/benchmark.h>

#include <QFont>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <vector>

namespace {

double monotonicUs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec / 1000);
}

// The value below which this share of the samples lie (nearest rank); -1 without samples.
double quantile(std::vector<double> values, double share)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const auto rank = std::size_t(share * double(values.size() - 1) + 0.5);
    return values[std::min(rank, values.size() - 1)];
}

double median(const std::vector<double> &values) { return quantile(values, 0.5); }

constexpr int kSlides = 21;

// The floor: four labelled bars with their percentages, drawn by Qt at the chart's size and
// written as PNG; milliseconds.
double plainQtChart(const QSizeF &size, const QList<qint64> &counts, const QString &path)
{
    const double start = monotonicUs();
    QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        QFont font(QStringLiteral("Tahoma"));
        font.setPixelSize(int(size.height() / 16));
        painter.setFont(font);
        qint64 total = 0, largest = 1;
        for (qint64 c : counts) {
            total += c;
            largest = std::max(largest, c);
        }
        const double slot = size.width() / double(counts.size());
        const double plot = size.height() * 0.75;
        for (int i = 0; i < counts.size(); ++i) {
            const double height = plot * double(counts[i]) / double(largest);
            const QRectF bar(slot * i + slot * 0.15, size.height() * 0.85 - height, slot * 0.7, height);
            painter.fillRect(bar, QColor::fromHsv(i * 60, 160, 200));
            painter.setPen(Qt::black);
            painter.drawText(QRectF(bar.left(), bar.top() - size.height() * 0.08, bar.width(), size.height() * 0.08),
                             Qt::AlignCenter, QStringLiteral("%1%").arg(total ? 100 * counts[i] / total : 0));
            painter.drawText(QRectF(bar.left(), size.height() * 0.86, bar.width(), size.height() * 0.12), Qt::AlignCenter,
                             QString(QChar(u'A' + i)));
        }
    }
    image.save(path, "PNG");
    return (monotonicUs() - start) / 1000.0;
}

// When the first script naming the macro started, after a moment; 0 when none did.
double macroStartedUs(const QJsonArray &entries, const QString &macro, double after)
{
    for (const QJsonValue &entry : entries)
        if (entry[QStringLiteral("macro")].toString() == macro && entry[QStringLiteral("runnerStartedUs")].toDouble() >= after)
            return entry[QStringLiteral("runnerStartedUs")].toDouble();
    return 0;
}

double firstMacroStartedUs(const QJsonArray &entries, double after)
{
    double first = 0;
    for (const QJsonValue &entry : entries) {
        const double at = entry[QStringLiteral("runnerStartedUs")].toDouble();
        if (at >= after && (first == 0 || at < first))
            first = at;
    }
    return first;
}

void BM_PollCloseToChart(benchmark::State &state)
{
    const int participants = int(state.range(0));
    StandinProcess hosted(QStringLiteral(BV_HOSTED_STANDIN), {QStringLiteral("--simulated-participants"), QStringLiteral("0")});
    if (!hosted.isRunning()) {
        state.SkipWithError("the hosted stand-in did not start");
        return;
    }
    std::string error;
    if (!openHostedBenchSession(hosted, StandinControl(hosted), &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto choice = std::make_shared<OLMultipleChoiceQuestion>();
    for (const char *text : {"North", "East", "South", "West"})
        choice->addAnswer(std::make_shared<OLAnswer>(QString::fromLatin1(text)));
    const QString guid = QStringLiteral("0000c105-d9cb-469f-a165-70867728950e");
    const auto powerPoint = startBenchPowerPoint(QJsonArray{QJsonObject{
        {"guid", guid}, {"type", "MultiChoiceSlide"}, {"questionXml", benchQuestionXml(choice)}, {"answerText", "North\nEast\nSouth\nWest"}}});
    if (!powerPoint) {
        state.SkipWithError("the PowerPoint stand-in did not start");
        return;
    }
    const StandinControl control(*powerPoint);
    const auto session = std::make_shared<OLPowerPointPollingSession>();
    std::atomic<bool> refreshed{false};
    OLObserverGuard refreshGuard(OLNotificationCenter::defaultCenter().addObserver(
        kNotificationRefreshFinished, [&](const OLNotification &) { refreshed = true; }));
    OLPowerPointProxy::sharedProxy()->refreshSlides(QStringLiteral("OLToolbarRefresh"));
    if (!waitFor([&] { return refreshed.load() && session->question(guid); }, 30000)) {
        state.SkipWithError("the refresh did not end");
        return;
    }
    // What the Redoziv does with the add-in's end-polling message.
    OLObserverGuard endGuard(OLNotificationCenter::defaultCenter().addObserver(
        kNotificationPowerPointEndPolling, [&](const OLNotification &) { session->closePolling(); }));

    // The engine tells of the close's end on the service before it draws.
    std::atomic<double> serviceClosedUs{0};
    OLObserverGuard stoppedGuard(OLNotificationCenter::defaultCenter().addObserver(
        kNotificationPollingStopped, [&](const OLNotification &) { serviceClosedUs = monotonicUs(); }));

    const QSizeF chartSize = OLChartGenerator::sharedGenerator()->defaultChartImageSize();
    const QString floorPath = testRoot() + QStringLiteral("/plain-chart.png");
    // Once outside the figures, so that Qt's first painter and PNG writer set-up weighs on
    // neither side.
    plainQtChart(chartSize, QList<qint64>(4, participants / 4), floorPath);
    std::vector<double> ours, floors, ratios, firstMacro, serviceClose, closedToMacro, visibilityToChart;
    for (auto _ : state) {
        for (int slide = 0; slide < kSlides; ++slide) {
            std::atomic<int> opened{0};
            session->openPolling(guid, [&](bool ok, const std::optional<OLError> &) { opened = ok ? 1 : -1; });
            if (!waitFor([&] { return opened.load() != 0; }, 10000) || opened.load() < 0) {
                state.SkipWithError("polling did not open");
                return;
            }
            // The participants answer through the session's socket, all at once.
            const QJsonObject run = StandinControl(hosted).post(
                QStringLiteral("polling/simulate"),
                {{"devices", participants}, {"ratePerSecond", 0}, {"devicePrefix", QStringLiteral("slide%1-").arg(slide)},
                 {"seed", slide}});
            if (!run.contains(QStringLiteral("runId"))) {
                state.SkipWithError("the participants did not start");
                return;
            }
            if (!waitFor([&] { return session->responseCountForCurrentlyPolledQuestion() == participants; }, 60000)) {
                state.SkipWithError("the answers were not all counted");
                return;
            }
            QList<qint64> counts(4, participants / 4);
            if (const auto results = session->question(guid)->results())
                for (int i = 0; i < 4 && i < results->results().size(); ++i)
                    counts[i] = qint64(results->results().at(i)->count());
            const double floorBefore = plainQtChart(chartSize, counts, floorPath);
            // Idle, as the presenter's program is before the close.
            spinFor(300);
            control.send("POST", QStringLiteral("log/clear"));
            serviceClosedUs = 0;
            const double sent = monotonicUs();
            control.post(QStringLiteral("send"), {{"id", 21}, {"payload", ""}});
            double chartAt = 0;
            QJsonArray entries;
            waitFor(
                [&] {
                    entries = control.get(QStringLiteral("log"))[QStringLiteral("entries")].toArray();
                    chartAt = macroStartedUs(entries, QStringLiteral("AddChart"), sent);
                    return chartAt > 0;
                },
                30000);
            waitFor([&] { return !session->polling(); }, 30000);
            session->waitForSlideUpdates();
            if (chartAt <= 0) {
                state.SkipWithError("no AddChart reached PowerPoint");
                return;
            }
            const double floor = (floorBefore + plainQtChart(chartSize, counts, floorPath)) / 2;
            const double firstAt = firstMacroStartedUs(entries, sent);
            ours.push_back((chartAt - sent) / 1000.0);
            floors.push_back(floor);
            ratios.push_back(ours.back() / floor);
            firstMacro.push_back((firstAt - sent) / 1000.0);
            serviceClose.push_back((serviceClosedUs.load() - sent) / 1000.0);
            closedToMacro.push_back((firstAt - serviceClosedUs.load()) / 1000.0);
            visibilityToChart.push_back((chartAt - firstAt) / 1000.0);
        }
    }
    state.counters["participants"] = participants;
    state.counters["slides"] = double(ratios.size());
    state.counters["close_to_chart_ms"] = median(ours);
    state.counters["plain_qt_chart_ms"] = median(floors);
    state.counters["ratio"] = median(ratios);
    state.counters["ratio_q1"] = quantile(ratios, 0.25);
    state.counters["ratio_q3"] = quantile(ratios, 0.75);
    state.counters["ratio_min"] = quantile(ratios, 0);
    state.counters["ratio_max"] = quantile(ratios, 1);
    state.counters["goal_ratio"] = participants <= 1000 ? 1.1 : 1.2;
    state.counters["first_macro_ms"] = median(firstMacro);
    state.counters["longest_first_macro_ms"] = quantile(firstMacro, 1);
    state.counters["service_close_ms"] = median(serviceClose);
    state.counters["closed_to_first_macro_ms"] = median(closedToMacro);
    state.counters["visibility_to_chart_ms"] = median(visibilityToChart);
}
BENCHMARK(BM_PollCloseToChart)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
