#include "platform/OLCrashReportClient.h"

#include "platform/OLClock.h"
#include "platform/OLNetwork.h"
#include "platform/OLQueue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUuid>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};
constexpr int kSignalCount = int(sizeof(kFatalSignals) / sizeof(kFatalSignals[0]));
constexpr size_t kBufferCapacity = 64 * 1024;
constexpr size_t kPathCapacity = 4096;
constexpr int kMaxBreadcrumbLimit = 100;
constexpr qsizetype kMaxCategoryLength = 200;
constexpr qsizetype kMaxMessageLength = 2000;
constexpr qsizetype kMaxTagLength = 1000;
constexpr qsizetype kMaxUserFieldLength = 500;

// A JSON string literal of text, in UTF-8 (lone surrogates become U+FFFD). Written by
// hand because it runs for every log line while crash reporting is on.
void appendJsonString(QByteArray &out, const QString &text)
{
    static const char hex[] = "0123456789abcdef";
    out.reserve(out.size() + text.size() + 2);
    out += '"';
    const char16_t *p = reinterpret_cast<const char16_t *>(text.utf16());
    const char16_t *end = p + text.size();
    while (p < end) {
        char32_t c = *p++;
        if (c < 0x80) {
            switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    const char escape[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
                    out.append(escape, 6);
                } else {
                    out += char(c);
                }
            }
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(*p++) - 0xDC00);
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;
        if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
        }
        out += char(0x80 | (c & 0x3F));
    }
    out += '"';
}

QByteArray jsonString(const QString &text)
{
    QByteArray out;
    appendJsonString(out, text);
    return out;
}

QByteArray compact(const QJsonObject &object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

// Seconds since 1970 with milliseconds, as a JSON number.
void appendTimestamp(QByteArray &out, const QDateTime &time)
{
    const qint64 ms = std::max<qint64>(0, time.toMSecsSinceEpoch());
    out += QByteArray::number(ms / 1000);
    const int rest = int(ms % 1000);
    const char digits[] = {'.', char('0' + rest / 100), char('0' + rest / 10 % 10), char('0' + rest % 10)};
    out.append(digits, 4);
}

std::mutex g_installMutex;
struct sigaction g_previous[kSignalCount];

// Async-signal-safe helpers: nothing but write(2) and arithmetic.
void writeAll(int fd, const char *data, size_t length)
{
    while (length > 0) {
        ssize_t n = ::write(fd, data, length);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        data += n;
        length -= size_t(n);
    }
}

size_t formatNumber(int value, char *out)
{
    char digits[16];
    size_t n = 0;
    unsigned v = value < 0 ? 0u : unsigned(value);
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v && n < sizeof(digits));
    for (size_t i = 0; i < n; ++i)
        out[i] = digits[n - 1 - i];
    return n;
}

} // namespace

// What the signal handler reads; allocated once per client, before any handler runs.
struct OLCrashReportClient::CrashState {
    char path[kPathCapacity] = {};
    QByteArray head; // the event up to the signal number; fixed once made
    std::unique_ptr<char[]> buffers[2];
    std::atomic<size_t> lengths[2];
    std::atomic<int> published{-1};
    std::atomic<bool> crashing{false};
    std::atomic<bool> written{false};

    CrashState()
    {
        buffers[0] = std::make_unique<char[]>(kBufferCapacity);
        buffers[1] = std::make_unique<char[]>(kBufferCapacity);
        lengths[0] = 0;
        lengths[1] = 0;
    }
};

namespace {
std::atomic<void *> g_active{nullptr};
std::atomic<std::shared_ptr<OLCrashReportClient>> &sharedSlot()
{
    static auto *slot = new std::atomic<std::shared_ptr<OLCrashReportClient>>();
    return *slot;
}
char *alternateStack()
{
    static char *stack = new char[1 << 16];
    return stack;
}
} // namespace

QString toRawValue(OLCrashReportSeverity severity)
{
    switch (severity) {
    case OLCrashReportSeverity::fatal: return QStringLiteral("fatal");
    case OLCrashReportSeverity::error: return QStringLiteral("error");
    case OLCrashReportSeverity::warning: return QStringLiteral("warning");
    case OLCrashReportSeverity::info: return QStringLiteral("info");
    case OLCrashReportSeverity::debug: return QStringLiteral("debug");
    }
    return QStringLiteral("info");
}

std::optional<OLCrashReportSeverity> fromRawValueOLCrashReportSeverity(const QString &raw)
{
    for (auto s : {OLCrashReportSeverity::fatal, OLCrashReportSeverity::error, OLCrashReportSeverity::warning,
                   OLCrashReportSeverity::info, OLCrashReportSeverity::debug})
        if (toRawValue(s) == raw)
            return s;
    return std::nullopt;
}

OLCrashReportClient::OLCrashReportClient() : m_state(std::make_unique<CrashState>()) {}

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
    const bool loopback = host == QLatin1String("127.0.0.1") || host == QLatin1String("::1")
                          || host == QLatin1String("localhost");
    if (scheme == QLatin1String("http") && !loopback)
        return fail(OLCrashReportError::InvalidDsn, QStringLiteral("The DSN must use https for a host other than this machine"));
    if (reportsDirectory.isEmpty() || !QDir::isAbsolutePath(reportsDirectory))
        return fail(OLCrashReportError::ReportsFolderUnavailable, QStringLiteral("No absolute reports folder was given"));

    std::shared_ptr<OLCrashReportClient> client(new OLCrashReportClient);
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
    if (size_t(nativePath.size()) >= kPathCapacity)
        return fail(OLCrashReportError::ReportsFolderUnavailable, QStringLiteral("The reports folder path is too long"));
    std::memcpy(client->m_state->path, nativePath.constData(), size_t(nativePath.size()));

    QByteArray head = "{\"event_id\":" + jsonString(eventId);
    head += ",\"release\":" + jsonString(QCoreApplication::applicationVersion().left(64));
    head += ",\"signal\":";
    client->m_state->head = head;

    std::lock_guard lock(client->m_mutex);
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
    sharedSlot().store(std::move(client));
    g_hasSharedClient.store(has, std::memory_order_release);
}

void OLCrashReportClient::handleFatalSignal(int signo)
{
    auto *state = static_cast<CrashState *>(g_active.load());
    if (!state)
        _exit(128 + signo);
    if (state->crashing.exchange(true)) {
        // Another thread is writing the event; the process ends when it is done.
        while (!state->written.load()) {
        }
        _exit(128 + signo);
    }
    int fd = ::open(state->path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        writeAll(fd, state->head.constData(), size_t(state->head.size()));
        char digits[16];
        writeAll(fd, digits, formatNumber(signo, digits));
        int index = state->published.load();
        if (index == 0 || index == 1)
            writeAll(fd, state->buffers[index].get(), state->lengths[index].load());
        else
            writeAll(fd, "}", 1);
    }
    state->written.store(true);
    _exit(128 + signo);
}

std::optional<OLError> OLCrashReportClient::startCrashHandler()
{
    {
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
        if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
            stack_t stack{};
            stack.ss_sp = alternateStack();
            stack.ss_size = 1 << 16;
            sigaltstack(&stack, nullptr);
        }

        struct sigaction action{};
        action.sa_handler = &OLCrashReportClient::handleFatalSignal;
        action.sa_flags = SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        for (int sig : kFatalSignals)
            sigaddset(&action.sa_mask, sig);
        g_active.store(m_state.get());
        for (int i = 0; i < kSignalCount; ++i) {
            if (sigaction(kFatalSignals[i], &action, &g_previous[i]) != 0) {
                for (int j = 0; j < i; ++j)
                    sigaction(kFatalSignals[j], &g_previous[j], nullptr);
                g_active.store(nullptr);
                return OLError(OLCrashReportError::domain, OLCrashReportError::HandlerInstallFailed,
                               QStringLiteral("Cannot install the signal handlers: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
            }
        }
        m_installed = true;
    }
    sendPendingReports();
    return std::nullopt;
}

void OLCrashReportClient::stopCrashHandler()
{
    std::lock_guard installLock(g_installMutex);
    std::lock_guard lock(m_mutex);
    if (!m_installed)
        return;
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

void OLCrashReportClient::setMaxBreadcrumbs(int count)
{
    std::lock_guard lock(m_mutex);
    m_maxBreadcrumbs = std::clamp(count, 0, kMaxBreadcrumbLimit);
    while (m_breadcrumbs.size() > m_maxBreadcrumbs) {
        m_breadcrumbs.removeFirst();
        m_breadcrumbJson.removeFirst();
    }
    serialiseLocked();
}

int OLCrashReportClient::maxBreadcrumbs() const
{
    std::lock_guard lock(m_mutex);
    return m_maxBreadcrumbs;
}

void OLCrashReportClient::addBreadcrumb(const OLCrashReportBreadcrumb &breadcrumb)
{
    OLCrashReportBreadcrumb kept = breadcrumb;
    kept.category.truncate(kMaxCategoryLength);
    kept.message.truncate(kMaxMessageLength);
    if (!kept.timestamp.isValid())
        kept.timestamp = OLClock::now();
    // The fragment is made outside the lock; only the assembly runs under it.
    QByteArray json;
    json.reserve(64 + kept.category.size() + kept.message.size() * 3 / 2);
    json += "{\"timestamp\":";
    appendTimestamp(json, kept.timestamp);
    json += ",\"level\":";
    appendJsonString(json, toRawValue(kept.severity));
    json += ",\"category\":";
    appendJsonString(json, kept.category);
    json += ",\"message\":";
    appendJsonString(json, kept.message);
    json += '}';

    std::lock_guard lock(m_mutex);
    if (m_maxBreadcrumbs == 0)
        return;
    m_breadcrumbs.append(kept);
    m_breadcrumbJson.append(json);
    while (m_breadcrumbs.size() > m_maxBreadcrumbs) {
        m_breadcrumbs.removeFirst();
        m_breadcrumbJson.removeFirst();
    }
    serialiseLocked();
}

QList<OLCrashReportBreadcrumb> OLCrashReportClient::breadcrumbs() const
{
    std::lock_guard lock(m_mutex);
    return m_breadcrumbs;
}

std::optional<OLCrashReportUser> OLCrashReportClient::user() const
{
    std::lock_guard lock(m_mutex);
    return m_user;
}

void OLCrashReportClient::setUser(const std::optional<OLCrashReportUser> &user)
{
    std::lock_guard lock(m_mutex);
    m_user = user;
    if (m_user) {
        m_user->userId = m_user->userId.left(kMaxUserFieldLength);
        m_user->email = m_user->email.left(kMaxUserFieldLength);
    }
    rebuildFixedLocked();
    serialiseLocked();
}

std::optional<OLCrashReportClient::Tags> OLCrashReportClient::tags() const
{
    std::lock_guard lock(m_mutex);
    return m_tags;
}

void OLCrashReportClient::setTags(const std::optional<Tags> &tags)
{
    std::lock_guard lock(m_mutex);
    if (!tags) {
        m_tags.reset();
    } else {
        Tags kept;
        for (auto it = tags->cbegin(); it != tags->cend(); ++it)
            kept.insert(it.key().left(kMaxTagLength), it.value().left(kMaxTagLength));
        m_tags = kept;
    }
    rebuildFixedLocked();
    serialiseLocked();
}

void OLCrashReportClient::rebuildFixedLocked()
{
    QByteArray fixed = ",\"level\":\"fatal\",\"platform\":\"native\",\"tags\":{";
    if (m_tags) {
        bool first = true;
        for (auto it = m_tags->cbegin(); it != m_tags->cend(); ++it) {
            if (!first)
                fixed += ',';
            first = false;
            appendJsonString(fixed, it.key());
            fixed += ':';
            appendJsonString(fixed, it.value());
        }
    }
    fixed += "},\"user\":";
    if (m_user) {
        fixed += "{\"id\":";
        appendJsonString(fixed, m_user->userId);
        fixed += ",\"email\":";
        appendJsonString(fixed, m_user->email);
        fixed += '}';
    } else {
        fixed += "null";
    }
    fixed += ",\"breadcrumbs\":[";
    m_fixedJson = fixed;
}

void OLCrashReportClient::serialiseLocked()
{
    if (!m_state || m_state->crashing.load())
        return;
    static const QByteArray fallback = ",\"level\":\"fatal\",\"platform\":\"native\",\"tags\":{},\"user\":null,\"breadcrumbs\":[]}";

    // Oldest breadcrumbs give way when everything does not fit the buffer.
    size_t total = size_t(m_fixedJson.size()) + 2;
    for (const QByteArray &crumb : std::as_const(m_breadcrumbJson))
        total += size_t(crumb.size()) + 1;
    qsizetype first = 0;
    while (first < m_breadcrumbJson.size() && total > kBufferCapacity)
        total -= size_t(m_breadcrumbJson[first++].size()) + 1;

    const int next = m_state->published.load() == 0 ? 1 : 0;
    char *out = m_state->buffers[next].get();
    size_t length = 0;
    auto put = [&](const char *data, size_t n) {
        std::memcpy(out + length, data, n);
        length += n;
    };
    if (total > kBufferCapacity) {
        put(fallback.constData(), size_t(fallback.size()));
    } else {
        put(m_fixedJson.constData(), size_t(m_fixedJson.size()));
        for (qsizetype i = first; i < m_breadcrumbJson.size(); ++i) {
            if (i > first)
                put(",", 1);
            put(m_breadcrumbJson[i].constData(), size_t(m_breadcrumbJson[i].size()));
        }
        put("]}", 2);
    }
    m_state->lengths[next].store(length);
    m_state->published.store(next);
}

void OLCrashReportClient::crash()
{
    std::raise(SIGSEGV);
    std::abort();
}

void OLCrashReportClient::sendPendingReports(std::function<void(int sent, int kept)> done)
{
    auto self = shared_from_this();
    OLQueue::global()->async([self, done] {
        const QDir dir(self->m_reportsDirectory);
        const QStringList names = dir.entryList({QStringLiteral("*.json")}, QDir::Files | QDir::Hidden, QDir::Name);
        struct Tally {
            std::mutex mutex;
            int remaining = 0;
            int sent = 0;
            int kept = 0;
        };
        auto tally = std::make_shared<Tally>();
        auto finishOne = [tally, done](bool sent, bool kept) {
            bool last;
            int s, k;
            {
                std::lock_guard lock(tally->mutex);
                tally->sent += sent ? 1 : 0;
                tally->kept += kept ? 1 : 0;
                last = --tally->remaining == 0;
                s = tally->sent;
                k = tally->kept;
            }
            if (last && done)
                done(s, k);
        };

        QList<std::pair<QString, QByteArray>> reports;
        for (const QString &name : names) {
            const QString path = dir.filePath(name);
            if (path == self->m_reportPath)
                continue;
            QFile file(path);
            if (file.size() > qint64(4 * kBufferCapacity) || !file.open(QIODevice::ReadOnly)) {
                QFile::remove(path); // not one of ours, or unreadable
                continue;
            }
            QJsonParseError parseError;
            QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
            if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
                // A crash while the event was written leaves a torn file: nothing to send.
                file.close();
                QFile::remove(path);
                continue;
            }
            QJsonObject event = document.object();
            if (!event.contains(QStringLiteral("timestamp")))
                event.insert(QStringLiteral("timestamp"), double(QFileInfo(path).lastModified().toMSecsSinceEpoch()) / 1000.0);
            reports.append({path, compact(event)});
        }
        if (reports.isEmpty()) {
            if (done)
                done(0, 0);
            return;
        }
        tally->remaining = int(reports.size());
        for (const auto &[path, body] : reports) {
            OLHttpRequest request;
            request.url = self->m_endpoint;
            request.method = "POST";
            request.headers = {{"Content-Type", "application/json"}, {"X-Crash-Report-Key", self->m_publicKey}};
            request.body = body;
            request.handleCookies = false;
            const QString reportPath = path;
            OLNetwork::shared().submit(request, [reportPath, finishOne](const OLHttpResponse &response) {
                const int status = response.statusCode;
                const bool taken = status >= 200 && status < 300;
                // A report the service refuses for good is not offered again.
                const bool refused = status >= 400 && status < 500 && status != 408 && status != 429;
                if (taken || refused)
                    QFile::remove(reportPath);
                finishOne(taken, !taken && !refused);
            });
        }
    });
}
