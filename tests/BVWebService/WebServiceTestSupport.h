#pragma once

#include "BVWebService/WebServices/OLWebServiceProtocol.h"
#include "BVWebService/WebServices/Regions/OLRegion.h"
#include "BVDataObjects/Utilities/OLJsonValue.h"
#include "support/Outcome.h"
#include "support/StandinControl.h"
#include "support/TestSupport.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// A transport that records every request and answers from a script, on a worker
// of the global queue (like the real transport's callback thread).
class FakeTransport : public OLWebServiceProtocol {
public:
    struct Request {
        QString url;
        QString method;
        std::optional<QByteArray> body;
        OLHeaderFields headers;
        std::optional<OLQueryParameters> query;
        QString header(const QString &name) const;
    };
    struct Reply {
        int status = 200;
        std::optional<QByteArray> body;
        OLHeaderFields headers;
        std::optional<OLError> error;
        static Reply json(int status, const QByteArray &body);
    };
    using Script = std::function<Reply(const Request &request, int index)>;

    explicit FakeTransport(Script script) : m_script(std::move(script)) {}

    double timeout() const override { return m_timeout; }
    void setTimeout(double seconds) override { m_timeout = seconds; }
    void performRequest(const QString &url, const QString &method, const std::optional<QByteArray> &body,
                        const OLHeaderFields &headers, Completion completion) override;
    void performRequest(const QString &url, const QString &method, const std::optional<QByteArray> &body,
                        const OLHeaderFields &headers, const std::optional<OLQueryParameters> &queryParameters,
                        Completion completion) override;

    QList<Request> requests() const;
    int requestCount() const;

private:
    Script m_script;
    double m_timeout = 10;
    mutable std::mutex m_mutex;
    QList<Request> m_requests;
};

// The hosted-services stand-in, started for one test, with its control route.
class HostedStandin {
public:
    explicit HostedStandin(const QStringList &arguments = {});

    bool isRunning() const { return m_process.isRunning(); }
    QString output() const { return m_process.output(); }
    QString url(const QString &service) const { return m_process.baseUrl(service); }
    const StandinControl &controlClient() const { return m_control; }
    // One control call; the parsed reply, or nothing.
    std::optional<OLJsonValue> control(const QByteArray &method, const QString &path, const QByteArray &body = {});
    // The logged requests of a service (optionally for one path), in arrival order.
    OLJsonArray requests(const QString &service, const QString &path = {});
    void addFault(const QByteArray &ruleJson);
    // Signs userId in on the stand-in; the cookie value.
    QString signIn(const QString &userId = QStringLiteral("instructor-1"));
    // Points the configuration at this stand-in's regions endpoints.
    void configureRegionsEndpoints();
    // A region whose every URL points at this stand-in ("na" of its production list).
    OLRegionPtr region();

private:
    StandinProcess m_process;
    StandinControl m_control;
};

// Puts the sign-in cookie into the shared cookie store for the stand-in's host.
void storeSignInCookie(const QString &value);
// Clears the shared cookie store, the current region and the account.
void resetWebServiceState();
