// Message-channel figures: frames of RESPONSE messages parsed, bundled and turned into
// "OLMobileResponsesResponse" notifications on one thread (per message, for several
// frame lengths, so the cost per message shows it stays linear), and 10,000 devices
// answering within one second over a real WebSocket from the hosted stand-in. The
// stand-in is found beside this program in the build tree, or through BV_HOSTED_STANDIN.
#include "BVDataObjects/DataObjects/Responses/OLResponse.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "platform/OLCookieStore.h"
#include "platform/OLNetwork.h"
#include "platform/OLNotificationCenter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QNetworkCookie>
#include <QProcess>

#include <atomic>
#include <mutex>

namespace {
QString framedMessage(const QString &json) { return QString::number(json.size()) + QLatin1Char('|') + json; }

// Frames of one ACK and n responses; distinct bundle IDs so none is taken for a repeat.
QStringList responseFrames(int frames, int messages, bool wideCharacters)
{
    QStringList result;
    for (int f = 0; f < frames; ++f) {
        QString frame = framedMessage(QStringLiteral("{\"type\":\"ACK\",\"id\":\"bundle-%1\",\"numberOfMessages\":%2}").arg(f).arg(messages));
        for (int m = 0; m < messages; ++m) {
            const QString key = wideCharacters ? QString::fromUtf8("caf\xC3\xA9") : QStringLiteral("B");
            const QString json = QStringLiteral("{\"type\":\"RESPONSE\",\"deviceId\":\"device-%1-%2\",\"responses\":[\"A\",\"%3\"],\"elapsedTime\":1234}")
                                     .arg(f).arg(m).arg(key);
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
    const QStringList frames = responseFrames(32, messages, wideCharacters);
    auto service = OLMobileResponsesWebService::create(QStringLiteral("http://127.0.0.1:1/"));
    auto channel = service->atmosphereService();
    channel->setSendHandler([](const QString &) {});
    std::atomic<qint64> delivered{0};
    auto token = OLNotificationCenter::defaultCenter().addObserver(kNotificationMobileResponsesResponse,
                                                                  [&](const OLNotification &) { ++delivered; });
    int next = 0;
    for (auto _ : state) {
        channel->processAtmosphereMessage(frames[next]);
        next = (next + 1) % int(frames.size());
    }
    OLNotificationCenter::defaultCenter().removeObserver(token);
    if (delivered.load() != qint64(state.iterations()) * messages)
        state.SkipWithError("not every response was delivered");
    state.SetItemsProcessed(state.iterations() * messages);
}
} // namespace

static void BM_FrameIntakeAscii(benchmark::State &state) { parseAndDeliver(state, false); }
BENCHMARK(BM_FrameIntakeAscii)->Arg(10)->Arg(100)->Arg(1000);

static void BM_FrameIntakeWideCharacters(benchmark::State &state) { parseAndDeliver(state, true); }
BENCHMARK(BM_FrameIntakeWideCharacters)->Arg(10)->Arg(100)->Arg(1000);

namespace {
class PollingStandin {
public:
    PollingStandin()
    {
        QString program = qEnvironmentVariable("BV_HOSTED_STANDIN");
        if (program.isEmpty())
            program = QCoreApplication::applicationDirPath() + QStringLiteral("/../standins/hosted/standin_hosted");
        m_process.start(program, {});
        if (!m_process.waitForStarted(5000))
            return;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 10000 && m_process.state() == QProcess::Running) {
            if (!m_process.canReadLine() && !m_process.waitForReadyRead(100))
                continue;
            const QByteArray line = m_process.readLine().trimmed();
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 3 && parts[0] == "LISTENING")
                m_ports.insert(QString::fromLatin1(parts[1]), parts[2].toInt());
            if (line == "READY") {
                m_ready = true;
                return;
            }
        }
    }
    ~PollingStandin()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    bool ready() const { return m_ready; }
    QString url(const QString &service) const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_ports.value(service)); }
    QJsonObject control(const QByteArray &method, const QString &path, const QJsonObject &body = {})
    {
        OLHttpRequest request;
        request.url = QUrl(url(QStringLiteral("control")) + path);
        request.method = method;
        request.handleCookies = false;
        if (!body.isEmpty()) {
            request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
            request.headers = {{"Content-Type", "application/json"}};
        }
        return QJsonDocument::fromJson(OLNetwork::shared().sendSync(request).body).object();
    }

private:
    QProcess m_process;
    QMap<QString, int> m_ports;
    bool m_ready = false;
};

bool spinUntil(const std::function<bool()> &predicate, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!predicate()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}
} // namespace

// 10,000 devices answer within one second; every answer is delivered, acknowledged and
// counted once. Reports the time from the first answer sent to the last one delivered.
static void BM_TenThousandDevicesEndToEnd(benchmark::State &state)
{
    PollingStandin standin;
    if (!standin.ready()) {
        state.SkipWithError("hosted stand-in not found");
        return;
    }
    const QString cookie = standin.control("POST", QStringLiteral("signIn"), {{"userId", "instructor-1"}}).value(QStringLiteral("value")).toString();
    QNetworkCookie sessionCookie("osterlin_session", cookie.toUtf8());
    sessionCookie.setPath(QStringLiteral("/"));
    OLCookieStore::shared().setCookies({sessionCookie}, QUrl(QStringLiteral("http://127.0.0.1/")));
    standin.control("POST", QStringLiteral("polling/sessions"), {{"id", "BENCH"}, {"pollingSessionId", "ps-bench"}});
    standin.control("POST", QStringLiteral("polling/config"), {{"bundleSize", 100}});

    auto service = OLMobileResponsesWebService::create(standin.url(QStringLiteral("polling")));
    OLPXActiveSession session;
    session.sessionId = QStringLiteral("BENCH");
    session.pollingSessionId = QStringLiteral("ps-bench");
    std::atomic<int> reclaimed{-1};
    service->reclaimOrphanedSession(session, [&](bool ok) { reclaimed = ok ? 1 : 0; });
    if (!spinUntil([&] { return reclaimed.load() >= 0; }, 10000) || reclaimed.load() != 1) {
        state.SkipWithError("the session did not open");
        return;
    }

    std::mutex mutex;
    QMap<QString, int> counts;
    std::atomic<qint64> lastDeliveredMs{0};
    auto token = OLNotificationCenter::defaultCenter().addObserver(kNotificationMobileResponsesResponse, [&](const OLNotification &n) {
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
            std::lock_guard lock(mutex);
            counts.clear();
        }
        const QString prefix = QStringLiteral("run%1-").arg(++run);
        const QJsonObject started = standin.control("POST", QStringLiteral("polling/simulate"),
                                                    {{"devices", kDevices}, {"ratePerSecond", kDevices}, {"kind", "multipleChoice"},
                                                     {"devicePrefix", prefix}, {"seed", run}});
        const int runId = started.value(QStringLiteral("runId")).toInt();
        const bool all = spinUntil([&] {
            std::lock_guard lock(mutex);
            return counts.size() == kDevices;
        }, 20000);
        const QJsonArray runs = standin.control("GET", QStringLiteral("polling/simulate?runId=%1").arg(runId)).value(QStringLiteral("runs")).toArray();
        const qint64 firstSentMs = runs.isEmpty() ? 0 : qint64(runs.first().toObject().value(QStringLiteral("startedMs")).toDouble());
        if (!all) {
            state.SkipWithError("not every device was delivered");
            break;
        }
        std::lock_guard lock(mutex);
        for (int c : counts)
            duplicates += c - 1;
        worstMs = std::max(worstMs, double(lastDeliveredMs.load() - firstSentMs));
        state.SetIterationTime(double(lastDeliveredMs.load() - firstSentMs) / 1000.0);
    }
    OLNotificationCenter::defaultCenter().removeObserver(token);
    // Every bundle was echoed: the stand-in holds none unacknowledged.
    spinUntil([] { return false; }, 200);
    const QJsonArray sessions = standin.control("GET", QStringLiteral("polling/state")).value(QStringLiteral("sessions")).toArray();
    int unacked = 0;
    for (const QJsonValue &s : sessions)
        unacked += int(s.toObject().value(QStringLiteral("unackedBundles")).toArray().size());
    state.counters["devices"] = kDevices;
    state.counters["duplicates"] = duplicates;
    state.counters["unacked_bundles"] = unacked;
    state.counters["worst_first_sent_to_last_delivered_ms"] = worstMs;
    service->atmosphereService()->disconnect();
}
BENCHMARK(BM_TenThousandDevicesEndToEnd)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
