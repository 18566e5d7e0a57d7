/*
 * Turns the control routes into HTTP requests: the helpers build a path and a JSON body, send()
 * carries them, and call() reduces the reply to its JSON object. Failures are not reported apart:
 * they come back as status 0, false or an empty value. The base URL is the only state held here,
 * but signInAndStoreCookie() also changes the shared cookie store.
 */
#include "support/StandinControl.h"

#include "platform/OLCookieStore.h"
#include "platform/OLNetwork.h"
#include "support/TestSupport.h"

#include <QJsonDocument>
#include <QNetworkCookie>
#include <QUrl>
#include <QUrlQuery>

QJsonObject StandinControl::Reply::object() const { return QJsonDocument::fromJson(body).object(); }

StandinControl::StandinControl(const StandinProcess &standin) : m_baseUrl(standin.baseUrl(QStringLiteral("control")))
{
    if (standin.port(QStringLiteral("control")) == 0)
        m_baseUrl.clear();
}

StandinControl::StandinControl(const QString &baseUrl) : m_baseUrl(baseUrl) {}

StandinControl::Reply StandinControl::send(const QByteArray &method, const QString &path, const QByteArray &body) const
{
    if (!isValid())
        return {};
    OLHttpRequest request;
    // The base URL ends in a slash, so one leading slash is dropped: "/faults" and "faults" reach
    // the same route.
    request.url = QUrl(m_baseUrl + path.mid(path.startsWith(QLatin1Char('/')) ? 1 : 0));
    request.method = method;
    request.body = body;
    request.handleCookies = false;
    if (!body.isEmpty())
        request.headers = {{"Content-Type", "application/json"}};
    const OLHttpResponse response = OLNetwork::shared().sendSync(request);
    return {response.statusCode, response.body};
}

QJsonObject StandinControl::call(const QByteArray &method, const QString &path, const QJsonObject &body) const
{
    const Reply reply = send(method, path, body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact));
    return reply.ok() ? reply.object() : QJsonObject();
}

bool StandinControl::addFault(const QJsonObject &rule) const
{
    // Uses send() because call() returns an empty object both on failure and for a successful
    // reply without one.
    return send("POST", QStringLiteral("faults"), QJsonDocument(rule).toJson(QJsonDocument::Compact)).ok();
}

QString StandinControl::signIn(const QString &userId) const
{
    return post(QStringLiteral("signIn"), {{QStringLiteral("userId"), userId}}).value(QStringLiteral("value")).toString();
}

bool StandinControl::signInAndStoreCookie(const QString &userId) const
{
    const QString value = signIn(userId);
    if (value.isEmpty())
        return false;
    QNetworkCookie cookie("osterlin_session", value.toUtf8());
    cookie.setPath(QStringLiteral("/"));
    // The URL names no port, since cookies are by standard shared across a host's ports.
    OLCookieStore::shared().setCookies({cookie}, QUrl(QStringLiteral("http://127.0.0.1/")));
    return true;
}

QJsonArray StandinControl::requests(const QString &service, const QString &path) const
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("service"), service);
    if (!path.isEmpty())
        query.addQueryItem(QStringLiteral("path"), path);
    // Encoded, so a path such as "/a b" travels as "path=/a%20b".
    return get(QStringLiteral("requests?") + query.toString(QUrl::FullyEncoded)).value(QStringLiteral("requests")).toArray();
}

QJsonObject StandinControl::productionRegion() const
{
    const QJsonArray regions = get(QStringLiteral("regions?endpoint=production")).value(QStringLiteral("regions")).toArray();
    return regions.isEmpty() ? QJsonObject() : regions.first().toObject();
}
