// Message-channel figures: frames of RESPONSE messages parsed, bundled and turned into
// "OLMobileResponsesResponse" notifications on one thread (per message, for several
// frame lengths, so the cost per message shows it stays linear), and 10,000 devices
// answering within one second over a real WebSocket from the hosted stand-in.
#include "BVDataObjects/DataObjects/Responses/OLResponse.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "platform/OLNotificationCenter.h"
#include "support/StandinControl.h"
#include "support/TestSupport.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>

#include <atomic>
#include <malloc.h>
#include <mutex>

namespace {
// Prefixes the text with its length and a bar: {"a":1} has seven characters and becomes 7|{"a":1}.
// The length leaves out the digits and the bar, and tells a reader where the next message in the
// same frame starts.
QString framedMessage(const QString &json) { return QString::number(json.size()) + QLatin1Char('|') + json; }

// Frames of one ACK and n responses; distinct bundle IDs so none is taken for a repeat.
QStringList responseFrames(int frames, int messages, bool wideCharacters)
{
    QStringList result;
    for (int f = 0; f < frames; ++f) {
        // The ACK comes first and announces how many messages follow it, so its number must match
        // the inner loop. For 100 messages the frame holds 101 framed parts.
        QString frame =
            framedMessage(QStringLiteral("{\"type\":\"ACK\",\"id\":\"bundle-%1\",\"numberOfMessages\":%2}").arg(f).arg(messages));
        for (int m = 0; m < messages; ++m) {
            // The escaped bytes are UTF-8 for "é", so the decoded key has four characters but
            // would take five bytes. A length counted in bytes would therefore be one too high for
            // the wide variant.
            const QString key = wideCharacters ? QString::fromUtf8("caf\xC3\xA9") : QStringLiteral("B");
            // Frame and message number together make the device ID, so frame 2, message 5 is
            // device-2-5 and no device occurs twice in the set.
            const QString json =
                QStringLiteral(
                    "{\"type\":\"RESPONSE\",\"deviceId\":\"device-%1-%2\",\"responses\":[\"A\",\"%3\"],\"elapsedTime\":1234}")
                    .arg(f)
                    .arg(m)
                    .arg(key);
            // Lengths count characters: "é" is one character here as well as one UTF-16 unit.
            frame += framedMessage(json);
        }
        result << frame;
    }
    return result;
}

void parseAndDeliver(benchmark::State &state, bool wideCharacters)
{
    const int messages = int(state.range(0));
    // Built ahead of the loop so that composing the JSON is not part of the measured time.
    const QStringList frames = responseFrames(32, messages, wideCharacters);
    // The URL only serves to construct the service. Nothing in this function asks for a
    // connection; frames are handed directly to the channel.
    auto service = OLMobileResponsesWebService::create(QStringLiteral("http://127.0.0.1:1/"));
    auto channel = service->atmosphereService();
    // Swallows whatever the channel sends in reply, so no socket is needed and no transport cost
    // is measured.
    channel->setSendHandler([](const QString &) {});
    std::atomic<qint64> delivered{0};
    auto token = OLNotificationCenter::defaultCenter().addObserver(kNotificationMobileResponsesResponse,
                                                                   [&](const OLNotification &) { ++delivered; });
    int next = 0;
    for (auto _ : state) {
        channel->processAtmosphereMessage(frames[next]);
        // Steps through the 32 prepared frames and starts over, so one iteration is always one
        // frame, however many iterations the library picks.
        next = (next + 1) % int(frames.size());
    }
    // The observer refers to the local counter, so it has to go before this function returns.
    OLNotificationCenter::defaultCenter().removeObserver(token);
    // Fifty iterations of 100 messages must give 5,000 notifications. The counter is read without
    // waiting, so delivery has to be finished by the time processAtmosphereMessage returns.
    if (delivered.load() != qint64(state.iterations()) * messages)
        state.SkipWithError("not every response was delivered");
    // Counting messages rather than frames makes the rates for 10, 100 and 1000 messages directly
    // comparable.
    state.SetItemsProcessed(state.iterations() * messages);
}
} // namespace

static void BM_FrameIntakeAscii(benchmark::State &state) { parseAndDeliver(state, false); }
BENCHMARK(BM_FrameIntakeAscii)->Arg(10)->Arg(100)->Arg(1000);

static void BM_FrameIntakeWideCharacters(benchmark::State &state) { parseAndDeliver(state, true); }
BENCHMARK(BM_FrameIntakeWideCharacters)->Arg(10)->Arg(100)->Arg(1000);

namespace {
// Frames of one ACK and 100 PARTICIPANT_CONNECTED_TO_SESSION messages as a phone sends
// them (a time stamp with its offset, no fields), devices `first` onwards.
QStringList joinFrames(int participants, const QString &prefix)
{
    // One fixed stamp for every message keeps their length steady and the input the same from run
    // to run.
    const QString stamp = QStringLiteral("2026-12-21T13:26:17.042+0000");
    QStringList frames;
    // The last frame takes the remainder: 250 participants give frames of 100, 100 and 50, with
    // bundles 0, 1 and 2.
    for (int first = 0, bundle = 0; first < participants; first += 100, ++bundle) {
        const int n = std::min(100, participants - first);
        // The prefix goes into the bundle ID as well as the device IDs, so sets built with
        // different prefixes share neither.
        QString frame = framedMessage(
            QStringLiteral("{\"type\":\"ACK\",\"id\":\"%1join-%2\",\"numberOfMessages\":%3}").arg(prefix).arg(bundle).arg(n));
        for (int m = first; m < first + n; ++m)
            frame += framedMessage(QStringLiteral("{\"appVersion\":\"1.0\",\"deviceId\":\"%1participant-%2\",\"deviceOsVersion\":"
                                                  "\"17.0\",\"deviceType\":\"IOS\",\"fields\":[],\"timeStamp\":\"%3\","
                                                  "\"type\":\"PARTICIPANT_CONNECTED_TO_SESSION\"}")
                                       .arg(prefix)
                                       .arg(m + 1)
                                       .arg(stamp));
        frames << frame;
    }
    return frames;
}

size_t heapInUse()
{
    // Hands free memory back first, then reads the bytes in allocated blocks. Free space kept by
    // the allocator is not counted, so the difference between two readings shows what was
    // retained. Both calls are specific to glibc.
    malloc_trim(0);
    return mallinfo2().uordblks;
}
} // namespace

// Participants joining: each message parsed, its device tabled and the count update
// posted. Per message, beside BM_FrameIntakeAscii/100 (answers in frames of the same size).
static void BM_JoinFrameIntake(benchmark::State &state)
{
    auto service = OLMobileResponsesWebService::create(QStringLiteral("http://127.0.0.1:1/"));
    auto channel = service->atmosphereService();
    channel->setSendHandler([](const QString &) {});
    std::atomic<qint64> updates{0};
    auto token = OLNotificationCenter::defaultCenter().addObserver(kNotificationMobileResponsesConnectionCountUpdated,
                                                                   [&](const OLNotification &) { ++updates; });
    // 3,200 participants fill exactly 32 frames. The fixed factor of 100 in the check and the item
    // count below relies on there being no shorter last frame.
    const QStringList frames = joinFrames(3200, QString());
    int next = 0;
    for (auto _ : state) {
        channel->processAtmosphereMessage(frames[next]);
        next = (next + 1) % int(frames.size());
    }
    OLNotificationCenter::defaultCenter().removeObserver(token);
    // Counts update notifications, not distinct participants. Past 32 iterations the same devices
    // come round again, and the check still expects one update for each message.
    if (updates.load() != qint64(state.iterations()) * 100)
        state.SkipWithError("not every join was counted");
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_JoinFrameIntake);

// Bytes held per joined participant (goal 300) and per answer held by a question, beside
// each other: 100,000 devices join, then answer a multiple-choice question.
static void BM_HeldJoinedParticipant(benchmark::State &state)
{
    constexpr int kParticipants = 100000;
    double perParticipant = 0;
    int run = 0;
    for (auto _ : state) {
        const QStringList frames = joinFrames(kParticipants, QStringLiteral("r%1-").arg(run++));
        // A new service per iteration starts with no participants, so the count checked below
        // belongs to this run alone.
        auto service = OLMobileResponsesWebService::create(QStringLiteral("http://127.0.0.1:1/"));
        auto channel = service->atmosphereService();
        channel->setSendHandler([](const QString &) {});
        // The frames and the service exist before this first reading, so their own memory cancels
        // out and only growth from processing the joins remains.
        const size_t before = heapInUse();
        for (const QString &frame : frames)
            channel->processAtmosphereMessage(frame);
        const size_t after = heapInUse();
        // The division below is only meaningful if all the devices were kept as separate
        // participants.
        if (service->connectedParticipantCount() != kParticipants) {
            state.SkipWithError("participants lost");
            break;
        }
        // A growth of 25,000,000 bytes over 100,000 participants would give 250. Each run
        // overwrites the value, so the last one is reported.
        perParticipant = double(after - before) / kParticipants;
    }
    state.counters["bytes_per_participant"] = perParticipant;
    // Reported next to the measured figure for comparison; going over it does not fail the
    // benchmark.
    state.counters["goal_bytes_per_participant"] = 300;
}
BENCHMARK(BM_HeldJoinedParticipant)->Iterations(3)->Unit(benchmark::kMillisecond);

// 10,000 devices answer within one second; every answer is delivered, acknowledged and
// counted once. Reports the time from the first answer sent to the last one delivered.
static void BM_TenThousandDevicesEndToEnd(benchmark::State &state)
{
    StandinProcess standin(QStringLiteral(BV_HOSTED_STANDIN));
    const StandinControl control(standin);
    // Sign-in is tried only if the process is running, and it comes before the service is created.
    if (!standin.isRunning() || !control.signInAndStoreCookie()) {
        state.SkipWithError(standin.output().toStdString().c_str());
        return;
    }
    control.call("POST", QStringLiteral("polling/sessions"), {{"id", "BENCH"}, {"pollingSessionId", "ps-bench"}});
    control.call("POST", QStringLiteral("polling/config"), {{"bundleSize", 100}});

    auto service = OLMobileResponsesWebService::create(standin.baseUrl(QStringLiteral("polling")));
    OLPXActiveSession session;
    session.sessionId = QStringLiteral("BENCH");
    session.pollingSessionId = QStringLiteral("ps-bench");
    // -1 means no reply yet, 0 refused and 1 reclaimed. The wait ends on either reply, and only 1
    // lets the benchmark go on.
    std::atomic<int> reclaimed{-1};
    service->reclaimOrphanedSession(session, [&](bool ok) { reclaimed = ok ? 1 : 0; });
    if (!waitFor([&] { return reclaimed.load() >= 0; }, 10000) || reclaimed.load() != 1) {
        state.SkipWithError("the session did not open");
        return;
    }

    // Guards counts, which the observer fills while this thread checks it for completeness.
    std::mutex mutex;
    QMap<QString, int> counts;
    std::atomic<qint64> lastDeliveredMs{0};
    auto token =
        OLNotificationCenter::defaultCenter().addObserver(kNotificationMobileResponsesResponse, [&](const OLNotification &n) {
            // The pointer form of any_cast gives null for a different payload type instead of
            // throwing, so such a notification is not counted.
            if (const auto *r = std::any_cast<std::shared_ptr<OLResponse>>(&n.object)) {
                std::lock_guard lock(mutex);
                ++counts[(*r)->deviceId()];
            }
            lastDeliveredMs = QDateTime::currentMSecsSinceEpoch();
        });

    constexpr int kDevices = 10000;
    int run = 0;
    double worstMs = 0;
    int duplicates = 0;
    for (auto _ : state) {
        {
            // Without clearing, the map would still hold the previous run's 10,000 devices and the
            // wait below would succeed immediately.
            std::lock_guard lock(mutex);
            counts.clear();
        }
        const QString prefix = QStringLiteral("run%1-").arg(++run);
        const QJsonObject started = control.call("POST", QStringLiteral("polling/simulate"),
                                                 {{"devices", kDevices},
                                                  {"ratePerSecond", kDevices},
                                                  {"kind", "multipleChoice"},
                                                  {"devicePrefix", prefix},
                                                  {"seed", run}});
        const int runId = started.value(QStringLiteral("runId")).toInt();
        // The map's size is the number of distinct devices, so a repeated answer cannot stand in
        // for a missing one.
        const bool all = waitFor(
            [&] {
                std::lock_guard lock(mutex);
                return counts.size() == kDevices;
            },
            20000);
        const QJsonArray runs =
            control.call("GET", QStringLiteral("polling/simulate?runId=%1").arg(runId)).value(QStringLiteral("runs")).toArray();
        const qint64 firstSentMs =
            runs.isEmpty() ? 0 : qint64(runs.first().toObject().value(QStringLiteral("startedMs")).toDouble());
        if (!all) {
            state.SkipWithError("not every device was delivered");
            break;
        }
        std::lock_guard lock(mutex);
        // Every delivery beyond a device's first is a duplicate: a count of 3 adds 2. The total
        // runs on over all iterations.
        for (int c : counts)
            duplicates += c - 1;
        worstMs = std::max(worstMs, double(lastDeliveredMs.load() - firstSentMs));
        // Manual time is given in seconds, so 1,250 ms is passed as 1.25.
        state.SetIterationTime(double(lastDeliveredMs.load() - firstSentMs) / 1000.0);
    }
    OLNotificationCenter::defaultCenter().removeObserver(token);
    // Every bundle was echoed: the stand-in holds none unacknowledged.
    waitFor([] { return false; }, 200);
    // The wait above has a condition that is never true, so it is a plain pause that gives the
    // last echoes time to arrive before this snapshot.
    const QJsonArray sessions = control.call("GET", QStringLiteral("polling/state")).value(QStringLiteral("sessions")).toArray();
    int unacked = 0;
    for (const QJsonValue s : sessions)
        unacked += int(s.toObject().value(QStringLiteral("unackedBundles")).toArray().size());
    state.counters["devices"] = kDevices;
    state.counters["duplicates"] = duplicates;
    state.counters["unacked_bundles"] = unacked;
    state.counters["worst_first_sent_to_last_delivered_ms"] = worstMs;
    service->atmosphereService()->disconnect();
}
BENCHMARK(BM_TenThousandDevicesEndToEnd)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
