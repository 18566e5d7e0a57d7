/*
 * Serves device authentication, sign-in by token and the signed-in pages of a local account
 * server. A REST client asks for a signed address, which stores a token for its user; opening that
 * address trades the token for a session cookie and redirects to the callback. The instructor and
 * polling pages look for a signed-in user and otherwise redirect to authenticate/device. Tokens,
 * sign-ins and users are kept in the shared StandinState, not in this class.
 */
#include "AccountService.h"

#include "JsonBody.h"
#include "SignInPages.h"
#include "StandinState.h"

#include <QUrl>

namespace {

// A REST client's device check, as opposed to a browser loading the sign-in page: a
// call that lacks only some of the standard headers must still meet the header check.
bool isRestCall(const HttpRequest &request)
{
    return request.header("Api-Version") || request.header("Application-Id") || request.header("Application-Secret")
           || request.header("Accept").value_or(QByteArray()).contains("application/json");
}

// Only addresses on this machine may be redirected to, so the token route is no open redirect.
bool isLoopbackUrl(const QUrl &url)
{
    const QString host = url.host().toLower();
    // QUrl::host() gives an IPv6 address without its brackets, hence the bare form. Whole names
    // are compared, so a longer host name that starts with localhost does not pass.
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
           && (host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") || host == QLatin1String("::1"));
}

} // namespace

AccountService::AccountService(StandinState &state) : m_state(state), m_router(state)
{
    using C = Router::Context;
    // The handler looks at nothing in the request; an empty object is the whole answer. The
    // isRestCall condition keeps browser page loads off this route.
    m_router.add({"GET", QStringLiteral("authenticate/device"), QStringLiteral("03"), true,
                  [](const C &) { return HttpResponse::json(200, QJsonObject()); }, isRestCall});
    SignInPages::addRoutes(m_router, m_state);
    m_router.add({"GET",
                  QStringLiteral("authenticate/success"),
                  {},
                  false,
                  [](const C &) {
                      return HttpResponse::html(200, QStringLiteral("<!DOCTYPE html><html><head><title>Signed in</title></head>"
                                                                    "<body><p>Signed in</p></body></html>"));
                  },
                  {}});
    m_router.add({"POST",
                  QStringLiteral("authenticateApi/request"),
                  QStringLiteral("01"),
                  true,
                  [this](const C &c) { return requestSignedUrl(c); },
                  {}});
    m_router.add({"GET", QStringLiteral("authenticate/token"), {}, false, [this](const C &c) { return useToken(c); }, {}});
    m_router.add({"GET", QStringLiteral("instructor/**"), {}, false, [this](const C &c) { return instructorPage(c); }, {}});
    m_router.add({"GET", QStringLiteral("polling/**"), {}, false, [this](const C &c) { return instructorPage(c); }, {}});
}

QByteArray AccountService::sessionCookieHeader(const QString &value) const
{
    // Path=/ makes a browser send the cookie for all paths of the host, and HttpOnly hides it from
    // page scripts.
    return StandinState::kSessionCookie + '=' + value.toUtf8() + "; Path=/; HttpOnly";
}

HttpResponse AccountService::requestSignedUrl(const Router::Context &context)
{
    QString error;
    const auto body = JsonBody::object(context.request.body, &error);
    // The callback is read only from a body that parsed, so the error text comes from the first
    // step that failed.
    const auto callback = body ? JsonBody::text(*body, QStringLiteral("callback"), &error) : std::nullopt;
    if (!callback)
        return HttpResponse::error(400, error);
    // A configured address is returned as it is, and no token is made for it.
    if (!m_state.config.signedUrl.isEmpty())
        return HttpResponse::json(200, QJsonObject{{QStringLiteral("callback"), m_state.config.signedUrl}});
    const QString token = StandinState::newId();
    m_state.signInTokens.insert(token, context.userId);
    // The callback is encoded whole, so its own separators do not end the "next" parameter:
    // "a?b=1&c=2" becomes "a%3Fb%3D1%26c%3D2".
    const QString signedUrl = m_state.baseUrl(QStringLiteral("account")) + QStringLiteral("authenticate/token?token=") + token
                              + QStringLiteral("&next=") + QString::fromLatin1(QUrl::toPercentEncoding(*callback));
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("callback"), signedUrl}});
}

HttpResponse AccountService::useToken(const Router::Context &context)
{
    const QString token = context.request.queryValue(QStringLiteral("token")).value_or(QString());
    const QUrl next(context.request.queryValue(QStringLiteral("next")).value_or(QString()));
    // Checked ahead of the token, so a refused address does not use the token up.
    if (!isLoopbackUrl(next))
        return HttpResponse::error(400, QStringLiteral("\"next\" must be an address on this machine"));
    const auto found = m_state.signInTokens.constFind(token);
    // A token whose user no longer exists is refused just like an unknown one.
    if (found == m_state.signInTokens.constEnd() || !m_state.users.contains(found.value()))
        return HttpResponse::error(403, QStringLiteral("unknown or used token"));
    const QString userId = found.value(); // NOLINT(performance-unnecessary-copy-initialization): the remove below drops it
    // Removal makes the token good for a single sign-in; opening the same address again gives 403.
    m_state.signInTokens.remove(token);
    HttpResponse response = HttpResponse::redirect(next.toEncoded());
    response.addHeader("Set-Cookie", sessionCookieHeader(m_state.signIn(userId)));
    return response;
}

HttpResponse AccountService::instructorPage(const Router::Context &context) const
{
    if (!m_state.signedInUser(context.request))
        return HttpResponse::redirect(
            (m_state.baseUrl(QStringLiteral("account")) + QStringLiteral("authenticate/device")).toUtf8());
    // The path comes from the request and goes into HTML, so markup characters in it must be
    // escaped.
    const QString page = context.request.routePath().toHtmlEscaped();
    return HttpResponse::html(200, QStringLiteral("<!DOCTYPE html><html><head><title>Instructor</title></head>"
                                                  "<body><p>%1</p></body></html>")
                                       .arg(page));
}
