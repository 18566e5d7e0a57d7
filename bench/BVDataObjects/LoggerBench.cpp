#include "BVDataObjects/Logger/OLLogger.h"
#include "BVDataObjects/Utilities/OLCrashReporter.h"
#include "platform/OLCrashReportClient.h"

#include <benchmark/benchmark.h>

#include <QDir>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace {

constexpr int kCallsPerThread = 20000;

// Configured as the applications do: a folder of its own and the shared reporter
// (which has no client while the DSN is empty, the default).
void configure(OLLoggerProtocol &logger)
{
    logger.initializeLogger(QDir::homePath() + QStringLiteral("/Osterlin/Bench"), QStringLiteral("Bench.log"),
                            QStringLiteral("Bench_old.log"), OLCrashReporter::sharedReporter());
}

OLLogger &ownLogger()
{
    static auto *logger = [] {
        auto *l = new OLLogger;
        configure(*l);
        return l;
    }();
    return *logger;
}

OLLogger &sharedLogger()
{
    static OLLogger *logger = [] {
        auto l = std::make_shared<OLLogger>();
        configure(*l);
        OLLogger::setSharedLogger(l);
        return l.get();
    }();
    return *logger;
}

// Waits for the lines of the previous run, so that each run starts with an empty queue.
void drain(OLLogger &logger)
{
    while (logger.hasPendingWrites())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

template <typename Call>
void runTimed(benchmark::State &state, OLLogger &logger, Call call)
{
    if (state.thread_index() == 0)
        drain(logger);
    const QString message = QStringLiteral("Poll closed for question %1 on thread %2").arg(1234).arg(state.thread_index());
    const QString component = QStringLiteral("OLPollingEngine");
    std::vector<std::int64_t> samples;
    samples.reserve(kCallsPerThread);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        call(message, component);
        samples.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    state.counters["median_ns"] = benchmark::Counter(double(samples[samples.size() / 2]), benchmark::Counter::kAvgThreads);
    std::nth_element(samples.begin(), samples.begin() + samples.size() * 99 / 100, samples.end());
    state.counters["p99_ns"] = benchmark::Counter(double(samples[samples.size() * 99 / 100]), benchmark::Counter::kAvgThreads);
}

// The caller's side of one log line while eight threads log at once: the file work
// stays on the logger's queue.
void BM_LogMessage(benchmark::State &state)
{
    OLLogger &logger = ownLogger();
    runTimed(state, logger,
             [&](const QString &message, const QString &component) { logger.logMessage(message, component, OLLogLevel::info); });
}
BENCHMARK(BM_LogMessage)->Threads(1)->Threads(8)->Iterations(kCallsPerThread)->Repetitions(5)->UseRealTime();

// The same through the shared accessor, as every deliverable calls it.
void BM_SharedLoggerLogMessage(benchmark::State &state)
{
    OLLogger &logger = sharedLogger();
    runTimed(state, logger, [](const QString &message, const QString &component) {
        OLLogger::sharedLogger()->logMessage(message, component, OLLogLevel::info);
    });
}
BENCHMARK(BM_SharedLoggerLogMessage)->Threads(8)->Iterations(kCallsPerThread)->Repetitions(5)->UseRealTime();

// With crash reporting on: every line also becomes a breadcrumb of the client.
void BM_LogMessageWithCrashReporting(benchmark::State &state)
{
    static OLLogger *logger = [] {
        auto client = OLCrashReportClient::create(QStringLiteral("http://key@127.0.0.1:9/1"),
                                                  QDir::homePath() + QStringLiteral("/Crash Reports"));
        client->setMaxBreadcrumbs(OLCrashReporter::kMaximumBreadcrumbs);
        OLCrashReportClient::setSharedClient(client);
        auto *l = new OLLogger;
        configure(*l);
        return l;
    }();
    runTimed(state, *logger,
             [&](const QString &message, const QString &component) { logger->logMessage(message, component, OLLogLevel::info); });
}
BENCHMARK(BM_LogMessageWithCrashReporting)->Threads(8)->Iterations(kCallsPerThread)->Repetitions(5)->UseRealTime();

} // namespace
