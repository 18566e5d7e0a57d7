#pragma once

#include "BVDataObjects/FileSystem/OLFileSystemProtocol.h"

#include <memory>

// The file system of the process. Every failure shows only in the result: false,
// nothing, zero or an empty list.
class OLFileSystem : public OLFileSystemProtocol {
public:
    OLFileSystem() = default;

    // The instance other classes use unless they are given one of their own.
    static std::shared_ptr<OLFileSystemProtocol> sharedFileSystem();
    static void setSharedFileSystem(std::shared_ptr<OLFileSystemProtocol> fileSystem);

    // Writes atomically (a temporary file beside it, then renamed into place); creates no folders.
    bool saveData(const QByteArray &data, const QString &toFile) override;
    std::optional<QByteArray> loadData(const QString &fromFile) override;
    // True for a file or a folder (a symbolic link counts by what it points to).
    bool fileExists(const QString &atPath) override;
    // Expands a leading "~"; true when a folder is there afterwards.
    bool checkDirectory(const QString &path, bool shouldCreate) override;
    // Empties the folder (removing and creating it again) or creates it. Refuses "/"
    // and the home folder, answering false without removing anything.
    bool createCleanDirectory(const QString &atPath) override;
    // Removes a file, a symbolic link (not what it points to) or a folder with all it
    // holds; refuses "/" and the home folder.
    bool removeItem(const QString &atPath) override;
    bool copyFile(const QString &fromLocation, const QString &toLocation, bool shouldOverwrite) override;
    // Never replaces an existing destination.
    bool moveFile(const QString &fromLocation, const QString &toLocation) override;
    quint64 sizeOfFile(const QString &atPath) override;
    std::optional<QByteArray> contentsOfFile(const QString &atPath) override;
    // Full paths of the folder's entries, hidden ones included, in the order the system gives.
    QStringList files(const QString &inDirectory) override;
};
