/*
 * Sets up a crash-report client and catches fatal signals for it. Creation checks the DSN, fixes
 * the report's path and prepares the event text, so that the handler needs no allocation or lock.
 * Starting publishes the client's crash state through a global pointer and installs the handlers;
 * stopping undoes this in reverse. On a crash the handler joins three pieces in the file: the
 * prepared head, the signal number and the buffer published last. Only one client can be installed
 * at a time, because signal handlers belong to the whole process.
 */
#include "platform/OLCrashReportClient.h"
#include "platform/OLCrashReportClientPrivate.h"

using namespace OLCrashReportDetail;

namespace {
std::mutex g_installMutex;
// What was installed before, filled by startCrashHandler() and put back by stopCrashHandler(),
// both under g_installMutex.
struct sigaction g_previous[kSignalCount];

// The address sanitizer's instrumentation is not async-signal-safe: before each call of a
// function that does not return (_exit) it has its runtime reread the thread's stack bounds,
// which allocates, and a signal that came while that thread held the allocator's lock hangs
// there for ever. The handler and its helpers are left uninstrumented.
#define OL_SIGNAL_SAFE __attribute__((no_sanitize("address")))

// Async-signal-safe helpers: nothing but write(2) and arithmetic.
OL_SIGNAL_SAFE void writeAll(int fd, const char *data, size_t length)
{
    while (length > 0) {
        ssize_t n = ::write(fd, data, length);
        if (n < 0) {
            // An interrupted write is retried. Any other error leaves the file cut short, and
            // sendPendingReports() later discards it if it does not parse.
            if (errno == EINTR)
                continue;
            return;
        }
        data += n;
        length -= size_t(n);
    }
}

OL_SIGNAL_SAFE size_t formatNumber(int value, char *out)
{
    char digits[16];
    size_t n = 0;
    unsigned v = value < 0 ? 0u : unsigned(value);
    // Digits come out lowest first, so 15 is collected as "51" and then reversed. The loop runs at
    // least once, giving "0" for zero and for negative values. No terminator is written; the
    // caller uses the returned length.
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v && n < sizeof(digits));
    for (size_t i = 0; i < n; ++i)
        out[i] = digits[n - 1 - i];
    return n;
}

// The installed client's CrashState, or null. A raw atomic pointer because the handler must not
// take a lock or touch a reference count.
std::atomic<void *> g_active{nullptr};
std::atomic<std::shared_ptr<OLCrashReportClient>> &sharedSlot()
{
    static auto *slot = new std::atomic<std::shared_ptr<OLCrashReportClient>>();
    return *slot;
}
char *alternateStack()
{
    // Not freed: the thread keeps this as its alternate stack after the handler is stopped. The
    // size must agree with ss_size in startCrashHandler().
    static char *stack = new char[1 << 16];
    return stack;
}
} // namespace

QString toRawValue(OLCrashReportSeverity severity)
{
    switch (severity) {
    case OLCrashReportSeverity::fatal:
        return QStringLiteral("fatal");
    case OLCrashReportSeverity::error:
        return QStringLiteral("error");
    case OLCrashReportSeverity::warning:
        return QStringLiteral("warning");
    case OLCrashReportSeverity::info:
        return QStringLiteral("info");
    case OLCrashReportSeverity::debug:
        return QStringLiteral("debug");
    }
    return QStringLiteral("info");
}

std::optional<OLCrashReportSeverity> fromRawValueOLCrashReportSeverity(const QString &raw)
{
    // Inverts toRawValue() by trying each severity, so the two cannot drift apart. The match is
    // case-sensitive: "Fatal" gives nullopt.
    for (auto s : {OLCrashReportSeverity::fatal, OLCrashReportSeverity::error, OLCrashReportSeverity::warning,
                   OLCrashReportSeverity::info, OLCrashReportSeverity::debug})
        if (toRawValue(s) == raw)
            return s;
    return std::nullopt;
}

OLCrashReportClient::OLCrashReportClient() : m_state(std::make_unique<CrashState>()) {}

// The handlers must go before m_state is freed, as g_active may point to it.
OLCrashReportClient::~OLCrashReportClient() { stopCrashHandler(); }

std::shared_ptr<OLCrashReportClient> OLCrashReportClient::create(const QString &dsn, const QString &reportsDirectory,
                                                                 OLError *error)
{
    auto fail = [error](int code, const QString &text) {
        if (error)
            *error = OLError(OLCrashReportError::domain, code, text);
        return std::shared_ptr<OLCrashReportClient>();
    };
    // The DSN's key is not echoed into the error text.
    const QUrl url(dsn.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    static const QRegularExpression projectPattern(QStringLiteral("^/([A-Za-z0-9_-]+)/?$"));
    const auto project = projectPattern.match(url.path());
    if (dsn.trimmed().isEmpty())
        return fail(OLCrashReportError::InvalidDsn, QStringLiteral("No DSN was given"));
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty()
        || url.userName().isEmpty() || !project.hasMatch() || url.hasQuery() || url.hasFragment())
        return fail(OLCrashReportError::InvalidDsn, QStringLiteral("The DSN is not of the form scheme://key@host/project"));
    // Reports carry the user's e-mail address: plain HTTP only to this machine.
    const QString host = url.host().toLower();
    const bool loopback =
        host == QLatin1String("127.0.0.1") || host == QLatin1String("::1") || host == QLatin1String("localhost");
    if (scheme == QLatin1String("http") && !loopback)
        return fail(OLCrashReportError::InvalidDsn, QStringLiteral("The DSN must use https for a host other than this machine"));
    if (reportsDirectory.isEmpty() || !QDir::isAbsolutePath(reportsDirectory))
        return fail(OLCrashReportError::ReportsFolderUnavailable, QStringLiteral("No absolute reports folder was given"));

    std::shared_ptr<OLCrashReportClient> client(new OLCrashReportClient);
    // Built from separate parts so that the key stays out of the endpoint; it is kept in
    // m_publicKey instead. A DSN path of "/42" becomes "/api/42/store/".
    QUrl endpoint;
    endpoint.setScheme(scheme);
    endpoint.setHost(url.host());
    endpoint.setPort(url.port());
    endpoint.setPath(QStringLiteral("/api/%1/store/").arg(project.captured(1)));
    client->m_endpoint = endpoint;
    client->m_publicKey = url.userName().toUtf8();
    client->m_reportsDirectory = QDir::cleanPath(reportsDirectory);

    const QString eventId = QUuid::createUuid().toString(QUuid::Id128);
    client->m_reportPath = client->m_reportsDirectory + QLatin1Char('/') + eventId + QStringLiteral(".json");
    const QByteArray nativePath = QFile::encodeName(client->m_reportPath);
    // A length equal to the capacity is refused too, since open() needs room for a terminating
    // zero.
    if (size_t(nativePath.size()) >= kPathCapacity)
        return fail(OLCrashReportError::ReportsFolderUnavailable, QStringLiteral("The reports folder path is too long"));
    std::memcpy(client->m_state->path, nativePath.constData(), size_t(nativePath.size()));

    // Stops right after the signal key: the handler appends the number, for example 11, and then a
    // buffer that begins with a comma.
    QByteArray head = "{\"event_id\":" + jsonString(eventId);
    head += ",\"release\":" + jsonString(QCoreApplication::applicationVersion().left(64));
    head += ",\"signal\":";
    client->m_state->head = head;

    std::lock_guard lock(client->m_mutex);
    // The fixed part comes first because serialiseLocked() copies it. Afterwards a crash has a
    // full event to write even if no setter was ever called.
    client->rebuildFixedLocked();
    client->serialiseLocked();
    return client;
}

namespace {
// Lets the common case, no client, answer without touching the shared pointer's lock.
std::atomic<bool> g_hasSharedClient{false};
} // namespace

std::shared_ptr<OLCrashReportClient> OLCrashReportClient::sharedClient()
{
    if (!g_hasSharedClient.load(std::memory_order_acquire))
        return nullptr;
    return sharedSlot().load();
}

void OLCrashReportClient::setSharedClient(std::shared_ptr<OLCrashReportClient> client)
{
    const bool has = bool(client);
    // The pointer is stored before the flag is released, so a reader that sees the flag set also
    // sees this store. While clearing, a reader with the old flag just loads null.
    sharedSlot().store(std::move(client));
    g_hasSharedClient.store(has, std::memory_order_release);
}

OL_SIGNAL_SAFE void OLCrashReportClient::handleFatalSignal(int signo)
{
    auto *state = static_cast<CrashState *>(g_active.load());
    if (!state)
        _exit(128 + signo);
    // The first thread to get here writes the report. The flag also makes later serialiseLocked()
    // calls return early, so the published buffer is not replaced under the writer.
    if (state->crashing.exchange(true)) {
        // Another thread is writing the event; the process ends when it is done.
        while (!state->written.load()) {}
        _exit(128 + signo);
    }
    int fd = ::open(state->path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        writeAll(fd, state->head.constData(), size_t(state->head.size()));
        char digits[16];
        writeAll(fd, digits, formatNumber(signo, digits));
        int index = state->published.load();
        // If no buffer was ever published, a closing brace still makes the file a valid object
        // with id, release and signal.
        if (index == 0 || index == 1)
            writeAll(fd, state->buffers[index].get(), state->lengths[index].load());
        else
            writeAll(fd, "}", 1);
    }
    // Set even when the file could not be opened, or the waiting threads would spin for ever.
    state->written.store(true);
    _exit(128 + signo);
}

std::optional<OLError> OLCrashReportClient::startCrashHandler()
{
    {
        // Both locks are taken in the same order as in stopCrashHandler(), which prevents a
        // deadlock between the two.
        std::lock_guard installLock(g_installMutex);
        std::lock_guard lock(m_mutex);
        if (m_installed)
            return std::nullopt;
        if (g_active.load())
            return OLError(OLCrashReportError::domain, OLCrashReportError::AlreadyInstalled,
                           QStringLiteral("Another crash handler is installed"));
        if (!QDir().mkpath(m_reportsDirectory) || !QFileInfo(m_reportsDirectory).isDir())
            return OLError(OLCrashReportError::domain, OLCrashReportError::ReportsFolderUnavailable,
                           QStringLiteral("Cannot create the reports folder"));
        // Reports carry the user's e-mail address.
        QFile::setPermissions(m_reportsDirectory, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        // An alternate stack lets the handler run after a stack overflow on this thread.
        stack_t current;
        // A stack the thread already has is left in place. The setting is per thread, so other
        // threads do not gain one here.
        if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
            stack_t stack{};
            stack.ss_sp = alternateStack();
            stack.ss_size = 1 << 16;
            sigaltstack(&stack, nullptr);
        }

        struct sigaction action {};
        action.sa_handler = &OLCrashReportClient::handleFatalSignal;
        action.sa_flags = SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        // All fatal signals are blocked while the handler runs. A second one on the same thread
        // would otherwise find crashing set and wait for itself.
        for (int sig : kFatalSignals)
            sigaddset(&action.sa_mask, sig);
        // Published before the first handler goes in; a signal in between would find null and exit
        // without a report.
        g_active.store(m_state.get());
        for (int i = 0; i < kSignalCount; ++i) {
            if (sigaction(kFatalSignals[i], &action, &g_previous[i]) != 0) {
                // Only the handlers already replaced are put back, so a failure leaves the process
                // as it was.
                for (int j = 0; j < i; ++j)
                    sigaction(kFatalSignals[j], &g_previous[j], nullptr);
                g_active.store(nullptr);
                return OLError(
                    OLCrashReportError::domain, OLCrashReportError::HandlerInstallFailed,
                    QStringLiteral("Cannot install the signal handlers: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
            }
        }
        m_installed = true;
    }
    // Called with both locks released. It uses shared_from_this(), so the client must be owned by
    // a shared_ptr, as create() arranges.
    sendPendingReports();
    return std::nullopt;
}

void OLCrashReportClient::stopCrashHandler()
{
    std::lock_guard installLock(g_installMutex);
    std::lock_guard lock(m_mutex);
    if (!m_installed)
        return;
    // Handlers are restored before the pointer is cleared, so ours does not run without a state in
    // the meantime.
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kFatalSignals[i], &g_previous[i], nullptr);
    g_active.store(nullptr);
    m_installed = false;
}

bool OLCrashReportClient::isCrashHandlerStarted() const
{
    std::lock_guard lock(m_mutex);
    return m_installed;
}
