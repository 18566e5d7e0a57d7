// Start-up and idle CPU of `Brevano web` beside the least a Qt WebEngine window takes on
// the same machine (goal: within 1.1 times its start-up; idle CPU 0). Each program runs
// offscreen in this run's own home, five times in turn: start-up is the time from the
// start to the first line that it shows (the dashboard's report line; the minimal window's
// "SHOWN" once its page has loaded), idle CPU the CPU that the program and every process it
// started use over three seconds, two seconds after that.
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

Run runOnce(const QString &program, const QByteArray &readyPrefix)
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
    while (run.startMs < 0 && clock.elapsed() < 60000 && process.state() == QProcess::Running) {
        process.waitForReadyRead(50);
        pending += process.readAllStandardOutput();
        for (const QByteArray &line : pending.split('\n')) {
            if (line.startsWith(readyPrefix)) {
                run.startMs = double(clock.nsecsElapsed()) / 1e6;
                break;
            }
        }
    }
    if (run.startMs >= 0) {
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
    std::vector<double> ours, floor, oursIdle, floorIdle;
    for (auto _ : state) {
        for (int i = 0; i < 5; ++i) {
            const Run app = runOnce(QStringLiteral(BV_BREVANO_WEB), "Dashboard:");
            const Run minimal = runOnce(QStringLiteral(BV_MINIMAL_WEBENGINE_WINDOW), "SHOWN");
            if (app.startMs < 0 || minimal.startMs < 0) {
                state.SkipWithError("a program did not come up");
                return;
            }
            ours.push_back(app.startMs);
            floor.push_back(minimal.startMs);
            oursIdle.push_back(app.idleCpuMsPerSecond);
            floorIdle.push_back(minimal.idleCpuMsPerSecond);
        }
    }
    state.counters["start_ms"] = median(ours);
    state.counters["minimal_window_start_ms"] = median(floor);
    state.counters["ratio"] = median(floor) > 0 ? median(ours) / median(floor) : 0;
    state.counters["goal_ratio"] = 1.1;
    state.counters["idle_cpu_ms_per_s"] = median(oursIdle);
    state.counters["minimal_window_idle_cpu_ms_per_s"] = median(floorIdle);
}
BENCHMARK(BM_StartUpAgainstMinimalWebEngineWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
