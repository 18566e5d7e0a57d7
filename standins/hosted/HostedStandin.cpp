/*
 * Builds the services around one shared state and gives each listener its own HTTP server. An
 * ordinary request is logged, matched against the scripted faults and then answered by the fault,
 * the service or both, possibly after a delay. Control requests skip the log and the faults, and
 * upgrade requests go from the server directly to the service. Construction creates the services,
 * and start() must follow to bind the ports and build the state that depends on them.
 */
#include "HostedStandin.h"

#include "AccountService.h"
#include "ApiService.h"
#include "ControlService.h"
#include "FilesService.h"
#include "HttpServer.h"
#include "PollingService.h"
#include "RegionsService.h"
#include "StorageService.h"

#include <QCoreApplication>
#include <QTimer>

// The names used here must agree with serviceNames(), since start() finds a service by its name.
HostedStandin::HostedStandin(const StandinConfig &config, QObject *parent) : QObject(parent)
{
    m_state.startConfig = config;
    m_state.config = config;
    m_services.emplace_back(QStringLiteral("regions"), std::make_unique<RegionsService>(m_state, false));
    m_services.emplace_back(QStringLiteral("regions-test"), std::make_unique<RegionsService>(m_state, true));
    m_services.emplace_back(QStringLiteral("account"), std::make_unique<AccountService>(m_state));
    m_services.emplace_back(QStringLiteral("api"), std::make_unique<ApiService>(m_state));
    auto polling = std::make_unique<PollingService>(m_state, m_log);
    // Taken before the move below empties the unique_ptr; the object itself stays where it is on
    // the heap, so the pointer remains valid for the control service.
    PollingService *pollingService = polling.get();
    m_services.emplace_back(QStringLiteral("polling"), std::move(polling));
    m_services.emplace_back(QStringLiteral("storage"), std::make_unique<StorageService>(m_state));
    m_services.emplace_back(QStringLiteral("files"), std::make_unique<FilesService>(m_state));
    m_services.emplace_back(QStringLiteral("control"),
                            std::make_unique<ControlService>(
                                m_state, m_faults, m_log, [] { QCoreApplication::quit(); }, pollingService));
}

// Defined here because destroying the service list needs the complete HostedService type, which
// the header only forward-declares.
HostedStandin::~HostedStandin() = default;

QStringList HostedStandin::serviceNames()
{
    return {QStringLiteral("regions"), QStringLiteral("regions-test"), QStringLiteral("account"), QStringLiteral("api"),
            QStringLiteral("polling"), QStringLiteral("storage"),      QStringLiteral("files"),   QStringLiteral("control")};
}

// Stops at the first unknown name or failed bind. Servers started before that remain children of
// this object.
bool HostedStandin::start(const std::vector<Listener> &listeners, QString *error)
{
    for (const Listener &listener : listeners) {
        HostedService *service = nullptr;
        for (auto &[name, handler] : m_services) {
            if (name == listener.name)
                service = handler.get();
        }
        if (!service) {
            *error = QStringLiteral("unknown service %1").arg(listener.name);
            return false;
        }
        auto *server = new HttpServer(this);
        const QString name = listener.name;
        server->setHandler([this, name, service](const HttpRequest &request, const HttpServer::Responder &respond) {
            serve(name, *service, request, respond);
        });
        server->setUpgradeHandler(
            [service](const HttpRequest &request, QTcpSocket *socket) { return service->takeUpgrade(request, socket); });
        if (!server->listen(listener.requestedPort)) {
            *error = QStringLiteral("cannot listen for %1 on port %2: %3")
                         .arg(name)
                         .arg(listener.requestedPort)
                         .arg(server->errorString());
            return false;
        }
        m_servers.push_back(server);
        // Records the port the server reports, not the requested one.
        m_state.ports.insert(name, server->port());
    }
    // The default regions point at the ports just bound.
    m_state.reset();
    return true;
}

void HostedStandin::serve(const QString &service, HostedService &handler, const HttpRequest &request,
                          const std::function<void(const HttpResponse &)> &respond)
{
    // Were control requests subject to faults, a script could block the very route that clears it;
    // logging them would mix the test's own calls with those under test.
    if (service == QLatin1String("control")) {
        respond(handler.handle(request));
        return;
    }
    const size_t entry = m_log.append(service, request);
    // The use is taken on arrival, before any delay, so of two quick requests only the first gets
    // a fault with a count of 1.
    const std::optional<FaultRule> fault = m_faults.take(service, request);

    // Captures copies of the request, responder and fault because a delayed call runs after
    // serve() has returned. The handler can be a reference, as this object owns it and is also the
    // timer's context.
    auto answer = [this, service, &handler, request, respond, fault, entry] {
        HttpResponse response;
        // For these kinds and for a reset the service is not called, so the request changes
        // nothing in its state.
        if (fault && (fault->kind == FaultRule::Kind::Status || fault->kind == FaultRule::Kind::NonJson)) {
            response.status = fault->status;
            response.body = fault->body;
            if (!fault->contentType.isEmpty())
                response.addHeader("Content-Type", fault->contentType);
        } else if (fault && fault->kind == FaultRule::Kind::Reset) {
            response.reset = true;
        } else {
            response = handler.handle(request);
            if (fault && fault->kind == FaultRule::Kind::Truncate) {
                if (response.body.isEmpty())
                    response.body = R"({"truncated":true})";
                response.truncateAt = response.body.size() / 2;
                response.chunkDelayMs = 0;
            }
        }
        // A reset sends no status line, so it is logged as 0.
        m_log.setStatus(entry, response.reset ? 0 : response.status);
        respond(response);
    };
    // A delay applies to a fault of any kind, so a status fault with delayMs 500 answers late as
    // well.
    const int delay = fault ? fault->delayMs : 0;
    if (delay > 0)
        QTimer::singleShot(delay, this, answer);
    else
        answer();
}
