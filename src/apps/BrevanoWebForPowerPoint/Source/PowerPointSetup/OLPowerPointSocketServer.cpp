#include "PowerPointSetup/OLPowerPointSocketServer.h"

#include "BVDataObjects/Extensions/OLString.h"
#include "BVDataObjects/Logger/OLLogger.h"
#include "platform/OLClock.h"
#include "platform/OLMessagePortWire.h"
#include "platform/OLTimer.h"

#include <algorithm>

namespace {
const QString kComponent = QStringLiteral("OLPowerPointSocketServer");
// The stop line has always carried this component.
const QString kStopComponent = QStringLiteral("BVPowerPointSocketServer");
} // namespace

std::shared_ptr<OLPowerPointSocketServer> OLPowerPointSocketServer::create()
{
    return std::shared_ptr<OLPowerPointSocketServer>(new OLPowerPointSocketServer);
}

OLPowerPointSocketServer::OLPowerPointSocketServer()
    : m_logger(OLLogger::sharedLogger()),
      m_serverQueue(OLQueue::concurrent(QString::fromStdString(OLMessagePortWire::addInPortName()) + QStringLiteral(".socket.server")))
{}

OLPowerPointSocketServer::~OLPowerPointSocketServer()
{
    if (m_serverSocket) {
        m_serverSocket->detach();
        m_serverSocket->close();
    }
    auto close = [](const OLPowerPointSocketClientPtr &client) {
        if (const auto socket = client->clientSocket())
            socket->detach();
        client->disconnect();
    };
    for (const auto &client : std::as_const(m_socketLookup))
        close(client);
    for (const auto &waiting : m_waiting)
        close(waiting.second);
}

std::shared_ptr<OLPowerPointSocketServerDelegate> OLPowerPointSocketServer::delegate() const
{
    std::lock_guard lock(m_mutex);
    return m_delegate.lock();
}

void OLPowerPointSocketServer::setDelegate(std::weak_ptr<OLPowerPointSocketServerDelegate> delegate)
{
    std::lock_guard lock(m_mutex);
    m_delegate = std::move(delegate);
}

std::shared_ptr<OLLoggerProtocol> OLPowerPointSocketServer::logger() const
{
    std::lock_guard lock(m_mutex);
    return m_logger;
}

void OLPowerPointSocketServer::setLogger(std::shared_ptr<OLLoggerProtocol> logger)
{
    std::lock_guard lock(m_mutex);
    m_logger = std::move(logger);
}

void OLPowerPointSocketServer::log(const QString &message, const QString &component, OLLogLevel level) const
{
    if (const auto l = logger())
        l->logMessage(message, component, level);
}

bool OLPowerPointSocketServer::isListening() const
{
    std::lock_guard lock(m_mutex);
    return m_serverSocket != nullptr;
}

quint16 OLPowerPointSocketServer::listeningPort() const
{
    std::lock_guard lock(m_mutex);
    return m_serverSocket ? m_serverSocket->port() : 0;
}

int OLPowerPointSocketServer::connectionCount() const
{
    std::lock_guard lock(m_threadLock);
    return int(m_socketLookup.size());
}

int OLPowerPointSocketServer::waitingConnectionCount() const
{
    std::lock_guard lock(m_threadLock);
    return int(m_waiting.size());
}

bool OLPowerPointSocketServer::startServer(qint64 port)
{
    if (isListening())
        stopServer();
    log(QStringLiteral("Starting Server, listening on port ") + QString::number(port), kComponent, OLLogLevel::info);

    auto server = OLTcpServer::create(m_serverQueue);
    server->setListenBacklogSize(kListenBacklog);
    std::weak_ptr<OLPowerPointSocketServer> weak = weak_from_this();
    server->setHandlers({[weak](const OLTcpSocketPtr &socket) {
        if (auto self = weak.lock())
            self->socketDidAcceptNewSocket(socket);
        else
            socket->disconnect();
    }});
    std::optional<OLError> error;
    // The listening socket takes a 16-bit port; a wider number must not wrap into another.
    if (port < 0 || port > 65535)
        error = OLError(OLTcpServer::errorDomain, OLTcpServer::ListenFailed,
                        QStringLiteral("The port %1 lies outside 0 to 65535").arg(port));
    else
        error = server->listen(QStringLiteral("127.0.0.1"), quint16(port));

    if (error) {
        log(QStringLiteral("Error starting server, ") + error->description, kComponent, OLLogLevel::error);
        server->detach();
        return false;
    }
    std::lock_guard lock(m_mutex);
    m_serverSocket = server;
    return true;
}

void OLPowerPointSocketServer::stopServer()
{
    log(QStringLiteral("Stopping Server"), kStopComponent, OLLogLevel::info);
    OLTcpServerPtr server;
    {
        std::lock_guard lock(m_mutex);
        server = std::move(m_serverSocket);
    }
    if (!server)
        return;
    server->detach();
    server->close();
}

OLPowerPointSocketClientPtr OLPowerPointSocketServer::client(const QString &key) const
{
    std::lock_guard lock(m_threadLock);
    return m_socketLookup.value(key);
}

void OLPowerPointSocketServer::socketDidAcceptNewSocket(const OLTcpSocketPtr &socket)
{
    const QString key = OLString::stringWithNewUUID();
    auto client = std::make_shared<OLPowerPointSocketClient>(socket, delegate(), logger());
    // A waiting connection is not read, so its bytes stay within the socket's read limit.
    socket->setReadBufferLimit(kReadChunkSize);
    enum { served, waiting, full } outcome;
    bool waitingFull = false;
    {
        std::lock_guard lock(m_threadLock);
        if (m_socketLookup.size() < kMaximumConnections) {
            // Stamped before it is in the table, where the search for a stale place sees it.
            client->setServedAt(OLClock::nowSeconds());
            m_socketLookup.insert(key, client);
            outcome = served;
        } else if (m_waiting.size() < size_t(kMaximumWaitingConnections)) {
            m_waiting.emplace_back(key, client);
            outcome = waiting;
            waitingFull = m_waiting.size() >= size_t(kMaximumWaitingConnections);
        } else {
            outcome = full;
        }
    }
    if (outcome == served) {
        serve(key, client);
        return;
    }
    // A place held without a message goes to the ones that wait. A newcomer that finds
    // every slot taken still waits (accepting pauses, so only the few the system handed
    // over meanwhile go beyond the bound): a closed door could be the add-in's.
    if (outcome == full) {
        std::lock_guard lock(m_threadLock);
        m_waiting.emplace_back(key, client);
        waitingFull = true;
        if (m_waiting.size() > size_t(kMaximumWaitingConnections) + kListenBacklog)
            outcome = full; // beyond what the system can have handed over: refused
        else
            outcome = waiting;
        if (outcome == full)
            m_waiting.pop_back();
    }
    if (waitingFull)
        setAcceptingPaused(true);
    if (outcome == full) {
        log(QStringLiteral("Refusing connection, %1 connections are open").arg(kMaximumConnections + kMaximumWaitingConnections),
            kComponent, OLLogLevel::warning);
        socket->detach();
        socket->disconnect();
        return;
    }
    evictStaleConnection();
}

void OLPowerPointSocketServer::serve(const QString &key, const OLPowerPointSocketClientPtr &client)
{
    const auto socket = client->clientSocket();
    std::weak_ptr<OLPowerPointSocketServer> weak = weak_from_this();
    OLTcpSocket::Handlers handlers;
    handlers.dataRead = [weak, key](const QByteArray &data, long tag) {
        if (auto self = weak.lock())
            self->socketDidRead(key, data, tag);
    };
    handlers.disconnected = [weak, key](const std::optional<OLError> &error) {
        if (auto self = weak.lock())
            self->socketDidDisconnect(key, error);
    };
    armMessageTimer(key, client);
    // What the socket held back while it waited (bytes, the peer's close) follows now.
    socket->setHandlers(std::move(handlers));
    socket->readData(0);
}

void OLPowerPointSocketServer::armMessageTimer(const QString &key, const OLPowerPointSocketClientPtr &client)
{
    const double now = OLClock::nowSeconds();
    const double served = client->servedAt();
    const double crowdedAt = served + OLClock::scaled(kCrowdedTimeout);
    const double unreadCrowdedAt = served + OLClock::scaled(kCrowdedTimeout * 4);
    const double deadline = served + OLClock::scaled(kMessageTimeout);
    const double next = now < crowdedAt ? crowdedAt : now < unreadCrowdedAt ? unreadCrowdedAt : deadline;
    std::weak_ptr<OLPowerPointSocketServer> weak = weak_from_this();
    std::weak_ptr<OLPowerPointSocketClient> weakClient = client;
    // schedule() scales what it is given; the marks above are scaled already.
    client->setMessageTimer(OLTimer::schedule(std::max(next - now, 0.0) / OLClock::scale(), false, m_serverQueue,
                                              [weak, weakClient, key] {
                                                  const auto self = weak.lock();
                                                  const auto client = weakClient.lock();
                                                  if (self && client)
                                                      self->messageTimerFired(key, client);
                                              }));
}

void OLPowerPointSocketServer::messageTimerFired(const QString &key, const OLPowerPointSocketClientPtr &client)
{
    if (client->isClosed() || this->client(key) != client)
        return;
    const double now = OLClock::nowSeconds();
    // A timer may fire a hair before its mark.
    constexpr double kSlack = 0.001;
    if (now + kSlack >= client->servedAt() + OLClock::scaled(kMessageTimeout)) {
        log(QStringLiteral("Closing connection, no whole message within %1 s").arg(kMessageTimeout), kComponent,
            OLLogLevel::warning);
        client->disconnect();
        return;
    }
    if (waitingConnectionCount() > 0)
        evictStaleConnection();
    // Timed on to its deadline, unless the place given up was its own.
    if (!client->isClosed())
        armMessageTimer(key, client);
}

bool OLPowerPointSocketServer::evictStaleConnection()
{
    const double now = OLClock::nowSeconds();
    // One that was read and still has no whole frame is stale at the mark; the add-in's
    // first read holds its whole frame, so it never is. One not read at all is given
    // longer, as its bytes may be on their way through a busy queue.
    const double readBefore = now - OLClock::scaled(kCrowdedTimeout);
    const double unreadBefore = now - OLClock::scaled(kCrowdedTimeout * 4);
    OLPowerPointSocketClientPtr stalest;
    {
        std::lock_guard lock(m_threadLock);
        for (const auto &client : std::as_const(m_socketLookup)) {
            const double served = client->servedAt();
            if (client->isClosed() || served > (client->hasRead() ? readBefore : unreadBefore))
                continue;
            if (!stalest || served < stalest->servedAt())
                stalest = client;
        }
    }
    if (!stalest)
        return false;
    log(QStringLiteral("Closing connection, no whole message within %1 s while others wait").arg(kCrowdedTimeout),
        kComponent, OLLogLevel::warning);
    stalest->disconnect();
    return true;
}

void OLPowerPointSocketServer::socketDidRead(const QString &key, const QByteArray &data, long tag)
{
    Q_UNUSED(tag);
    const auto found = client(key);
    if (!found)
        return;
    // The time the handler takes is not waiting for bytes: no timer runs meanwhile.
    found->setMessageTimer(nullptr);
    found->setHasRead();
    if (found->processData(data))
        return;
    armMessageTimer(key, found);
    if (const auto socket = found->clientSocket())
        socket->readData(0);
}

void OLPowerPointSocketServer::socketDidDisconnect(const QString &key, const std::optional<OLError> &error)
{
    Q_UNUSED(error);
    OLPowerPointSocketClientPtr removed;
    std::optional<std::pair<QString, OLPowerPointSocketClientPtr>> next;
    bool waitingFull = false;
    {
        std::lock_guard lock(m_threadLock);
        removed = m_socketLookup.take(key);
        if (removed && !m_waiting.empty()) {
            next = std::move(m_waiting.front());
            m_waiting.pop_front();
            next->second->setServedAt(OLClock::nowSeconds());
            m_socketLookup.insert(next->first, next->second);
        }
        waitingFull = m_waiting.size() >= size_t(kMaximumWaitingConnections);
    }
    if (removed)
        removed->setMessageTimer(nullptr);
    if (next) {
        serve(next->first, next->second);
        // One place at a time goes to those still waiting.
        if (waitingConnectionCount() > 0)
            evictStaleConnection();
    }
    if (removed && !waitingFull)
        setAcceptingPaused(false);
}

void OLPowerPointSocketServer::setAcceptingPaused(bool paused)
{
    OLTcpServerPtr server;
    {
        std::lock_guard lock(m_mutex);
        server = m_serverSocket;
    }
    if (server)
        server->setAcceptingPaused(paused);
}
