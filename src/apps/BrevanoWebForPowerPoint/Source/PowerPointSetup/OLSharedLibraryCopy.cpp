#include "PowerPointSetup/OLSharedLibraryCopy.h"

#include "BVDataObjects/Extensions/OLString.h"
#include "BVDataObjects/Logger/OLLogger.h"
#include "platform/OLBundle.h"
#include "platform/OLConfiguration.h"

#include <QFile>
#include <QSaveFile>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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
    QFile source(resource);
    QSaveFile copy(copyPath());
    // QSaveFile writes a temporary file beside the target and renames it into place.
    bool copied = source.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly);
    while (copied && !source.atEnd()) {
        const QByteArray chunk = source.read(1 << 16);
        copied = !chunk.isEmpty() && copy.write(chunk) == chunk.size();
    }
    copied = copied && copy.commit();
    if (!copied) {
        copy.cancelWriting();
        logError(QStringLiteral("Error copying shared library file"));
        return false;
    }
    return true;
}
