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
                if (!cookie.domain().startsWith(QLatin1Char('.'))
                    && QHostAddress(cookie.domain()).isNull())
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

} // namespace

QByteArray OLHttpResponse::header(const QByteArray &name) const
{
    for (const auto &[k, v] : headers)
        if (k.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

bool OLHttpResponse::isCancelled() const
{
    return error && error->is(OLNetworkError::domain, OLNetworkError::Cancelled);
}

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
    QMetaObject::invokeMethod(s.context, [] {
        auto &st = state();
        st.manager = new QNetworkAccessManager(st.context);
        st.manager->setCookieJar(new SharedCookieJar(st.manager));
        st.manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }, Qt::QueuedConnection);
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

std::shared_ptr<OLNetworkTask> OLNetwork::submit(const OLHttpRequest &request, Completion completion,
                                                 const OLQueuePtr &queue, Progress progress)
{
    auto task = std::make_shared<OLNetworkTask>();
    auto q = queue ? queue : OLQueue::global();
    auto finish = [task, completion, q](OLHttpResponse response) {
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

    runOnNetworkThread([task, request, finish, progress, q] {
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
        if (!request.handleCookies) {
            req.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
            req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        }
        auto *manager = state().manager;
        QNetworkReply *reply = request.body.isEmpty() && (request.method == "GET" || request.method == "HEAD")
                                   ? manager->sendCustomRequest(req, request.method)
                                   : manager->sendCustomRequest(req, request.method, request.body);
        task->m_reply = reply;

        std::shared_ptr<QFile> file;
        auto fileFailed = std::make_shared<bool>(false);
        auto written = std::make_shared<qint64>(0);
        if (!request.downloadFilePath.isEmpty()) {
            file = std::make_shared<QFile>(request.downloadFilePath);
            if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
                *fileFailed = true;
            QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, file, fileFailed, written] {
                QByteArray chunk = reply->readAll();
                if (*fileFailed)
                    return;
                if (file->write(chunk) != chunk.size()) {
                    *fileFailed = true;
                    reply->abort();
                    return;
                }
                *written += chunk.size();
            });
            if (*fileFailed)
                QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
        }
        if (progress) {
            QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, progress, q](qint64 rec, qint64 total) {
                // Qt reports the received count as the total at the end of a body of unknown length.
                if (!reply->header(QNetworkRequest::ContentLengthHeader).isValid())
                    total = -1;
                q->async([progress, rec, total] { progress(rec, total <= 0 ? -1 : total); });
            });
        }
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, task, finish, file, fileFailed, written] {
            OLHttpResponse r;
            QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            r.statusCode = status.isValid() ? status.toInt() : 0;
            const auto pairs = reply->rawHeaderPairs();
            for (const auto &p : pairs)
                r.headers.append({p.first, p.second});
            if (file) {
                QByteArray rest = reply->readAll();
                if (!*fileFailed && !rest.isEmpty()) {
                    if (file->write(rest) != rest.size())
                        *fileFailed = true;
                    else
                        *written += rest.size();
                }
                if (!file->flush())
                    *fileFailed = true;
                file->close();
                r.bytesWritten = *written;
            } else {
                r.body = reply->readAll();
            }
            if (*fileFailed)
                r.error = OLError(OLNetworkError::domain, OLNetworkError::CannotWriteFile, QStringLiteral("cannot write the file"));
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
            QMetaObject::invokeMethod(s.context, [] {
                auto &st = state();
                delete st.context; // deletes the manager and its replies
                st.context = nullptr;
                st.manager = nullptr;
                QThread::currentThread()->quit();
            }, Qt::QueuedConnection);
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
