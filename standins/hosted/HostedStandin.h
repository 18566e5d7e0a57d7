#pragma once

#include "FaultBook.h"
#include "HttpResponse.h"
#include "RequestLog.h"
#include "StandinState.h"

#include <QObject>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

class HostedService;
class HttpServer;

// Owns the state and every service, one HTTP server per service; requests pass
// through the request log and the scripted faults before the service sees them.
class HostedStandin : public QObject {
    Q_OBJECT
public:
    struct Listener {
        QString name;
        quint16 requestedPort = 0;
    };

    explicit HostedStandin(const StandinConfig &config, QObject *parent = nullptr);
    ~HostedStandin() override;

    // Binds every service; the (name, port) pairs in start order, or an error text.
    bool start(const std::vector<Listener> &listeners, QString *error);
    const QMap<QString, quint16> &ports() const { return m_state.ports; }

    static QStringList serviceNames(); // in start order, control last

private:
    void serve(const QString &service, HostedService &handler, const HttpRequest &request,
               const std::function<void(const HttpResponse &)> &respond);

    StandinState m_state;
    FaultBook m_faults;
    RequestLog m_log;
    std::vector<std::pair<QString, std::unique_ptr<HostedService>>> m_services;
    std::vector<HttpServer *> m_servers; // children of this object
};
