/*
 * Ties the REST routes, the presenter socket and the simulated participants to a single
 * PollingState. REST requests enter through handle() and are dispatched by the router, while
 * upgrade requests go through takeUpgrade() to the hub. Hub and simulator are owned here and refer
 * to that state, so they live and are reset together with it.
 */
#pragma once

#include "HostedService.h"
#include "PollingState.h"
#include "Router.h"

#include <memory>

class PollingHub;
class PollingSimulator;
class RequestLog;
struct StandinState;

// The mobile-response polling server: its REST routes and, on the same port, the
// presenter WebSocket (handed over by takeUpgrade).
class PollingService : public HostedService {
public:
    PollingService(StandinState &state, RequestLog &log);
    // Defined in the source file, where the hub and simulator types are complete, as the
    // unique_ptr members need for deletion.
    ~PollingService() override;

    HttpResponse handle(const HttpRequest &request) override { return m_router.dispatch(request); }
    bool takeUpgrade(const HttpRequest &request, QTcpSocket *socket) override;

    // The accessors return the live objects, so changes made through them affect the next request.
    PollingState &state() { return m_polling; }
    PollingHub &hub() { return *m_hub; }
    PollingSimulator &simulator() { return *m_simulator; }
    void reset();

private:
    using Handler = std::function<HttpResponse(const Router::Context &, const QString &userId)>;
    void add(const char *method, const QByteArray &pattern, const char *version, Handler handler);
    // The session named by the body's "id" (or the path), owned by the user; else an error reply.
    PollingSession *ownedSession(const QString &id, const QString &userId, HttpResponse *refusal);
    // A null result means that the refusal is filled in and must be returned. Pass null for the
    // body when only the session matters.
    PollingSession *sessionOfBody(const Router::Context &context, const QString &userId, QJsonObject *body,
                                  HttpResponse *refusal);

    HttpResponse reservedIds(const QString &userId) const;
    HttpResponse createReserved(const Router::Context &context, const QString &userId);
    HttpResponse removeReserved(const Router::Context &context, const QString &userId);
    HttpResponse setDefault(const Router::Context &context, const QString &userId);
    HttpResponse activeList(const QString &userId) const;
    HttpResponse create(const Router::Context &context, const QString &userId);
    HttpResponse end(const Router::Context &context, const QString &userId);
    HttpResponse participants(const Router::Context &context, const QString &userId);
    HttpResponse close(const Router::Context &context, const QString &userId, bool review);
    HttpResponse storeReview(const Router::Context &context, const QString &userId, const QString &kind);
    HttpResponse openPolling(const Router::Context &context, const QString &userId);
    HttpResponse currentQuestion(const Router::Context &context, const QString &userId);
    HttpResponse clickerResponses(const Router::Context &context);

    StandinState &m_state;
    // Declared ahead of the hub and simulator that refer to it: members are destroyed in reverse
    // order, so it outlives both.
    PollingState m_polling;
    Router m_router;
    std::unique_ptr<PollingHub> m_hub;
    std::unique_ptr<PollingSimulator> m_simulator;
};
