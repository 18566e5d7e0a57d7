#pragma once

#include "HttpRequest.h"
#include "HttpResponse.h"

#include <QJsonObject>

class PollingService;
struct PollingSession;

// The control routes under "polling/": script the presenter socket and the
// participants, and read back what the client sent.
class PollingControl {
public:
    explicit PollingControl(PollingService &service) : m_service(service) {}
    HttpResponse handle(const HttpRequest &request, const QJsonObject &body);

private:
    // The session named by "sessionId" (or the current one); else an error reply.
    PollingSession *target(const QJsonObject &body, HttpResponse *refusal);
    HttpResponse setConfig(const QJsonObject &body);
    HttpResponse seedSession(const QJsonObject &body);
    HttpResponse seedReserved(const QJsonObject &body);
    HttpResponse join(const QJsonObject &body);
    HttpResponse leave(const QJsonObject &body);
    HttpResponse respond(const QJsonObject &body);
    HttpResponse messages(const QJsonObject &body);
    HttpResponse raw(const QJsonObject &body);
    HttpResponse drop(const QJsonObject &body);
    QJsonObject stateJson();

    PollingService &m_service;
};
