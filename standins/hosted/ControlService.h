/*
 * Declares the hosted service that lets a test steer the others, working on the very state, fault
 * book and request log they use rather than on copies.
 */
#pragma once

#include "HostedService.h"

#include <QJsonObject>

#include <functional>

class FaultBook;
class PollingService;
class RequestLog;
struct StandinState;

// The test's handle on the stand-in: scripts faults, seeds state, reads back requests.
class ControlService : public HostedService {
public:
    ControlService(StandinState &state, FaultBook &faults, RequestLog &log, std::function<void()> shutdown,
                   PollingService *polling = nullptr);
    HttpResponse handle(const HttpRequest &request) override;

private:
    HttpResponse route(const HttpRequest &request, const QJsonObject &body);
    HttpResponse setConfig(const QJsonObject &body);
    QJsonObject configJson() const;
    HttpResponse addUser(const QJsonObject &body);
    HttpResponse signIn(const QJsonObject &body);
    HttpResponse setCourses(const QJsonObject &body);
    HttpResponse setParticipants(const QJsonObject &body);
    HttpResponse addResultsSession(const QJsonObject &body);
    HttpResponse setSettings(const QJsonObject &body);
    HttpResponse setCatalogue(const QJsonObject &body);
    HttpResponse addUpdateFile(const QJsonObject &body);
    HttpResponse setRegions(const QJsonObject &body);

    // The owner must keep these three alive as long as this service; HostedStandin declares them
    // before its service list, so they are destroyed after it.
    StandinState &m_state;
    FaultBook &m_faults;
    RequestLog &m_log;
    // HostedStandin passes a callback that quits the application.
    std::function<void()> m_shutdown;
    PollingService *m_polling; // the "polling/" routes; not owned
};
