#pragma once

#include "BVDataObjects/Logger/OLLoggerProtocol.h"
#include "PowerPointSetup/OLPowerPointSocketClient.h"
#include "PowerPointSetup/OLPowerPointSocketServerDelegate.h"
#include "platform/OLQueue.h"
#include "platform/OLTcpServer.h"

#include <QHash>
#include <QString>

#include <deque>
#include <memory>
#include <mutex>

// The add-in's TCP channel: listens on 127.0.0.1 and hands each framed message
// (0x02, decimal ID, "_", payload, 0x03) to the delegate. Every socket event runs on a
// concurrent queue, so two connections' messages can be handled at the same time.
//
// A connection is closed after the first read that completes a frame, when it has not
// completed one within kMessageTimeout of waiting for bytes (however it trickles), or
// when an unfinished frame outgrows the parser's bound. At most kMaximumConnections are
// read at a time; the ones accepted beyond wait unread for a place, and while any waits,
// a connection read kCrowdedTimeout ago without a whole message (four times that when
// nothing of it was read) gives its place up, so idle peers cannot hold the add-in's
// messages back. With kMaximumWaitingConnections waiting no more are accepted (peers
// wait in the system's queue); those the system handed over meanwhile wait too.
class OLPowerPointSocketServer : public std::enable_shared_from_this<OLPowerPointSocketServer> {
public:
    // Counted only while waiting for bytes: a handler that runs long does not close its
    // connection.
    static constexpr double kMessageTimeout = 5.0;
    // The add-in writes a whole frame at once, well within this.
    static constexpr double kCrowdedTimeout = 0.25;
    static constexpr int kMaximumConnections = 64;
    static constexpr int kMaximumWaitingConnections = 192;
    // What one read may take; the parser keeps an unfinished frame across reads.
    static constexpr qint64 kReadChunkSize = 64 * 1024;
    // Each message comes on a connection of its own: bursts of connects must not
    // overflow the system's accept queue, whose dropped attempts wait a second.
    static constexpr int kListenBacklog = 1024;

    // Stopped; the logger is the shared one.
    static std::shared_ptr<OLPowerPointSocketServer> create();
    virtual ~OLPowerPointSocketServer();
    OLPowerPointSocketServer(const OLPowerPointSocketServer &) = delete;
    OLPowerPointSocketServer &operator=(const OLPowerPointSocketServer &) = delete;

    std::shared_ptr<OLPowerPointSocketServerDelegate> delegate() const;
    // Connections take the delegate that is set when they are accepted.
    void setDelegate(std::weak_ptr<OLPowerPointSocketServerDelegate> delegate);
    std::shared_ptr<OLLoggerProtocol> logger() const;
    void setLogger(std::shared_ptr<OLLoggerProtocol> logger);
    OLQueuePtr serverQueue() const { return m_serverQueue; }

    // (Re)starts listening on 127.0.0.1; port 0 picks a free one. A running listener is
    // stopped first; open connections stay. True when listening.
    virtual bool startServer(qint64 port);
    // Stops listening; open connections and their entries stay.
    virtual void stopServer();
    bool isListening() const;
    // The port listened on, 0 when stopped.
    quint16 listeningPort() const;
    // Connections being read, and those waiting for a place.
    int connectionCount() const;
    int waitingConnectionCount() const;

    // Socket callbacks, on serverQueue().
    void socketDidAcceptNewSocket(const OLTcpSocketPtr &socket);
    void socketDidRead(const QString &key, const QByteArray &data, long tag);
    void socketDidDisconnect(const QString &key, const std::optional<OLError> &error);

private:
    OLPowerPointSocketServer();
    OLPowerPointSocketClientPtr client(const QString &key) const;
    // Gives the connection its handlers and its first read.
    void serve(const QString &key, const OLPowerPointSocketClientPtr &client);
    void setAcceptingPaused(bool paused);
    // Times the connection's next check: the crowded mark first, then its deadline.
    void armMessageTimer(const QString &key, const OLPowerPointSocketClientPtr &client);
    void messageTimerFired(const QString &key, const OLPowerPointSocketClientPtr &client);
    // Closes the connection read longest without a whole message, once past the crowded
    // mark; false when there is none.
    bool evictStaleConnection();
    void log(const QString &message, const QString &component, OLLogLevel level) const;

    mutable std::mutex m_mutex; // guards the delegate, the logger and the listener
    std::weak_ptr<OLPowerPointSocketServerDelegate> m_delegate;
    std::shared_ptr<OLLoggerProtocol> m_logger;
    OLTcpServerPtr m_serverSocket;
    const OLQueuePtr m_serverQueue;

    // Guards socketLookup and the waiting connections, held for one insert, look-up or
    // removal.
    mutable std::mutex m_threadLock;
    QHash<QString, OLPowerPointSocketClientPtr> m_socketLookup;
    std::deque<std::pair<QString, OLPowerPointSocketClientPtr>> m_waiting;
};

using OLPowerPointSocketServerPtr = std::shared_ptr<OLPowerPointSocketServer>;
