// Start-up of `Brevano web for PowerPoint` beside the least a Qt Widgets window takes on
// the same machine, the two run in turn, five times each, offscreen:
// - start: from the start of the process to its report of being signed in (the toolbar
//   shown and the automatic sign-in done, against the hosted and PowerPoint stand-ins),
//   against the minimal window's first paint (goal: within 3 times);
// - CPU: user and system time of the process (all its threads), from its start to its end
//   at SIGTERM two seconds after it came up (goal: within 3 times); the script runs it
//   waited for are shown apart;
// - memory: its resident set two seconds after it came up (goal: within 1.5 times).
// The program runs from a copy of its bundle that holds the clicker-helper stand-in, as an
// installed one holds the helper; the helper's own time is its own, not the program's.
// With BV_STARTUP_WRAPPER set, that program is started in the program's place, the
// program's path in BV_STARTUP_PROGRAM (scripts/startup-order runs it under a profiler).
#include "support/TestSupport.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <memory>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Run {
    double startMs = -1;
    double cpuSeconds = -1; // the process itself, all its threads
    double childrenCpuSeconds = -1; // the children it waited for (the script runner's runs)
    double residentMiB = -1;
    double minorFaults = -1; // the process itself, all its threads
};

double residentMiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

// A stand-in started in the runs' own environment; null when it did not announce READY.
struct Peer {
    std::unique_ptr<QProcess> process;
    QMap<QString, quint16> ports;
    ~Peer()
    {
        if (process) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
};

std::unique_ptr<Peer> startPeer(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment)
{
    auto peer = std::make_unique<Peer>();
    peer->process = std::make_unique<QProcess>();
    peer->process->setProcessEnvironment(environment);
    peer->process->setStandardErrorFile(QProcess::nullDevice());
    peer->process->start(program, arguments);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 15000 && peer->process->state() != QProcess::NotRunning) {
        if (!peer->process->canReadLine() && !peer->process->waitForReadyRead(100))
            continue;
        while (peer->process->canReadLine()) {
            const QList<QByteArray> parts = peer->process->readLine().trimmed().split(' ');
            if (parts.size() == 3 && parts[0] == "LISTENING")
                peer->ports.insert(QString::fromUtf8(parts[1]), quint16(parts[2].toUInt()));
            else if (parts.size() == 1 && parts[0] == "READY")
                return peer;
        }
    }
    return nullptr;
}

// Started with posix_spawn rather than QProcess, so that its end can be waited for without
// reaping it: the zombie's /proc entry still gives its own CPU time apart from its children's.
Run runOnce(const QString &program, const QProcessEnvironment &environment, const QByteArray &readyText)
{
    Run run;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const QByteArray path = program.toLocal8Bit();
    std::vector<QByteArray> variables;
    for (const QString &entry : environment.toStringList())
        variables.push_back(entry.toLocal8Bit());
    std::vector<char *> envp;
    for (QByteArray &v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    char *argv[] = {const_cast<char *>(path.constData()), nullptr};
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, path.constData(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return run;
    }
    QByteArray pending;
    while (run.startMs < 0 && clock.elapsed() < 60000) {
        pollfd readable{out[0], POLLIN, 0};
        if (poll(&readable, 1, 100) <= 0)
            continue;
        char buffer[4096];
        const ssize_t got = ::read(out[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        pending.append(buffer, got);
        if (pending.contains(readyText))
            run.startMs = double(clock.nsecsElapsed()) / 1e6;
    }
    if (run.startMs >= 0) {
        QThread::msleep(2000);
        run.residentMiB = residentMiB(pid);
    }
    ::kill(pid, SIGTERM);
    // Its output is drained, so that it never blocks on a full pipe while it quits.
    siginfo_t info{};
    QElapsedTimer quitting;
    quitting.start();
    while (true) {
        info.si_pid = 0;
        if (waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid)
            break;
        if (quitting.elapsed() > 30000) {
            ::kill(pid, SIGKILL);
            run.startMs = -1;
        }
        pollfd readable{out[0], POLLIN, 0};
        char buffer[4096];
        if (poll(&readable, 1, 20) > 0 && ::read(out[0], buffer, sizeof buffer) <= 0)
            QThread::msleep(5);
    }
    ::close(out[0]);
    // Its children's time, from the zombie's fields 16 and 17 after the name (clock ticks);
    // the reaping's own account (microseconds) holds the process and its children together.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    double children = 0;
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 14) {
            children = double(fields[13].toLongLong() + fields[14].toLongLong()) / double(sysconf(_SC_CLK_TCK));
            run.minorFaults = double(fields[7].toLongLong());
        }
    }
    rusage usage{};
    int status = 0;
    wait4(pid, &status, 0, &usage);
    const double total = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                         + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.childrenCpuSeconds = children;
    run.cpuSeconds = std::max(0.0, total - children);
    return run;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

void BM_StartUpAgainstMinimalWidgetsWindow(benchmark::State &state)
{
    // The runs' own home: the program deletes the remembered sign-in it reads, so its
    // preferences are put back before every run.
    const QString root = testRoot() + QStringLiteral("/startup");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString folder = root + QLatin1Char('/') + QLatin1String(name);
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        environment.insert(QLatin1String(name), folder);
    }
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QDir().mkpath(root + QStringLiteral("/Osterlin"));
    QFile::setPermissions(root + QStringLiteral("/Osterlin"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    const auto hosted = startPeer(QStringLiteral(BV_HOSTED_STANDIN), {QStringLiteral("--simulated-participants"), QStringLiteral("0")},
                                  environment);
    if (!hosted || !hosted->ports.contains(QStringLiteral("control"))) {
        state.SkipWithError("the hosted stand-in did not start");
        return;
    }
    QProcess setup;
    setup.setProcessEnvironment(environment);
    // Free ports for the PowerPoint socket and the clicker link: on the defaults, another
    // program on the machine that holds them turns the runs onto the failed-listen path,
    // and the clicker helper would talk to that program instead.
    setup.start(QStringLiteral(BV_RUN_SETUP),
                {QStringLiteral("http://127.0.0.1:%1/").arg(hosted->ports.value(QStringLiteral("control"))), QStringLiteral("instructor-1"),
                 QStringLiteral("--free-ports"),
                 QStringLiteral("--configure"), QStringLiteral("powerPointBundlePaths=" BV_POWERPOINT_BUNDLE), QStringLiteral("--configure"),
                 QStringLiteral("appleScriptRunnerPath=" BV_OSASCRIPT_STANDIN), QStringLiteral("--configure"),
                 QStringLiteral("powerPointHome=") + root + QStringLiteral("/Library"), QStringLiteral("--configure"),
                 QStringLiteral("osterlinTempFolder=") + root + QStringLiteral("/Osterlin")});
    if (!setup.waitForFinished(30000) || setup.exitCode() != 0) {
        state.SkipWithError("the run's settings could not be made");
        return;
    }
    const auto powerPoint =
        startPeer(QStringLiteral(BV_POWERPOINT_STANDIN), {QStringLiteral("--bundle"), QStringLiteral(BV_POWERPOINT_BUNDLE)}, environment);
    if (!powerPoint) {
        state.SkipWithError("the PowerPoint stand-in did not start");
        return;
    }
    const QString preferences = environment.value(QStringLiteral("XDG_CONFIG_HOME")) + QStringLiteral("/com.osterlin.Brevano-Web-Add-In.ini");
    const QString saved = root + QStringLiteral("/preferences.ini");
    QFile::remove(saved);
    QFile::copy(preferences, saved);

    // An installed program brings its clicker helper, which it starts with the clicker
    // support on (the default); without one it would start with the helper's missing-alert.
    const QString program = bundleWithClickerHelper(root + QStringLiteral("/bundle"), QStringLiteral(BV_BREVANO_WEB_FOR_POWERPOINT),
                                                    QStringLiteral(BV_CLIKRA_STANDIN));
    if (program.isEmpty()) {
        state.SkipWithError("the bundle with the clicker helper could not be made");
        return;
    }

    const QString wrapper = qEnvironmentVariable("BV_STARTUP_WRAPPER");
    environment.insert(QStringLiteral("BV_STARTUP_PROGRAM"), program);

    std::vector<double> start, floorStart, cpu, floorCpu, childrenCpu, memory, floorMemory, faults, floorFaults;
    for (auto _ : state) {
        for (int i = 0; i < 5; ++i) {
            QFile::remove(preferences);
            QFile::copy(saved, preferences);
            const Run app = runOnce(wrapper.isEmpty() ? program : wrapper, environment, "; signed in as ");
            const Run minimal = runOnce(QStringLiteral(BV_MINIMAL_WIDGETS_WINDOW), environment, "PAINTED");
            if (app.startMs < 0 || minimal.startMs < 0) {
                state.SkipWithError(app.startMs < 0 ? "the program did not sign in" : "the minimal window did not paint");
                return;
            }
            start.push_back(app.startMs);
            floorStart.push_back(minimal.startMs);
            cpu.push_back(app.cpuSeconds);
            childrenCpu.push_back(app.childrenCpuSeconds);
            floorCpu.push_back(minimal.cpuSeconds);
            memory.push_back(app.residentMiB);
            floorMemory.push_back(minimal.residentMiB);
            faults.push_back(app.minorFaults);
            floorFaults.push_back(minimal.minorFaults);
        }
    }
    const auto ratio = [](double ours, double floor) { return floor > 0 ? ours / floor : 0; };
    state.counters["start_ms"] = median(start);
    state.counters["minimal_window_start_ms"] = median(floorStart);
    state.counters["start_ratio"] = ratio(median(start), median(floorStart));
    state.counters["start_goal_ratio"] = 3.0;
    state.counters["cpu_s"] = median(cpu);
    state.counters["minimal_window_cpu_s"] = median(floorCpu);
    state.counters["cpu_ratio"] = ratio(median(cpu), median(floorCpu));
    state.counters["cpu_goal_ratio"] = 3.0;
    // The script runner it starts is the PowerPoint stand-in's, not the program's own work.
    state.counters["script_runner_cpu_s"] = median(childrenCpu);
    // Page faults are a large share of both figures' kernel time.
    state.counters["minor_faults"] = median(faults);
    state.counters["minimal_window_minor_faults"] = median(floorFaults);
    state.counters["idle_rss_mib"] = median(memory);
    state.counters["minimal_window_idle_rss_mib"] = median(floorMemory);
    state.counters["rss_ratio"] = ratio(median(memory), median(floorMemory));
    state.counters["rss_goal_ratio"] = 1.5;
}
BENCHMARK(BM_StartUpAgainstMinimalWidgetsWindow)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
