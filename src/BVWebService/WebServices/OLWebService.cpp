/*
 * Sends one HTTP request through the shared network object and reports its outcome to a
 * completion. performRequest builds and checks the URL, copies the time-outs under the mutex,
 * submits the request and, when the resource time-out is below the default, starts a timer that
 * can cancel it. The response handler and that timer share a RequestState, through which the
 * handler learns that a cancel was really a time-out. The mutex guards only the time-out fields
 * and is not held while a request is submitted or a completion runs.
 */
#include "BVWebService/WebServices/OLWebService.h"

#include "BVWebService/WebServices/OLURLEncoding.h"
#include "platform/OLNetwork.h"
#include "platform/OLQueue.h"

#include <algorithm>
#include <atomic>

namespace {
const QString kWebServiceErrorDomain = QStringLiteral("OLWebServiceErrorDomain");

// Qt cannot send an empty Accept-Encoding (it puts its own list there); "identity"
// means the same: no content coding.
QByteArray headerValueToSend(const OLHeader &header)
{
    if (header.value.isEmpty() && header.name.compare(QLatin1String("Accept-Encoding"), Qt::CaseInsensitive) == 0)
        return QByteArrayLiteral("identity");
    return header.value.toUtf8();
}

// Headers are added in list order; a second header of a name adds its value to the first.
OLHeaderList requestHeaderList(const OLHeaderFields &headers)
{
    OLHeaderList list;
    for (const OLHeader &header : headers) {
        const QByteArray name = header.name.toUtf8();
        const QByteArray value = headerValueToSend(header);
        // Names match without regard to case, so "Accept: a" followed by "accept: b" is sent as
        // one header, "Accept: a, b".
        auto existing = std::find_if(list.begin(), list.end(),
                                     [&](const auto &pair) { return pair.first.compare(name, Qt::CaseInsensitive) == 0; });
        if (existing == list.end())
            list.append({name, value});
        else
            existing->second += ", " + value;
    }
    return list;
}

// Tells whether fewer bytes arrived than Content-Length announced: 60 bytes against 100 is cut
// short. A missing or unreadable length proves nothing and gives false, and so does a body longer
// than announced.
bool bodyWasCutShort(const OLHttpResponse &response, const QString &method)
{
    // These replies carry no body even when they state a length.
    if (response.statusCode == 204 || response.statusCode == 304 || method == QLatin1String("HEAD"))
        return false;
    const QByteArray length = response.header("Content-Length");
    if (length.isEmpty())
        return false;
    bool ok = false;
    const qint64 expected = length.trimmed().toLongLong(&ok);
    return ok && response.body.size() < expected;
}

// Shared by the response handler and the time-out timer, which may run on different threads, hence
// the atomics.
struct RequestState {
    std::atomic<bool> finished{false};
    std::atomic<bool> resourceTimedOut{false};
};
} // namespace

// Leaves the request and resource time-outs at their defaults; only setTimeout changes them.
OLWebService::OLWebService(double timeout) : m_timeout(timeout) {}

double OLWebService::timeout() const
{
    std::lock_guard lock(m_mutex);
    return m_timeout;
}

void OLWebService::setTimeout(double seconds)
{
    std::lock_guard lock(m_mutex);
    m_timeout = seconds;
    m_requestTimeout = seconds;
    m_resourceTimeout = seconds;
}

double OLWebService::configurationRequestTimeout() const
{
    std::lock_guard lock(m_mutex);
    return m_requestTimeout;
}

double OLWebService::configurationResourceTimeout() const
{
    std::lock_guard lock(m_mutex);
    return m_resourceTimeout;
}

QString OLWebService::urlWithQuery(const QString &url, const std::optional<OLQueryParameters> &queryParameters)
{
    if (!queryParameters)
        return url;
    QString result = url;
    bool first = true;
    // QMap iterates in key order, so {b: "2", a: "x y"} appends "?a=x%20y&b=2". The first pair
    // takes "?", so url should have no query yet; an empty map adds nothing.
    for (auto it = queryParameters->cbegin(); it != queryParameters->cend(); ++it) {
        result += first ? QLatin1Char('?') : QLatin1Char('&');
        result += OLURLEncoding::queryComponent(it.key()) + QLatin1Char('=') + OLURLEncoding::queryComponent(it.value());
        first = false;
    }
    return result;
}

QUrl OLWebService::parsedURL(const QString &url)
{
    QUrl parsed(url, QUrl::StrictMode);
    // Strict mode accepts relative text as well, so the scheme is tested separately.
    if (!parsed.isValid() || parsed.scheme().isEmpty() || OLURLEncoding::hasDotSegment(parsed))
        return QUrl();
    return parsed;
}

void OLWebService::performRequest(const QString &url, const QString &method, const std::optional<QByteArray> &body,
                                  const OLHeaderFields &headers, Completion completion)
{
    performRequest(url, method, body, headers, std::nullopt, std::move(completion));
}

void OLWebService::performRequest(const QString &url, const QString &method, const std::optional<QByteArray> &body,
                                  const OLHeaderFields &headers, const std::optional<OLQueryParameters> &queryParameters,
                                  Completion completion)
{
    const QUrl parsed = parsedURL(urlWithQuery(url, queryParameters));
    // A refused URL still gets its one completion. On a worker thread it runs before
    // performRequest returns, so the caller must not hold a lock that the completion takes.
    if (!parsed.isValid()) {
        if (!completion)
            return;
        const OLError error(kWebServiceErrorDomain, -1,
                            QStringLiteral("The operation couldn't be completed. (OLWebServiceErrorDomain error -1.)"));
        // Completions never run on the main thread: there the failure is handed to a worker.
        if (OLQueue::isMainThread())
            OLQueue::global()->async([completion, error] { completion(-1, std::nullopt, std::nullopt, error); });
        else
            completion(-1, std::nullopt, std::nullopt, error);
        return;
    }

    double requestTimeout;
    double resourceTimeout;
    {
        std::lock_guard lock(m_mutex);
        // The fixed limit is a ceiling: setTimeout(10) gives 10 seconds here and setTimeout(120)
        // gives 60, while the resource time-out would be 120.
        requestTimeout = std::min(kPerRequestTimeout, m_requestTimeout);
        resourceTimeout = m_resourceTimeout;
    }

    OLHttpRequest request;
    request.url = parsed;
    request.method = method.toUtf8();
    request.headers = requestHeaderList(headers);
    request.body = body.value_or(QByteArray());
    request.timeoutSeconds = requestTimeout;
    request.handleCookies = true;

    auto state = std::make_shared<RequestState>();
    auto task = OLNetwork::shared().submit(
        request,
        [state, completion, methodText = method](const OLHttpResponse &response) {
            state->finished = true;
            if (!completion)
                return;
            // Tested before the status, because a cancelled task would otherwise be reported with
            // the outcome of its cancel instead of a time-out.
            if (state->resourceTimedOut.load()) {
                completion(-1, std::nullopt, OLHeaderFields(),
                           OLError(OLNetworkError::domain, OLNetworkError::TimedOut, QStringLiteral("The request timed out.")));
                return;
            }
            if (response.statusCode <= 0) {
                const OLError error = response.error.value_or(OLError(OLNetworkError::domain, OLNetworkError::Unknown,
                                                                      QStringLiteral("The operation couldn't be completed.")));
                completion(-1, std::nullopt, OLHeaderFields(), error);
                return;
            }
            OLHeaderFields responseHeaders;
            for (const auto &[name, value] : response.headers)
                responseHeaders.append(OLHeader{QString::fromUtf8(name), QString::fromUtf8(value)});
            // A short body keeps its status and data and gains an error, so a completion must look
            // at the error even when the status is 200.
            std::optional<OLError> error = response.error;
            if (!error && bodyWasCutShort(response, methodText))
                error = OLError(OLNetworkError::domain, OLNetworkError::ConnectionLost,
                                QStringLiteral("The network connection was lost."));
            completion(response.statusCode, response.body, responseHeaders, error);
        },
        OLQueue::global());

    // The resource time-out bounds the whole exchange, however slowly the bytes come.
    if (resourceTimeout < kDefaultResourceTimeout) {
        // The weak pointer keeps the timer from prolonging the task's life; a task already gone
        // needs no cancel.
        std::weak_ptr<OLNetworkTask> weakTask = task;
        OLQueue::after(resourceTimeout, OLQueue::global(), [weakTask, state] {
            if (state->finished.load())
                return;
            if (auto t = weakTask.lock()) {
                // The flag goes up before cancel(), so that the handler the cancel sets off
                // already finds it.
                state->resourceTimedOut = true;
                t->cancel();
            }
        });
    }
}
