#pragma once

#include "BVWebService/WebServices/SoftwareUpdates/OLSoftwareUpdateCheckStatus.h"
#include "BVWebService/WebServices/SoftwareUpdates/OLSoftwareUpdaterDelegate.h"
#include "BVWebService/WebServices/Updates/OLServerProduct.h"
#include "BVWebService/WebServices/Updates/OLServerProductVersion.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class OLFileDownloader;
class OLFileSystemProtocol;
class OLNetworkTask;
class OLBaseAPIWebService;

// Finds out whether the catalogue offers a newer add-in, downloads its update file
// into the emptied update folder with progress reports, checks the file's detached
// signature and starts the verified file as a separate process, after which the
// application quits.
//
// Signatures: the file at the update's URL + ".sig" holds the Ed25519 signature of
// the update file, either as its 64 raw bytes or as their base64 text. It is checked
// against the configuration value "updateSigningPublicKey": the signing public key
// as PEM ("-----BEGIN PUBLIC KEY-----") or as base64 of its DER SubjectPublicKeyInfo.
// Without a configured key no update file passes. A file that fails is deleted.
//
// check, download and start return at once and do their work on the global queue;
// completions and delegate calls come on background threads.
class OLSoftwareUpdater : public std::enable_shared_from_this<OLSoftwareUpdater> {
public:
    static inline const QString kUpdateSigningPublicKeyKey = QStringLiteral("updateSigningPublicKey");
    // The release signing key built into the product; empty until the maker's key is set.
    static inline const QString kUpdateSigningIdentity = QString();

    using CheckCompletion = std::function<void(OLSoftwareUpdateCheckStatus status)>;
    using DownloadCompletion = std::function<void(bool success)>;
    // Asks the application to quit; runs on the main queue. The default quits the
    // QCoreApplication.
    using TerminateFunction = std::function<void(const std::shared_ptr<OLSoftwareUpdater> &sender)>;

    // The progress observation of one running download; progress stops once the
    // updater drops it.
    struct DownloadObservation;

    // An updater on updateRootPath; the running version is the main bundle's "CFBundleVersion".
    static std::shared_ptr<OLSoftwareUpdater> create(const QString &updateRootPath);
    ~OLSoftwareUpdater();

    std::weak_ptr<OLSoftwareUpdaterDelegate> delegate() const;
    void setDelegate(const std::weak_ptr<OLSoftwareUpdaterDelegate> &delegate);
    std::shared_ptr<OLFileSystemProtocol> fileSystem() const;
    void setFileSystem(const std::shared_ptr<OLFileSystemProtocol> &fileSystem);
    std::shared_ptr<OLFileDownloader> fileDownloader() const;
    void setFileDownloader(const std::shared_ptr<OLFileDownloader> &fileDownloader);
    QString rootPath() const;
    void setRootPath(const QString &rootPath);
    OLServerProductPtr currentUpdate() const;
    void setCurrentUpdate(const OLServerProductPtr &update);
    std::shared_ptr<OLNetworkTask> updateDownloadTask() const;
    void setUpdateDownloadTask(const std::shared_ptr<OLNetworkTask> &task);
    std::shared_ptr<DownloadObservation> downloadTaskObservation() const;

    // The catalogue through the gateway's shared instance: updateAvailable (and
    // currentUpdate set) for the first entry above the running version unless it is
    // ignoringVersion; noUpdateAvailable; error when the request failed.
    void checkForUpdates(const OLServerProductVersionPtr &ignoringVersion, CheckCompletion completion);
    // Empties the update folder, downloads the update file and its signature and
    // checks them: true exactly for a verified file. A cancelled download never
    // completes. A download already running is cancelled first.
    void downloadUpdate(DownloadCompletion completion);
    void cancelDownload();
    // Checks the file again, then starts it (no shell) from the folder that holds the
    // application bundle and asks the application to quit.
    void startUpdateProcess();

    // The install command, built here and never taken from the catalogue: the verified
    // update file itself, run with the work path (the web application's resource
    // folder) as its one argument when the main bundle has resources. Shown quoted;
    // "" without an update or a usable file name.
    QString updateCommand() const;
    // rootPath joined with the update file's name: the last path component of its
    // URL. Nothing when that name is "", "." or ".." or holds "/" or NUL, so the file
    // never lands outside the update folder.
    std::optional<QString> updateFilePath() const;

    // Whether downloads report progress: the file downloader must report it. Without
    // it a download runs to its end without progress calls.
    static bool downloadProgressAvailable();

    static void setTerminateFunction(TerminateFunction function);
    static void resetTerminateFunction();

private:
    explicit OLSoftwareUpdater(const QString &updateRootPath);

    QString currentVersion() const;
    void setCurrentVersion(const QString &version);

    void runDownload(const OLServerProductPtr &update, DownloadCompletion completion);
    void downloadSignature(const std::shared_ptr<DownloadObservation> &observation, const OLServerProductPtr &update,
                           const QString &filePath, DownloadCompletion completion);
    // Drops the task and observation when they still belong to this download.
    void finishObservation(const std::shared_ptr<DownloadObservation> &observation);
    void reportProgress(const std::shared_ptr<DownloadObservation> &observation, qint64 received, qint64 expected);
    // Checks the file at filePath against its ".sig" beside it; deletes both on failure.
    bool verifyUpdateFile(const QString &filePath) const;
    void startProcess();

    static QString commandFor(const OLServerProductPtr &update, const std::optional<QString> &filePath,
                              const QStringList &arguments);
    // The main bundle's resource folder, or the web application's for the add-in inside it.
    static QString workPath();
    static QStringList updateArguments();

    mutable std::mutex m_mutex;
    std::weak_ptr<OLSoftwareUpdaterDelegate> m_delegate;
    std::shared_ptr<OLFileSystemProtocol> m_fileSystem;
    std::shared_ptr<OLFileDownloader> m_fileDownloader;
    QString m_rootPath;
    OLServerProductPtr m_currentUpdate;
    std::shared_ptr<OLNetworkTask> m_updateDownloadTask;
    std::shared_ptr<DownloadObservation> m_downloadTaskObservation;
    QString m_currentVersion;
};
