// A poll's close to its chart on the slide: from the add-in's end-polling message (sent by
// the PowerPoint stand-in) to the start of the script runner that carries AddChart, with
// the poll on a hosted stand-in session and 1,000 or 10,000 participants' answers in
// through its socket,
// beside Qt alone drawing the same bar chart into a QImage and saving it as PNG, measured
// in the same iteration (goal: within 1.1 times at 1,000, 1.2 times at 10,000). Nine
// slides in turn; the first macro after the close must not start late while the program
// idles (first_macro_ms is its median start after the message, longest_first_macro_ms the
// longest).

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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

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

    const QSizeF chartSize = OLChartGenerator::sharedGenerator()->defaultChartImageSize();
    const QString floorPath = testRoot() + QStringLiteral("/plain-chart.png");
    std::vector<double> ours, floors, ratios, firstMacro;
    for (auto _ : state) {
        for (int slide = 0; slide < 9; ++slide) {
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
            // Idle, as the presenter's program is before the close.
            spinFor(300);
            control.send("POST", QStringLiteral("log/clear"));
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
            const double floor = plainQtChart(chartSize, counts, floorPath);
            ours.push_back((chartAt - sent) / 1000.0);
            floors.push_back(floor);
            ratios.push_back(ours.back() / floor);
            firstMacro.push_back((firstMacroStartedUs(entries, sent) - sent) / 1000.0);
        }
    }
    state.counters["participants"] = participants;
    state.counters["close_to_chart_ms"] = median(ours);
    state.counters["plain_qt_chart_ms"] = median(floors);
    state.counters["ratio"] = median(ratios);
    state.counters["goal_ratio"] = participants <= 1000 ? 1.1 : 1.2;
    state.counters["first_macro_ms"] = median(firstMacro);
    state.counters["longest_first_macro_ms"] = *std::max_element(firstMacro.begin(), firstMacro.end());
}
BENCHMARK(BM_PollCloseToChart)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
