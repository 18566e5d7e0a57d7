#include "PowerPointSetup/OLSharedLibraryCopy.h"

#include "BVDataObjects/Extensions/OLString.h"
#include "BVDataObjects/Logger/OLLogger.h"
#include "platform/OLBundle.h"
#include "platform/OLConfiguration.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>

namespace {

void logError(const QString &message)
{
    OLLogger::sharedLogger()->logMessage(message, OLSharedLibraryCopy::kLogComponent, OLLogLevel::error);
}

// The folder exists afterwards as a real folder of this user, closed to others.
bool checkFolder(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0)
        return false;
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) {
        logError(QStringLiteral("Refusing the shared library directory %1: not a directory of this user").arg(path));
        return false;
    }
    // An existing folder of ours may have been made open to others.
    if ((info.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0)
        return false;
    return true;
}

// Written to a temporary name beside the copy and renamed over it, so that the add-in never
// loads half a file. Not synced to disk: the copy is made anew at every start, and waiting
// for the disk would hold up the start-up's main thread.
bool writeCopy(const QString &from, const QString &to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QByteArray temporary = QFile::encodeName(to) + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool written = ::fchmod(fd, 0644) == 0;
    while (written && !source.atEnd()) {
        const QByteArray chunk = source.read(1 << 16);
        written = !chunk.isEmpty();
        for (qsizetype done = 0; written && done < chunk.size();) {
            const ssize_t wrote = ::write(fd, chunk.constData() + done, size_t(chunk.size() - done));
            if (wrote < 0 && errno == EINTR)
                continue;
            written = wrote > 0;
            done += wrote > 0 ? wrote : 0;
        }
    }
    written = ::close(fd) == 0 && written;
    if (written && ::rename(temporary.constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    ::unlink(temporary.constData());
    return false;
}

} // namespace

QString OLSharedLibraryCopy::folderPath() { return OLConfiguration::string(kFolderKey, kFolderDefault); }

QString OLSharedLibraryCopy::copyPath() { return OLString::stringByAppendingPathComponent(folderPath(), kCopyName); }

bool OLSharedLibraryCopy::copySharedLibrary()
{
    if (!checkFolder(folderPath())) {
        logError(QStringLiteral("Error creating shared library directory"));
        return false;
    }
    const auto bundle = OLBundle::main();
    const QString resource = bundle ? bundle->pathForResource(kResourceName, kResourceType) : QString();
    if (resource.isEmpty()) {
        logError(QStringLiteral("Unable to find OLSharedLib"));
        return false;
    }
    if (!writeCopy(resource, copyPath())) {
        logError(QStringLiteral("Error copying shared library file"));
        return false;
    }
    return true;
}
