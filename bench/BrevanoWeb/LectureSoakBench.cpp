// A lecture's worth of Zephyl polls: 100 polls of 1,000 stand-in participants each, the
// chart pane drawing live results and a screenshot going to the participants with each
// question (the default), through the bar as the presenter drives it. Reports the
// process's resident memory, all and anonymous (from /proc/self/status), after the 10th
// and the 100th poll, and the heap in use after the last: a lecture-long session should
// keep what it holds, so the ratios should stay near 1 and close to the heap's growth.
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "BVWebService/WebServices/Regions/OLServerURLs.h"
#include "Zephyl/OLChartViewController.h"
#include "Zephyl/OLZephylPollingSession.h"
#include "Zephyl/OLZephylViewController.h"
#include "Zephyl/OLZephylWindowController.h"
#include "support/HostedBenchSession.h"
#include "support/StandinControl.h"
#include "support/TestSupport.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QLabel>

#include <malloc.h>

namespace {

// A field of /proc/self/status in megabytes: "VmRSS" is all resident memory, "RssAnon" the
// part no page-cache reclaim can take away (what freed-but-kept heap shows up as).
double statusMegabytes(const QByteArray &field)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

struct Resident {
    double all = 0;
    double anonymous = 0;
    // What the program holds: the polls it keeps for the session's results grow it.
    double heapInUse = 0;
    static Resident now()
    {
        return {statusMegabytes("VmRSS"), statusMegabytes("RssAnon"), double(mallinfo2().uordblks) / (1024.0 * 1024.0)};
    }
};

double ratio(double later, double earlier) { return earlier > 0 ? later / earlier : 0; }

void BM_LectureSoak(benchmark::State &state)
{
    StandinProcess standin(QStringLiteral(BV_HOSTED_STANDIN));
    const StandinControl control(standin);
    if (!standin.isRunning()) {
        state.SkipWithError(standin.output().toStdString().c_str());
        return;
    }
    OLSettingsController::sharedInstance()->registerDefaults();
    auto settings = OLSettingsController::sharedInstance()->softwareSettings();
    settings->setZephylResultsMode(OLShowResultsType::duringPolling);
    settings->setZephylSendScreenshotToParticipants(true);
    std::string error;
    const auto client = openHostedBenchSession(standin, control, &error);
    if (!client) {
        state.SkipWithError(error.c_str());
        return;
    }

    const int polls = int(state.range(0));
    const int devices = int(state.range(1));
    auto session = OLZephylPollingSession::sharedSession();
    OLZephylWindowController controller;
    OLZephylViewController *bar = controller.contentViewController();
    controller.showWindow();
    Resident afterTenth, afterLast;
    for (auto _ : state) {
        for (int poll = 1; poll <= polls; ++poll) {
            bar->buttonClicked(bar->pollingButton());
            // Generous waits: this runs beside other work, and a slow poll is not what it measures.
            if (!waitFor([&] { return session->polling() && bar->pollingButton()->isEnabled(); }, 60000)) {
                state.SkipWithError("open failed");
                return;
            }
            control.call("POST", "polling/simulate",
                         {{"devices", devices}, {"ratePerSecond", 0}, {"devicePrefix", QStringLiteral("p%1-").arg(poll)}});
            if (!waitFor([&] { return bar->responseCountLabel()->text().toInt() == devices; }, 60000)) {
                state.SkipWithError("responses lost");
                return;
            }
            bar->buttonClicked(bar->pollingButton());
            if (!waitFor([&] { return !session->polling() && bar->pollingButton()->isEnabled(); }, 60000)) {
                state.SkipWithError("close failed");
                return;
            }
            // Let the last live drawings of the poll land before measuring.
            spinFor(300);
            afterLast = Resident::now();
            if (poll == 10)
                afterTenth = afterLast;
        }
    }
    state.counters["rss_after_poll_10_mb"] = afterTenth.all;
    state.counters["rss_after_last_poll_mb"] = afterLast.all;
    state.counters["growth_ratio"] = ratio(afterLast.all, afterTenth.all);
    state.counters["anon_rss_after_poll_10_mb"] = afterTenth.anonymous;
    state.counters["anon_rss_after_last_poll_mb"] = afterLast.anonymous;
    state.counters["anon_growth_ratio"] = ratio(afterLast.anonymous, afterTenth.anonymous);
    // Memory freed but kept by the C library grows resident memory beyond the heap in use.
    state.counters["heap_in_use_after_poll_10_mb"] = afterTenth.heapInUse;
    state.counters["heap_in_use_after_last_poll_mb"] = afterLast.heapInUse;
    session->clearQuestions();
    session->clearPolledQuestions();
    if (client->atmosphereService())
        client->atmosphereService()->disconnect();
    OLMobileResponsesWebService::setSharedInstance(nullptr);
    OLServerURLs::setCurrentRegion(nullptr);
}
// 100 polls of 1,000 participants: one run, as a lecture is one.
BENCHMARK(BM_LectureSoak)->Args({100, 1000})->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
