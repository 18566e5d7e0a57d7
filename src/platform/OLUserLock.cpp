#include "platform/OLUserLock.h"

#include "platform/OLMessagePortWire.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

int openLockFile(const QString &name)
{
    const auto path = OLMessagePortWire::socketPath(name.toStdString(), true);
    if (!path)
        return -1;
    return ::open(path->c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

} // namespace

QString OLUserLock::addInApplicationLock()
{
    const std::string_view group = OLMessagePortWire::kApplicationGroupIdentifier;
    return QString::fromLatin1(group.data(), qsizetype(group.size())) + QStringLiteral(".lock");
}

bool OLUserLock::claim(const QString &name)
{
    const int fd = openLockFile(name);
    if (fd < 0)
        return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return true; // kept open for the life of the process: the lock goes with it
    const int error = errno;
    ::close(fd);
    return error != EWOULDBLOCK;
}

bool OLUserLock::heldElsewhere(const QString &name)
{
    const int fd = openLockFile(name);
    if (fd < 0)
        return false;
    // A shared probe: it fails only while someone holds the lock exclusively.
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd); // closing drops the probe's own lock, if it got one
    return held;
}
