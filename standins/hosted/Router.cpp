/*
 * Tries routes in the order they were added and runs the handler of the first that fits. Method,
 * pattern and the optional condition decide the fit, and a miss moves on to the next route. Once a
 * route fits, a failed header or sign-in check ends the request with 400 or 401.
 */
#include "Router.h"

#include "RestChecks.h"
#include "StandinClock.h"
#include "StandinState.h"

#include <QDateTime>

void Router::add(Route route) { m_routes.push_back(std::move(route)); }

bool Router::match(const QString &pattern, const QStringList &segments, QStringList *params)
{
    const QStringList parts = pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    params->clear();
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (parts[i] == QLatin1String("**")) {
            params->append(segments.mid(i).join(QLatin1Char('/')));
            return true;
        }
        if (i >= segments.size())
            return false;
        if (parts[i] == QLatin1String("{}"))
            params->append(segments[i]);
        else if (parts[i] != segments[i])
            return false;
    }
    // Refuses surplus segments: "a/{}" takes "a/7" but not "a/7/b".
    return parts.size() == segments.size();
}

HttpResponse Router::dispatch(const HttpRequest &request) const
{
    for (const Route &route : m_routes) {
        // A fresh list per route, since match() may leave captures behind when it fails.
        QStringList params;
        if (route.method != request.method || !match(route.pattern, request.segments, &params))
            continue;
        if (route.when && !route.when(request))
            continue;
        if (!route.apiVersion.isEmpty() && m_state.config.checkHeaders) {
            if (auto problem =
                    RestChecks::problem(request, route.apiVersion, m_state.config.applicationId, StandinClock::now()))
                return HttpResponse::error(400, *problem);
        }
        Context context{request, params, QString()};
        if (route.needsUser) {
            const auto user = m_state.signedInUser(request);
            if (!user)
                return HttpResponse::error(401, QStringLiteral("not signed in"));
            context.userId = *user;
        }
        return route.handler(context);
    }
    return HttpResponse::error(
        404, QStringLiteral("no route for %1 /%2").arg(QString::fromLatin1(request.method), request.routePath()));
}
