/*
 * Plays a browser sign-in: a form page, a login step, a chain of redirects and a success address.
 * login() checks the user and password, sets the session cookie and redirects to the first hop;
 * next() then counts the hops up and ends at the success address. Settings in the shared state
 * choose the failures, the automatic submit, the frame and a detour over another host name.
 */
#include "SignInPages.h"

#include "StandinState.h"

#include <QUrlQuery>

namespace {

// Values of signInPage: the first makes page() answer with a reset, the second lets login() run to
// its end without a registered session.
const QString kFailing = QStringLiteral("failing");
const QString kRefusing = QStringLiteral("refusing");

QByteArray cookieHeader(const QByteArray &name, const QString &value)
{
    return name + '=' + value.toUtf8() + "; Path=/; HttpOnly";
}

HttpResponse reset()
{
    HttpResponse response;
    response.reset = true;
    return response;
}

// The form; it submits itself with the right password when so configured, or waits with
// the password field focused for the user to type.
HttpResponse formPage(const StandinState &state, int status, const QString &error)
{
    // An error turns the automatic submit off. Otherwise an unknown configured user would loop:
    // login() redirects back to this page with an error, and the page would submit the same user
    // again.
    const bool submits = state.config.autoSubmitSignIn && error.isEmpty();
    const QString script = submits ? QStringLiteral(
                               "<script>window.addEventListener('load', function () {"
                               " setTimeout(function () { document.getElementById('signin').submit(); }, 50); });</script>")
                                   : QString();
    // The password is written into the page only when the script submits it; otherwise the field
    // stays empty and takes the focus.
    const QString password = submits ? QStringLiteral("value=\"%1\"").arg(state.config.signInPassword.toHtmlEscaped())
                                     : QStringLiteral("autofocus");
    const QString frame = state.config.signInFrame == QLatin1String("none")
                              ? QString()
                              : QStringLiteral("<iframe src=\"/authenticate/frame\" width=\"300\" height=\"40\"></iframe>");
    // All values go into one arg() call, which replaces in a single pass, so a "%1" inside a user
    // name or error stays as it is. Escaping keeps quotes in them from ending an attribute.
    return HttpResponse::html(
        status, QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Sign in</title>%1</head>"
                               "<body style=\"font-family: sans-serif; margin: 40px\"><h1>Sign in to Brevano</h1>"
                               "<p class=\"error\">%2</p>"
                               "<form id=\"signin\" method=\"post\" action=\"/authenticate/login\">"
                               "<p><label>User <input type=\"text\" name=\"user\" value=\"%3\"></label></p>"
                               "<p><label>Password <input type=\"password\" name=\"password\" %4></label></p>"
                               "<p><button type=\"submit\">Sign in</button></p>"
                               "</form>%5</body></html>")
                    .arg(script, error.toHtmlEscaped(), state.config.signInUser.toHtmlEscaped(), password, frame));
}

HttpResponse page(const StandinState &state, const HttpRequest &request)
{
    if (state.config.signInPage == kFailing)
        return reset();
    return formPage(state, 200, request.queryValue(QStringLiteral("error")).value_or(QString()));
}

// Has its own setting, so the embedded frame can fail while the form around it still loads.
HttpResponse frame(const StandinState &state)
{
    if (state.config.signInFrame == QLatin1String("failing"))
        return reset();
    return HttpResponse::html(200, QStringLiteral("<!DOCTYPE html><html><body>Help</body></html>"));
}

// A field of a form body ("user=<id>&...") or of the query.
QString formValue(const HttpRequest &request, const QString &name)
{
    if (request.method == "POST") {
        QString body = QString::fromUtf8(request.body);
        // QUrlQuery leaves "+" alone, so form encoding's spaces are restored here, before
        // decoding: "a+b%2Bc" becomes "a b+c". Done after decoding, it would also turn the real
        // plus sign into a space.
        body.replace(QLatin1Char('+'), QLatin1Char(' '));
        return QUrlQuery(body).queryItemValue(name, QUrl::FullyDecoded);
    }
    return request.queryValue(name).value_or(QString());
}

HttpResponse login(StandinState &state, const HttpRequest &request)
{
    const QString account = state.baseUrl(QStringLiteral("account"));
    const QString userId = formValue(request, QStringLiteral("user"));
    // The user is checked before the password. An unknown user is sent back to the form page by
    // redirect, while a wrong password gets the form directly with status 401.
    if (!state.users.contains(userId))
        return HttpResponse::redirect((account + QStringLiteral("authenticate/device?error=unknown-user")).toUtf8());
    // The form's POST carries a password; the GET with "?user=" is the tests' short cut.
    if (request.method == "POST" && formValue(request, QStringLiteral("password")) != state.config.signInPassword)
        return formPage(state, 401, QStringLiteral("Wrong password"));
    // Only the host is swapped; scheme, port and path stay those of the account address, so the
    // other name must lead to the same server.
    QString hop = account;
    if (!state.config.signInViaHost.isEmpty()) {
        QUrl via(account);
        via.setHost(state.config.signInViaHost);
        hop = via.toString();
    }
    HttpResponse response = HttpResponse::redirect((hop + QStringLiteral("authenticate/continue?hop=1")).toUtf8());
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
    // A missing or non-numeric hop leaves ok false, and the chain goes straight to the success
    // address.
    const int hop = request.queryValue(QStringLiteral("hop")).value_or(QString()).toInt(&ok);
    // With signInRedirectHops at 3, hop 1 leads to 2, 2 to 3, and 3 to success; at 1 or less, the
    // first hop already ends the chain. Targets use the account address, so a detour host serves
    // only the first hop.
    HttpResponse response =
        ok && hop >= 1 && hop < state.config.signInRedirectHops
            ? HttpResponse::redirect((account + QStringLiteral("authenticate/continue?hop=") + QString::number(hop + 1)).toUtf8())
            : HttpResponse::redirect((account + QStringLiteral("authenticate/success")).toUtf8());
    // Reached under another host name: that host's own cookie, as an identity provider sets.
    const QByteArray host = request.header("Host").value_or(QByteArray());
    // The colon makes the whole host name count, so a longer name with the same beginning is not
    // taken for the account host. A missing Host header counts as another host.
    if (!host.startsWith(QUrl(account).host().toLatin1() + ':'))
        response.addHeader("Set-Cookie", cookieHeader("idp_session", StandinState::newId()));
    return response;
}

} // namespace

namespace SignInPages {

// The handlers capture state by reference, so it must outlive the router. None of these routes
// needs a signed-in user, since they are what creates the session. GET and POST of the login path
// share login(), which tells them apart by the method.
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
    router.add({"GET", QStringLiteral("authenticate/frame"), {}, false, [&state](const C &) { return frame(state); }, {}});
}

} // namespace SignInPages
