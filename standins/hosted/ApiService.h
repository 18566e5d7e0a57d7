/*
 * Answers API requests by passing each one to a router, whose handlers work on one state object
 * shared by reference.
 */
#pragma once

#include "HostedService.h"
#include "Router.h"

#include <QJsonArray>

struct StandinState;

// The API server: gateway, content announcements and usage analytics.
class ApiService : public HostedService {
public:
    explicit ApiService(StandinState &state);
    HttpResponse handle(const HttpRequest &request) override { return m_router.dispatch(request); }

private:
    // The const on a handler covers the service's own members only. m_state is a reference, so the
    // compiler would still accept a change to the shared state from here.
    HttpResponse user(const Router::Context &context) const;
    HttpResponse signOut(const Router::Context &context);
    HttpResponse writeSettings(const Router::Context &context);
    HttpResponse readSettings(const Router::Context &context) const;
    HttpResponse coursePage(const Router::Context &context) const;
    HttpResponse participantPage(const Router::Context &context, bool managed, bool enrolled) const;
    HttpResponse createCourse(const Router::Context &context);
    HttpResponse createResultsSession(const Router::Context &context);
    HttpResponse deleteResultsSession(const Router::Context &context);
    HttpResponse renameResultsSession(const Router::Context &context);
    HttpResponse questions(const Router::Context &context) const;
    HttpResponse editQuestion(const Router::Context &context);
    HttpResponse productUpdates(const Router::Context &context) const;
    HttpResponse announceUpload(const Router::Context &context);
    HttpResponse analytics(const Router::Context &context);

    HttpResponse page(const HttpRequest &request, const QString &member, const QJsonArray &items) const;

    // Held by reference and not owned, so the state must outlive the service.
    StandinState &m_state;
    Router m_router;
};
