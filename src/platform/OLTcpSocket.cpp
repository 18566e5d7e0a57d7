#include "platform/OLTcpSocket.h"

#include "platform/OLNetwork.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

std::shared_ptr<OLTcpSocket> OLTcpSocket::create(const OLQueuePtr &eventQueue)
{
    std::shared_ptr<OLTcpSocket> s(new OLTcpSocket);
    s->m_queue = eventQueue ? eventQueue : OLQueue::global();
    return s;
}

std::shared_ptr<OLTcpSocket> OLTcpSocket::adopt(QTcpSocket *socket, const OLQueuePtr &eventQueue)
{
    auto s = create(eventQueue);
    socket->setParent(OLNetwork::shared().context());
    {
        std::lock_guard lock(s->m_mutex);
        s->m_peerHost = socket->peerAddress().isNull() ? QString() : socket->peerAddress().toString();
    }
    s->m_peerPort = socket->peerPort();
    s->m_connected = socket->state() == QAbstractSocket::ConnectedState;
    s->attach(socket);
    if (socket->state() != QAbstractSocket::ConnectedState)
        s->reportClosed(std::nullopt); // the peer left before we took it over
    return s;
}

OLTcpSocket::~OLTcpSocket()
{
    if (QTcpSocket *socket = m_socket) {
        m_socket = nullptr;
        OLNetwork::shared().runOnNetworkThread([socket] {
            QObject::disconnect(socket, nullptr, nullptr, nullptr);
            socket->abort();
            socket->deleteLater();
        });
    }
}

void OLTcpSocket::setHandlers(Handlers handlers)
{
    bool schedule = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_detached)
            return;
        m_handlers = std::make_shared<Handlers>(std::move(handlers));
        schedule = !m_events.empty() && !m_draining;
        if (schedule)
            m_draining = true;
    }
    if (schedule) {
        // Holds the socket until its events are out, also when its owner let go of it
        // (a close that the owner asked for is still reported).
        m_queue->async([self = shared_from_this()] { self->drain(); });
    }
}

void OLTcpSocket::detach()
{
    std::lock_guard lock(m_mutex);
    m_detached = true;
    m_handlers.reset();
    m_events.clear();
}

QString OLTcpSocket::connectedHost() const
{
    std::lock_guard lock(m_mutex);
    return m_peerHost;
}

void OLTcpSocket::post(std::function<void(const Handlers &)> fn)
{
    bool schedule = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_detached)
            return;
        m_events.push_back(std::move(fn));
        schedule = m_handlers && !m_draining;
        if (schedule)
            m_draining = true;
    }
    if (schedule) {
        // Holds the socket until its events are out, also when its owner let go of it
        // (a close that the owner asked for is still reported).
        m_queue->async([self = shared_from_this()] { self->drain(); });
    }
}

// Runs this socket's events one after the other, so a concurrent event queue still
// sees them in the order they happened.
void OLTcpSocket::drain()
{
    for (;;) {
        std::function<void(const Handlers &)> fn;
        std::shared_ptr<Handlers> handlers;
        {
            std::lock_guard lock(m_mutex);
            if (m_detached || !m_handlers || m_events.empty()) {
                m_draining = false;
                return;
            }
            fn = std::move(m_events.front());
            m_events.pop_front();
            handlers = m_handlers;
        }
        fn(*handlers);
    }
}

void OLTcpSocket::attach(QTcpSocket *socket)
{
    m_socket = socket;
    socket->setReadBufferSize(m_readBufferLimit);
    std::weak_ptr<OLTcpSocket> weak = weak_from_this();
    QObject::connect(socket, &QTcpSocket::connected, socket, [weak, socket] {
        auto self = weak.lock();
        if (!self)
            return;
        {
            std::lock_guard lock(self->m_mutex);
            self->m_peerHost = socket->peerAddress().toString();
        }
        self->m_peerPort = socket->peerPort();
        self->m_connected = true;
        self->post([](const Handlers &h) {
            if (h.connected)
                h.connected();
        });
    });
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [weak] {
        if (auto self = weak.lock())
            self->deliverPendingRead();
    });
    QObject::connect(socket, &QTcpSocket::errorOccurred, socket, [weak, socket](QAbstractSocket::SocketError error) {
        auto self = weak.lock();
        if (!self)
            return;
        if (error != QAbstractSocket::RemoteHostClosedError)
            self->m_lastError = OLError(errorDomain, int(error), socket->errorString());
        if (socket->state() == QAbstractSocket::UnconnectedState) {
            self->deliverPendingRead();
            self->reportClosed(self->m_lastError);
        }
    });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        self->deliverPendingRead();
        self->reportClosed(self->m_lastError);
    });
}

void OLTcpSocket::deliverPendingRead()
{
    if (m_halfClosing) {
        if (m_socket)
            m_socket->readAll();
        return;
    }
    if (!m_readPending || !m_socket || m_socket->bytesAvailable() <= 0)
        return;
    const QByteArray data = m_socket->readAll();
    if (data.isEmpty())
        return;
    m_readPending = false;
    const long tag = m_readTag;
    post([data, tag](const Handlers &h) {
        if (h.dataRead)
            h.dataRead(data, tag);
    });
}

void OLTcpSocket::reportClosed(const std::optional<OLError> &error)
{
    if (m_closedReported.exchange(true))
        return;
    // What the peer sent before it closed is not lost for want of a read request: it
    // goes out as one last read, ahead of the close.
    if (m_socket && m_socket->bytesAvailable() > 0 && !m_halfClosing) {
        const QByteArray rest = m_socket->readAll();
        const long tag = m_readTag;
        if (!rest.isEmpty())
            post([rest, tag](const Handlers &h) {
                if (h.dataRead)
                    h.dataRead(rest, tag);
            });
    }
    m_connected = false;
    m_readPending = false;
    post([error](const Handlers &h) {
        if (h.disconnected)
            h.disconnected(error);
    });
    // The posted event holds the socket from here on.
    auto keep = std::move(m_closingSelf);
}

void OLTcpSocket::connectToHost(const QString &host, quint16 port)
{
    auto self = shared_from_this();
    OLNetwork::shared().runOnNetworkThread([self, host, port] {
        if (self->m_socket || self->m_closedReported.load())
            return;
        auto *socket = new QTcpSocket(OLNetwork::shared().context());
        self->attach(socket);
        socket->connectToHost(host, port);
    });
}

void OLTcpSocket::readData(long tag)
{
    auto self = shared_from_this();
    OLNetwork::shared().runOnNetworkThread([self, tag] {
        if (self->m_closedReported.load())
            return;
        self->m_readPending = true;
        self->m_readTag = tag;
        self->deliverPendingRead();
    });
}

void OLTcpSocket::setReadBufferLimit(qint64 bytes)
{
    if (bytes <= 0)
        return;
    auto self = shared_from_this();
    OLNetwork::shared().runOnNetworkThread([self, bytes] {
        self->m_readBufferLimit = bytes;
        if (self->m_socket)
            self->m_socket->setReadBufferSize(bytes);
    });
}

void OLTcpSocket::writeData(const QByteArray &data, long tag)
{
    auto self = shared_from_this();
    OLNetwork::shared().runOnNetworkThread([self, data, tag] {
        QTcpSocket *socket = self->m_socket;
        if (!socket || socket->state() != QAbstractSocket::ConnectedState)
            return;
        if (socket->write(data) != data.size())
            return;
        self->post([tag](const Handlers &h) {
            if (h.dataWritten)
                h.dataWritten(tag);
        });
    });
}

void OLTcpSocket::disconnect()
{
    m_connected = false;
    auto self = shared_from_this();
    OLNetwork::shared().runOnNetworkThread([self] {
        QTcpSocket *socket = self->m_socket;
        if (!socket || socket->state() == QAbstractSocket::UnconnectedState) {
            self->reportClosed(std::nullopt);
            return;
        }
        // A half-close: what was written goes out, then our end of the stream. What the
        // peer still sends (acknowledgements of our last frames) is read and dropped
        // until it closes too, so that our close never resets a connection whose last
        // bytes the peer has not read yet. The socket keeps itself until it is closed,
        // so the close is reported even when nobody holds it.
        self->m_halfClosing = true;
        self->m_readPending = false;
        socket->readAll();
        std::weak_ptr<OLTcpSocket> weakSelf = self;
        auto shutDownWhenWritten = [weakSelf, socket] {
            auto s = weakSelf.lock();
            if (!s || s->m_shutDown || socket->bytesToWrite() > 0 || socket->state() != QAbstractSocket::ConnectedState)
                return;
            s->m_shutDown = true;
            if (::shutdown(int(socket->socketDescriptor()), SHUT_WR) != 0)
                socket->disconnectFromHost();
        };
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, shutDownWhenWritten);
        socket->flush();
        shutDownWhenWritten();
        if (socket->state() == QAbstractSocket::UnconnectedState) {
            self->reportClosed(std::nullopt);
            return;
        }
        self->m_closingSelf = self;
        std::weak_ptr<OLTcpSocket> weak = self;
        QTimer::singleShot(kCloseTimeoutMs, socket, [weak, socket] {
            auto s = weak.lock();
            if (!s || s->m_closedReported.load())
                return;
            socket->abort();
            s->reportClosed(std::nullopt);
        });
    });
}
