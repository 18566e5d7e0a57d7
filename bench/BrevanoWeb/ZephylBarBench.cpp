// The Zephyl bar's response counter while 10,000 stand-in participants answer: the
// counter's pace (longest gap between its 0.1 s ticks) and the main thread's longest
// stall (a 5 ms probe timer's worst lateness), from the bar's Open to the last response.
#include "BVPolling/Polling/OLPollingService.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "BVWebService/WebServices/Regions/OLRegion.h"
#include "BVWebService/WebServices/Regions/OLServerURLs.h"
#include "Zephyl/OLZephylPollingSession.h"
#include "Zephyl/OLZephylViewController.h"
#include "Zephyl/OLZephylWindowController.h"
#include "platform/OLCookieStore.h"
#include "support/HostedBenchSession.h"
#include "support/StandinValues.h"
#include "support/TestSupport.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QThread>
#include <QTimer>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// The main thread's worst lateness against a 5 ms timer.
class StallProbe {
public:
    StallProbe()
    {
        m_timer.setInterval(5);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const auto now = Clock::now();
            if (m_last) {
                const double late = std::chrono::duration<double, std::milli>(now - *m_last).count() - 5.0;
                m_longest = std::max(m_longest, late);
            }
            m_last = now;
        });
        m_timer.start();
    }
    double longestMs() const { return m_longest; }

private:
    QTimer m_timer;
    std::optional<Clock::time_point> m_last;
    double m_longest = 0;
};

void BM_ZephylBarCounter10k(benchmark::State &state)
{
    StandinProcess standin(QStringLiteral(BV_HOSTED_STANDIN));
    const StandinControl control(standin);
    if (!standin.isRunning()) {
        state.SkipWithError(standin.output().toStdString().c_str());
        return;
    }
    OLSettingsController::sharedInstance()->registerDefaults();
    std::string error;
    const auto client = openHostedBenchSession(standin, control, &error);
    if (!client) {
        state.SkipWithError(error.c_str());
        return;
    }

    const int devices = int(state.range(0));
    const int rate = int(state.range(1));
    auto session = OLZephylPollingSession::sharedSession();
    OLZephylWindowController controller;
    OLZephylViewController *bar = controller.contentViewController();
    controller.showWindow();
    double worstGap = 0, worstStall = 0;
    qint64 ticks = 0;
    int run = 0;
    for (auto _ : state) {
        bar->buttonClicked(bar->pollingButton());
        if (!waitFor([&] { return session->polling() && bar->pollingButton()->isEnabled(); }, 15000)) {
            state.SkipWithError("open failed");
            break;
        }
        // The counter's first tick of this poll shows its 0.
        waitFor([&] { return bar->responseCountLabel()->text() == QLatin1String("0"); }, 5000);
        StallProbe probe;
        const auto start = Clock::now();
        control.call("POST", "polling/simulate",
                     {{"devices", devices}, {"ratePerSecond", rate}, {"devicePrefix", QStringLiteral("r%1-").arg(run++)}});
        const bool done = waitFor([&] { return bar->responseCountLabel()->text().toInt() == devices; }, 60000);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        // Keep counting for at least 1.5 s so that the pace is measured over many ticks.
        waitFor([&] { return Clock::now() - start > std::chrono::milliseconds(1500); }, 5000);
        const auto stats = bar->counterStatistics();
        worstGap = std::max(worstGap, stats.longestGapMs);
        worstStall = std::max(worstStall, probe.longestMs());
        ticks += stats.ticks;
        if (!done) {
            state.SkipWithError("responses lost");
            break;
        }
        bar->buttonClicked(bar->pollingButton());
        waitFor([&] { return !session->polling() && bar->pollingButton()->isEnabled(); }, 15000);
    }
    state.counters["counter_longest_gap_ms"] = worstGap;
    state.counters["main_longest_stall_ms"] = worstStall;
    state.counters["counter_ticks"] = double(ticks);
    session->clearQuestions();
    session->clearPolledQuestions();
    if (client->atmosphereService())
        client->atmosphereService()->disconnect();
    OLMobileResponsesWebService::setSharedInstance(nullptr);
    OLServerURLs::setCurrentRegion(nullptr);
}
// 10,000 answers at once, and spread over five seconds.
BENCHMARK(BM_ZephylBarCounter10k)
    ->Args({10000, 0})
    ->Args({10000, 2000})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
