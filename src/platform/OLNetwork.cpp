#include "platform/OLNetwork.h"

#include "platform/OLClock.h"
#include "platform/OLCookieStore.h"
#include "platform/OLSemaphore.h"

#include <QFile>
#include <QHostAddress>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>

#include <map>
#include <memory>
#include <mutex>

namespace {

class SharedCookieJar : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl &url) const override { return OLCookieStore::shared().cookies(url); }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &cookies, const QUrl &url) override
    {
        QList<QNetworkCookie> accepted;
        for (QNetworkCookie cookie : cookies) {
            if (!cookie.domain().isEmpty()) {
                // A Domain attribute makes a domain cookie, sent to the subdomains too (an
                // address stays exact); and a server may only set one for its own domain.
                if (!cookie.domain().startsWith(QLatin1Char('.')) && QHostAddress(cookie.domain()).isNull())
                    cookie.setDomain(QLatin1Char('.') + cookie.domain());
                if (!validateCookie(cookie, url))
                    continue;
            }
            accepted << cookie;
        }
        OLCookieStore::shared().setCookies(accepted, url);
        return !accepted.isEmpty();
    }
};

struct State {
    std::mutex mutex;
    QThread *thread = nullptr;
    QObject *context = nullptr;
    QNetworkAccessManager *manager = nullptr; // network thread only
    bool stopped = false;
    // Every submitted request until it finished, so that shutdown can fail the rest.
    std::map<OLNetworkTask *, std::function<void(OLHttpResponse)>> inFlight;
};

State &state()
{
    static auto *s = new State;
    return *s;
}

OLError errorFor(QNetworkReply::NetworkError e, bool cancelledByCaller, const QString &text)
{
    using namespace OLNetworkError;
    int code = Unknown;
    switch (e) {
    case QNetworkReply::OperationCanceledError:
        code = cancelledByCaller ? Cancelled : TimedOut;
        break;
    case QNetworkReply::TimeoutError:
        code = TimedOut;
        break;
    case QNetworkReply::HostNotFoundError:
        code = HostNotFound;
        break;
    case QNetworkReply::ConnectionRefusedError:
        code = CannotConnect;
        break;
    case QNetworkReply::RemoteHostClosedError:
        code = ConnectionLost;
        break;
    case QNetworkReply::SslHandshakeFailedError:
        code = SecureConnectionFailed;
        break;
    case QNetworkReply::ProtocolUnknownError:
        code = BadURL;
        break;
    default:
        break;
    }
    return OLError(domain, code, text);
}

constexpr qint64 kReadBufferBytes = qint64(1) << 20;

// Where a reply's body goes: memory or the download file, never past the limit.
struct BodySink {
    qint64 limit = 0;
    std::unique_ptr<QFile> file;
    bool fileFailed = false;
    bool tooLarge = false;
    qint64 received = 0;
    QByteArray body;

    bool abortQueued = false;

    bool failed() const { return fileFailed || tooLarge; }
    // Ends the reply once; queued, so that it never runs inside the reply's own signal.
    void stop(QNetworkReply *reply)
    {
        if (abortQueued)
            return;
        abortQueued = true;
        QMetaObject::invokeMethod(
            reply,
            [reply] {
                // A reply with an error status still streams its body: it is ended too.
                if (!reply->isFinished())
                    reply->abort();
            },
            Qt::QueuedConnection);
    }
    // Takes what the reply holds; false once the reply has to end.
    bool take(QNetworkReply *reply)
    {
        // Once failed nothing more is read: the full buffer holds the peer back until the
        // reply ends.
        if (!reply->isOpen() || failed())
            return !failed();
        const QByteArray chunk = reply->readAll();
        if (failed())
            return false;
        if (chunk.size() > limit - received) {
            tooLarge = true;
            body = QByteArray();
            return false;
        }
        received += chunk.size();
        if (!file) {
            // Past the first buffer, room for the whole limit at once: growing by
            // reallocation could copy what came so far and hold it twice. Pages never
            // written to take no memory.
            if (received > body.capacity() && received > kReadBufferBytes)
                body.reserve(limit);
            body.append(chunk);
        } else if (file->write(chunk) != chunk.size()) {
            fileFailed = true;
            return false;
        }
        return true;
    }
};

} // namespace

QByteArray OLHttpResponse::header(const QByteArray &name) const
{
    for (const auto &[k, v] : headers)
        if (k.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

bool OLHttpResponse::isCancelled() const { return error && error->is(OLNetworkError::domain, OLNetworkError::Cancelled); }

OLNetwork &OLNetwork::shared()
{
    static auto *n = new OLNetwork;
    n->start();
    return *n;
}

void OLNetwork::start()
{
    auto &s = state();
    std::lock_guard lock(s.mutex);
    if (s.thread || s.stopped)
        return;
    s.thread = new QThread;
    s.thread->setObjectName(QStringLiteral("OLNetwork"));
    s.context = new QObject;
    s.context->moveToThread(s.thread);
    s.thread->start();
    QMetaObject::invokeMethod(
        s.context,
        [] {
            auto &st = state();
            st.manager = new QNetworkAccessManager(st.context);
            st.manager->setCookieJar(new SharedCookieJar(st.manager));
            st.manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        },
        Qt::QueuedConnection);
}

QObject *OLNetwork::context() { return state().context; }
QThread *OLNetwork::thread() { return state().thread; }

void OLNetwork::runOnNetworkThread(std::function<void()> fn)
{
    auto &s = state();
    std::lock_guard lock(s.mutex);
    if (s.stopped || !s.context)
        return;
    QMetaObject::invokeMethod(s.context, std::move(fn), Qt::QueuedConnection);
}

void OLNetworkTask::cancel()
{
    if (m_cancelled.exchange(true))
        return;
    OLNetwork::shared().runOnNetworkThread([self = shared_from_this()] {
        if (auto *reply = qobject_cast<QNetworkReply *>(self->m_reply))
            reply->abort();
    });
}

std::shared_ptr<OLNetworkTask> OLNetwork::submit(const OLHttpRequest &request, Completion completion, const OLQueuePtr &queue,
                                                 Progress progress)
{
    auto task = std::make_shared<OLNetworkTask>();
    auto q = queue ? queue : OLQueue::global();
    auto finish = [task, completion = std::move(completion), q](OLHttpResponse response) {
        if (task->m_finished.exchange(true))
            return;
        {
            auto &st = state();
            std::lock_guard lock(st.mutex);
            st.inFlight.erase(task.get());
        }
        task->m_reply = nullptr;
        if (completion)
            q->async([completion, response = std::move(response)] { completion(response); });
    };

    auto &s = state();
    bool stopped;
    {
        std::lock_guard lock(s.mutex);
        stopped = s.stopped;
        if (!stopped)
            s.inFlight.emplace(task.get(), finish);
    }
    if (stopped || !request.url.isValid() || request.url.scheme().isEmpty()) {
        OLHttpResponse r;
        r.error = OLError(OLNetworkError::domain, stopped ? OLNetworkError::Cancelled : OLNetworkError::BadURL,
                          QStringLiteral("request not started"));
        finish(r);
        return task;
    }

    runOnNetworkThread([task, request, finish, progress = std::move(progress), q] {
        if (task->m_cancelled.load()) {
            OLHttpResponse r;
            r.error = OLError(OLNetworkError::domain, OLNetworkError::Cancelled, QStringLiteral("cancelled"));
            finish(r);
            return;
        }
        QNetworkRequest req(request.url);
        for (const auto &[name, value] : request.headers)
            req.setRawHeader(name, value);
        req.setTransferTimeout(std::max(1, int(OLClock::scaled(request.timeoutSeconds) * 1000.0)));
        // Qt's HTTP/2 grants the peer more window as data arrives, not as it is read: the
        // read-buffer limit below would not hold, and an endless body would fill memory.
        req.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        if (!request.handleCookies) {
            req.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
            req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        }
        auto *manager = state().manager;
        QNetworkReply *reply = request.body.isEmpty() && (request.method == "GET" || request.method == "HEAD")
                                   ? manager->sendCustomRequest(req, request.method)
                                   : manager->sendCustomRequest(req, request.method, request.body);
        task->m_reply = reply;
        // Qt buffers without bound by default: a peer faster than the reader (or than the
        // disk) would fill memory long before the body limit is seen.
        reply->setReadBufferSize(kReadBufferBytes);

        auto sink = std::make_shared<BodySink>();
        sink->limit = request.bodyLimit();
        if (!request.downloadFilePath.isEmpty()) {
            sink->file = std::make_unique<QFile>(request.downloadFilePath);
            if (!sink->file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                sink->fileFailed = true;
                sink->stop(reply);
            }
        }
        // The body is read as it comes, so that nothing larger than the limit is ever held.
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, sink] {
            if (!sink->take(reply))
                sink->stop(reply);
        });
        const bool expectsBody = request.method != "HEAD";
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, sink, expectsBody] {
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (!expectsBody || status == 204 || status == 304 || sink->failed())
                return;
            bool ok = false;
            const qint64 announced = reply->rawHeader("Content-Length").trimmed().toLongLong(&ok);
            if (ok && announced > sink->limit) {
                sink->tooLarge = true;
                sink->stop(reply);
            }
        });
        if (progress) {
            QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, progress, q](qint64 rec, qint64 total) {
                // Qt reports the received count as the total at the end of a body of unknown length.
                if (!reply->header(QNetworkRequest::ContentLengthHeader).isValid())
                    total = -1;
                q->async([progress, rec, total] { progress(rec, total <= 0 ? -1 : total); });
            });
        }
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, task, finish, sink] {
            OLHttpResponse r;
            QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            r.statusCode = status.isValid() ? status.toInt() : 0;
            const auto pairs = reply->rawHeaderPairs();
            for (const auto &p : pairs)
                r.headers.append({p.first, p.second});
            sink->take(reply); // whatever came with the end
            if (sink->file) {
                if (!sink->file->flush())
                    sink->fileFailed = true;
                sink->file->close();
                r.bytesWritten = sink->received;
                // A refused body is no body: its first part is not left for anyone to take.
                if (sink->tooLarge) {
                    sink->file->remove();
                    r.bytesWritten = 0;
                }
            } else if (!sink->tooLarge) {
                sink->body.squeeze();
                r.body = std::move(sink->body);
            }
            if (sink->tooLarge)
                r.error = OLError(OLNetworkError::domain, OLNetworkError::DataLengthExceedsMaximum,
                                  QStringLiteral("The response is larger than the limit of %1 bytes").arg(sink->limit));
            else if (sink->fileFailed)
                r.error =
                    OLError(OLNetworkError::domain, OLNetworkError::CannotWriteFile, QStringLiteral("cannot write the file"));
            else if (task->m_cancelled.load() && reply->error() == QNetworkReply::OperationCanceledError)
                r.error = OLError(OLNetworkError::domain, OLNetworkError::Cancelled, QStringLiteral("cancelled"));
            else if (reply->error() != QNetworkReply::NoError
                     && (r.statusCode == 0 || reply->error() < QNetworkReply::ProxyConnectionRefusedError))
                // Without a status, or a connection-level failure after one (a body cut short):
                // an HTTP status alone is a reply, not an error.
                r.error = errorFor(reply->error(), task->m_cancelled.load(), reply->errorString());
            reply->deleteLater();
            finish(std::move(r));
        });
    });
    return task;
}

OLHttpResponse OLNetwork::sendSync(const OLHttpRequest &request)
{
    OLSemaphore done(0);
    OLHttpResponse result;
    submit(request, [&](const OLHttpResponse &r) {
        result = r;
        done.signal();
    });
    done.wait();
    return result;
}

void OLNetwork::shutdown()
{
    auto &s = state();
    QThread *thread;
    {
        std::lock_guard lock(s.mutex);
        if (s.stopped)
            return;
        s.stopped = true;
        thread = s.thread;
        if (thread)
            // Quit from inside, after the deletion: a quit from here could end the loop
            // before the deletion ran.
            QMetaObject::invokeMethod(
                s.context,
                [] {
                    auto &st = state();
                    delete st.context; // deletes the manager and its replies
                    st.context = nullptr;
                    st.manager = nullptr;
                    QThread::currentThread()->quit();
                },
                Qt::QueuedConnection);
    }
    if (thread) {
        OLBlockingRegion region;
        thread->wait();
    }
    delete thread;

    // Requests still open (or never started) get their completion: cancelled.
    std::map<OLNetworkTask *, std::function<void(OLHttpResponse)>> pending;
    {
        std::lock_guard lock(s.mutex);
        s.thread = nullptr;
        pending.swap(s.inFlight);
    }
    for (auto &[task, finish] : pending) {
        OLHttpResponse r;
        r.error = OLError(OLNetworkError::domain, OLNetworkError::Cancelled, QStringLiteral("the network has shut down"));
        finish(std::move(r));
    }
}
