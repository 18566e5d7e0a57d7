#include "BVDataObjects/Logger/OLLogger.h"

#include "BVDataObjects/Extensions/OLString.h"
#include "BVDataObjects/FileSystem/OLFileSystem.h"
#include "platform/OLClock.h"
#include "platform/OLOperationQueue.h"

#include <QFile>
#include <QLocale>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

// One logged line, or a new configuration that takes effect in line order.
struct OLLogger::Node {
    Node *next = nullptr;
    bool configures = false;
    QString message; // or the folder
    QString component; // or the log file name
    QString oldLogFileName;
    OLLogLevel level = OLLogLevel::info;
};

struct OLLogger::State {
    // Producers push onto this list (newest first) from any thread.
    alignas(64) std::atomic<Node *> head{nullptr};
    // True from the push that found no drain pending until a drain finds the list empty.
    alignas(64) std::atomic<bool> scheduled{false};
    std::shared_ptr<OLOperationQueue> queue = OLOperationQueue::create(QStringLiteral("OLLogger"), 1);

    // The writer's own; touched only by the drain, which runs one at a time.
    OLFileSystem fileSystem;
    QString rootPath;
    QString logFileName;
    QString oldLogFileName;

    ~State()
    {
        for (Node *n = head.exchange(nullptr); n;) {
            Node *next = n->next;
            delete n;
            n = next;
        }
    }

    void push(Node *node, const std::shared_ptr<State> &self)
    {
        node->next = head.load(std::memory_order_relaxed);
        while (!head.compare_exchange_weak(node->next, node, std::memory_order_release, std::memory_order_relaxed)) {}
        if (!scheduled.load(std::memory_order_acquire) && !scheduled.exchange(true, std::memory_order_acq_rel))
            queue->addOperation([self] { self->drain(); });
    }

    void drain()
    {
        for (;;) {
            Node *batch = head.exchange(nullptr, std::memory_order_acquire);
            if (!batch) {
                scheduled.store(false, std::memory_order_release);
                // A push between the exchange and the store saw "scheduled" and left the
                // work to this drain.
                if (!head.load(std::memory_order_acquire) || scheduled.exchange(true, std::memory_order_acq_rel))
                    return;
                continue;
            }
            Node *ordered = nullptr; // oldest first
            while (batch) {
                Node *next = batch->next;
                batch->next = ordered;
                ordered = batch;
                batch = next;
            }
            while (ordered) {
                Node *next = ordered->next;
                handle(*ordered);
                delete ordered;
                ordered = next;
            }
        }
    }

    void handle(const Node &node)
    {
        if (node.configures) {
            rootPath = node.message;
            logFileName = node.component;
            oldLogFileName = node.oldLogFileName;
            return;
        }
        write(node.message, node.component, node.level);
    }

    void write(const QString &message, const QString &component, OLLogLevel level);
};

namespace {

struct SharedSlot {
    std::mutex mutex;
    std::shared_ptr<OLLoggerProtocol> logger = std::make_shared<OLLogger>();
    std::vector<std::shared_ptr<OLLoggerProtocol>> retired;
    std::atomic<quint64> generation{1};
};

SharedSlot &sharedSlot()
{
    static auto *slot = new SharedSlot;
    return *slot;
}

// Machine form: fixed C locale and Gregorian calendar, local time.
QString timeStamp() { return QLocale::c().toString(OLClock::now().toLocalTime(), QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

void writeAll(int fd, const QByteArray &data)
{
    const char *p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        p += n;
        left -= n;
    }
}

} // namespace

void OLLogger::State::write(const QString &message, const QString &component, OLLogLevel level)
{
    // Unconfigured: the line is lost (an empty folder would mean the working folder).
    if (rootPath.isEmpty() || logFileName.isEmpty())
        return;
    const QString line = timeStamp() + QStringLiteral(" [") + toRawValue(level) + QStringLiteral("] [") + component
                         + QStringLiteral("] ") + message;

    const QString currentPath = OLString::stringByAppendingPathComponent(rootPath, logFileName);
    // Without a distinct old name the "old path" would be the folder or the file itself.
    if (fileSystem.fileExists(currentPath) && fileSystem.sizeOfFile(currentPath) > kMaximumLogFileSize
        && !oldLogFileName.isEmpty() && oldLogFileName != logFileName) {
        const QString oldPath = OLString::stringByAppendingPathComponent(rootPath, oldLogFileName);
        if (fileSystem.fileExists(oldPath))
            fileSystem.removeItem(oldPath);
        fileSystem.moveFile(currentPath, oldPath);
    }

    const QByteArray bytes = line.toUtf8();
    if (!fileSystem.fileExists(rootPath))
        fileSystem.createCleanDirectory(rootPath);

    const QByteArray nativePath = QFile::encodeName(currentPath);
    int fd = ::open(nativePath.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd >= 0) {
        writeAll(fd, QByteArray(1, '\n') + bytes);
        ::close(fd);
        return;
    }
    // Log lines may carry account details: the file is the user's alone.
    fd = ::open(nativePath.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        writeAll(fd, bytes);
        ::close(fd);
    }
}

OLLogger::OLLogger() : m_state(std::make_shared<State>()) {}

OLLogger::~OLLogger() = default;

const std::shared_ptr<OLLoggerProtocol> &OLLogger::sharedLogger()
{
    thread_local std::shared_ptr<OLLoggerProtocol> cached;
    thread_local quint64 cachedGeneration = 0;
    SharedSlot &slot = sharedSlot();
    if (slot.generation.load(std::memory_order_acquire) != cachedGeneration) {
        std::lock_guard lock(slot.mutex);
        cached = slot.logger;
        cachedGeneration = slot.generation.load(std::memory_order_relaxed);
    }
    return cached;
}

void OLLogger::setSharedLogger(std::shared_ptr<OLLoggerProtocol> logger)
{
    if (!logger)
        return;
    SharedSlot &slot = sharedSlot();
    std::lock_guard lock(slot.mutex);
    if (logger == slot.logger)
        return;
    slot.retired.push_back(std::move(slot.logger));
    slot.logger = std::move(logger);
    slot.generation.fetch_add(1, std::memory_order_release);
}

void OLLogger::initializeLogger(const QString &path, const QString &logFileName, const QString &oldLogFileName,
                                std::shared_ptr<OLCrashReporterProtocol> crashReporter)
{
    {
        std::lock_guard lock(m_reportersMutex);
        if (crashReporter && std::find(m_reporters.begin(), m_reporters.end(), crashReporter) == m_reporters.end())
            m_reporters.push_back(crashReporter);
        m_crashReporter.store(crashReporter.get(), std::memory_order_release);
    }
    auto *node = new Node;
    node->configures = true;
    node->message = path;
    node->component = logFileName;
    node->oldLogFileName = oldLogFileName;
    m_state->push(node, m_state);
}

void OLLogger::logMessage(const QString &message, const QString &component, OLLogLevel level)
{
    logMessage(message, component, level, true);
}

void OLLogger::logMessage(const QString &message, const QString &component, OLLogLevel level, bool writeToFile)
{
    if (auto *reporter = m_crashReporter.load(std::memory_order_acquire))
        reporter->addBreadcrumb(component, message, level);
    if (!writeToFile)
        return;
    logMessageToFile(message, component, level);
}

bool OLLogger::hasPendingWrites() const
{
    return m_state->head.load(std::memory_order_acquire) || m_state->scheduled.load(std::memory_order_acquire);
}

void OLLogger::logMessageToFile(const QString &message, const QString &component, OLLogLevel level)
{
    auto *node = new Node;
    node->message = message;
    node->component = component;
    node->level = level;
    m_state->push(node, m_state);
}
