#include "platform/OLAppleScript.h"

#include "platform/OLClock.h"
#include "platform/OLConfiguration.h"
#include "platform/OLRunLoopThread.h"
#include "platform/OLSemaphore.h"

#include <QProcess>
#include <QTimer>

#include <memory>
#include <mutex>

namespace {

std::shared_ptr<OLRunLoopThread> runnerThread()
{
    static auto *mutex = new std::mutex;
    static auto *thread = new std::shared_ptr<OLRunLoopThread>;
    std::lock_guard lock(*mutex);
    if (!*thread || !(*thread)->isRunning())
        *thread = OLRunLoopThread::create(QStringLiteral("AppleScript runner"));
    return *thread;
}

// Shared by the caller and the runner thread: whoever finishes last frees it.
struct Run {
    OLSemaphore done;
    std::mutex mutex;
    OLAppleScript::Result result;
    bool finished = false;

    void finish(OLAppleScript::Result r)
    {
        {
            std::lock_guard lock(mutex);
            if (finished)
                return;
            result = std::move(r);
            finished = true;
        }
        done.signal();
    }
};

// On the runner thread: starts the child and arranges its end.
void startChild(const std::shared_ptr<Run> &run, const QString &program, const QString &script, double timeoutSeconds,
                QObject *context)
{
    auto *process = new QProcess(context);
    process->setProgram(program);
    process->setArguments({QStringLiteral("-e"), script});
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setInputChannelMode(QProcess::ForwardedInputChannel);
    auto output = std::make_shared<QByteArray>();
    auto timedOut = std::make_shared<bool>(false);
    auto *timer = new QTimer(process);
    timer->setSingleShot(true);

    auto base = [program] {
        OLAppleScript::Result r;
        r.runnerPath = program;
        return r;
    };
    QObject::connect(process, &QProcess::readyReadStandardOutput, process, [process, output] {
        const QByteArray chunk = process->readAllStandardOutput();
        const qint64 room = OLAppleScript::kMaximumOutputSize - output->size();
        if (room > 0)
            output->append(chunk.left(room));
    });
    QObject::connect(process, &QProcess::finished, process,
                     [run, process, output, timedOut, base](int exitCode, QProcess::ExitStatus exitStatus) {
                         output->append(process->readAllStandardOutput().left(
                             std::max<qint64>(0, OLAppleScript::kMaximumOutputSize - output->size())));
                         OLAppleScript::Result r = base();
                         r.exitCode = exitCode;
                         r.output = *output;
                         if (*timedOut)
                             r.status = OLAppleScript::Status::timedOut;
                         else
                             r.status = exitStatus == QProcess::NormalExit ? OLAppleScript::Status::exited
                                                                           : OLAppleScript::Status::crashed;
                         run->finish(std::move(r));
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process, [run, process, base](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return; // a crash or a kill ends in finished()
        OLAppleScript::Result r = base();
        r.status = OLAppleScript::Status::failedToStart;
        run->finish(std::move(r));
        process->deleteLater();
    });
    QObject::connect(timer, &QTimer::timeout, process, [process, timedOut] {
        *timedOut = true;
        process->kill(); // finished() follows and reports the time-out
    });
    // The context going away (thread stopped at shutdown) ends a child still running.
    QObject::connect(process, &QObject::destroyed, [run, base] {
        OLAppleScript::Result r = base();
        r.status = OLAppleScript::Status::unavailable;
        run->finish(std::move(r));
    });
    timer->start(std::max(1, int(OLClock::scaled(timeoutSeconds) * 1000.0)));
    process->start();
}

} // namespace

QString OLAppleScript::Result::failureDescription() const
{
    switch (status) {
    case Status::exited:
        return {};
    case Status::failedToStart:
        return QStringLiteral("The script runner %1 could not be started").arg(runnerPath);
    case Status::timedOut:
        return QStringLiteral("The script runner %1 did not finish in time and was ended").arg(runnerPath);
    case Status::crashed:
        return QStringLiteral("The script runner %1 ended abnormally").arg(runnerPath);
    case Status::unavailable:
        return QStringLiteral("The script runner %1 could not be run: the process is shutting down").arg(runnerPath);
    case Status::tooLong:
        return QStringLiteral("The script of %1 bytes was not run: one argument to the script runner holds at most %2")
            .arg(scriptSize)
            .arg(kMaximumArgumentSize - 1);
    }
    return {};
}

QString OLAppleScript::runnerPath()
{
    const QString configured = OLConfiguration::string(kRunnerPathKey, kDefaultRunnerPath);
    return configured.isEmpty() ? kDefaultRunnerPath : configured;
}

OLAppleScript::Result OLAppleScript::run(const QString &script, double timeoutSeconds)
{
    const QString program = runnerPath();
    // QProcess passes arguments in the local encoding; beyond the system's bound for one
    // argument the start fails with nothing but "could not be started".
    if (const qint64 size = script.toLocal8Bit().size(); size >= kMaximumArgumentSize) {
        Result r;
        r.runnerPath = program;
        r.status = Status::tooLong;
        r.scriptSize = size;
        return r;
    }
    auto run = std::make_shared<Run>();
    const auto thread = runnerThread();
    if (thread->isCurrent() || !thread->isRunning()) {
        // Never waits on its own thread (that would stall every other child too), nor on
        // one that shut-down has stopped.
        Result r;
        r.runnerPath = program;
        return r;
    }
    QObject *context = thread->context();
    thread->post([run, program, script, timeoutSeconds, context] { startChild(run, program, script, timeoutSeconds, context); });
    // The child's own time-out ends it; this bound only covers a runner thread that
    // never got to the request (stopped while it was queued).
    if (!run->done.wait(OLClock::scaled(timeoutSeconds) + 10.0)) {
        Result r;
        r.runnerPath = program;
        r.status = Status::timedOut;
        run->finish(r);
    }
    std::lock_guard lock(run->mutex);
    return run->result;
}
