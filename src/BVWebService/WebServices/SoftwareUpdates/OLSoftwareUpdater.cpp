/*
 * Carries an update from the catalogue check through download and signature check to the start of
 * the installer. A check stores the product found as the current update, and the later steps take
 * the file's URL and local name from it. A download has two stages, the file and then its
 * signature, tied together by one observation object that marks which download is the current one.
 * Public calls hand their work to the global queue, so m_mutex guards the members and is released
 * before calls to the delegate, a completion or a task's cancel.
 */
#include "BVWebService/WebServices/SoftwareUpdates/OLSoftwareUpdater.h"

#include "BVCrypto/Encryption/OLCrypto.h"
#include "BVDataObjects/Extensions/OLBundleVersion.h"
#include "BVDataObjects/Extensions/OLString.h"
#include "BVDataObjects/FileSystem/OLFileSystem.h"
#include "BVDataObjects/Logger/OLLogger.h"
#include "BVDataObjects/Utilities/OLFileDownloader.h"
#include "BVWebService/WebServices/OLGatewayAPIWebService.h"
#include "BVWebService/WebServices/Updates/OLGatewayProductUpdates.h"
#include "platform/OLBundle.h"
#include "platform/OLConfiguration.h"
#include "platform/OLNetwork.h"
#include "platform/OLQueue.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <atomic>

// Serves as the identity of one download: callbacks compare their pointer with
// m_downloadTaskObservation to see whether they still belong to the current one. The status
// callbacks read cancelled without m_mutex, hence the atomics.
struct OLSoftwareUpdater::DownloadObservation {
    std::atomic<bool> finished{false}; // the download ended or was dropped
    std::atomic<bool> cancelled{false}; // by cancelDownload() or a newer download
};

namespace {
const QString kComponent = QStringLiteral("OLSoftwareUpdater");
// The download's log line has always carried this component name.
const QString kDownloadComponent = QStringLiteral("OLSoftwareUpater");
const QString kSignatureSuffix = QStringLiteral(".sig");
const QString kEmbeddedAddInResources =
    QStringLiteral("Brevano web.app/Contents/Resources/Brevano web for PowerPoint.app/Contents/Resources");
const QString kWebApplicationResources = QStringLiteral("Brevano web.app/Contents/Resources");
constexpr qint64 kMaximumSignatureFileSize = 4096;

void log(const QString &message, OLLogLevel level, const QString &component = kComponent)
{
    OLLogger::sharedLogger()->logMessage(message, component, level);
}

// Guards the terminate function, which is shared by all updaters and so cannot rely on the m_mutex
// of one of them.
std::mutex g_terminateMutex;

OLSoftwareUpdater::TerminateFunction defaultTerminateFunction()
{
    return [](const std::shared_ptr<OLSoftwareUpdater> &) { QCoreApplication::quit(); };
}

OLSoftwareUpdater::TerminateFunction &terminateFunction()
{
    static auto *function = new OLSoftwareUpdater::TerminateFunction(defaultTerminateFunction());
    return *function;
}

// The main bundle's resource folder, or "" when it has none.
QString resourceFolder()
{
    const QString path = OLBundle::main()->resourcePath();
    return !path.isEmpty() && QFileInfo(path).isDir() ? path : QString();
}

// An Ed25519 signature file holds the 64 bytes themselves or their base64 text.
std::optional<QByteArray> signatureFromFile(const QString &path)
{
    QFile file(path);
    // The size is tested before reading, so a large page delivered in place of a signature is not
    // loaded into memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaximumSignatureFileSize)
        return std::nullopt;
    const QByteArray contents = file.readAll();
    // Raw bytes and text cannot be confused: 64 bytes take 88 base64 characters, or 86 without
    // padding, so contents of exactly 64 bytes are never the text form.
    if (contents.size() == 64)
        return contents;
    // Trimming permits a final newline. After that the decoding is strict, and a stray character
    // makes the signature unusable instead of being skipped.
    auto decoded = QByteArray::fromBase64Encoding(contents.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (decoded && decoded.decoded.size() == 64)
        return decoded.decoded;
    return std::nullopt;
}

// Progress reaches the updater from a downloader that reports it (received, expected
// with -1 when unknown); a downloader without that form downloads without progress.
using DownloadProgress = std::function<void(qint64 received, qint64 expected)>;

// True at compile time when the downloader has a downloadFile() that also takes a progress
// callback.
template <typename Downloader>
constexpr bool reportsProgress = requires(Downloader &downloader, const QString &text, OLFileDownloader::Completion completion,
                                          DownloadProgress progress)
{
    downloader.downloadFile(text, text, completion, progress);
};

template <typename Downloader>
std::shared_ptr<OLNetworkTask> startDownload(Downloader &downloader, const QString &url, const QString &path,
                                             OLFileDownloader::Completion completion, DownloadProgress progress)
{
    // The branch not chosen is discarded at compile time, so this builds with a downloader that
    // lacks the four-argument form.
    if constexpr (reportsProgress<Downloader>)
        return downloader.downloadFile(url, path, std::move(completion), std::move(progress));
    else {
        (void)progress;
        return downloader.downloadFile(url, path, std::move(completion));
    }
}
} // namespace

std::shared_ptr<OLSoftwareUpdater> OLSoftwareUpdater::create(const QString &updateRootPath)
{
    // The constructor is private, which rules out std::make_shared. The object must be owned by a
    // shared_ptr because the asynchronous methods call shared_from_this().
    return std::shared_ptr<OLSoftwareUpdater>(new OLSoftwareUpdater(updateRootPath));
}

OLSoftwareUpdater::OLSoftwareUpdater(const QString &updateRootPath)
    : m_fileSystem(std::make_shared<OLFileSystem>()), m_fileDownloader(std::make_shared<OLFileDownloader>()),
      m_rootPath(updateRootPath), m_currentVersion(OLBundleVersion::fullVersion())
{}

OLSoftwareUpdater::~OLSoftwareUpdater() = default;

std::weak_ptr<OLSoftwareUpdaterDelegate> OLSoftwareUpdater::delegate() const
{
    // This and the accessors below hold the lock just long enough to copy the member, since queue
    // threads read what callers set. The mutex is not recursive, so none of them may be called
    // with m_mutex held.
    std::lock_guard lock(m_mutex);
    return m_delegate;
}

void OLSoftwareUpdater::setDelegate(const std::weak_ptr<OLSoftwareUpdaterDelegate> &delegate)
{
    std::lock_guard lock(m_mutex);
    m_delegate = delegate;
}

std::shared_ptr<OLFileSystemProtocol> OLSoftwareUpdater::fileSystem() const
{
    std::lock_guard lock(m_mutex);
    return m_fileSystem;
}

void OLSoftwareUpdater::setFileSystem(const std::shared_ptr<OLFileSystemProtocol> &fileSystem)
{
    std::lock_guard lock(m_mutex);
    m_fileSystem = fileSystem;
}

std::shared_ptr<OLFileDownloader> OLSoftwareUpdater::fileDownloader() const
{
    std::lock_guard lock(m_mutex);
    return m_fileDownloader;
}

void OLSoftwareUpdater::setFileDownloader(const std::shared_ptr<OLFileDownloader> &fileDownloader)
{
    std::lock_guard lock(m_mutex);
    m_fileDownloader = fileDownloader;
}

QString OLSoftwareUpdater::rootPath() const
{
    std::lock_guard lock(m_mutex);
    return m_rootPath;
}

void OLSoftwareUpdater::setRootPath(const QString &rootPath)
{
    std::lock_guard lock(m_mutex);
    m_rootPath = rootPath;
}

OLServerProductPtr OLSoftwareUpdater::currentUpdate() const
{
    std::lock_guard lock(m_mutex);
    return m_currentUpdate;
}

void OLSoftwareUpdater::setCurrentUpdate(const OLServerProductPtr &update)
{
    std::lock_guard lock(m_mutex);
    m_currentUpdate = update;
}

std::shared_ptr<OLNetworkTask> OLSoftwareUpdater::updateDownloadTask() const
{
    std::lock_guard lock(m_mutex);
    return m_updateDownloadTask;
}

void OLSoftwareUpdater::setUpdateDownloadTask(const std::shared_ptr<OLNetworkTask> &task)
{
    std::lock_guard lock(m_mutex);
    m_updateDownloadTask = task;
}

std::shared_ptr<OLSoftwareUpdater::DownloadObservation> OLSoftwareUpdater::downloadTaskObservation() const
{
    std::lock_guard lock(m_mutex);
    return m_downloadTaskObservation;
}

QString OLSoftwareUpdater::currentVersion() const
{
    std::lock_guard lock(m_mutex);
    return m_currentVersion;
}

void OLSoftwareUpdater::setCurrentVersion(const QString &version)
{
    std::lock_guard lock(m_mutex);
    m_currentVersion = version;
}

bool OLSoftwareUpdater::downloadProgressAvailable() { return reportsProgress<OLFileDownloader>; }

void OLSoftwareUpdater::setTerminateFunction(TerminateFunction function)
{
    std::lock_guard lock(g_terminateMutex);
    // An empty function brings back the default, so the stored one can be called without a test.
    // resetTerminateFunction() relies on this.
    terminateFunction() = function ? std::move(function) : defaultTerminateFunction();
}

void OLSoftwareUpdater::resetTerminateFunction() { setTerminateFunction({}); }

// MARK: check

void OLSoftwareUpdater::checkForUpdates(const OLServerProductVersionPtr &ignoringVersion, CheckCompletion completion)
{
    // The captured pointer keeps the updater alive until the work and its callbacks are done, even
    // if the caller lets go of it.
    auto self = shared_from_this();
    OLQueue::global()->async([self, ignoringVersion, completion = std::move(completion)] {
        const QString running = self->currentVersion();
        // An unreadable version is only reported; the check goes on with it.
        if (!OLServerProductVersion::isWellFormedVersionString(running))
            log(QStringLiteral("The running version \"") + running
                    + QStringLiteral("\" is not a version; its unreadable parts count as 0"),
                OLLogLevel::warning);

        auto finish = [completion](OLSoftwareUpdateCheckStatus status) {
            if (completion)
                completion(status);
        };
        OLGatewayProductUpdates::checkForUpdates(
            OLGatewayAPIWebService::sharedInstance(), running,
            [self, ignoringVersion, finish](const OLServerProductPtr &product, const std::optional<OLError> &error) {
                if (error) {
                    finish(OLSoftwareUpdateCheckStatus::error);
                    return;
                }
                if (!product) {
                    finish(OLSoftwareUpdateCheckStatus::noUpdateAvailable);
                    return;
                }
                // An ignored version is reported like no update and is not stored, so
                // currentUpdate() stays as it was before the check.
                if (ignoringVersion && product->version()->isEqualToVersion(*ignoringVersion)) {
                    log(QStringLiteral("Ignoring version: ") + ignoringVersion->stringVersion(), OLLogLevel::info);
                    finish(OLSoftwareUpdateCheckStatus::noUpdateAvailable);
                    return;
                }
                // Stored before the completion runs, so the completion may call downloadUpdate()
                // at once.
                self->setCurrentUpdate(product);
                finish(OLSoftwareUpdateCheckStatus::updateAvailable);
            });
    });
}

// MARK: download

void OLSoftwareUpdater::downloadUpdate(DownloadCompletion completion)
{
    auto self = shared_from_this();
    OLQueue::global()->async([self, completion = std::move(completion)] {
        log(QStringLiteral("Downloading update..."), OLLogLevel::info, kDownloadComponent);
        const OLServerProductPtr update = self->currentUpdate();
        // Fails before runDownload() is reached, so a download already running is left alone.
        if (!update || update->updateFileUrl().isEmpty()) {
            if (completion)
                completion(false);
            return;
        }
        self->runDownload(update, completion);
    });
}

void OLSoftwareUpdater::runDownload(const OLServerProductPtr &update, DownloadCompletion completion)
{
    // Holds its own copy of the completion, because the original is moved into onStatus below and
    // a start without a task still has to report failure.
    auto fail = [completion] {
        if (completion)
            completion(false);
    };
    // The name is checked before anything is cancelled or emptied: an unusable one leaves the
    // running download and the folder untouched.
    const std::optional<QString> filePath = updateFilePath();
    if (!filePath) {
        log(QStringLiteral("The update file's name is not usable: ") + update->updateFileUrl(), OLLogLevel::error);
        fail();
        return;
    }

    // Two downloads into one folder would overwrite and delete each other's files.
    cancelDownload();

    const QString root = rootPath();
    fileSystem()->createCleanDirectory(root);
    // The installer runs from here: only this user may put files into it.
    QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // From here on this is the current download. Callbacks of an earlier one hold another
    // observation and no longer match.
    auto observation = std::make_shared<DownloadObservation>();
    {
        std::lock_guard lock(m_mutex);
        m_downloadTaskObservation = observation;
    }
    auto self = shared_from_this();
    auto downloader = fileDownloader();
    // Only an alias for the local value; the callback below captures a copy of the string, which
    // outlives this function.
    const QString &path = *filePath;
    auto onStatus = [self, observation, update, path, completion = std::move(completion)](OLFileDownloadStatus status) {
        // The flag is tested as well as the status, because a download may succeed just as it is
        // cancelled. Neither case calls the completion.
        if (status == OLFileDownloadStatus::cancelled || observation->cancelled) {
            self->finishObservation(observation);
            return;
        }
        if (status != OLFileDownloadStatus::success) {
            self->finishObservation(observation);
            if (completion)
                completion(false);
            return;
        }
        // The observation stays open here, since the signature is the second stage of the same
        // download and can still be cancelled.
        self->downloadSignature(observation, update, path, completion);
    };
    auto onProgress = [self, observation](qint64 received, qint64 expected) {
        self->reportProgress(observation, received, expected);
    };
    auto task = downloader ? startDownload(*downloader, update->updateFileUrl(), path, onStatus, onProgress) : nullptr;
    // A missing downloader and a download that did not start are both reported as a failed
    // download.
    if (!task) {
        finishObservation(observation);
        fail();
        return;
    }
    // The pointer comparison covers a newer download that has taken over meanwhile: its task must
    // not be overwritten by this older one.
    std::lock_guard lock(m_mutex);
    // A status that came first has already ended this download.
    if (!observation->finished && m_downloadTaskObservation == observation)
        m_updateDownloadTask = task;
}

void OLSoftwareUpdater::downloadSignature(const std::shared_ptr<DownloadObservation> &observation,
                                          const OLServerProductPtr &update, const QString &filePath,
                                          DownloadCompletion completion)
{
    auto self = shared_from_this();
    auto onStatus = [self, observation, filePath, completion = std::move(completion)](OLFileDownloadStatus status) {
        // Done before verification and completion, so the completion no longer finds this download
        // registered and may start another.
        self->finishObservation(observation);
        if (status == OLFileDownloadStatus::cancelled || observation->cancelled) {
            // The file without its signature is of no use.
            self->fileSystem()->removeItem(filePath);
            self->fileSystem()->removeItem(filePath + kSignatureSuffix);
            return;
        }
        // A failed signature download comes here too. Without a usable signature on disk the check
        // fails, the update file is deleted and the completion gets false.
        const bool verified = self->verifyUpdateFile(filePath);
        if (completion)
            completion(verified);
    };
    // Catches a cancel that fell between the two stages: no second request is made, and the
    // handler removes the file already downloaded.
    if (observation->cancelled) {
        onStatus(OLFileDownloadStatus::cancelled);
        return;
    }
    auto downloader = fileDownloader();
    auto task = downloader
                    ? downloader->downloadFile(update->updateFileUrl() + kSignatureSuffix, filePath + kSignatureSuffix, onStatus)
                    : nullptr;
    if (!task) {
        // Goes through the same handler, so the observation is closed and the unverified file
        // removed as after any failed signature download.
        onStatus(OLFileDownloadStatus::downloadError);
        return;
    }
    std::lock_guard lock(m_mutex);
    // The signature's task takes the place of the file's, so cancelDownload() reaches the stage
    // that is running.
    if (!observation->finished && m_downloadTaskObservation == observation)
        m_updateDownloadTask = task;
}

void OLSoftwareUpdater::finishObservation(const std::shared_ptr<DownloadObservation> &observation)
{
    std::lock_guard lock(m_mutex);
    observation->finished = true;
    // An older download ending late marks only itself as finished; the members then belong to a
    // newer one and stay.
    if (m_downloadTaskObservation == observation) {
        m_downloadTaskObservation.reset();
        m_updateDownloadTask.reset();
    }
}

void OLSoftwareUpdater::reportProgress(const std::shared_ptr<DownloadObservation> &observation, qint64 received, qint64 expected)
{
    // The delegate is made a strong pointer under the lock but called after its release. It can
    // therefore call back into the updater, for instance to cancel, without blocking on m_mutex.
    std::shared_ptr<OLSoftwareUpdaterDelegate> delegate;
    {
        std::lock_guard lock(m_mutex);
        if (observation->finished || m_downloadTaskObservation != observation)
            return;
        delegate = m_delegate.lock();
    }
    // An unknown total arrives as -1 and is not passed on, so the delegate can divide by the
    // expected size.
    if (expected > 0 && delegate)
        delegate->downloadProgressUpdated(received, expected);
}

void OLSoftwareUpdater::cancelDownload()
{
    // The task is taken out under the lock and cancelled after it. If cancel() reports its status
    // at once, the handler locks m_mutex in finishObservation() and would otherwise deadlock.
    std::shared_ptr<OLNetworkTask> task;
    {
        std::lock_guard lock(m_mutex);
        task = std::move(m_updateDownloadTask);
        m_updateDownloadTask.reset();
        // The flags are set even when no task is stored yet, so a download just being started
        // still ends as cancelled when its status arrives.
        if (m_downloadTaskObservation) {
            m_downloadTaskObservation->cancelled = true;
            m_downloadTaskObservation->finished = true;
        }
        m_downloadTaskObservation.reset();
    }
    if (task)
        task->cancel();
}

// MARK: verification

std::optional<QString> OLSoftwareUpdater::updateFilePath() const
{
    const OLServerProductPtr update = currentUpdate();
    if (!update)
        return std::nullopt;
    // With the root "/tmp/upd", a URL ending in "/v2/setup.exe" gives "/tmp/upd/setup.exe". The
    // name comes from the server, so what could point outside the folder is refused.
    const QString name = OLString::lastPathComponent(update->updateFileUrl());
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/'))
        || name.contains(QChar(0)))
        return std::nullopt;
    return OLString::stringByAppendingPathComponent(rootPath(), name);
}

bool OLSoftwareUpdater::verifyUpdateFile(const QString &filePath) const
{
    const QString signaturePath = filePath + kSignatureSuffix;
    const QByteArray publicKey = OLConfiguration::string(kUpdateSigningPublicKeyKey, kUpdateSigningIdentity).toUtf8();

    bool verified = false;
    QFile file(filePath);
    const std::optional<QByteArray> signature = signatureFromFile(signaturePath);
    // Each condition that fails leaves verified false and leads to the deletion below, as does a
    // file that cannot be mapped.
    if (!publicKey.trimmed().isEmpty() && signature && QFileInfo(filePath).isFile() && file.open(QIODevice::ReadOnly)) {
        // The whole file is signed; mapping it spares a copy of a large installer.
        const qint64 size = file.size();
        // Zero bytes cannot be mapped, so an empty file is checked as an empty message.
        if (size == 0) {
            verified = OLCrypto::sharedInstance()->verifyEd25519Signature(QByteArray(), *signature, publicKey);
        } else if (uchar *bytes = file.map(0, size)) {
            // fromRawData() does not copy, so the array must not be used after unmap(). Here it is
            // a temporary that ends with this statement.
            verified = OLCrypto::sharedInstance()->verifyEd25519Signature(
                QByteArray::fromRawData(reinterpret_cast<const char *>(bytes), qsizetype(size)), *signature, publicKey);
            file.unmap(bytes);
        }
    }
    // Closed before the deletion below, because Windows does not remove a file that is still open.
    file.close();
    if (verified)
        return true;

    // Logged separately to tell a missing key from a bad signature; the file is deleted in both
    // cases.
    if (publicKey.trimmed().isEmpty())
        log(QStringLiteral("No update signing key is configured"), OLLogLevel::error);
    log(QStringLiteral("The update file has no valid signature and is deleted: ") + filePath, OLLogLevel::error);
    auto files = fileSystem();
    files->removeItem(filePath);
    files->removeItem(signaturePath);
    return false;
}

// MARK: start

QString OLSoftwareUpdater::updateCommand() const { return commandFor(currentUpdate(), updateFilePath(), updateArguments()); }

QString OLSoftwareUpdater::workPath()
{
    const QString resources = resourceFolder();
    if (resources.isEmpty())
        return QString();
    QString path = resources;
    // For the add-in embedded in the web application the path is cut back to the outer bundle:
    // "/Apps/" plus the long suffix becomes "/Apps/Brevano web.app/Contents/Resources". Other
    // paths pass unchanged.
    if (path.endsWith(kEmbeddedAddInResources))
        path = path.left(path.size() - kEmbeddedAddInResources.size()) + kWebApplicationResources;
    log(QStringLiteral("Update command resource path: ") + path, OLLogLevel::info);
    return path;
}

QStringList OLSoftwareUpdater::updateArguments()
{
    const QString path = workPath();
    // Without a path the list is empty rather than holding an empty string, which the installer
    // would receive as an argument.
    return path.isEmpty() ? QStringList() : QStringList{path};
}

QString OLSoftwareUpdater::commandFor(const OLServerProductPtr &update, const std::optional<QString> &filePath,
                                      const QStringList &arguments)
{
    // The catalogue's own command text is never run: the signature covers the file, not
    // the command, so a command from the server could start anything.
    if (!update || !filePath)
        return QString();
    // The quotes are for the text that is shown and logged. startProcess() passes the path and the
    // arguments separately, so nothing parses this string again.
    auto quoted = [](const QString &word) { return QLatin1Char('"') + word + QLatin1Char('"'); };
    QStringList words{quoted(*filePath)};
    for (const QString &argument : arguments)
        words << quoted(argument);
    return words.join(QLatin1Char(' '));
}

void OLSoftwareUpdater::startUpdateProcess()
{
    auto self = shared_from_this();
    OLQueue::global()->async([self] { self->startProcess(); });
}

void OLSoftwareUpdater::startProcess()
{
    const std::optional<QString> filePath = updateFilePath();
    const QStringList arguments = updateArguments();
    const QString command = commandFor(currentUpdate(), filePath, arguments);
    // An empty command means there is no update or no usable file name, so nothing is started and
    // the application keeps running.
    if (command.isEmpty())
        return;
    log(QStringLiteral("Update command: ") + command, OLLogLevel::info);

    // Checked again because the file may have changed on disk since the download. A failure
    // deletes it and ends here, before it is made executable and without quitting the application.
    if (!filePath || !verifyUpdateFile(*filePath))
        return;

    // Three levels up from the resources is the folder around the bundle:
    // "/Apps/X.app/Contents/Resources" leads to "/Apps". Left empty, the new process inherits the
    // current directory.
    QString workingDirectory;
    const QString resources = resourceFolder();
    if (!resources.isEmpty())
        workingDirectory = OLString::stringByAppendingPathComponent(resources, QStringLiteral("../../../"));
    // The verified file is the installer. Detached: it must outlive this application.
    QFile::setPermissions(*filePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Program and arguments go over as separate values, so spaces in the paths need no quoting. If
    // the start fails, the application is not asked to quit.
    if (!QProcess::startDetached(*filePath, arguments, workingDirectory)) {
        log(QStringLiteral("Error creating update process"), OLLogLevel::error);
        return;
    }
    auto self = shared_from_this();
    OLQueue::main()->async([self] {
        // Copied under the lock and called outside it, so the function may itself set or reset the
        // terminate function.
        TerminateFunction terminate;
        {
            std::lock_guard lock(g_terminateMutex);
            terminate = terminateFunction();
        }
        terminate(self);
    });
}
