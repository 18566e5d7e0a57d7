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
    if (!address.setAddress(host))
        return OLError(errorDomain, ListenFailed, QStringLiteral("Invalid address: %1").arg(host));

    struct Result {
        OLSemaphore done{0};
        std::optional<OLError> error = OLError(errorDomain, NetworkStopped, QStringLiteral("The network layer has stopped"));
    };
    auto result = std::make_shared<Result>();
    auto self = shared_from_this();
    OLNetwork::shared().runOnNetworkThread([self, result, address, port] {
        auto *server = new QTcpServer(OLNetwork::shared().context());
        std::weak_ptr<OLTcpServer> weak = self;
        QObject::connect(server, &QTcpServer::newConnection, server, [weak, server] {
            while (QTcpSocket *socket = server->nextPendingConnection()) {
                auto s = weak.lock();
                std::shared_ptr<Handlers> handlers;
                if (s) {
                    std::lock_guard lock(s->m_mutex);
                    handlers = s->m_handlers;
                }
                if (!s || !handlers) {
                    socket->abort();
                    socket->deleteLater();
                    continue;
                }
                OLTcpSocketPtr accepted = OLTcpSocket::adopt(socket, s->m_queue);
                std::weak_ptr<OLTcpServer> weakServer = s;
                s->m_queue->async([weakServer, accepted] {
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
        });
        if (server->listen(address, port)) {
            self->m_server = server;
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

void OLTcpServer::close()
{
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
