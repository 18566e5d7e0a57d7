#include "BVDataObjects/FileSystem/OLFileSystem.h"

#include "BVDataObjects/Extensions/OLString.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::atomic<std::shared_ptr<OLFileSystemProtocol>> &sharedSlot()
{
    static auto *slot = new std::atomic<std::shared_ptr<OLFileSystemProtocol>>(std::make_shared<OLFileSystem>());
    return *slot;
}

QByteArray native(const QString &path) { return QFile::encodeName(path); }

fs::path fsPath(const QString &path) { return fs::path(native(path).toStdString()); }

// Something is there, a dangling symbolic link included.
bool itemExists(const QString &path)
{
    struct stat st;
    return !path.isEmpty() && ::lstat(native(path).constData(), &st) == 0;
}

QString canonical(const QString &path)
{
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path)) : c;
}

// "/" and the home folder are never removed wholesale, whatever path names them.
bool isProtectedFolder(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString target = canonical(path);
    return target == QLatin1String("/") || target == canonical(QDir::homePath());
}

bool sameItem(const QString &a, const QString &b)
{
    struct stat sa, sb;
    return ::stat(native(a).constData(), &sa) == 0 && ::stat(native(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev
           && sa.st_ino == sb.st_ino;
}

// Removes what is at path; a symbolic link goes, not what it points to.
bool removeTree(const QString &path)
{
    struct stat st;
    const QByteArray p = native(path);
    if (::lstat(p.constData(), &st) != 0)
        return false;
    if (S_ISDIR(st.st_mode))
        return QDir(path).removeRecursively();
    return ::unlink(p.constData()) == 0;
}

bool copyTree(const QString &from, const QString &to)
{
    std::error_code ec;
    fs::copy(fsPath(from), fsPath(to), fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    return !ec;
}

} // namespace

std::shared_ptr<OLFileSystemProtocol> OLFileSystem::sharedFileSystem() { return sharedSlot().load(); }

void OLFileSystem::setSharedFileSystem(std::shared_ptr<OLFileSystemProtocol> fileSystem)
{
    sharedSlot().store(std::move(fileSystem));
}

bool OLFileSystem::saveData(const QByteArray &data, const QString &toFile)
{
    if (toFile.isEmpty())
        return false;
    QSaveFile file(toFile);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    return file.commit();
}

std::optional<QByteArray> OLFileSystem::loadData(const QString &fromFile)
{
    if (!itemExists(fromFile))
        return std::nullopt;
    return contentsOfFile(fromFile);
}

bool OLFileSystem::fileExists(const QString &atPath) { return !atPath.isEmpty() && QFileInfo::exists(atPath); }

bool OLFileSystem::checkDirectory(const QString &path, bool shouldCreate)
{
    const QString expanded = OLString::stringByExpandingTildeInPath(path);
    if (expanded.isEmpty())
        return false;
    const QFileInfo info(expanded);
    if (info.exists())
        return info.isDir();
    if (!shouldCreate)
        return false;
    return QDir().mkpath(expanded) && QFileInfo(expanded).isDir();
}

bool OLFileSystem::createCleanDirectory(const QString &atPath)
{
    // The removal works on the same expanded path that was checked, so "~/x" never
    // removes a folder named "~" in the working folder.
    const QString expanded = OLString::stringByExpandingTildeInPath(atPath);
    if (checkDirectory(atPath, false)) {
        if (isProtectedFolder(expanded))
            return false;
        removeTree(expanded);
    }
    return checkDirectory(atPath, true);
}

bool OLFileSystem::removeItem(const QString &atPath)
{
    if (!itemExists(atPath) || isProtectedFolder(atPath))
        return false;
    return removeTree(atPath) && !itemExists(atPath);
}

bool OLFileSystem::copyFile(const QString &fromLocation, const QString &toLocation, bool shouldOverwrite)
{
    if (fromLocation.isEmpty() || toLocation.isEmpty())
        return false;
    if (itemExists(toLocation)) {
        // Overwriting an item with itself would remove the only copy.
        if (!shouldOverwrite || sameItem(fromLocation, toLocation))
            return false;
        removeTree(toLocation);
    }
    const QString source = canonical(fromLocation);
    if (canonical(toLocation).startsWith(source + QLatin1Char('/')))
        return false; // a folder into itself
    return copyTree(fromLocation, toLocation);
}

bool OLFileSystem::moveFile(const QString &fromLocation, const QString &toLocation)
{
    if (!itemExists(fromLocation) || toLocation.isEmpty() || itemExists(toLocation))
        return false;
    const QByteArray from = native(fromLocation);
    const QByteArray to = native(toLocation);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    const int error = errno;
    if (error == EINVAL || error == ENOSYS) {
        // The file system cannot refuse to replace by itself; the check above must do.
        if (!itemExists(toLocation) && ::rename(from.constData(), to.constData()) == 0)
            return true;
        return false;
    }
    if (error == EXDEV) {
        if (!copyTree(fromLocation, toLocation)) {
            removeTree(toLocation);
            return false;
        }
        removeTree(fromLocation);
        return true;
    }
    return false;
}

quint64 OLFileSystem::sizeOfFile(const QString &atPath)
{
    struct stat st;
    if (atPath.isEmpty() || ::lstat(native(atPath).constData(), &st) != 0 || st.st_size < 0)
        return 0;
    return quint64(st.st_size);
}

std::optional<QByteArray> OLFileSystem::contentsOfFile(const QString &atPath)
{
    if (atPath.isEmpty() || QFileInfo(atPath).isDir())
        return std::nullopt;
    QFile file(atPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return data;
}

QStringList OLFileSystem::files(const QString &inDirectory)
{
    if (inDirectory.isEmpty() || !QFileInfo(inDirectory).isDir())
        return {};
    const QStringList names =
        QDir(inDirectory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    QStringList paths;
    paths.reserve(names.size());
    for (const QString &name : names)
        paths.append(OLString::stringByAppendingPathComponent(inDirectory, name));
    return paths;
}
