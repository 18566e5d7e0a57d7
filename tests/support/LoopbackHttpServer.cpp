/*
 * Serves HTTP/1.1 on the loopback interface for client tests, recording each request and answering
 * with what the test's handler returns, including replies that are cut short, trickled or endless.
 * Sockets are set up and torn down through the run loop thread's sync(), and the handler is called
 * from the socket's read callback there. A plain connection goes straight to serve(), a TLS one
 * through serveTls() first; serve() splits the bytes into requests and respond() writes each
 * reply. The recorded lists are shared with the test's threads and guarded by one mutex.
 */
#include "support/LoopbackHttpServer.h"

#include "platform/OLRunLoopThread.h"

#include <QPointer>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <optional>

namespace {

// Hands each accepted socket descriptor to onIncoming when set, so that it can become a
// TLS socket.
class DescriptorServer : public QTcpServer {
public:
    using QTcpServer::QTcpServer;
    std::function<void(qintptr)> onIncoming;

protected:
    // A descriptor handed to onIncoming never becomes a pending connection, so the newConnection
    // loop finds nothing to serve twice.
    void incomingConnection(qintptr descriptor) override
    {
        if (onIncoming)
            onIncoming(descriptor);
        else
            QTcpServer::incomingConnection(descriptor);
    }
};

} // namespace

struct LoopbackHttpServer::Impl {
    Handler handler;
    QTcpServer *server = nullptr;
    std::optional<QSslConfiguration> tls;
    // Guards requests and negotiated, which the test reads while connections are still being
    // served.
    mutable std::mutex mutex;
    QList<Request> requests;
    QList<QByteArray> negotiated;

    // Everything is connected before the handshake starts, so no signal is missed. The socket is
    // the server's child and goes with it.
    void serveTls(qintptr descriptor)
    {
        auto *socket = new QSslSocket(server);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setSslConfiguration(*tls);
        QObject::connect(socket, &QSslSocket::encrypted, socket, [this, socket] {
            std::lock_guard lock(mutex);
            // One entry for each completed handshake, empty when no protocol was agreed on.
            negotiated << socket->sslConfiguration().nextNegotiatedProtocol();
        });
        QObject::connect(socket, &QSslSocket::sslErrors, socket, [socket] { socket->abort(); });
        serve(socket); // a TLS socket reads only what it decrypted
        socket->startServerEncryption();
    }

    void serve(QTcpSocket *socket)
    {
        // One buffer per connection, kept alive by the read callback, so a request may arrive in
        // any number of pieces.
        auto buffer = std::make_shared<QByteArray>();
        // Deleted later, not at once, because respond() can abort the socket while the read
        // callback is still using it.
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            // Several requests may have arrived together, so it goes on until the rest is
            // incomplete and then waits for more bytes.
            for (;;) {
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                QList<QByteArray> lines = buffer->left(end).split('\n');
                Request req;
                QList<QByteArray> first = lines.value(0).trimmed().split(' ');
                req.method = first.value(0);
                req.path = first.value(1);
                qsizetype length = 0;
                for (int i = 1; i < lines.size(); ++i) {
                    QByteArray line = lines[i].trimmed();
                    const qsizetype colon = line.indexOf(':');
                    if (colon <= 0)
                        continue;
                    QByteArray name = line.left(colon).trimmed();
                    QByteArray value = line.mid(colon + 1).trimmed();
                    req.headers.append({name, value});
                    if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                        length = value.toLongLong();
                }
                // With the blank line found at 40 and a Content-Length of 10, the request is whole
                // at 54 bytes. Without that header the body counts as empty.
                if (buffer->size() < end + 4 + length)
                    return;
                req.body = buffer->mid(end + 4, length);
                buffer->remove(0, end + 4 + length);
                {
                    // Recorded before the reply, so a client that has its answer finds the request
                    // in the list. The lock ends before the handler runs, which may therefore call
                    // requests() itself.
                    std::lock_guard lock(mutex);
                    requests << req;
                }
                respond(socket, handler(req));
            }
        });
    }

    // The first case that applies wins, in the order below: drop, truncate, endless, whole body,
    // timed pieces.
    void respond(QTcpSocket *socket, const Response &r)
    {
        if (r.dropConnection) {
            socket->abort();
            return;
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + " X\r\n";
        for (const auto &[k, v] : r.headers)
            head += k + ": " + v + "\r\n";
        if (r.endless)
            head += "Transfer-Encoding: chunked\r\n";
        else if (r.sendContentLength)
            head += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
        else
            head += "Connection: close\r\n";
        head += "\r\n";
        socket->write(head);
        // The head can announce 100 bytes while only 10 follow. Without the flush, abort() would
        // discard what is still waiting.
        if (r.truncateAfter >= 0) {
            socket->write(r.body.left(r.truncateAfter));
            socket->flush();
            socket->abort();
            return;
        }
        if (r.endless) {
            // A few chunks ahead of the client at any time, until it goes away.
            const QByteArray chunk = QByteArray::number(r.body.size(), 16) + "\r\n" + r.body + "\r\n";
            QPointer<QTcpSocket> guard(socket);
            // A TLS socket encrypts at once: what waits is the encrypted bytes.
            auto *tlsSocket = qobject_cast<QSslSocket *>(socket);
            auto pending = [guard, tlsSocket] { return guard->bytesToWrite() + (tlsSocket ? tlsSocket->encryptedBytesToWrite() : 0); };
            // Tops up what waits to four chunks: a 1000-byte body makes a 1007-byte chunk, so it
            // writes until at least 4028 bytes wait. The closing empty chunk is not sent.
            auto feed = [guard, chunk, pending] {
                while (guard && guard->state() == QAbstractSocket::ConnectedState && pending() < 4 * chunk.size())
                    guard->write(chunk);
            };
            QObject::connect(socket, &QTcpSocket::bytesWritten, socket, feed);
            if (tlsSocket)
                QObject::connect(tlsSocket, &QSslSocket::encryptedBytesWritten, socket, feed);
            feed();
            return;
        }
        if (r.chunkDelayMs <= 0) {
            socket->write(r.body);
            // Without a length the close marks the body's end; unlike abort(), this sends the
            // waiting bytes first.
            if (!r.sendContentLength)
                socket->disconnectFromHost();
            return;
        }
        auto offset = std::make_shared<qsizetype>(0);
        auto *timer = new QTimer(socket);
        QPointer<QTcpSocket> guard(socket);
        // The reply is captured by copy, as the original is gone when the timer fires. Ten bytes
        // in pieces of 4 go out as 4, 4 and 2; the fourth tick finds the offset at 12 and stops.
        QObject::connect(timer, &QTimer::timeout, socket, [guard, timer, offset, r] {
            if (!guard)
                return;
            if (*offset >= r.body.size()) {
                timer->stop();
                if (!r.sendContentLength)
                    guard->disconnectFromHost();
                return;
            }
            guard->write(r.body.mid(*offset, r.chunkSize));
            *offset += r.chunkSize;
        });
        timer->start(r.chunkDelayMs);
    }
};

// The first match wins, in any letter case; empty when absent.
QByteArray LoopbackHttpServer::Request::header(const QByteArray &name) const
{
    for (const auto &[k, v] : headers)
        if (k.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

LoopbackHttpServer::LoopbackHttpServer(Handler handler) : LoopbackHttpServer(std::move(handler), Tls{}) {}

LoopbackHttpServer::LoopbackHttpServer(Handler handler, const Tls &tls) : m_impl(std::make_shared<Impl>())
{
    m_impl->handler = std::move(handler);
    // A certificate is what turns TLS on; its key must be an elliptic-curve one.
    m_tls = !tls.certificatePem.isEmpty();
    if (m_tls) {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(QSslCertificate(tls.certificatePem));
        configuration.setPrivateKey(QSslKey(tls.keyPem, QSsl::Ec));
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        configuration.setAllowedNextProtocols(tls.offeredProtocols);
        m_impl->tls = configuration;
    }
    m_thread = OLRunLoopThread::create(QStringLiteral("LoopbackHttpServer"));
    auto impl = m_impl;
    quint16 port = 0;
    // The port is written by reference and read right after, so this has to wait for the lambda.
    m_thread->sync([&, impl] {
        auto *server = new DescriptorServer(m_thread->context());
        impl->server = server;
        if (impl->tls)
            server->onIncoming = [impl](qintptr descriptor) { impl->serveTls(descriptor); };
        QObject::connect(server, &QTcpServer::newConnection, server, [impl] {
            while (QTcpSocket *s = impl->server->nextPendingConnection())
                impl->serve(s);
        });
        // Port 0 lets the system choose a free one, so parallel tests do not collide.
        impl->server->listen(QHostAddress::LocalHost, 0);
        port = impl->server->serverPort();
    });
    m_port = port;
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    auto impl = m_impl;
    m_thread->sync([impl] {
        // Deletes the connections and their timers too, as children, before the thread stops.
        delete impl->server;
        impl->server = nullptr;
    });
    m_thread->stop();
}

// The path has to bring its own leading slash.
QString LoopbackHttpServer::url(const QString &path) const
{
    return QStringLiteral("%1://127.0.0.1:%2%3").arg(m_tls ? QStringLiteral("https") : QStringLiteral("http")).arg(m_port).arg(path);
}

QList<QByteArray> LoopbackHttpServer::negotiatedProtocols() const
{
    // Returns a copy taken under the lock, which later connections do not change.
    std::lock_guard lock(m_impl->mutex);
    return m_impl->negotiated;
}

QList<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->requests;
}
