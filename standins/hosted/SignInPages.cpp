#include "SignInPages.h"

#include "StandinState.h"

#include <QUrlQuery>

namespace {

const QString kFailing = QStringLiteral("failing");
const QString kRefusing = QStringLiteral("refusing");

QByteArray cookieHeader(const QByteArray &name, const QString &value)
{
    return name + '=' + value.toUtf8() + "; Path=/; HttpOnly";
}

HttpResponse page(const StandinState &state, const HttpRequest &request)
{
    if (state.config.signInPage == kFailing) {
        HttpResponse response;
        response.reset = true;
        return response;
    }
    const QString user = state.config.signInUser.toHtmlEscaped();
    const QString error = request.queryValue(QStringLiteral("error")).value_or(QString()).toHtmlEscaped();
    const QString script = state.config.autoSubmitSignIn && error.isEmpty() ? QStringLiteral(
                               "<script>window.addEventListener('load', function () {"
                               " setTimeout(function () { document.getElementById('signin').submit(); }, 50); });</script>")
                                                                            : QString();
    return HttpResponse::html(
        200, QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Sign in</title>%1</head>"
                            "<body style=\"font-family: sans-serif; margin: 40px\"><h1>Sign in to Brevano</h1>"
                            "<p class=\"error\">%2</p>"
                            "<form id=\"signin\" method=\"post\" action=\"/authenticate/login\">"
                            "<p><label>User <input type=\"text\" name=\"user\" value=\"%3\"></label></p>"
                            "<p><label>Password <input type=\"password\" name=\"password\" value=\"stand-in\"></label></p>"
                            "<p><button type=\"submit\">Sign in</button></p>"
                            "</form></body></html>")
                 .arg(script, error, user));
}

// The user of a form body ("user=<id>&...") or of the query.
QString formUser(const HttpRequest &request)
{
    if (request.method == "POST") {
        QString body = QString::fromUtf8(request.body);
        body.replace(QLatin1Char('+'), QLatin1Char(' '));
        return QUrlQuery(body).queryItemValue(QStringLiteral("user"), QUrl::FullyDecoded);
    }
    return request.queryValue(QStringLiteral("user")).value_or(QString());
}

HttpResponse login(StandinState &state, const HttpRequest &request)
{
    const QString account = state.baseUrl(QStringLiteral("account"));
    const QString userId = formUser(request);
    if (!state.users.contains(userId))
        return HttpResponse::redirect((account + QStringLiteral("authenticate/device?error=unknown-user")).toUtf8());
    HttpResponse response = HttpResponse::redirect((account + QStringLiteral("authenticate/continue?hop=1")).toUtf8());
    // A refused sign-in still reaches the success page, with a session nobody knows.
    const QString session = state.config.signInPage == kRefusing ? StandinState::newId() : state.signIn(userId);
    response.addHeader("Set-Cookie", cookieHeader(StandinState::kSessionCookie, session));
    response.addHeader("Set-Cookie", cookieHeader("osterlin_device", StandinState::newId()));
    return response;
}

HttpResponse next(const StandinState &state, const HttpRequest &request)
{
    const QString account = state.baseUrl(QStringLiteral("account"));
    bool ok = false;
    const int hop = request.queryValue(QStringLiteral("hop")).value_or(QString()).toInt(&ok);
    if (ok && hop >= 1 && hop < state.config.signInRedirectHops)
        return HttpResponse::redirect(
            (account + QStringLiteral("authenticate/continue?hop=") + QString::number(hop + 1)).toUtf8());
    return HttpResponse::redirect((account + QStringLiteral("authenticate/success")).toUtf8());
}

} // namespace

namespace SignInPages {

void addRoutes(Router &router, StandinState &state)
{
    using C = Router::Context;
    router.add(
        {"GET", QStringLiteral("authenticate/device"), {}, false, [&state](const C &c) { return page(state, c.request); }, {}});
    router.add(
        {"POST", QStringLiteral("authenticate/login"), {}, false, [&state](const C &c) { return login(state, c.request); }, {}});
    router.add(
        {"GET", QStringLiteral("authenticate/login"), {}, false, [&state](const C &c) { return login(state, c.request); }, {}});
    router.add(
        {"GET", QStringLiteral("authenticate/continue"), {}, false, [&state](const C &c) { return next(state, c.request); }, {}});
}

} // namespace SignInPages
