// REST frame figures: header building, one call's round trip to the hosted stand-in
// on loopback, and 200 calls in flight from 16 threads.
#include "BVWebService/WebServices/OLBaseAPIWebService.h"
#include "BVWebService/WebServices/Regions/OLRegionsResponse.h"
#include "platform/OLConfiguration.h"
#include "platform/OLQueue.h"
#include "platform/OLSemaphore.h"
#include "support/TestSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {
// One GET "region"; true when it came back 200 with a decoded reply.
void callRegions(OLBaseAPIWebService &service, const std::function<void(bool)> &done)
{
    // The handler keeps its own copy of done, so the caller's function object need not outlive
    // this function.
    service.performRequest<OLRegionsResponse>(
        QStringLiteral("region"), QStringLiteral("05"), QStringLiteral("GET"), std::nullopt, std::nullopt,
        [done](int status, const std::optional<OLRegionsResponse> &reply, const std::optional<OLError> &error) {
            // The bare reply and error test whether each optional holds a value, so a 200 whose
            // reply is empty counts as a failure.
            done(status == 200 && reply && !error);
        });
}
} // namespace

// The identifier read from the shared preferences file (the product's path).
static void BM_RequestHeadersWithApplicationSecret(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(OLBaseAPIWebService::requestHeaders(QStringLiteral("05")));
}
BENCHMARK(BM_RequestHeadersWithApplicationSecret);

// The same with the identifier set in-process: the frame's own share of the cost.
static void BM_RequestHeadersWithInProcessConfiguration(benchmark::State &state)
{
    // The argument is evaluated before set runs, so the identifier is fetched once, outside the
    // timed loop.
    OLConfiguration::set(QStringLiteral("clientApplicationId"), OLBaseAPIWebService::clientApplicationId());
    for (auto _ : state)
        benchmark::DoNotOptimize(OLBaseAPIWebService::requestHeaders(QStringLiteral("05")));
    // Configuration is shared by the whole process; left set, the value would still be there for
    // benchmarks that run later.
    OLConfiguration::unset(QStringLiteral("clientApplicationId"));
}
BENCHMARK(BM_RequestHeadersWithInProcessConfiguration);

static void BM_RestRoundTrip(benchmark::State &state)
{
    StandinProcess standin(QStringLiteral(BV_HOSTED_STANDIN));
    if (!standin.isRunning()) {
        state.SkipWithError(standin.output().toStdString().c_str());
        return;
    }
    OLBaseAPIWebService service(standin.baseUrl(QStringLiteral("regions")) + QStringLiteral("api/"));
    std::vector<double> samples;
    for (auto _ : state) {
        // The semaphore and the flag are shared with the callback, which may still be inside
        // signal() when wait() returns and this iteration's own pointers go away.
        auto done = std::make_shared<OLSemaphore>(0);
        auto ok = std::make_shared<std::atomic<bool>>(false);
        const auto start = std::chrono::steady_clock::now();
        // The flag is stored before the signal, so the load after wait() sees this call's result.
        callRegions(service, [done, ok](bool success) {
            *ok = success;
            done->signal();
        });
        done->wait();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        samples.push_back(seconds);
        if (!ok->load()) {
            state.SkipWithError("a call failed");
            return;
        }
    }
    // Sorting puts the median at index size / 2, the upper of the two middle samples when the
    // count is even: of 4 samples, the third.
    std::sort(samples.begin(), samples.end());
    if (!samples.empty())
        state.counters["median_ms"] = samples[samples.size() / 2] * 1000.0;
}
BENCHMARK(BM_RestRoundTrip)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

static void BM_TwoHundredCallsFromSixteenThreads(benchmark::State &state)
{
    constexpr int kThreads = 16;
    static constexpr int kCalls = 200;
    StandinProcess standin(QStringLiteral(BV_HOSTED_STANDIN));
    if (!standin.isRunning()) {
        state.SkipWithError(standin.output().toStdString().c_str());
        return;
    }
    OLBaseAPIWebService service(standin.baseUrl(QStringLiteral("regions")) + QStringLiteral("api/"));
    for (auto _ : state) {
        std::atomic<int> completed{0};
        std::atomic<int> failed{0};
        auto allDone = std::make_shared<OLSemaphore>(0);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            // t is captured by value because the loop goes on changing it while the threads start.
            threads.emplace_back([&, t] {
                // Each thread strides through the call numbers: thread 0 takes 0, 16, up to 192.
                // Threads 0 to 7 make 13 calls and 8 to 15 make 12, which gives 200.
                for (int i = t; i < kCalls; i += kThreads)
                    callRegions(service, [&completed, &failed, allDone](bool ok) {
                        if (!ok)
                            ++failed;
                        // A failure is counted before the completion, so failed is final once the
                        // count reaches 200. Only the callback that brings it there signals.
                        if (++completed == kCalls)
                            allDone->signal();
                    });
            });
        }
        // Joining shows only that the calls were issued; the semaphore tells when their
        // completions have arrived.
        for (auto &thread : threads)
            thread.join();
        if (!allDone->wait(30.0)) {
            state.SkipWithError("stalled: not every completion arrived within 30 s");
            return;
        }
        if (failed.load() > 0) {
            state.SkipWithError("a call failed");
            return;
        }
    }
    state.counters["calls"] = kCalls;
}
BENCHMARK(BM_TwoHundredCallsFromSixteenThreads)->Unit(benchmark::kMillisecond)->Iterations(10);
