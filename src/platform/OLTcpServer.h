#pragma once

#include "platform/OLError.h"
#include "platform/OLQueue.h"
#include "platform/OLTcpSocket.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QTcpServer;

// A listening TCP socket. The QTcpServer lives on the network thread; each accepted
// connection is handed, as an OLTcpSocket that reports on the same event queue, to the
// accepted handler on that queue. The accepted socket holds its events until the
// handler (or whoever takes it) sets its handlers.
class OLTcpServer : public std::enable_shared_from_this<OLTcpServer> {
public:
    struct Handlers {
        std::function<void(const OLTcpSocketPtr &socket)> accepted;
    };

    static inline const QString errorDomain = QStringLiteral("OLTcpServerErrorDomain");
    enum ErrorCode { AlreadyListening = 1, ListenFailed = 2, NetworkStopped = 3 };

    static std::shared_ptr<OLTcpServer> create(const OLQueuePtr &eventQueue);
    ~OLTcpServer();
    OLTcpServer(const OLTcpServer &) = delete;
    OLTcpServer &operator=(const OLTcpServer &) = delete;

    void setHandlers(Handlers handlers);
    // No further connections reach the handler; ones that arrive are closed.
    void detach();

    // Connections the system queues for accepting (Qt's default: 50). Peers that connect
    // faster than a burst is accepted have their attempt dropped and retried a second
    // later once the queue is full. Takes effect at the next listen().
    void setListenBacklogSize(int size) { m_listenBacklogSize.store(size); }

    // While paused, new connections are left in the system's queue (and once that is
    // full, to the peers' retries) instead of being accepted: a busy owner holds peers
    // back rather than refusing them. Any thread.
    void setAcceptingPaused(bool paused);

    // Listens on host ("127.0.0.1", "::1", ...); port 0 picks a free port. Waits for
    // the network thread (never for a peer). The error's description is Qt's text.
    std::optional<OLError> listen(const QString &host, quint16 port);
    bool isListening() const { return m_listening.load(); }
    quint16 port() const { return m_port.load(); }
    // Stops listening; connections already accepted stay open.
    void close();

private:
    OLTcpServer() = default;
    // Network thread: hands every connection Qt holds to the accepted handler.
    static void acceptPending(const std::weak_ptr<OLTcpServer> &weak, QTcpServer *server);

    OLQueuePtr m_queue;
    std::mutex m_mutex;
    std::shared_ptr<Handlers> m_handlers;
    bool m_detached = false;
    std::atomic<bool> m_listening{false};
    std::atomic<quint16> m_port{0};
    std::atomic<int> m_listenBacklogSize{0}; // 0: Qt's default
    std::atomic<bool> m_acceptingPaused{false};
    QTcpServer *m_server = nullptr; // network thread only
};

using OLTcpServerPtr = std::shared_ptr<OLTcpServer>;
