/*
 * Downloads one URL in two steps: the transport writes the body into a temporary file, and only a
 * reply that passes the checks has that file copied to the requested place. downloadFile prepares
 * and submits the request; the reply handler turns the response into a status, calls the
 * completion and then removes the temporary file. The replaceable file system is guarded by a
 * mutex, and a download holds on to the one it started with.
 */
#include "BVDataObjects/Utilities/OLFileDownloader.h"

#include "BVDataObjects/FileSystem/OLFileSystem.h"
#include "platform/OLNetwork.h"
#include "platform/OLQueue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cstdlib>

#include <unistd.h>

namespace {

// A fresh temporary file of this download (the transport writes the body into it).
QString makeTemporaryFile()
{
    // mkstemp creates the file and overwrites the X characters in place, so the pattern must be a
    // writable buffer, and the real name is read back from it afterwards.
    QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/OLFileDownloader-XXXXXX"));
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return {};
    ::close(fd);
    return QFile::decodeName(pattern);
}

// A body cut short (the connection dropped before Content-Length bytes came) is not a
// download, even though the reply carries status 200.
bool bodyIsComplete(const OLHttpResponse &response)
{
    // Without a readable length there is nothing to compare, so the body counts as complete. With
    // "Content-Length: 1000" and 400 bytes written the check fails, and statusFor ends in
    // downloadError.
    const QByteArray length = response.header("Content-Length").trimmed();
    if (length.isEmpty())
        return true;
    bool ok = false;
    const qint64 expected = length.toLongLong(&ok);
    return !ok || expected == response.bytesWritten;
}

OLFileDownloadStatus statusFor(const OLHttpResponse &response, const QString &temporaryPath, const QString &destination,
                               OLFileSystemProtocol &fileSystem)
{
    // Cancellation is tested first, so it wins over whatever status code the response also
    // carries.
    if (response.isCancelled())
        return OLFileDownloadStatus::cancelled;
    if (response.statusCode == 404)
        return OLFileDownloadStatus::fileNotFound;
    if (response.statusCode == 200 && !response.error && bodyIsComplete(response) && !temporaryPath.isEmpty()
        && QFileInfo::exists(temporaryPath))
        return fileSystem.copyFile(temporaryPath, destination, false) ? OLFileDownloadStatus::success
                                                                      : OLFileDownloadStatus::fileCopyError;
    return OLFileDownloadStatus::downloadError;
}

} // namespace

OLFileDownloader::OLFileDownloader() : m_fileSystem(std::make_shared<OLFileSystem>()) {}

std::shared_ptr<OLFileSystemProtocol> OLFileDownloader::fileSystem() const
{
    std::lock_guard lock(m_mutex);
    return m_fileSystem;
}

void OLFileDownloader::setFileSystem(std::shared_ptr<OLFileSystemProtocol> fileSystem)
{
    std::lock_guard lock(m_mutex);
    m_fileSystem = std::move(fileSystem);
}

std::shared_ptr<OLNetworkTask> OLFileDownloader::downloadFile(const QString &urlString, const QString &saveToLocation,
                                                              Completion completion)
{
    return downloadFile(urlString, saveToLocation, std::move(completion), Progress());
}

std::shared_ptr<OLNetworkTask> OLFileDownloader::downloadFile(const QString &urlString, const QString &saveToLocation,
                                                              Completion completion, Progress progress)
{
    const QUrl url(urlString, QUrl::StrictMode);
    if (urlString.isEmpty() || !url.isValid())
        return nullptr;

    auto queue = OLQueue::serial(QStringLiteral("OLFileDownloader"));
    auto fileSystem = this->fileSystem();
    const QString temporaryPath = makeTemporaryFile();
    if (temporaryPath.isEmpty() || !fileSystem) {
        // A task that is never submitted stands in here, because null is kept for a bad URL. The
        // completion still goes through the queue, so it does not run inside this call.
        auto task = std::make_shared<OLNetworkTask>();
        queue->async([completion = std::move(completion)] {
            if (completion)
                completion(OLFileDownloadStatus::downloadError);
        });
        return task;
    }

    OLHttpRequest request;
    request.url = url;
    request.timeoutSeconds = kRequestTimeoutSeconds;
    request.downloadFilePath = temporaryPath;
    // The file is wanted byte for byte, so that its length can be checked as well.
    request.headers = {{"Accept-Encoding", "identity"}};

    // Unlike shared_from_this(), this yields null instead of throwing when no shared_ptr owns the
    // downloader. When one does, the handler's copy keeps the object alive until the reply has
    // been handled.
    auto keepAlive = weak_from_this().lock();
    return OLNetwork::shared().submit(
        request,
        [keepAlive, fileSystem, temporaryPath, saveToLocation,
         completion = std::move(completion)](const OLHttpResponse &response) {
            const OLFileDownloadStatus status = statusFor(response, temporaryPath, saveToLocation, *fileSystem);
            if (completion)
                completion(status);
            QFile::remove(temporaryPath);
        },
        queue, std::move(progress));
}
