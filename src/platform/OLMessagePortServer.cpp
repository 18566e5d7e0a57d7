#include "platform/OLMessagePortServer.h"

#include "platform/OLClock.h"
#include "platform/OLMessagePortWire.h"
#include "platform/OLRunLoopThread.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QStringDecoder>
#include <QTimer>

#include <algorithm>

namespace {
int receiveTimeoutMs() { return std::max(1, int(OLClock::scaled(OLMessagePortWire::kReceiveTimeoutSeconds) * 1000.0)); }

// Reads one connection's requests; owned by (and living on the thread of) its socket.
void serveConnection(QLocalSocket *socket, const OLMessagePortServer::Handler &handler,
                     const OLMessagePortServer::MissingDataHandler &missingData)
{
    auto buffer = std::make_shared<QByteArray>();
    auto *timer = new QTimer(socket);
    timer->setSingleShot(true);
    timer->setInterval(receiveTimeoutMs());

    auto drop = [socket, buffer] {
        buffer->clear();
        socket->abort();
        socket->deleteLater();
    };
    // What is left when the connection ends: a request whose header came without its data.
    auto reportUnfinished = [buffer, missingData] {
        if (!missingData || buffer->isEmpty())
            return;
        const auto result = OLMessagePortWire::decodeRequest(std::string_view(buffer->constData(), size_t(buffer->size())));
        buffer->clear();
        if (result.status == OLMessagePortWire::DecodeStatus::Incomplete && result.hasHeader) {
            try {
                missingData(result.messageID);
            } catch (...) {
            }
        }
    };
    QObject::connect(timer, &QTimer::timeout, socket, [reportUnfinished, drop] {
        reportUnfinished();
        drop();
    });

    auto drain = [socket, buffer, timer, handler, drop] {
        buffer->append(socket->readAll());
        for (;;) {
            const auto result = OLMessagePortWire::decodeRequest(std::string_view(buffer->constData(), size_t(buffer->size())));
            if (result.status == OLMessagePortWire::DecodeStatus::TooLarge) {
                drop();
                return;
            }
            if (result.status == OLMessagePortWire::DecodeStatus::Incomplete)
                return;
            const QByteArray data(result.payload.data(), qsizetype(result.payload.size()));
            const qint64 messageID = result.messageID;
            buffer->remove(0, qsizetype(result.consumed));
            timer->start(); // the next request gets a full time-out of its own
            if (handler) {
                try {
                    handler(messageID, data);
                } catch (...) {
                    // A failing handler must not take the port thread down.
                }
            }
        }
    };
    QObject::connect(socket, &QLocalSocket::readyRead, socket, drain);
    QObject::connect(socket, &QLocalSocket::disconnected, socket, [socket, drain, reportUnfinished] {
        if (socket->bytesAvailable() > 0)
            drain();
        reportUnfinished();
        socket->deleteLater();
    });
    timer->start();
    if (socket->bytesAvailable() > 0)
        drain();
}
} // namespace

std::shared_ptr<OLMessagePortServer> OLMessagePortServer::create(const QString &portName, Handler handler,
                                                                 MissingDataHandler missingData)
{
    return std::shared_ptr<OLMessagePortServer>(new OLMessagePortServer(portName, std::move(handler), std::move(missingData)));
}

OLMessagePortServer::OLMessagePortServer(const QString &portName, Handler handler, MissingDataHandler missingData)
    : m_portName(portName), m_handler(std::move(handler)), m_missingData(std::move(missingData))
{}

OLMessagePortServer::~OLMessagePortServer() { stop(); }

QString OLMessagePortServer::socketPath() const
{
    auto path = OLMessagePortWire::socketPath(m_portName.toStdString(), false);
    return path ? QString::fromStdString(*path) : QString();
}

QString OLMessagePortServer::lastError() const
{
    std::lock_guard lock(m_mutex);
    return m_lastError;
}

bool OLMessagePortServer::start()
{
    std::lock_guard lock(m_mutex);
    if (m_listening.load())
        return true;
    const auto path = OLMessagePortWire::socketPath(m_portName.toStdString(), true);
    if (!path) {
        m_lastError = QStringLiteral("No private folder for the message port socket");
        return false;
    }
    if (!m_thread)
        m_thread = OLRunLoopThread::create(m_portName);

    const QString fullPath = QString::fromStdString(*path);
    bool ok = false;
    QString error;
    m_thread->sync([&] {
        // A socket file left by an earlier run would make listen() fail.
        QLocalServer::removeServer(fullPath);
        auto *server = new QLocalServer(m_thread->context());
        server->setSocketOptions(QLocalServer::UserAccessOption);
        if (!server->listen(fullPath)) {
            error = server->errorString();
            delete server;
            return;
        }
        m_server = server;
        acceptConnections();
        ok = true;
    });
    m_lastError = ok ? QString() : (error.isEmpty() ? QStringLiteral("The message port thread is not running") : error);
    m_listening.store(ok);
    return ok;
}

void OLMessagePortServer::acceptConnections()
{
    QLocalServer *server = m_server.data();
    // The connections never reach back into this object.
    const Handler handler = m_handler;
    const MissingDataHandler missingData = m_missingData;
    QObject::connect(server, &QLocalServer::newConnection, server, [server, handler, missingData] {
        while (QLocalSocket *socket = server->nextPendingConnection())
            serveConnection(socket, handler, missingData);
    });
}

void OLMessagePortServer::stop()
{
    std::shared_ptr<OLRunLoopThread> thread;
    QLocalServer *server = nullptr;
    {
        // Released before waiting for the thread: its handler may be calling in here.
        std::lock_guard lock(m_mutex);
        m_listening.store(false);
        thread = std::move(m_thread);
        server = m_server.data();
        m_server = nullptr;
    }
    if (!thread)
        return;
    if (!server) {
        // Never listened, or the thread already ended and took the server with it.
    } else if (thread->isCurrent()) {
        // Called from the handler: the connection being served is still on the stack.
        server->close();
        server->deleteLater();
    } else {
        // Closing removes the socket file; the connections are the server's children.
        thread->sync([server] { delete server; });
    }
    thread->stop();
}

std::optional<QString> OLMessagePortServer::textFromData(const QByteArray &data)
{
    // Keep a leading byte-order mark: the payload is passed on as it was sent.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(data);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}
