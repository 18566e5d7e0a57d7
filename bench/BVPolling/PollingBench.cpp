#include "BVDataObjects/DataObjects/Answers/OLAnswer.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/DataObjects/Responses/OLResponse.h"
#include "BVPolling/Polling/OLPollingService.h"
#include "BVPolling/Polling/OLPollingSession.h"
#include "platform/OLClock.h"
#include "platform/OLNotificationCenter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {
using Clock = std::chrono::steady_clock;

// A connected service that accepts everything at once.
class AcceptingService : public OLPollingServiceProtocol {
public:
    bool isConnected() override { return true; }
    // The completion runs inside the call, so the service adds no waiting or thread hand-off of
    // its own, and the in-process benchmarks post answers straight after openPolling.
    void openPolling(const std::shared_ptr<OLQuestion> &, OpenCompletion c) override { c(true, std::nullopt); }
    void openInfoSlide(const std::shared_ptr<OLPXInfoSlide> &, OpenCompletion c) override { c(true, std::nullopt); }
    void closePolling(BoolCompletion c) override { c(true); }
    void closePollingWithReview(BoolCompletion c) override { c(true); }
    void reviewResults(const std::shared_ptr<OLResults> &, const std::shared_ptr<OLQuestion> &, bool, bool, const QList<QColor> &,
                       BoolCompletion c) override
    {
        c(true);
    }
    void reviewCorrectAnswer(const std::shared_ptr<OLQuestion> &, BoolCompletion c) override { c(true); }
    void uploadImage(const QString &, const QString &, const QByteArray &, UploadCompletion c) override
    {
        c(QStringLiteral("https://files.example/x"), std::nullopt);
    }
    std::optional<QImage> captureScreenRect(const QRect &) override { return std::nullopt; }
};

// Live results on with the base live-chart hook, which only notes when it was reached.
class BenchSession : public OLPollingSession {
public:
    bool shouldStartLiveResults(const std::shared_ptr<OLQuestion> &) override { return true; }
    // Stores the moment instead of drawing. BM_LiveResultsTick100k subtracts its own start from
    // this value, so work done after the hook does not count.
    void updateLiveChartHandler(const std::shared_ptr<OLQuestion> &) override { hookReached = Clock::now(); }
    using OLPollingSession::liveResultsTimerFired;
    Clock::time_point hookReached;
};

std::shared_ptr<OLMultipleChoiceQuestion> choiceQuestion()
{
    auto q = std::make_shared<OLMultipleChoiceQuestion>();
    q->setGuid(QStringLiteral("bench"));
    // Drains whatever answers the constructor supplied, so the question ends up with exactly the
    // four added below, whatever the default is.
    while (q->answerCount() > 0)
        q->removeAnswer(0);
    for (int i = 0; i < 4; ++i)
        q->addAnswer(std::make_shared<OLAnswer>(QStringLiteral("Answer %1").arg(i + 1)));
    q->setHasCountdownTimer(false);
    return q;
}

// Devices spread evenly over the four answers: device 0 picks "1", device 5 picks 1 + 5 % 4 = "2".
// With 10,000 devices each answer gets 2,500.
void postResponse(int device)
{
    OLNotificationCenter::defaultCenter().post(
        QStringLiteral("OLMobileResponsesResponse"),
        std::make_shared<OLResponse>(QString::number(device), QString::number(1 + device % 4)));
}

// One live-results check over a poll holding 100,000 responses, until the hook runs.
void BM_LiveResultsTick100k(benchmark::State &state)
{
    // The service has to be in place before openPolling, and filling the poll stays outside the
    // timed loop.
    OLPollingService::setSharedService(std::make_shared<AcceptingService>());
    auto session = std::make_shared<BenchSession>();
    session->addQuestion(choiceQuestion());
    session->openPolling(QStringLiteral("bench"), {});
    for (int i = 0; i < 100000; ++i)
        postResponse(i);
    for (auto _ : state) {
        // Device 0 already answered during the fill, so this repeats a known device ID and choice
        // rather than bringing in a new participant.
        postResponse(0); // something new to draw
        // Moves only the application's clock. The measurement uses steady_clock, so the
        // three-second jump never shows up in the result.
        OLClock::advance(3.0); // past the interval
        const auto start = Clock::now();
        session->liveResultsTimerFired();
        state.SetIterationTime(std::chrono::duration<double>(session->hookReached - start).count());
    }
    // Close while the accepting service is still installed, then drop it. Resetting the offset
    // undoes the three seconds that each iteration added.
    session->closePolling();
    OLPollingService::setSharedService(nullptr);
    OLClock::resetOffset();
}
BENCHMARK(BM_LiveResultsTick100k)->UseManualTime()->Unit(benchmark::kMicrosecond);

// 10,000 participants answering while live results run (every check redraws), posted
// on one thread as the channel's processing queue does: the longest single intake is
// the pause a live-results check caused.
void BM_IntakeWhileLiveResults10k(benchmark::State &state)
{
    OLPollingService::setSharedService(std::make_shared<AcceptingService>());
    OLClock::setScale(0.01); // a check every 5 ms, the 2 s interval 20 ms
    double longestPause = 0;
    for (auto _ : state) {
        // A fresh session per iteration starts with no responses, which the exact comparison with
        // 10000 below depends on.
        auto session = std::make_shared<BenchSession>();
        session->addQuestion(choiceQuestion());
        session->openPolling(QStringLiteral("bench"), {});
        const auto start = Clock::now();
        double longest = 0;
        for (int i = 0; i < 10000; ++i) {
            // Each post is timed singly for the longest pause, while the reported iteration time
            // covers the whole batch, these clock reads included.
            const auto before = Clock::now();
            postResponse(i);
            longest = std::max(longest, std::chrono::duration<double>(Clock::now() - before).count());
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        longestPause = std::max(longestPause, longest);
        // Every device ID in the batch is different, so the count must equal the number posted. It
        // is read without waiting, so intake has to be complete when post returns.
        if (session->responseCountForCurrentlyPolledQuestion() != 10000)
            state.SkipWithError("responses lost");
        session->closePolling();
    }
    state.counters["longest_pause_ms"] = longestPause * 1000.0;
    // The scale is process-wide; left at 0.01 it would speed up the clock for whatever runs next.
    OLClock::setScale(1.0);
    OLPollingService::setSharedService(nullptr);
}
BENCHMARK(BM_IntakeWhileLiveResults10k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace

// ---------------------------------------------------------------------------------------
// Intake through the hosted stand-in's presenter WebSocket.

#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "BVWebService/WebServices/Regions/OLRegion.h"
#include "BVWebService/WebServices/Regions/OLServerURLs.h"
#include "platform/OLCookieStore.h"
#include "support/HostedBenchSession.h"
#include "support/StandinValues.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QUrl>

namespace {

// Times every intake: its longest run is the longest pause a live-results check caused.
class TimedIntakeSession : public OLPollingSession {
public:
    bool shouldStartLiveResults(const std::shared_ptr<OLQuestion> &) override { return true; }
    void notificationCallback(const OLNotification &notification) override
    {
        const auto start = Clock::now();
        OLPollingSession::notificationCallback(notification);
        const double took = std::chrono::duration<double>(Clock::now() - start).count();
        double seen = longest.load();
        // Lock-free maximum, for callbacks that may overlap. A failed exchange reloads seen: with
        // took 0.004 and seen 0.002, if another thread stores 0.005 first, the exchange fails,
        // seen becomes 0.005 and the loop ends.
        while (took > seen && !longest.compare_exchange_weak(seen, took)) {}
    }
    std::atomic<double> longest{0};
};

void BM_HostedIntake10kWhileLiveResults(benchmark::State &state)
{
    StandinProcess standin(QStringLiteral(BV_HOSTED_STANDIN));
    const StandinControl control(standin);
    if (!standin.isRunning()) {
        state.SkipWithError(standin.output().toStdString().c_str());
        return;
    }
    std::string error;
    const auto client = openHostedBenchSession(standin, control, &error);
    if (!client) {
        state.SkipWithError(error.c_str());
        return;
    }
    control.call("POST", "polling/config", {{"bundleSize", 100}});

    constexpr int kDevices = 10000;
    double longestPause = 0;
    int run = 0;
    for (auto _ : state) {
        auto session = std::make_shared<TimedIntakeSession>();
        auto question = choiceQuestion();
        // Question and devices carry the same run number, because run is only incremented when the
        // device prefix is built: "bench-0" goes with "r0-". No run shares IDs with an earlier
        // one.
        question->setGuid(QStringLiteral("bench-%1").arg(run));
        session->addQuestion(question);
        // 0 means still pending, 1 opened and -1 refused, so the wait below ends early on a
        // refusal too.
        std::atomic<int> opened{0};
        session->openPolling(question->guid(), [&](bool ok, const std::optional<OLError> &) { opened = ok ? 1 : -1; });
        if (!waitFor([&] { return opened.load() != 0; }, 10000) || opened.load() != 1) {
            state.SkipWithError("open failed");
            break;
        }
        // Started before the request, so the time covers the control call, the trip through the
        // channel and the session's intake.
        const auto start = Clock::now();
        control.call("POST", "polling/simulate",
                     {{"devices", kDevices},
                      {"ratePerSecond", 0},
                      {"devicePrefix", QStringLiteral("r%1-").arg(run++)},
                      {"choices", QJsonArray{"1", "2", "3", "4"}}});
        const bool all = waitFor([&] { return session->responseCountForCurrentlyPolledQuestion() == kDevices; }, 20000);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (!all) {
            state.SkipWithError("responses lost");
            break;
        }
        longestPause = std::max(longestPause, session->longest.load());
        session->closePolling();
        // Closing goes through the service and may finish later, so wait for it before the next
        // iteration opens another poll.
        waitFor([&] { return !session->polling(); }, 10000);
    }
    state.counters["longest_intake_ms"] = longestPause * 1000.0;
    if (client->atmosphereService())
        client->atmosphereService()->disconnect();
    OLMobileResponsesWebService::setSharedInstance(nullptr);
    OLServerURLs::setCurrentRegion(nullptr);
    OLPollingService::setSharedService(nullptr);
}
BENCHMARK(BM_HostedIntake10kWhileLiveResults)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
