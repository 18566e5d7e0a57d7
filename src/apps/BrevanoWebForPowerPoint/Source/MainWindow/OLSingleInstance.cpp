#include "MainWindow/OLSingleInstance.h"

#include "platform/OLMessagePortServer.h"
#include "platform/OLMessagePortWire.h"
#include "platform/OLQueue.h"

#include <QDeadlineTimer>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

std::optional<std::string> lockPath() { return OLMessagePortWire::socketPath(OLSingleInstance::kLockName.toStdString(), true); }

} // namespace

bool OLSingleInstance::claim()
{
    const auto path = lockPath();
    if (!path)
        return true;
    const int fd = ::open(path->c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return true; // kept open for the life of the process: the lock goes with it
    const int error = errno;
    ::close(fd);
    return error != EWOULDBLOCK;
}

void OLSingleInstance::listen(std::function<void()> bringForward)
{
    // Lives as long as the process: later copies may come at any time.
    static auto *server = new std::shared_ptr<OLMessagePortServer>;
    *server = OLMessagePortServer::create(kPortName, [bringForward = std::move(bringForward)](qint64 messageID, const QByteArray &) {
        if (messageID == kActivateMessageID)
            OLQueue::main()->async(bringForward);
    });
    (*server)->start();
}

bool OLSingleInstance::bringFirstCopyForward()
{
    const auto path = OLMessagePortWire::socketPath(kPortName.toStdString(), false);
    if (!path)
        return false;
    // The first copy may still be starting and not listen yet.
    QDeadlineTimer deadline(kReachTimeoutMs);
    while (!OLMessagePortWire::sendRequest(*path, kActivateMessageID, "activate")) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100); // no event loop runs yet in this copy
    }
    return true;
}
