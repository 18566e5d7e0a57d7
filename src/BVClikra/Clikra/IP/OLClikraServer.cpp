#include "BVClikra/Clikra/IP/OLClikraServer.h"

#include "BVClikra/Clikra/Messages/Receiver/OLCKSetChannel.h"
#include "BVClikra/Clikra/Messages/Status/OLCKJoinSession.h"
#include "BVClikra/Clikra/OLClikraNotifications.h"
#include "BVDataObjects/Logger/OLLogger.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesNotifications.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "BVWebService/WebServices/Regions/OLServerURLs.h"
#include "platform/OLClock.h"
#include "platform/OLSemaphore.h"

namespace {
const QString kComponent = QStringLiteral("OLClikraServer");
}

std::shared_ptr<OLClikraServer> OLClikraServer::create()
{
    // The constructor is private, so make_shared cannot reach it. A shared owner is needed because
    // weak_from_this supplies the accept handler and the client's delegate.
    std::shared_ptr<OLClikraServer> server(new OLClikraServer);
    server->m_logger = OLLogger::sharedLogger();
    server->m_serverQueue = OLQueue::concurrent(QStringLiteral("com.osterlin.clikra.serverQueue"));
    return server;
}

OLClikraServer::~OLClikraServer()
{
    OLTcpServerPtr server;
    OLClikraClientPtr client;
    {
        std::lock_guard lock(m_mutex);
        server = std::move(m_serverSocket);
        client = std::move(m_connectedClient);
    }
    if (server) {
        server->detach();
        server->close();
    }
    if (client) {
        // Cleared before the disconnect, so that the close is not reported to an object that is
        // being destroyed.
        client->setDelegate({});
        client->disconnect();
    }
}

std::shared_ptr<OLLoggerProtocol> OLClikraServer::logger() const
{
    std::lock_guard lock(m_mutex);
    return m_logger;
}

void OLClikraServer::setLogger(std::shared_ptr<OLLoggerProtocol> logger)
{
    std::lock_guard lock(m_mutex);
    m_logger = std::move(logger);
}

std::shared_ptr<OLClikraServerDelegate> OLClikraServer::delegate() const
{
    std::lock_guard lock(m_mutex);
    return m_delegate.lock();
}

void OLClikraServer::setDelegate(std::weak_ptr<OLClikraServerDelegate> delegate)
{
    std::lock_guard lock(m_mutex);
    m_delegate = std::move(delegate);
}

void OLClikraServer::log(const QString &message, OLLogLevel level) const
{
    if (auto l = logger())
        l->logMessage(message, kComponent, level);
}

bool OLClikraServer::mobileResponsesConnected()
{
    auto service = OLMobileResponsesWebService::sharedInstance();
    return service && service->isConnected();
}

bool OLClikraServer::isListening() const
{
    std::lock_guard lock(m_mutex);
    return m_serverSocket != nullptr;
}

quint16 OLClikraServer::listeningPort() const
{
    std::lock_guard lock(m_mutex);
    return m_serverSocket ? m_serverSocket->port() : 0;
}

bool OLClikraServer::hasConnectedClient() const
{
    std::lock_guard lock(m_mutex);
    return m_connectedClient != nullptr;
}

OLClikraClientPtr OLClikraServer::connectedClient() const
{
    std::lock_guard lock(m_mutex);
    return m_connectedClient;
}

bool OLClikraServer::startServer(qint64 port)
{
    if (isListening())
        stopServer();
    log(QStringLiteral("Starting server, listening on port %1").arg(port), OLLogLevel::info);

    auto server = OLTcpServer::create(m_serverQueue);
    std::weak_ptr<OLClikraServer> weak = weak_from_this();
    // The handler holds only a weak reference, so the listener does not keep this object alive; a
    // socket that arrives after its end is closed.
    server->setHandlers({[weak](const OLTcpSocketPtr &socket) {
        if (auto self = weak.lock())
            self->socketDidAcceptNewSocket(socket);
        else
            socket->disconnect();
    }});
    // Set by a bad range and by a failed listen alike. Without the range test the cast would wrap:
    // 65537 would listen on port 1.
    std::optional<OLError> error;
    // The listening port is 16 bits wide; anything else cannot be listened on.
    if (port < 1 || port > 65535)
        error = OLError(OLTcpServer::errorDomain, OLTcpServer::ListenFailed,
                        QStringLiteral("The port %1 lies outside 1 to 65535").arg(port));
    else
        error = server->listen(QStringLiteral("127.0.0.1"), quint16(port));

    if (error) {
        log(QStringLiteral("Error starting server, ") + error->description, OLLogLevel::error);
        // m_serverSocket stays null, so isListening gives false and joinSession sends nothing.
        server->detach();
    } else {
        std::lock_guard lock(m_mutex);
        m_serverSocket = server;
    }
    // One registration at a time, also after a start that failed.
    m_observer = OLObserverGuard(OLNotificationCenter::defaultCenter().addObserver(
        kNotificationMobileResponsesConnected, [weak](const OLNotification &notification) {
            if (auto self = weak.lock())
                self->notificationCallback(notification);
        }));
    return !error;
}

void OLClikraServer::stopServer()
{
    log(QStringLiteral("Stopping server"), OLLogLevel::info);
    OLTcpServerPtr server;
    OLClikraClientPtr client;
    {
        std::lock_guard lock(m_mutex);
        m_controlStatus.reset();
    }
    // Done before the early return below, because a failed start leaves a registration but no
    // listener.
    m_observer.reset();
    {
        std::lock_guard lock(m_mutex);
        if (!m_serverSocket)
            return;
        // From here an accept that is still under way finds no m_serverSocket and is refused, and
        // clientDisconnected no longer matches this client.
        server = std::move(m_serverSocket);
        client = std::move(m_connectedClient);
    }
    server->detach();
    if (client) {
        // Its close is ours: it is not a lost connection.
        client->setDelegate({});
        client->disconnect();
    }
    server->close();
}

void OLClikraServer::socketDidAcceptNewSocket(const OLTcpSocketPtr &socket)
{
    std::shared_ptr<OLLoggerProtocol> logger;
    {
        // Checked and claimed under one lock: accepts run side by side on the queue.
        std::lock_guard lock(m_mutex);
        // The first socket keeps the place: a second one is closed until clientDisconnected or
        // stopServer empties m_connectedClient. A socket that comes after a stop is closed too.
        if (m_connectedClient || !m_serverSocket) {
            socket->disconnect();
            return;
        }
        // Reading starts inside create, but a clientDisconnected on another thread waits for the
        // lock and so finds the client it has to clear.
        m_connectedClient = OLClikraClient::create(socket, weak_from_this(), m_logger);
        logger = m_logger;
    }
    const QString host = socket->connectedHost();
    if (logger)
        logger->logMessage(QStringLiteral("Clikra client connected, remote address: %1, remote port: %2")
                               .arg(host.isEmpty() ? QStringLiteral("null") : host)
                               .arg(socket->connectedPort()),
                           kComponent, OLLogLevel::info);
}

void OLClikraServer::connectionAccepted()
{
    // The pause blocks the calling queue thread. The session is read after it, so the helper gets
    // the one current then; without a service connection or a session only the delegate is told.
    if (mobileResponsesConnected()) {
        OLSleep(OLClock::scaled(kJoinDelay));
        auto service = OLMobileResponsesWebService::sharedInstance();
        if (auto session = service ? service->currentSession() : std::nullopt)
            joinSession(session->sessionId);
    }
    if (auto d = delegate())
        d->clientConnected();
}

void OLClikraServer::clientDisconnected(const std::shared_ptr<OLClikraClient> &client)
{
    {
        std::lock_guard lock(m_mutex);
        // A late event from a client that has been replaced must not clear the new connection or
        // its status.
        if (!client || client != m_connectedClient)
            return;
        m_connectedClient.reset();
        m_controlStatus.reset();
    }
    if (auto d = delegate())
        d->clientDisconnected();
}

void OLClikraServer::receivedControlStatus(const OLCKControlStatusPtr &controlStatus)
{
    if (!controlStatus)
        return;
    {
        std::lock_guard lock(m_mutex);
        // Stored before the notification, so that an observer that calls receivers sees the new
        // list.
        m_controlStatus = controlStatus;
    }
    OLNotificationCenter::defaultCenter().post(kNotificationClikraStatusUpdated);
    switch (controlStatus->errorCode()) {
    case OLControlErrorCode::joinRejected:
    case OLControlErrorCode::joinTimeout:
        if (auto d = delegate())
            d->mobileResponsesConnectionError();
        break;
    // A lost session counts as an error only while the application's own service is connected; a
    // rejected or timed-out join is reported either way.
    case OLControlErrorCode::disconnected:
        if (mobileResponsesConnected())
            if (auto d = delegate())
                d->mobileResponsesConnectionError();
        break;
    case OLControlErrorCode::none:
    case OLControlErrorCode::reconnecting:
    case OLControlErrorCode::responsesRejected:
        break;
    }
}

void OLClikraServer::joinSession(const QString &sessionId)
{
    OLClikraClientPtr client;
    {
        std::lock_guard lock(m_mutex);
        if (!m_serverSocket)
            return;
        client = m_connectedClient;
    }
    auto message = std::make_shared<OLCKJoinSession>();
    message->setSessionId(sessionId);
    message->setUrl(OLServerURLs::pollingServerURL());
    // With no helper the message is dropped; connectionAccepted sends the current session once one
    // connects.
    if (client)
        client->sendControlMessage(message);
}

QList<OLCKReceiver> OLClikraServer::receivers() const
{
    std::lock_guard lock(m_mutex);
    return m_controlStatus ? m_controlStatus->receivers() : QList<OLCKReceiver>();
}

// The receiver is named by its serial number. m_controlStatus is not touched, so receivers gives
// the old list until the helper sends a new status.
void OLClikraServer::setChannel(qint64 channel, const OLCKReceiver &receiver)
{
    OLClikraClientPtr client;
    {
        std::lock_guard lock(m_mutex);
        if (!m_serverSocket)
            return;
        client = m_connectedClient;
    }
    if (!client)
        return;
    auto message = std::make_shared<OLCKSetChannel>();
    message->setSerialNumber(receiver.serialNumber);
    message->setChannel(channel);
    client->sendControlMessage(message);
}

OLControlErrorCode OLClikraServer::lastErrorCode() const
{
    OLCKControlStatusPtr status;
    {
        std::lock_guard lock(m_mutex);
        status = m_controlStatus;
    }
    // A stored joinTimeout, for example, reads as none while the service is not connected.
    if (!status || !mobileResponsesConnected())
        return OLControlErrorCode::none;
    return status->errorCode();
}

void OLClikraServer::notificationCallback(const OLNotification &notification)
{
    if (notification.name != kNotificationMobileResponsesConnected)
        return;
    auto service = OLMobileResponsesWebService::sharedInstance();
    if (!service)
        return;
    // This serves a helper that connected before the session was there; joinSession does nothing
    // without a listener, as after a failed start.
    if (auto session = service->currentSession())
        joinSession(session->sessionId);
}
