#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// File access that reports failure only through its result. Classes hold it through
// this interface so that another implementation can stand in.
class OLFileSystemProtocol {
public:
    virtual ~OLFileSystemProtocol() = default;

    virtual bool saveData(const QByteArray &data, const QString &toFile) = 0;
    virtual std::optional<QByteArray> loadData(const QString &fromFile) = 0;
    virtual bool fileExists(const QString &atPath) = 0;
    virtual bool checkDirectory(const QString &path, bool shouldCreate) = 0;
    virtual bool createCleanDirectory(const QString &atPath) = 0;
    virtual bool removeItem(const QString &atPath) = 0;
    virtual bool copyFile(const QString &fromLocation, const QString &toLocation, bool shouldOverwrite) = 0;
    virtual bool moveFile(const QString &fromLocation, const QString &toLocation) = 0;
    virtual quint64 sizeOfFile(const QString &atPath) = 0;
    virtual std::optional<QByteArray> contentsOfFile(const QString &atPath) = 0;
    virtual QStringList files(const QString &inDirectory) = 0;
};
