/*
 * Keeps the crash event current and uploads reports left by earlier runs. Setters change tags,
 * user or breadcrumbs under the client's lock and then rewrite the whole event tail into the
 * buffer not in use, which is published for the signal handler by one atomic store. Tags and user
 * form a cached fixed part, and each breadcrumb keeps its own JSON fragment, so adding one does
 * not encode the others again. Uploading runs on the global queue, and each answer decides whether
 * its file is deleted or kept.
 */
#include "platform/OLCrashReportClient.h"
#include "platform/OLCrashReportClientPrivate.h"

using namespace OLCrashReportDetail;

void OLCrashReportClient::setMaxBreadcrumbs(int count)
{
    std::lock_guard lock(m_mutex);
    m_maxBreadcrumbs = std::clamp(count, 0, kMaxBreadcrumbLimit);
    // Both lists must shrink together: entry i of one is the JSON of entry i of the other. A limit
    // of 0 empties them.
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
    // Cut before encoding, so that the stored breadcrumb and its fragment agree. The limits count
    // characters before JSON escaping.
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
        // Keys that are equal after cutting collapse into one tag, and the last in key order
        // supplies the value.
        for (auto it = tags->cbegin(); it != tags->cend(); ++it)
            kept.insert(it.key().left(kMaxTagLength), it.value().left(kMaxTagLength));
        m_tags = kept;
    }
    rebuildFixedLocked();
    serialiseLocked();
}

// Builds the text between the signal number and the first breadcrumb, leaving the array open for
// serialiseLocked() to fill and close. Missing and empty tags both give {}, a missing user gives
// null. Needs m_mutex held, and must run before serialiseLocked() whenever tags or user change.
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
    // Once a crash has begun the handler may be reading a buffer, so nothing is rewritten.
    if (!m_state || m_state->crashing.load())
        return;
    static const QByteArray fallback =
        ",\"level\":\"fatal\",\"platform\":\"native\",\"tags\":{},\"user\":null,\"breadcrumbs\":[]}";

    // Oldest breadcrumbs give way when everything does not fit the buffer.
    size_t total = size_t(m_fixedJson.size()) + 2;
    // Counts a comma for every breadcrumb, one more than is written, so the sum is never too low.
    // A fixed part of 100 bytes and three fragments of 10 count as 135 and take 134. If only 130
    // fitted, dropping the oldest would bring the count to 124.
    for (const QByteArray &crumb : std::as_const(m_breadcrumbJson))
        total += size_t(crumb.size()) + 1;
    qsizetype first = 0;
    while (first < m_breadcrumbJson.size() && total > kBufferCapacity)
        total -= size_t(m_breadcrumbJson[first++].size()) + 1;

    // Writes to the buffer the handler is not using; the first call, with neither published, picks
    // 0 as well unless 0 is already current.
    const int next = m_state->published.load() == 0 ? 1 : 0;
    char *out = m_state->buffers[next].get();
    size_t length = 0;
    auto put = [&](const char *data, size_t n) {
        std::memcpy(out + length, data, n);
        length += n;
    };
    // Still too large with every breadcrumb gone means the fixed part alone does not fit, so a
    // minimal event takes its place.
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
    // The length must be in place before the index is published, because the handler reads the
    // index first and then that buffer's length.
    m_state->lengths[next].store(length);
    m_state->published.store(next);
}

void OLCrashReportClient::crash()
{
    std::raise(SIGSEGV);
    // Reached only if the signal did not end the process, for instance because it is ignored; the
    // function must not return.
    std::abort();
}

void OLCrashReportClient::sendPendingReports(std::function<void(int sent, int kept)> done)
{
    // The queued work holds this reference, so the client outlives its caller's own pointer until
    // the scan is over.
    auto self = shared_from_this();
    OLQueue::global()->async([self, done = std::move(done)] {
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
            // The counts were copied under the lock, and done runs outside it, so a slow callback
            // does not hold up the tally. Only the call that brings remaining to zero gets here
            // with last set.
            if (last && done)
                done(s, k);
        };

        QList<std::pair<QString, QByteArray>> reports;
        for (const QString &name : names) {
            const QString path = dir.filePath(name);
            // This file is reserved for a crash of the current process and is left for a later
            // run.
            if (path == self->m_reportPath)
                continue;
            QFile file(path);
            if (file.size() > 4 * qint64(kBufferCapacity) || !file.open(QIODevice::ReadOnly)) {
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
            // The signal handler writes no time, so the file's modification time stands in, in
            // seconds: 1500 ms becomes 1.5.
            if (!event.contains(QStringLiteral("timestamp")))
                event.insert(QStringLiteral("timestamp"), double(QFileInfo(path).lastModified().toMSecsSinceEpoch()) / 1000.0);
            reports.append({path, compact(event)});
        }
        if (reports.isEmpty()) {
            // No answer will arrive to trigger done, so it is called here.
            if (done)
                done(0, 0);
            return;
        }
        // Set before the first submit, since an early answer counts it down while others are still
        // being submitted.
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
