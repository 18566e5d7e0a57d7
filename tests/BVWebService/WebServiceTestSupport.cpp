#include "WebServiceTestSupport.h"

#include "BVDataObjects/Account/OLAccountInfo.h"
#include "BVDataObjects/Utilities/OLJsonReader.h"
#include "BVWebService/WebServices/Regions/OLServerURLs.h"
#include "platform/OLConfiguration.h"
#include "platform/OLCookieStore.h"
#include "platform/OLNetwork.h"
#include "platform/OLQueue.h"
#include "support/StandinValues.h"

#include <QNetworkCookie>
#include <QUrl>
#include <QUrlQuery>

QString FakeTransport::Request::header(const QString &name) const
{
    for (const OLHeader &h : headers)
        if (h.name.compare(name, Qt::CaseInsensitive) == 0)
            return h.value;
    return QString();
}

FakeTransport::Reply FakeTransport::Reply::json(int status, const QByteArray &body)
{
    Reply reply;
    reply.status = status;
    reply.body = body;
    reply.headers = {{QStringLiteral("Content-Type"), QStringLiteral("application/json")}};
    return reply;
}

void FakeTransport::performRequest(const QString &url, const QString &method, const std::optional<QByteArray> &body,
                                   const OLHeaderFields &headers, Completion completion)
{
    performRequest(url, method, body, headers, std::nullopt, std::move(completion));
}

void FakeTransport::performRequest(const QString &url, const QString &method, const std::optional<QByteArray> &body,
                                   const OLHeaderFields &headers, const std::optional<OLQueryParameters> &queryParameters,
                                   Completion completion)
{
    // The index is the number of requests recorded before this one, so the first is 0. Taking it
    // and appending under one lock keeps concurrent callers from getting the same index.
    Request request{url, method, body, headers, queryParameters};
    int index;
    {
        std::lock_guard lock(m_mutex);
        index = int(m_requests.size());
        m_requests << request;
    }
    // The script runs on the caller's thread with the lock released, so it may call requests() or
    // requestCount() itself. It runs even when there is no completion to receive its reply.
    const Reply reply = m_script(request, index);
    if (!completion)
        return;
    // The task holds copies and does not touch this object, so it can still run after the
    // transport is gone.
    OLQueue::global()->async([completion, reply] { completion(reply.status, reply.body, reply.headers, reply.error); });
}

QList<FakeTransport::Request> FakeTransport::requests() const
{
    std::lock_guard lock(m_mutex);
    // Returns a copy, which the caller can walk while more requests are being recorded.
    return m_requests;
}

int FakeTransport::requestCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_requests.size());
}

// Members are initialized in declaration order, so m_process must be declared before m_control,
// which is built from it.
HostedStandin::HostedStandin(const QStringList &arguments)
    : m_process(QStringLiteral(BV_HOSTED_STANDIN), arguments), m_control(m_process)
{}

std::optional<OLJsonValue> HostedStandin::control(const QByteArray &method, const QString &path, const QByteArray &body)
{
    return jsonValue(m_control.send(method, path, body));
}

// An empty path leaves that filter out and asks for all of the service's requests. A failed or
// unexpected reply also gives an empty array, so an empty result alone does not prove that nothing
// was sent.
OLJsonArray HostedStandin::requests(const QString &service, const QString &path)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("service"), service);
    if (!path.isEmpty())
        query.addQueryItem(QStringLiteral("path"), path);
    const auto reply = control("GET", QStringLiteral("requests?") + query.toString(QUrl::FullyEncoded));
    if (!reply || !reply->objectValue())
        return {};
    const OLJsonValue *list = reply->objectValue()->value(QStringLiteral("requests"));
    return list && list->arrayValue() ? *list->arrayValue() : OLJsonArray();
}

void HostedStandin::addFault(const QByteArray &ruleJson) { m_control.send("POST", QStringLiteral("faults"), ruleJson); }

QString HostedStandin::signIn(const QString &userId) { return m_control.signIn(userId); }

void HostedStandin::configureRegionsEndpoints()
{
    // "api/" is appended as plain text, so url() has to end in a slash.
    OLConfiguration::set(QStringLiteral("regionsProductionUrl"), url(QStringLiteral("regions")) + QStringLiteral("api/"));
    OLConfiguration::set(QStringLiteral("regionsTestUrl"), url(QStringLiteral("regions-test")) + QStringLiteral("api/"));
}

OLRegionPtr HostedStandin::region() { return standinRegion(m_control); }

void storeSignInCookie(const QString &value)
{
    QNetworkCookie cookie("osterlin_session", value.toUtf8());
    cookie.setPath(QStringLiteral("/"));
    OLCookieStore::shared().setCookies({cookie}, QUrl(QStringLiteral("http://127.0.0.1/")));
}

void resetWebServiceState()
{
    OLCookieStore::shared().deleteAllCookies();
    OLServerURLs::setCurrentRegion(nullptr);
    OLAccountInfo::sharedInfo()->setAccount(nullptr);
}
