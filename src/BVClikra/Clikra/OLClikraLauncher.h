#pragma once

#include "BVClikra/Clikra/OLClikraLaunchStatus.h"
#include "BVClikra/Clikra/OLClikraLauncherDelegate.h"
#include "BVDataObjects/FileSystem/OLFileSystemProtocol.h"
#include "BVDataObjects/Logger/OLLoggerProtocol.h"
#include "platform/OLQueue.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>

// Finds the clicker helper "Clikra" (the main bundle's resource "Clikra.app", else
// "Clikra.app" beside the main bundle), starts it with "port" and the port, watches for
// its end and terminates it on request.
//
// The helper is started and waited for on the launcher's serial queue; its end is
// reported to the delegate on the global queue. The process state is lock-guarded.
class OLClikraLauncher : public std::enable_shared_from_this<OLClikraLauncher> {
public:
    static std::shared_ptr<OLClikraLauncher> create();
    ~OLClikraLauncher();

    std::shared_ptr<OLClikraLauncherDelegate> delegate() const;
    void setDelegate(std::weak_ptr<OLClikraLauncherDelegate> delegate);
    void setLogger(std::shared_ptr<OLLoggerProtocol> logger);
    void setFileSystem(std::shared_ptr<OLFileSystemProtocol> fileSystem);

    // A handle on one started helper (see takeClikraProcess()).
    struct Process;
    using ProcessHandle = std::shared_ptr<Process>;

    OLClikraLaunchStatus launchClikra(qint64 port);
    // Sends the polite termination signal to a running helper; does not wait.
    void terminteClikra();
    // The running helper, which from now on is no longer the launcher's: its end is not
    // reported, and the next launch starts a new helper (once this one has ended).
    // Null when none runs. Pass it to terminateClikraProcess().
    ProcessHandle takeClikraProcess();
    // Sends the polite termination signal to that helper (or to it once it has started).
    void terminateClikraProcess(const ProcessHandle &process);
    // True from a launch until the launcher has seen the helper end.
    bool hasClikraProcess() const;
    // The running helper's process ID, 0 when none is running (yet).
    qint64 clikraProcessId() const;

    // The helper's executable, "" when it is not found.
    QString clikraPath() const;

private:
    OLClikraLauncher() = default;
    void runClikra(const std::shared_ptr<Process> &process, const QString &path, const QStringList &arguments);
    void finished(const std::shared_ptr<Process> &process);
    void log(const QString &message, OLLogLevel level) const;

    mutable std::mutex m_mutex;
    std::weak_ptr<OLClikraLauncherDelegate> m_delegate;
    std::shared_ptr<OLLoggerProtocol> m_logger;
    std::shared_ptr<OLFileSystemProtocol> m_fileSystem;
    std::shared_ptr<Process> m_clikraProcess;
    OLQueuePtr m_processQueue;
};

using OLClikraLauncherPtr = std::shared_ptr<OLClikraLauncher>;
