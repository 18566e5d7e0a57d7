/*
 * Opens URLs through a replaceable opener and keeps a per-user registry of running applications in
 * the file system. Each application writes a record named after its process ID, and
 * runningApplications() reads the records back, clearing out those whose process has ended or
 * whose ID was reused. Activations take another path: reportActivation() sends JSON to every
 * matching socket in the socket folder, and deliverActivation() in the receiving process turns it
 * into a notification. The first use of notificationCenter() starts that receiving side. One mutex
 * guards the opener and another the listener.
 */
#include "platform/OLWorkspace.h"

#include "platform/OLMessagePortServer.h"
#include "platform/OLMessagePortWire.h"
#include "platform/OLNotificationCenter.h"
#include "platform/OLQueue.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::mutex g_mutex;
// The opener is allocated once and never freed, so it stays usable while other static objects are
// being destroyed at exit. Access it only with g_mutex held.
OLWorkspace::UrlOpener &opener()
{
    static auto *o = new OLWorkspace::UrlOpener;
    return *o;
}
bool defaultOpen(const QUrl &url) { return QDesktopServices::openUrl(url); }

// A record is small; anything bigger is not one of ours.
constexpr qint64 kMaxRecordSize = 64 * 1024;

std::mutex g_listenerMutex;
// Never freed, for the same reason as the opener; g_listenerMutex must be held around each use.
std::shared_ptr<OLMessagePortServer> &listener()
{
    static auto *server = new std::shared_ptr<OLMessagePortServer>;
    return *server;
}

bool processExists(qint64 pid)
{
    // kill() treats zero and negative IDs as process groups, and a larger value would be cut down
    // by the cast: 4294967297 would become 1.
    if (pid <= 0 || pid > 2147483647)
        return false;
    // Signal 0 sends nothing and only tests for the process. EPERM means that it exists but
    // belongs to someone we may not signal.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

const QString kStartTimeKey = QStringLiteral("processStartTime");

// The process's start time in clock ticks after boot, field 22 of /proc/<pid>/stat: with
// the ID it names one process, however often the ID is reused. None when unreadable.
std::optional<qint64> processStartTime(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray stat = file.read(4096);
    // Field 2, the command name in parentheses, may itself hold spaces and ")".
    const qsizetype nameEnd = stat.lastIndexOf(')');
    if (nameEnd < 0)
        return std::nullopt;
    // Cutting after the last ")" makes fields[0] the third field. For "42 (a) b) S 1 ..." it is
    // "S", and field 22 is at index 19.
    const QList<QByteArray> fields = stat.mid(nameEnd + 1).trimmed().split(' ');
    constexpr int kStartTimeIndex = 22 - 3; // the fields from the third on
    if (fields.size() <= kStartTimeIndex)
        return std::nullopt;
    bool ok = false;
    const qint64 ticks = fields[kStartTimeIndex].toLongLong(&ok);
    return ok ? std::optional<qint64>(ticks) : std::nullopt;
}

// Whether a record, of a process that exists, was written by the process now holding its ID.
bool recordIsOfProcess(const QJsonObject &record, qint64 pid)
{
    const QJsonValue recorded = record.value(kStartTimeKey);
    if (recorded.isUndefined())
        return true;
    const auto started = processStartTime(pid);
    // JSON numbers are doubles, so the ticks are converted the same way as when they were written
    // before the two are compared.
    return recorded.isDouble() && started && double(*started) == recorded.toDouble();
}

// Removes a record left by an application that did not quit cleanly, unless it was
// replaced since it was opened: the process now holding the ID may have just announced itself.
void removeStaleRecord(const QString &path, const QFile &opened)
{
    struct stat was {}, is {};
    // Device and inode together identify the file that was read. A record renamed into place since
    // then has another inode and is kept. lstat() looks at the name itself and does not follow a
    // link.
    if (::fstat(opened.handle(), &was) == 0 && ::lstat(QFile::encodeName(path).constData(), &is) == 0
        && was.st_dev == is.st_dev && was.st_ino == is.st_ino)
        QFile::remove(path);
}

QString listenerPrefix() { return OLWorkspace::kFolderName + QLatin1Char('.'); }

// The process ID in a name of the form <prefix><digits><suffix>, 0 when it has no such form.
qint64 processIdIn(const QString &name, const QString &prefix, const QString &suffix)
{
    // The strict size check demands at least one character between prefix and suffix: "42.json"
    // with the suffix ".json" gives 42, while ".json" alone gives 0.
    if (!name.startsWith(prefix) || !name.endsWith(suffix) || name.size() <= prefix.size() + suffix.size())
        return 0;
    const QString digits = name.mid(prefix.size(), name.size() - prefix.size() - suffix.size());
    // toLongLong() would also accept a sign or surrounding spaces, so the characters are checked
    // first. A number too large for 64 bits fails the conversion and gives 0.
    if (!std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return 0;
    bool ok = false;
    const qint64 pid = digits.toLongLong(&ok);
    return ok ? pid : 0;
}

QString socketFolder(bool create)
{
    const auto folder = OLMessagePortWire::socketFolder(create);
    return folder ? QString::fromStdString(*folder) : QString();
}

// The records' folder, a real folder of this user's that nobody else may enter; empty
// when there is none (and, with create, it could not be made).
QString recordFolder(bool create)
{
    const QString base = socketFolder(create);
    if (base.isEmpty())
        return {};
    const QString folder = base + QLatin1Char('/') + OLWorkspace::kFolderName;
    const QByteArray path = QFile::encodeName(folder);
    // An existing entry is no error here, because the checks below decide whether it can be used.
    if (create && ::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    // lstat() makes a symbolic link fail the directory test. Any group or other permission bit
    // also rules the folder out: for mode 0750, masking with 0077 leaves 0050.
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()
        || (info.st_mode & 0077) != 0)
        return {};
    return folder;
}

OLNotificationCenter &workspaceCenter()
{
    static auto *center = new OLNotificationCenter;
    return *center;
}

void deliverActivation(qint64 messageID, const QByteArray &data)
{
    // Requests with another ID, malformed JSON or an object that describes no application are
    // dropped without a notification.
    if (messageID != OLWorkspace::kActivationMessageID)
        return;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return;
    const auto application = OLRunningApplication::fromJson(document.object());
    if (!application)
        return;
    workspaceCenter().post(OLWorkspace::kDidActivateApplicationNotification, {},
                                           {{OLWorkspace::kApplicationKey, QVariant::fromValue(*application)}});
}

void startListening()
{
    std::lock_guard lock(g_listenerMutex);
    auto &server = listener();
    // A server that is not listening is kept and started again, so the next call to
    // notificationCenter() retries after a failed start.
    if (server && server->isListening())
        return;
    if (!server)
        server = OLMessagePortServer::create(listenerPrefix() + QString::number(QCoreApplication::applicationPid()),
                                             deliverActivation);
    server->start();
}
} // namespace

bool OLWorkspace::openUrl(const QUrl &url)
{
    UrlOpener open;
    {
        std::lock_guard lock(g_mutex);
        // The opener is copied under the lock but called after its release, so an opener may
        // itself call setUrlOpener() without a deadlock.
        open = opener() ? opener() : UrlOpener(defaultOpen);
    }
    if (OLQueue::isMainThread())
        return open(url);
    OLQueue::main()->async([open, url] { open(url); });
    return true;
}

OLWorkspace::UrlOpener OLWorkspace::setUrlOpener(UrlOpener newOpener)
{
    std::lock_guard lock(g_mutex);
    // An empty result means the default was in force; passing it back to setUrlOpener() restores
    // that.
    UrlOpener previous = opener();
    opener() = std::move(newOpener);
    return previous;
}

OLNotificationCenter &OLWorkspace::notificationCenter()
{
    startListening();
    return workspaceCenter();
}

bool OLWorkspace::isListeningForActivations()
{
    std::lock_guard lock(g_listenerMutex);
    return listener() && listener()->isListening();
}

QList<OLRunningApplication> OLWorkspace::runningApplications()
{
    QList<OLRunningApplication> applications;
    const QString folder = recordFolder(false);
    if (folder.isEmpty())
        return applications;
    const QString suffix = QStringLiteral(".json");
    // No name filter: processIdIn checks each name exactly, and a filter would start the
    // regular-expression engine (half a megabyte resident) for nothing.
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        const qint64 pid = processIdIn(name, QString(), suffix);
        if (pid <= 0)
            continue;
        const QString path = folder + QLatin1Char('/') + name;
        // A missing process settles the matter from the file name alone, without reading the
        // record.
        if (!processExists(pid)) {
            QFile::remove(path); // left by an application that did not quit cleanly
            continue;
        }
        QFile file(path);
        // Oversized files are skipped but not deleted. The read is capped as well, since the file
        // may grow after its size was checked.
        if (file.size() > kMaxRecordSize || !file.open(QIODevice::ReadOnly))
            continue;
        const QJsonDocument document = QJsonDocument::fromJson(file.read(kMaxRecordSize));
        if (!document.isObject())
            continue;
        if (!recordIsOfProcess(document.object(), pid)) {
            removeStaleRecord(path, file);
            continue;
        }
        const auto application = OLRunningApplication::fromJson(document.object());
        // The file name decides the ID; a record that claims a different one is left out.
        if (application && application->processIdentifier == pid)
            applications.append(*application);
    }
    // The folder lists names as text, where "10.json" comes before "9.json", hence the numeric
    // sort.
    std::sort(applications.begin(), applications.end(),
              [](const auto &a, const auto &b) { return a.processIdentifier < b.processIdentifier; });
    return applications;
}

bool OLWorkspace::announceApplication(const OLRunningApplication &application)
{
    const QString folder = recordFolder(true);
    if (folder.isEmpty())
        return false;
    OLRunningApplication record = application;
    // The record must carry the ID used in its file name, or runningApplications() would leave it
    // out.
    record.processIdentifier = QCoreApplication::applicationPid();
    // QSaveFile writes to a temporary file and renames it on commit(), so a reader sees either the
    // old record or the complete new one.
    QSaveFile file(folder + QLatin1Char('/') + QString::number(record.processIdentifier) + QStringLiteral(".json"));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QJsonObject json = record.toJson();
    // Without a readable start time the key is left out, and readers then judge the record by its
    // ID alone.
    if (const auto started = processStartTime(record.processIdentifier))
        json.insert(kStartTimeKey, double(*started));
    file.write(QJsonDocument(json).toJson(QJsonDocument::Compact));
    // commit() also returns false if an earlier write failed, which is why the result of write()
    // is not checked separately.
    return file.commit();
}

void OLWorkspace::withdrawApplication()
{
    const QString folder = recordFolder(false);
    if (!folder.isEmpty())
        QFile::remove(folder + QLatin1Char('/') + QString::number(QCoreApplication::applicationPid())
                      + QStringLiteral(".json"));
}

int OLWorkspace::reportActivation(const OLRunningApplication &application)
{
    const QString folder = socketFolder(false);
    if (folder.isEmpty())
        return 0;
    const QByteArray payload = QJsonDocument(application.toJson()).toJson(QJsonDocument::Compact);
    const QString prefix = listenerPrefix();
    int told = 0;
    const QStringList names = QDir(folder).entryList(QDir::System | QDir::Hidden); // processIdIn checks each name
    OLBlockingRegion region;
    for (const QString &name : names) {
        const qint64 pid = processIdIn(name, prefix, QString());
        if (pid <= 0)
            continue;
        const QString path = folder + QLatin1Char('/') + name;
        struct stat info {};
        // Only real sockets are contacted; a regular file or a link with a matching name is passed
        // over.
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISSOCK(info.st_mode))
            continue;
        // A failed send removes the socket only if its process has gone. A live process that did
        // not take the request keeps its socket and is just not counted.
        if (OLMessagePortWire::sendRequest(QFile::encodeName(path).toStdString(), kActivationMessageID,
                                           std::string_view(payload.constData(), size_t(payload.size()))))
            ++told;
        else if (!processExists(pid))
            QFile::remove(path);
    }
    return told;
}
