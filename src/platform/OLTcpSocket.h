#pragma once

#include "platform/OLError.h"
#include "platform/OLQueue.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QTcpSocket;

// An asynchronous TCP connection. The QTcpSocket lives on the network thread; every
// event is posted to the event queue the socket was given, one at a time and in order
// for one socket, never on the network thread.
//
// Reading is by request: readData() asks for the next chunk; when bytes are there (or
// arrive) they are handed to dataRead with the request's tag, and nothing more is
// delivered until the next request; bytes still unread when the connection closes are
// delivered as one last read just before the close. A close made by disconnect() is
// reported through disconnected like any other close, exactly once.
class OLTcpSocket : public std::enable_shared_from_this<OLTcpSocket> {
public:
    struct Handlers {
        std::function<void()> connected;
        std::function<void(const QByteArray &data, long tag)> dataRead;
        // The write was handed to the system (not that the peer has read it).
        std::function<void(long tag)> dataWritten;
        // error is absent for an orderly close (ours or the peer's).
        std::function<void(const std::optional<OLError> &error)> disconnected;
    };

    static inline const QString errorDomain = QStringLiteral("OLTcpSocketErrorDomain");

    // A client socket; connectToHost() opens it.
    static std::shared_ptr<OLTcpSocket> create(const OLQueuePtr &eventQueue);
    ~OLTcpSocket();
    OLTcpSocket(const OLTcpSocket &) = delete;
    OLTcpSocket &operator=(const OLTcpSocket &) = delete;

    // Events that came before the handlers were set are delivered once they are.
    void setHandlers(Handlers handlers);
    // No further events reach the handlers; pending ones are dropped.
    void detach();

    void connectToHost(const QString &host, quint16 port);
    void readData(long tag);
    // Queued on the network thread; written in the order of the calls.
    void writeData(const QByteArray &data, long tag);
    // Sends what was written, then half-closes: bytes the peer still sends are dropped
    // until it closes its end too (or kCloseTimeoutMs passes), then the close is reported.
    void disconnect();
    // The most bytes held for reading; once they are there the socket stops reading
    // and the peer is held back by TCP, so a peer that never ends a frame cannot grow
    // memory. Reads deliver at most this much at a time.
    void setReadBufferLimit(qint64 bytes);
    static constexpr qint64 kDefaultReadBufferLimit = qint64(1) << 20;

    bool isConnected() const { return m_connected.load(); }
    // The peer's address text ("" when unknown) and port.
    QString connectedHost() const;
    quint16 connectedPort() const { return m_peerPort.load(); }

private:
    friend class OLTcpServer;
    // A close that cannot send what was written in this time is cut short.
    static constexpr int kCloseTimeoutMs = 5000;
    OLTcpSocket() = default;

    // Network thread: takes over an accepted socket.
    static std::shared_ptr<OLTcpSocket> adopt(QTcpSocket *socket, const OLQueuePtr &eventQueue);
    void attach(QTcpSocket *socket);
    void deliverPendingRead();
    void reportClosed(const std::optional<OLError> &error);
    void post(std::function<void(const Handlers &)> fn);
    void drain();

    OLQueuePtr m_queue;
    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_closedReported{false};
    std::atomic<quint16> m_peerPort{0};
    mutable std::mutex m_mutex;
    QString m_peerHost;
    std::shared_ptr<Handlers> m_handlers;
    bool m_detached = false;
    bool m_draining = false;
    std::deque<std::function<void(const Handlers &)>> m_events;

    // Network thread only.
    QTcpSocket *m_socket = nullptr;
    bool m_readPending = false;
    qint64 m_readBufferLimit = kDefaultReadBufferLimit;
    long m_readTag = 0;
    std::optional<OLError> m_lastError;
    std::shared_ptr<OLTcpSocket> m_closingSelf; // set while a close we asked for is under way
    bool m_halfClosing = false; // network thread: our close is waiting for the peer's
    bool m_shutDown = false; // network thread: our end of the stream was sent
};

using OLTcpSocketPtr = std::shared_ptr<OLTcpSocket>;
