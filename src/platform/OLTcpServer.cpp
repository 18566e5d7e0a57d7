/*
 * Runs a QTcpServer on the network thread and passes its connections to a handler on an event
 * queue. listen() builds the Qt server there and waits for the outcome. From then on Qt's
 * newConnection signal, or the end of a pause, runs acceptPending(), which wraps each socket and
 * queues the handler call. The handlers are shared between threads under m_mutex.
 */
#include "platform/OLTcpServer.h"

#include "platform/OLNetwork.h"
#include "platform/OLSemaphore.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

std::shared_ptr<OLTcpServer> OLTcpServer::create(const OLQueuePtr &eventQueue)
{
    std::shared_ptr<OLTcpServer> s(new OLTcpServer);
    s->m_queue = eventQueue ? eventQueue : OLQueue::global();
    return s;
}

OLTcpServer::~OLTcpServer()
{
    if (QTcpServer *server = m_server) {
        m_server = nullptr;
        // Captures the Qt server itself, since this object is gone by the time the work runs.
        OLNetwork::shared().runOnNetworkThread([server] {
            QObject::disconnect(server, nullptr, nullptr, nullptr);
            server->close();
            server->deleteLater();
        });
    }
}

void OLTcpServer::setHandlers(Handlers handlers)
{
    std::lock_guard lock(m_mutex);
    // Detaching is final: handlers set afterwards are ignored. Replacing the shared pointer lets a
    // delivery that already copied the old one finish with it.
    if (!m_detached)
        m_handlers = std::make_shared<Handlers>(std::move(handlers));
}

void OLTcpServer::detach()
{
    std::lock_guard lock(m_mutex);
    m_detached = true;
    m_handlers.reset();
}

std::optional<OLError> OLTcpServer::listen(const QString &host, quint16 port)
{
    if (m_listening.load())
        return OLError(errorDomain, AlreadyListening, QStringLiteral("The socket is already listening"));
    QHostAddress address;
    // Only a numeric address parses here; a name such as "localhost" is not looked up and gives
    // ListenFailed.
    if (!address.setAddress(host))
        return OLError(errorDomain, ListenFailed, QStringLiteral("Invalid address: %1").arg(host));

    struct Result {
        OLSemaphore done{0};
        std::optional<OLError> error = OLError(errorDomain, NetworkStopped, QStringLiteral("The network layer has stopped"));
    };
    // Shared with the network thread, so work that runs after the wait below has timed out still
    // has somewhere to write.
    auto result = std::make_shared<Result>();
    auto self = shared_from_this();
    const int backlog = m_listenBacklogSize.load();
    OLNetwork::shared().runOnNetworkThread([self, result, address, port, backlog] {
        auto *server = new QTcpServer(OLNetwork::shared().context());
        if (backlog > 0)
            server->setListenBacklogSize(backlog);
        // A strong pointer would let the Qt server's own connection keep this object alive, and
        // the destructor could not run before close().
        std::weak_ptr<OLTcpServer> weak = self;
        QObject::connect(server, &QTcpServer::newConnection, server, [weak, server] { acceptPending(weak, server); });
        if (server->listen(address, port)) {
            self->m_server = server;
            // With port 0 this is the port the system chose. It is stored before m_listening, so a
            // thread that sees isListening() true can read it.
            self->m_port = server->serverPort();
            self->m_listening = true;
            result->error.reset();
        } else {
            result->error = OLError(errorDomain, ListenFailed, server->errorString());
            delete server;
        }
        result->done.signal();
    });
    // The network thread drops work after shutdown: do not wait for ever then.
    if (!result->done.wait(10.0))
        return OLError(errorDomain, NetworkStopped, QStringLiteral("The network layer did not answer"));
    return result->error;
}

void OLTcpServer::acceptPending(const std::weak_ptr<OLTcpServer> &weak, QTcpServer *server)
{
    // Loops until Qt holds no more, because connections left during a pause raise no second
    // signal.
    for (;;) {
        auto s = weak.lock();
        // Connections left with Qt stop it accepting once it holds its maximum; the rest
        // wait in the system's queue.
        if (s && s->m_acceptingPaused.load())
            return;
        QTcpSocket *socket = server->nextPendingConnection();
        if (!socket)
            return;
        std::shared_ptr<Handlers> handlers;
        if (s) {
            std::lock_guard lock(s->m_mutex);
            handlers = s->m_handlers;
        }
        // With the owner gone or detached, the connection is dropped at once and the loop goes on
        // to the next.
        if (!s || !handlers) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        OLTcpSocketPtr accepted = OLTcpSocket::adopt(socket, s->m_queue);
        std::weak_ptr<OLTcpServer> weakServer = s;
        s->m_queue->async([weakServer, accepted] {
            // Looked up again here, as detach() or setHandlers() may have run while the call was
            // queued. The lock is released before the handler runs, so it may call either of them.
            std::shared_ptr<Handlers> h;
            if (auto srv = weakServer.lock()) {
                std::lock_guard lock(srv->m_mutex);
                h = srv->m_handlers;
            }
            if (h && h->accepted)
                h->accepted(accepted);
            else
                accepted->disconnect();
        });
    }
}

void OLTcpServer::setAcceptingPaused(bool paused)
{
    // Goes on only when the flag changes from true to false; repeated calls and pausing itself
    // need no work.
    if (m_acceptingPaused.exchange(paused) == paused || paused)
        return;
    std::weak_ptr<OLTcpServer> weak = weak_from_this();
    OLNetwork::shared().runOnNetworkThread([weak] {
        if (auto self = weak.lock())
            if (QTcpServer *server = self->m_server)
                acceptPending(weak, server);
    });
}

void OLTcpServer::close()
{
    // The exchange lets one of several callers do the closing, and isListening() turns false
    // before the Qt server has closed.
    if (!m_listening.exchange(false))
        return;
    auto self = shared_from_this();
    OLNetwork::shared().runOnNetworkThread([self] {
        if (QTcpServer *server = self->m_server) {
            self->m_server = nullptr;
            QObject::disconnect(server, nullptr, nullptr, nullptr);
            server->close();
            server->deleteLater();
        }
    });
}
