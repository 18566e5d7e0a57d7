// The Zephyl bar's response counter while 10,000 stand-in participants answer: the
// counter's pace (longest gap between its 0.1 s ticks) and the main thread's longest
// stall (a 5 ms probe timer's worst lateness), from the bar's Open to the last response.
// And 100,000 participants who join and then answer a multiple-choice or a short-answer
// poll: from the stand-in's last send until the program has counted every answer and
// every participant (goal 1.5 s), against the bare channel intake of the same frames; and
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
#include "support/JoinAndAnswerFrames.h"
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
#include <QProcess>
#include <QTemporaryFile>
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

// The bare floor's process (twins/BareChannelIntake.cpp), holding the burst's frames: the
// same frames as this process's, written to a file it reads once. intakeMs() runs one
// intake there and waits for it on the main loop.
class BareChannelIntake {
public:
    BareChannelIntake(const QStringList &frames, int devices)
    {
        if (!m_file.open())
            return;
        for (const QString &frame : frames) {
            m_file.write(frame.toUtf8());
            m_file.write("\n");
        }
        m_file.close();
        m_process.start(QStringLiteral(BV_BARE_CHANNEL_INTAKE), {m_file.fileName(), QString::number(devices)});
        m_ready = readLine(120000) == "READY";
    }
    ~BareChannelIntake()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    BareChannelIntake(const BareChannelIntake &) = delete;
    BareChannelIntake &operator=(const BareChannelIntake &) = delete;

    bool ready() const { return m_ready; }
    QString output() { return QString::fromLocal8Bit(m_output + m_process.readAllStandardError()); }
    // Milliseconds, or -1 when the intake lost a message or the process failed.
    double intakeMs()
    {
        m_process.write("run\n");
        const QByteArray line = readLine(120000);
        bool ok = false;
        const double ms = line.startsWith("INTAKE ") ? line.mid(7).toDouble(&ok) : 0;
        return ok ? ms : -1;
    }

private:
    QByteArray readLine(int timeoutMs)
    {
        qsizetype end = -1;
        waitFor(
            [&] {
                m_output += m_process.readAllStandardOutput();
                end = m_output.indexOf('\n');
                return end >= 0 || m_process.state() == QProcess::NotRunning;
            },
            timeoutMs);
        if (end < 0)
            return {};
        const QByteArray line = m_output.left(end).trimmed();
        m_output.remove(0, end + 1);
        return line;
    }

    QTemporaryFile m_file;
    QProcess m_process;
    QByteArray m_output;
    bool m_ready = false;
};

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
// 0.1 s tick). last_send_to_counted_ms is the median of the iterations.
// The figure is against the bare channel intake of the same frames: their intake on one
// thread (parsed, bundled, the participants tabled, each answer posted to one counting
// observer) in a process of its own where nothing of the program observes the service,
// warmed up once and then measured in every iteration just before the burst, so that
// floor and program see the same load of this shared machine. bare_channel_intake_ms is
// the median of those floors, ratio_to_bare_channel_intake the median of the iterations'
// ratios of counted to the floor of their own iteration (goal 1.2), and _worst the
// largest. channel_intake_ms and ratio_to_channel_intake are the same with the floor run
// in this process beside the idle bar, just before the bare one (the bar's observers see
// each of its notifications, which makes that floor a little heavier).
// Counters also: the process's CPU and the main thread's in that time, the main thread's
// longest stall (and when it ended), the counter's longest gap.
void BM_ZephylBarJoinAndAnswer100k(benchmark::State &state)
{
    const bool text = state.range(0) == 1;
    constexpr int kDevices = 100000;
    const QStringList frames = joinAndAnswerFrames(kDevices, text);
    BareChannelIntake bareIntake(frames, kDevices);
    if (!bareIntake.ready()) {
        state.SkipWithError(("the bare channel intake did not start: " + bareIntake.output()).toStdString().c_str());
        return;
    }

    RunningBar running(state);
    if (!running.ok())
        return;
    auto session = running.session();
    OLZephylViewController *bar = running.bar();
    QLabel *participants = running.participantsLabel();
    const auto client = running.client();
    std::vector<double> counted, shown, intakes, ratios, bareIntakes, bareRatios;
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
        // The bare floor last, nearest the burst; this process idles meanwhile.
        const double bare = bareIntake.intakeMs();
        if (bare <= 0) {
            state.SkipWithError(("the bare channel intake lost messages: " + bareIntake.output()).toStdString().c_str());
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
        bareIntakes.push_back(bare);
        bareRatios.push_back(last / bare);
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
    state.counters["bare_channel_intake_ms"] = median(bareIntakes);
    state.counters["ratio_to_bare_channel_intake"] = median(bareRatios);
    state.counters["ratio_to_bare_channel_intake_worst"] =
        bareRatios.empty() ? 0 : *std::max_element(bareRatios.begin(), bareRatios.end());
    state.counters["goal_ratio_to_bare_channel_intake"] = 1.2;
    state.counters["channel_intake_ms"] = median(intakes);
    state.counters["ratio_to_channel_intake"] = median(ratios);
}
BENCHMARK(BM_ZephylBarJoinAndAnswer100k)
    ->ArgName("shortAnswer")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
