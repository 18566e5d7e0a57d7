#pragma once

#include "BVDataObjects/FileSystem/OLFileSystemProtocol.h"

#include <functional>
#include <memory>
#include <mutex>

class OLNetworkTask;

// The downloader never reports unknown.
enum class OLFileDownloadStatus { unknown, success, fileNotFound, cancelled, downloadError, fileCopyError };

// Fetches one file over HTTP(S) into a path and reports the outcome as one status.
class OLFileDownloader : public std::enable_shared_from_this<OLFileDownloader> {
public:
    using Completion = std::function<void(OLFileDownloadStatus)>;
    // Bytes received so far and the expected total (-1 when unknown), on the download's queue.
    using Progress = std::function<void(qint64 received, qint64 expected)>;
    static constexpr double kRequestTimeoutSeconds = 60;

    OLFileDownloader();
    virtual ~OLFileDownloader() = default;

    virtual std::shared_ptr<OLFileSystemProtocol> fileSystem() const;
    virtual void setFileSystem(std::shared_ptr<OLFileSystemProtocol> fileSystem);

    // Null when urlString is not a URL (nothing starts and the completion is never
    // called); otherwise the running task, which the caller may cancel. The completion
    // runs exactly once, on a background queue of this download, never on the main thread.
    // An existing file at saveToLocation is never replaced (fileCopyError).
    virtual std::shared_ptr<OLNetworkTask> downloadFile(const QString &urlString, const QString &saveToLocation,
                                                        Completion completion);
    // The same, reporting progress while the body arrives.
    virtual std::shared_ptr<OLNetworkTask> downloadFile(const QString &urlString, const QString &saveToLocation,
                                                        Completion completion, Progress progress);

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<OLFileSystemProtocol> m_fileSystem;
};
