// The Zephyl bar's response counter while 10,000 stand-in participants answer: the
// counter's pace (longest gap between its 0.1 s ticks) and the main thread's longest
// stall (a 5 ms probe timer's worst lateness), from the bar's Open to the last response.
#include "BVDataObjects/Utilities/OLJsonReader.h"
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
#include "platform/OLNetwork.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMap>
#include <QNetworkCookie>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

class Standin {
public:
    bool start()
    {
        const QString path = QCoreApplication::applicationDirPath() + "/../standins/hosted/standin_hosted";
        if (!QFileInfo(path).isExecutable())
            return false;
        m_process.start(path, {});
        if (!m_process.waitForStarted(5000))
            return false;
        QByteArray output;
        QElapsedTimer clock;
        clock.start();
        while (!output.contains("READY") && clock.elapsed() < 10000) {
            m_process.waitForReadyRead(200);
            output += m_process.readAllStandardOutput();
        }
        for (const QByteArray &line : output.split('\n')) {
            const auto parts = line.trimmed().split(' ');
            if (parts.size() == 3 && parts[0] == "LISTENING")
                m_ports.insert(QString::fromUtf8(parts[1]), parts[2].toInt());
        }
        return output.contains("READY");
    }
    ~Standin()
    {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
    QString url(const QString &service) const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_ports.value(service)); }
    QJsonObject control(const QByteArray &method, const QString &path, const QJsonObject &body = {})
    {
        OLHttpRequest request;
        request.url = QUrl(url("control") + path);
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
};

bool waitUntil(const std::function<bool()> &predicate, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!predicate()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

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
    Standin standin;
    if (!standin.start()) {
        state.SkipWithError("hosted stand-in not found or not ready");
        return;
    }
    OLSettingsController::sharedInstance()->registerDefaults();
    OLCookieStore::shared().deleteAllCookies();
    const QJsonArray regions = standin.control("GET", "regions?endpoint=production").value("regions").toArray();
    auto regionJson = regions.isEmpty() ? std::nullopt : OLJsonReader::parse(QJsonDocument(regions.first().toObject()).toJson());
    OLServerURLs::setCurrentRegion(regionJson ? OLRegion::fromJson(*regionJson) : nullptr);
    QNetworkCookie cookie("osterlin_session",
                          standin.control("POST", "signIn", {{"userId", "instructor-1"}}).value("value").toString().toUtf8());
    cookie.setPath("/");
    OLCookieStore::shared().setCookies({cookie}, QUrl("http://127.0.0.1/"));
    auto client = OLMobileResponsesWebService::create(standin.url("polling"));
    OLMobileResponsesWebService::setSharedInstance(client);
    OLPollingService::setSharedService(nullptr);
    std::atomic<int> step{0};
    client->authenticate([&](bool ok) { step = ok ? 1 : -1; });
    waitUntil([&] { return step.load() != 0; }, 10000);
    client->createSession("BENCH", std::nullopt,
                          [&](OLPXCreateSessionResult r) { step = r == OLPXCreateSessionResult::success ? 2 : -1; });
    if (!waitUntil([&] { return step.load() == 2 || step.load() < 0; }, 10000) || step.load() != 2) {
        state.SkipWithError("no session on the stand-in");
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
        if (!waitUntil([&] { return session->polling() && bar->pollingButton()->isEnabled(); }, 15000)) {
            state.SkipWithError("open failed");
            break;
        }
        // The counter's first tick of this poll shows its 0.
        waitUntil([&] { return bar->responseCountLabel()->text() == QLatin1String("0"); }, 5000);
        StallProbe probe;
        const auto start = Clock::now();
        standin.control("POST", "polling/simulate",
                        {{"devices", devices}, {"ratePerSecond", rate}, {"devicePrefix", QStringLiteral("r%1-").arg(run++)}});
        const bool done = waitUntil([&] { return bar->responseCountLabel()->text().toInt() == devices; }, 60000);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        // Keep counting for at least 1.5 s so that the pace is measured over many ticks.
        waitUntil([&] { return Clock::now() - start > std::chrono::milliseconds(1500); }, 5000);
        const auto stats = bar->counterStatistics();
        worstGap = std::max(worstGap, stats.longestGapMs);
        worstStall = std::max(worstStall, probe.longestMs());
        ticks += stats.ticks;
        if (!done) {
            state.SkipWithError("responses lost");
            break;
        }
        bar->buttonClicked(bar->pollingButton());
        waitUntil([&] { return !session->polling() && bar->pollingButton()->isEnabled(); }, 15000);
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
