// The Zephyl bar's response counter while 10,000 stand-in participants answer: the
// counter's pace (longest gap between its 0.1 s ticks) and the main thread's longest
// stall (a 5 ms probe timer's worst lateness), from the bar's Open to the last response.
// And 100,000 participants who join and then answer a multiple-choice or a short-answer
// poll: from the stand-in's last send until the program has counted every answer and
// every participant (goal 1.5 s), beside the channel intake of the same frames; and
// the resident memory that 100,000 joined participants cost the running bar.
#include "BVPolling/Polling/OLPollingService.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVDataObjects/DataObjects/Questions/OLShortAnswerQuestion.h"
#include "BVDataObjects/DataObjects/Responses/OLResponse.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "BVWebService/WebServices/Regions/OLRegion.h"
#include "BVWebService/WebServices/Regions/OLServerURLs.h"
#include "Zephyl/OLQuestionGenerator.h"
#include "Zephyl/OLSessionInformationViewController.h"
#include "Zephyl/OLZephylPollingSession.h"
#include "Zephyl/OLZephylViewController.h"
#include "Zephyl/OLZephylWindowController.h"
#include "platform/OLCookieStore.h"
#include "platform/OLNotificationCenter.h"
#include "support/HostedBenchSession.h"
#include "support/StallProbe.h"
#include "support/StandinValues.h"
#include "support/TestSupport.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <vector>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// The bar of each benchmark here: the hosted stand-in running, the presenter signed in
// with a session on it, and the Zephyl window shown. When it cannot start, ok() is false
// and the benchmark is skipped with the reason; the destructor ends the session.
class RunningBar {
public:
    explicit RunningBar(benchmark::State &state) : m_control(m_standin)
    {
        if (!m_standin.isRunning()) {
            state.SkipWithError(m_standin.output().toStdString().c_str());
            return;
        }
        OLSettingsController::sharedInstance()->registerDefaults();
        std::string error;
        m_client = openHostedBenchSession(m_standin, m_control, &error);
        if (!m_client) {
            state.SkipWithError(error.c_str());
            return;
        }
        m_controller = std::make_unique<OLZephylWindowController>();
        m_controller->showWindow();
    }
    ~RunningBar()
    {
        if (!m_client)
            return;
        session()->clearQuestions();
        session()->clearPolledQuestions();
        if (m_client->atmosphereService())
            m_client->atmosphereService()->disconnect();
        OLMobileResponsesWebService::setSharedInstance(nullptr);
        OLServerURLs::setCurrentRegion(nullptr);
        m_controller.reset();
    }
    RunningBar(const RunningBar &) = delete;
    RunningBar &operator=(const RunningBar &) = delete;

    bool ok() const { return m_controller != nullptr; }
    const StandinControl &control() const { return m_control; }
    const std::shared_ptr<OLMobileResponsesWebService> &client() const { return m_client; }
    std::shared_ptr<OLZephylPollingSession> session() const { return OLZephylPollingSession::sharedSession(); }
    OLZephylViewController *bar() const { return m_controller->contentViewController(); }
    QLabel *participantsLabel() const { return bar()->sessionInfoViewController()->participantCountLabel(); }

    // Clicks the polling button (or opens a short-answer question) and waits until the
    // poll is open and the counter shows its 0; false when it does not open.
    bool open(bool shortAnswer = false)
    {
        if (shortAnswer) {
            auto question = std::make_shared<OLShortAnswerQuestion>();
            question->setText(QStringLiteral("One word"));
            bar()->openPollingForQuestion(question);
        } else {
            bar()->buttonClicked(bar()->pollingButton());
        }
        if (!waitFor([&] { return session()->polling() && bar()->pollingButton()->isEnabled(); }, 15000))
            return false;
        // The counter's first tick of this poll shows its 0.
        waitFor([&] { return bar()->responseCountLabel()->text() == QLatin1String("0"); }, 5000);
        return true;
    }
    void close()
    {
        bar()->buttonClicked(bar()->pollingButton());
        waitFor([&] { return !session()->polling() && bar()->pollingButton()->isEnabled(); }, 15000);
    }

private:
    StandinProcess m_standin{QStringLiteral(BV_HOSTED_STANDIN)};
    StandinControl m_control;
    std::shared_ptr<OLMobileResponsesWebService> m_client;
    std::unique_ptr<OLZephylWindowController> m_controller;
};

void BM_ZephylBarCounter10k(benchmark::State &state)
{
    RunningBar running(state);
    if (!running.ok())
        return;
    const int devices = int(state.range(0));
    const int rate = int(state.range(1));
    OLZephylViewController *bar = running.bar();
    double worstGap = 0, worstStall = 0;
    qint64 ticks = 0;
    int run = 0;
    for (auto _ : state) {
        if (!running.open()) {
            state.SkipWithError("open failed");
            break;
        }
        StallProbe probe;
        const auto start = Clock::now();
        running.control().call("POST", "polling/simulate",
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
        running.close();
    }
    state.counters["counter_longest_gap_ms"] = worstGap;
    state.counters["main_longest_stall_ms"] = worstStall;
    state.counters["counter_ticks"] = double(ticks);
}
// 10,000 answers at once, and spread over five seconds.
BENCHMARK(BM_ZephylBarCounter10k)
    ->Args({10000, 0})
    ->Args({10000, 2000})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);


double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double mainThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

QString compact(const QJsonObject &object) { return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)); }

// The frames the stand-in sends for a joining run: bundles of 100 messages, each frame an
// ACK and then its messages, the joins first and then one answer per device.
QStringList joinAndAnswerFrames(int devices, bool text)
{
    QList<QString> messages;
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")) + QStringLiteral("+0000");
    for (int i = 1; i <= devices; ++i)
        messages.append(compact({{"type", "PARTICIPANT_CONNECTED_TO_SESSION"},
                                 {"deviceId", QStringLiteral("twin-%1").arg(i)},
                                 {"deviceType", "IOS"},
                                 {"deviceOsVersion", "17.0"},
                                 {"appVersion", "1.0"},
                                 {"timeStamp", stamp},
                                 {"fields", QJsonArray()}}));
    const char *keys[] = {"1", "2", "3", "4"};
    const char *words[] = {"alpha", "beta"};
    for (int i = 1; i <= devices; ++i)
        messages.append(compact({{"type", "RESPONSE"},
                                 {"deviceId", QStringLiteral("twin-%1").arg(i)},
                                 {"elapsedTime", (i * 7919) % 30000},
                                 {"responses", QJsonArray{QString::fromLatin1(text ? words[i % 2] : keys[i % 4])}}}));
    auto framed = [](const QString &json) { return QString::number(json.size()) + QLatin1Char('|') + json; };
    QStringList frames;
    for (qsizetype first = 0, bundle = 0; first < messages.size(); first += 100, ++bundle) {
        const qsizetype n = std::min<qsizetype>(100, messages.size() - first);
        QString frame = framed(compact({{"type", "ACK"}, {"id", QStringLiteral("twin-b-%1").arg(bundle)}, {"numberOfMessages", int(n)}}));
        for (qsizetype m = first; m < first + n; ++m)
            frame += framed(messages[m]);
        frames << frame;
    }
    return frames;
}

// The channel-intake benchmark's work on those frames: parsed, bundled, the participants
// tabled and every answer posted to an observer that counts it. Seconds.
double channelIntakeSeconds(const QStringList &frames, int devices)
{
    auto service = OLMobileResponsesWebService::create(QStringLiteral("http://127.0.0.1:1/"));
    auto channel = service->atmosphereService();
    channel->setSendHandler([](const QString &) {});
    std::atomic<int> delivered{0};
    auto token = OLNotificationCenter::defaultCenter().addObserver(kNotificationMobileResponsesResponse,
                                                                   [&](const OLNotification &) { ++delivered; });
    const auto start = Clock::now();
    for (const QString &frame : frames)
        channel->processAtmosphereMessage(frame);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    OLNotificationCenter::defaultCenter().removeObserver(token);
    return delivered.load() == devices && service->connectedParticipantCount() == devices ? seconds : -1;
}

// The process's resident memory, in bytes.
double residentBytes()
{
    QFile file(QStringLiteral("/proc/self/statm"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = file.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) : 0;
}

// Resident memory (RSS, not heap) per participant of the running bar, after 100,000
// participants join at once and the channel has gone quiet (goal 300 B), and after each of
// them has then answered a multiple-choice poll too.
void BM_ZephylResidentMemoryPerParticipant(benchmark::State &state)
{
    constexpr int kDevices = 100000;
    RunningBar running(state);
    if (!running.ok())
        return;
    OLZephylViewController *bar = running.bar();
    QLabel *participants = running.participantsLabel();
    // Settled: the bar drawn and the first poll opened and closed once, so that what
    // follows measures the participants and not the first use of the window.
    running.open();
    running.close();
    double joined = 0, answered = 0;
    int run = 0;
    const auto settle = [] { waitFor([] { return false; }, 2000); };
    for (auto _ : state) {
        const QString prefix = QStringLiteral("rss%1").arg(run++);
        settle();
        const double before = residentBytes();
        running.control().call("POST", "polling/join", {{"deviceId", prefix}, {"count", kDevices}});
        const qint64 expected = qint64(kDevices) * run;
        if (!waitFor([&] { return participants->text().toLongLong() == expected; }, 120000)) {
            state.SkipWithError("participants lost");
            break;
        }
        settle();
        const double afterJoin = residentBytes();
        if (!running.open()) {
            state.SkipWithError("open failed");
            break;
        }
        running.control().call("POST", "polling/simulate",
                               {{"devices", kDevices}, {"ratePerSecond", 0}, {"devicePrefix", prefix + QLatin1Char('-')},
                                {"choices", QJsonArray{"1", "2", "3", "4"}}});
        if (!waitFor([&] { return bar->responseCountLabel()->text().toInt() == kDevices; }, 120000)) {
            state.SkipWithError("responses lost");
            break;
        }
        settle();
        const double afterAnswers = residentBytes();
        joined = std::max(joined, (afterJoin - before) / kDevices);
        answered = std::max(answered, (afterAnswers - before) / kDevices);
        running.close();
    }
    state.counters["rss_bytes_per_joined"] = joined;
    state.counters["goal_rss_bytes_per_joined"] = 300;
    state.counters["rss_bytes_per_joined_and_answered"] = answered;
}
BENCHMARK(BM_ZephylResidentMemoryPerParticipant)->Unit(benchmark::kMillisecond)->Iterations(2);

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// 100,000 participants join and answer (range(0): 0 multiple choice, 1 short answer), all
// sent at once by the stand-in. "Last send" is the stand-in's hand-over of its last frame
// to the socket; "counted" is when the program holds every answer in the polled question
// and every participant in its table, observed by polling both from the main thread
// ("shown", when the bar's counter and the strip show them, follows the counter's next
// 0.1 s tick). The floor, the channel intake of the same frames on one thread, is measured
// in each iteration just before the burst (the bar idle, its poll closed), so that both
// see the same load of this shared machine; ratio_to_channel_intake is the median of the
// iterations' ratios. bare_channel_intake_ms is the same intake before any bar existed.
// Counters also: the process's CPU and the main thread's in that time, the main thread's
// longest stall (and when it ended), the counter's longest gap.
void BM_ZephylBarJoinAndAnswer100k(benchmark::State &state)
{
    const bool text = state.range(0) == 1;
    constexpr int kDevices = 100000;
    const QStringList frames = joinAndAnswerFrames(kDevices, text);
    // While no bar observes the service's notifications.
    const double bare = channelIntakeSeconds(frames, kDevices);
    if (bare < 0) {
        state.SkipWithError("the channel intake lost messages");
        return;
    }

    RunningBar running(state);
    if (!running.ok())
        return;
    auto session = running.session();
    OLZephylViewController *bar = running.bar();
    QLabel *participants = running.participantsLabel();
    const auto client = running.client();
    std::vector<double> counted, shown, intakes, ratios;
    double worstStall = 0, worstStallAt = 0, worstGap = 0, cpu = 0, mainCpu = 0, worstFirst = 0;
    int run = 0;
    for (auto _ : state) {
        // What the last poll's close set off (its result pictures) has ended.
        spinFor(1500);
        const double intake = channelIntakeSeconds(frames, kDevices) * 1000.0;
        if (intake < 0) {
            state.SkipWithError("the channel intake lost messages");
            break;
        }
        if (!running.open(text)) {
            state.SkipWithError("open failed");
            break;
        }
        StallProbe probe;
        const double cpuBefore = processCpuSeconds();
        const double mainBefore = mainThreadCpuSeconds();
        QJsonObject body{{"devices", kDevices},
                         {"ratePerSecond", 0},
                         {"join", true},
                         {"kind", text ? "text" : "multipleChoice"},
                         {"devicePrefix", QStringLiteral("j%1-").arg(run++)}};
        if (!text)
            body.insert("choices", QJsonArray{"1", "2", "3", "4"});
        const int runId = running.control().call("POST", "polling/simulate", body).value(QStringLiteral("runId")).toInt();
        const qint64 expected = qint64(kDevices) * run;
        const bool done = waitFor(
            [&] {
                return session->responseCountForCurrentlyPolledQuestion() == kDevices
                       && client->connectedParticipantCount() == expected;
            },
            120000);
        const qint64 countedMs = QDateTime::currentMSecsSinceEpoch();
        const bool visible = waitFor(
            [&] {
                return bar->responseCountLabel()->text().toInt() == kDevices && participants->text().toLongLong() == expected;
            },
            10000);
        const qint64 shownMs = QDateTime::currentMSecsSinceEpoch();
        cpu = std::max(cpu, processCpuSeconds() - cpuBefore);
        mainCpu = std::max(mainCpu, mainThreadCpuSeconds() - mainBefore);
        const QJsonArray runs = running.control()
                                    .call("GET", QStringLiteral("polling/simulate?runId=%1").arg(runId))
                                    .value(QStringLiteral("runs"))
                                    .toArray();
        const QJsonObject record = runs.isEmpty() ? QJsonObject() : runs.first().toObject();
        const qint64 lastSendMs = qint64(record.value(QStringLiteral("finishedMs")).toDouble());
        const double last = double(countedMs - lastSendMs);
        state.SetIterationTime(last / 1000.0);
        counted.push_back(last);
        shown.push_back(double(shownMs - lastSendMs));
        intakes.push_back(intake);
        ratios.push_back(intake > 0 ? last / intake : 0);
        worstFirst = std::max(worstFirst, double(countedMs - qint64(record.value(QStringLiteral("startedMs")).toDouble())));
        if (probe.longestMs() > worstStall) {
            worstStall = probe.longestMs();
            worstStallAt = probe.longestAtMs();
        }
        worstGap = std::max(worstGap, bar->counterStatistics().longestGapMs);
        if (!done || !visible) {
            state.SkipWithError("responses or participants lost");
            break;
        }
        running.close();
    }
    state.counters["last_send_to_counted_ms"] = median(counted);
    state.counters["last_send_to_counted_worst_ms"] = counted.empty() ? 0 : *std::max_element(counted.begin(), counted.end());
    state.counters["goal_last_send_to_counted_ms"] = 1500;
    state.counters["last_send_to_shown_ms"] = median(shown);
    state.counters["first_send_to_counted_worst_ms"] = worstFirst;
    state.counters["cpu_s"] = cpu;
    state.counters["main_longest_stall_ms"] = worstStall;
    state.counters["goal_main_longest_stall_ms"] = 50;
    state.counters["main_longest_stall_ended_at_ms"] = worstStallAt;
    state.counters["main_cpu_ms"] = mainCpu * 1000.0;
    state.counters["counter_longest_gap_ms"] = worstGap;
    state.counters["channel_intake_ms"] = median(intakes);
    state.counters["bare_channel_intake_ms"] = bare * 1000.0;
    // The same against the intake before any bar existed (measured apart in time, so the
    // machine's load may differ; the idle bar's observers make the floor above a little
    // heavier than this one).
    state.counters["ratio_to_bare_channel_intake"] = bare > 0 ? median(counted) / (bare * 1000.0) : 0;
    state.counters["ratio_to_channel_intake"] = median(ratios);
    state.counters["ratio_to_channel_intake_worst"] = ratios.empty() ? 0 : *std::max_element(ratios.begin(), ratios.end());
    state.counters["goal_ratio_to_channel_intake"] = 1.2;
}
BENCHMARK(BM_ZephylBarJoinAndAnswer100k)
    ->ArgName("shortAnswer")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
