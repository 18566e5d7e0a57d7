#pragma once

#include "HttpRequest.h"
#include "HttpResponse.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

struct StandinState;

// A service's route table: matches method and path, makes the REST header check and
// the sign-in check a route asks for, then runs the route's handler.
class Router {
public:
    struct Context {
        const HttpRequest &request;
        QStringList params; // the "{}" segments, then the "**" rest (joined by "/")
        QString userId; // the signed-in user, for routes that need one
    };
    using Handler = std::function<HttpResponse(const Context &)>;

    struct Route {
        QByteArray method;
        QString pattern; // "courses/manual/{}/participants/enrolled", "instructor/**"
        QString apiVersion; // not empty: a REST route with the standard headers
        bool needsUser = false;
        Handler handler;
        std::function<bool(const HttpRequest &)> when; // extra condition, optional
    };

    explicit Router(StandinState &state) : m_state(state) {}
    void add(Route route);
    HttpResponse dispatch(const HttpRequest &request) const;

private:
    static bool match(const QString &pattern, const QStringList &segments, QStringList *params);

    StandinState &m_state;
    std::vector<Route> m_routes;
};
