// Start-up and idle CPU of `Brevano web` beside the least a Qt WebEngine window takes on
// the same machine (goals: the dashboard up within 1.1 times the floor's start-up, its page
// shown within 1.2 times; idle CPU 0). Each program runs offscreen in this run's own home,
// five times in turn, each first in every other pair: start-up is the time from the start
// to the first line that it shows (the dashboard's report line; the minimal window's
// "SHOWN" once its page has loaded), the page's the time to the program's "Page shown:"
// line (the floor's is the same "SHOWN"), idle CPU the CPU that the program and every
// process it started use over three seconds, two seconds after that. Both set the engine
// up alike (sandbox, GPU flags, the default profile, which keeps nothing on disk), and
// both show a small page from text.
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVWebService/WebServices/Regions/OLServerURLs.h"
#include "platform/OLPreferences.h"
#include "support/StandinValues.h"
#include "support/TestSupport.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <unistd.h>
#include <vector>

namespace {

struct Run {
    double startMs = -1;
    double pageMs = -1;
    double idleCpuMsPerSecond = -1;
};

// User and system CPU of the process and of all its descendants, in clock ticks.
qint64 treeTicks(qint64 root)
{
    QMap<qint64, qint64> parents;
    QMap<qint64, qint64> ticks;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok)
            continue;
        QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray stat = file.readAll();
        // The name may hold spaces: the fields go on after its closing parenthesis.
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 13)
            continue;
        parents[pid] = fields[1].toLongLong();
        ticks[pid] = fields[11].toLongLong() + fields[12].toLongLong();
    }
    qint64 total = 0;
    for (auto it = ticks.cbegin(); it != ticks.cend(); ++it) {
        for (qint64 p = it.key(); p > 1; p = parents.value(p, 0)) {
            if (p == root) {
                total += it.value();
                break;
            }
        }
    }
    return total;
}

Run runOnce(const QString &program, const QByteArray &readyPrefix, const QByteArray &pagePrefix)
{
    Run run;
    QProcess process;
    process.setProgram(program);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start();
    if (!process.waitForStarted(10000))
        return run;
    QByteArray pending;
    while ((run.startMs < 0 || run.pageMs < 0) && clock.elapsed() < 60000 && process.state() == QProcess::Running) {
        process.waitForReadyRead(50);
        pending += process.readAllStandardOutput();
        const double now = double(clock.nsecsElapsed()) / 1e6;
        for (const QByteArray &line : pending.split('\n')) {
            if (run.startMs < 0 && line.startsWith(readyPrefix))
                run.startMs = now;
            if (run.pageMs < 0 && line.startsWith(pagePrefix))
                run.pageMs = now;
        }
    }
    if (run.startMs >= 0 && run.pageMs >= 0) {
        QThread::msleep(2000);
        const long hz = sysconf(_SC_CLK_TCK);
        const qint64 before = treeTicks(process.processId());
        QThread::msleep(3000);
        const qint64 after = treeTicks(process.processId());
        run.idleCpuMsPerSecond = double(after - before) * 1000.0 / double(hz) / 3.0;
    }
    process.terminate();
    if (!process.waitForFinished(15000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    return run;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

void BM_StartUpAgainstMinimalWebEngineWindow(benchmark::State &state)
{
    // The program starts in a region saved by an earlier run (the hosted stand-in's), as on
    // a presenter's machine, so that its dashboard shows its page; signed out.
    StandinProcess standin(QStringLiteral(BV_HOSTED_STANDIN));
    const StandinControl control(standin);
    if (!standin.isRunning()) {
        state.SkipWithError(standin.output().toStdString().c_str());
        return;
    }
    const QString regionsUrl = standin.baseUrl(QStringLiteral("regions")) + QStringLiteral("api/");
    OLPreferences::shared()->setValue(QStringLiteral("Configuration/regionsProductionUrl"), regionsUrl);
    const auto settings = OLSettingsController::sharedInstance();
    settings->setSettingsGroup(OLPreferences::sharedDomain());
    settings->registerDefaults();
    const OLRegionPtr region = standinRegion(control);
    if (!region) {
        state.SkipWithError("the stand-in gave no region");
        return;
    }
    settings->systemSettings()->setSelectedRegion(region);
    std::vector<double> ours, floor, oursPage, floorPage, oursIdle, floorIdle;
    for (auto _ : state) {
        for (int i = 0; i < 5; ++i) {
            // Each goes first in every other pair, so that neither always meets the files
            // and the machine as the other left them.
            Run app, minimal;
            if (i % 2 == 0) {
                app = runOnce(QStringLiteral(BV_BREVANO_WEB), "Dashboard:", "Page shown:");
                minimal = runOnce(QStringLiteral(BV_MINIMAL_WEBENGINE_WINDOW), "SHOWN", "SHOWN");
            } else {
                minimal = runOnce(QStringLiteral(BV_MINIMAL_WEBENGINE_WINDOW), "SHOWN", "SHOWN");
                app = runOnce(QStringLiteral(BV_BREVANO_WEB), "Dashboard:", "Page shown:");
            }
            if (app.startMs < 0 || minimal.startMs < 0 || app.pageMs < 0 || minimal.pageMs < 0) {
                state.SkipWithError("a program did not come up");
                return;
            }
            ours.push_back(app.startMs);
            floor.push_back(minimal.startMs);
            oursPage.push_back(app.pageMs);
            floorPage.push_back(minimal.pageMs);
            oursIdle.push_back(app.idleCpuMsPerSecond);
            floorIdle.push_back(minimal.idleCpuMsPerSecond);
        }
    }
    state.counters["start_ms"] = median(ours);
    state.counters["minimal_window_start_ms"] = median(floor);
    state.counters["ratio"] = median(floor) > 0 ? median(ours) / median(floor) : 0;
    state.counters["goal_ratio"] = 1.1;
    state.counters["page_shown_ms"] = median(oursPage);
    state.counters["minimal_window_page_shown_ms"] = median(floorPage);
    state.counters["page_ratio"] = median(floorPage) > 0 ? median(oursPage) / median(floorPage) : 0;
    state.counters["goal_page_ratio"] = 1.2;
    state.counters["idle_cpu_ms_per_s"] = median(oursIdle);
    state.counters["minimal_window_idle_cpu_ms_per_s"] = median(floorIdle);
}
BENCHMARK(BM_StartUpAgainstMinimalWebEngineWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
