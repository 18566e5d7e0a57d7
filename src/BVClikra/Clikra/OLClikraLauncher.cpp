/*
 * Starts the helper as a child process, watches it until it ends and asks it to end on request.
 * launchClikra() claims the single slot m_clikraProcess and queues runClikra(), which occupies the
 * serial process queue for the child's whole life; finished() then frees the slot and reports the
 * end. A stop can come from another thread at any point, even before the child has a pid. m_mutex
 * guards the slot and the handover of the pid, g_runningMutex the process-wide set of pids, and
 * the two are not held together.
 */
#include "BVClikra/Clikra/OLClikraLauncher.h"

#include "BVDataObjects/Extensions/OLString.h"
#include "BVDataObjects/FileSystem/OLFileSystem.h"
#include "BVDataObjects/Logger/OLLogger.h"
#include "platform/OLBundle.h"

#include <QCoreApplication>
#include <QProcess>

#include <csignal>
#include <set>
#include <sys/types.h>

namespace {
const QString kComponent = QStringLiteral("OLClikraLauncher");

// Every helper running in this process, so that none outlives it.
std::mutex g_runningMutex;
// Never freed, so the set still exists when the exit routine runs.
std::set<qint64> &runningHelpers()
{
    static auto *pids = new std::set<qint64>;
    return *pids;
}

void terminateRunningHelpers()
{
    std::lock_guard lock(g_runningMutex);
    // SIGTERM only asks the helpers to end; nothing here waits for them.
    for (qint64 pid : runningHelpers())
        ::kill(pid_t(pid), SIGTERM);
}

void installExitGuard()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The application object must exist by the first launch, because call_once uses up its
        // single try there. The routine then runs when that object is destroyed.
        if (QCoreApplication::instance())
            qAddPostRoutine(&terminateRunningHelpers);
    });
}
} // namespace

// One launch, shared by the slot, the run and any stop that holds its handle. The pid is 0 before
// the child has started and again after it has ended; terminateRequested records a stop that came
// while it was 0.
struct OLClikraLauncher::Process {
    qint64 pid = 0;
    bool terminateRequested = false;
};

std::shared_ptr<OLClikraLauncher> OLClikraLauncher::create()
{
    // Shared ownership is required, since launchClikra() calls shared_from_this().
    std::shared_ptr<OLClikraLauncher> launcher(new OLClikraLauncher);
    launcher->m_logger = OLLogger::sharedLogger();
    launcher->m_fileSystem = std::make_shared<OLFileSystem>();
    launcher->m_processQueue = OLQueue::serial(QStringLiteral("com.osterlin.clikra.processQueue"));
    return launcher;
}

OLClikraLauncher::~OLClikraLauncher() = default;

std::shared_ptr<OLClikraLauncherDelegate> OLClikraLauncher::delegate() const
{
    std::lock_guard lock(m_mutex);
    return m_delegate.lock();
}

void OLClikraLauncher::setDelegate(std::weak_ptr<OLClikraLauncherDelegate> delegate)
{
    std::lock_guard lock(m_mutex);
    m_delegate = std::move(delegate);
}

void OLClikraLauncher::setLogger(std::shared_ptr<OLLoggerProtocol> logger)
{
    std::lock_guard lock(m_mutex);
    m_logger = std::move(logger);
}

void OLClikraLauncher::setFileSystem(std::shared_ptr<OLFileSystemProtocol> fileSystem)
{
    std::lock_guard lock(m_mutex);
    m_fileSystem = std::move(fileSystem);
}

void OLClikraLauncher::log(const QString &message, OLLogLevel level) const
{
    std::shared_ptr<OLLoggerProtocol> logger;
    {
        // Only the copy is made under the lock, so the logger runs with it released.
        std::lock_guard lock(m_mutex);
        logger = m_logger;
    }
    if (logger)
        logger->logMessage(message, kComponent, level);
}

bool OLClikraLauncher::hasClikraProcess() const
{
    std::lock_guard lock(m_mutex);
    // True from the moment a launch claims the slot, before the child exists, until the run
    // finishes or a stop takes the process.
    return m_clikraProcess != nullptr;
}

qint64 OLClikraLauncher::clikraProcessId() const
{
    std::lock_guard lock(m_mutex);
    // 0 means either no helper or one that has not started yet.
    return m_clikraProcess ? m_clikraProcess->pid : 0;
}

QString OLClikraLauncher::clikraPath() const
{
    std::shared_ptr<OLFileSystemProtocol> fileSystem;
    {
        std::lock_guard lock(m_mutex);
        fileSystem = m_fileSystem;
    }
    auto bundle = OLBundle::main();
    if (!bundle)
        return {};
    // The bundle's own resource comes first, then a neighbour of the bundle: for /opt/Main.app
    // that is /opt/Clikra.app, and the result is /opt/Clikra.app/Contents/MacOS/Clikra.
    QString path = bundle->pathForResource(QStringLiteral("Clikra"), QStringLiteral("app"));
    if (path.isEmpty()) {
        const QString beside = OLString::stringByAppendingPathComponent(
            OLString::stringByDeletingLastPathComponent(bundle->bundlePath()), QStringLiteral("Clikra.app"));
        if (fileSystem && fileSystem->fileExists(beside))
            path = beside;
    }
    if (path.isEmpty())
        return {};
    return OLString::stringByAppendingPathComponent(path, QStringLiteral("Contents/MacOS/Clikra"));
}

OLClikraLaunchStatus OLClikraLauncher::launchClikra(qint64 port)
{
    // Spares the path lookup in the usual case; the check under the lock below is the one that
    // decides.
    if (hasClikraProcess()) {
        log(QStringLiteral("Clikra already running"), OLLogLevel::info);
        return OLClikraLaunchStatus::alreadyRunning;
    }
    const QString path = clikraPath();
    if (path.isEmpty()) {
        log(QStringLiteral("Unable to find Clikra"), OLLogLevel::error);
        return OLClikraLaunchStatus::notFound;
    }
    auto process = std::make_shared<Process>();
    {
        std::lock_guard lock(m_mutex);
        if (m_clikraProcess)
            return OLClikraLaunchStatus::alreadyRunning; // a launch on another thread won
        // Claimed before the run is queued, so that a second launch already finds the slot taken.
        m_clikraProcess = process;
    }
    installExitGuard();
    const QStringList arguments{QStringLiteral("port"), QString::number(port)};
    auto self = shared_from_this();
    // Holding self keeps the launcher alive until the helper has ended. The queue is serial, so a
    // launch right after a stop starts its child only when the old one is gone.
    m_processQueue->async([self, process, path, arguments] { self->runClikra(process, path, arguments); });
    return OLClikraLaunchStatus::launched;
}

void OLClikraLauncher::runClikra(const std::shared_ptr<Process> &process, const QString &path, const QStringList &arguments)
{
    // Linux has no scheduling class for "user-interactive"; the helper runs at the
    // default priority. Its output goes where ours goes.
    QProcess child;
    child.setProgram(path);
    child.setArguments(arguments);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start();
    bool started;
    {
        OLBlockingRegion region;
        // -1 waits without a time limit.
        started = child.waitForStarted(-1);
    }
    if (started) {
        // Nothing is ever written to the helper, so its standard input ends at once.
        child.closeWriteChannel();
        bool terminateNow;
        {
            // Publishing the pid and reading the request under one lock loses no stop: an earlier
            // one has left the flag set, and a later one finds the pid and sends the signal
            // itself.
            std::lock_guard lock(m_mutex);
            process->pid = child.processId();
            terminateNow = process->terminateRequested;
        }
        {
            std::lock_guard lock(g_runningMutex);
            runningHelpers().insert(child.processId());
        }
        // A stop asked for while the helper was still starting.
        if (terminateNow)
            child.terminate();
        {
            OLBlockingRegion region;
            // waitForFinished() also returns when its 500 ms run out, so the loop goes by the
            // process state.
            while (child.state() != QProcess::NotRunning)
                child.waitForFinished(500);
        }
        std::lock_guard lock(g_runningMutex);
        // Removed so that the exit routine does not later signal a number the system has given to
        // another process.
        runningHelpers().erase(process->pid);
    }
    // Reached after a failed start too, so the slot is freed and the delegate hears of an end in
    // that case as well.
    finished(process);
}

void OLClikraLauncher::finished(const std::shared_ptr<Process> &process)
{
    std::shared_ptr<OLClikraLauncherDelegate> delegate;
    {
        // Cleared before the end is reported, so that the delegate can launch again. A
        // helper that a stop took away is not the running one: its end is not reported.
        std::lock_guard lock(m_mutex);
        if (m_clikraProcess == process) {
            m_clikraProcess.reset();
            delegate = m_delegate.lock();
        }
        // A stop that still holds this handle then sends no signal to a pid that is no longer the
        // helper's.
        process->pid = 0;
    }
    log(QStringLiteral("Clikra exited"), OLLogLevel::info);
    // Reported from the global queue, so that a slow delegate does not hold up the process queue,
    // where the next launch runs.
    if (delegate)
        OLQueue::global()->async([delegate] { delegate->clikraExited(); });
}

// Leaves the slot filled, unlike takeClikraProcess(): the helper counts as running until
// finished() clears it, and its end is reported if a delegate is set.
void OLClikraLauncher::terminteClikra()
{
    std::shared_ptr<Process> process;
    {
        std::lock_guard lock(m_mutex);
        process = m_clikraProcess;
    }
    terminateClikraProcess(process);
}

OLClikraLauncher::ProcessHandle OLClikraLauncher::takeClikraProcess()
{
    std::lock_guard lock(m_mutex);
    // Empties the slot and hands its process to the caller, null if there was none. finished()
    // then no longer recognises that process and stays silent, and a new launch can claim the slot
    // at once.
    return std::exchange(m_clikraProcess, nullptr);
}

void OLClikraLauncher::terminateClikraProcess(const ProcessHandle &process)
{
    // Logged before locking, because log() takes m_mutex itself.
    log(QStringLiteral("Terminating Clikra..."), OLLogLevel::info);
    // Held across the test and the signal, so that finished() cannot reset the pid in between.
    std::lock_guard lock(m_mutex);
    if (!process)
        return;
    // The test matters beyond the flag: kill() with pid 0 would signal this program's own process
    // group.
    if (process->pid > 0)
        ::kill(pid_t(process->pid), SIGTERM);
    else
        process->terminateRequested = true;
}
