#pragma once

#include "BVClikra/Clikra/IP/OLClikraClient.h"
#include "BVClikra/Clikra/IP/OLClikraClientDelegate.h"
#include "BVClikra/Clikra/IP/OLClikraServerDelegate.h"
#include "BVClikra/Clikra/Messages/Receiver/OLCKReceiver.h"
#include "BVClikra/Clikra/Messages/Status/OLCKControlStatus.h"
#include "BVDataObjects/Logger/OLLoggerProtocol.h"
#include "platform/OLNotificationCenter.h"
#include "platform/OLQueue.h"
#include "platform/OLTcpServer.h"

#include <QList>

#include <memory>
#include <mutex>

// The loopback listener that the clicker helper connects to. One connection at a time;
// it tells the helper which hosted session to join, keeps the helper's last control
// status and reports connection, loss and session errors to the controller.
//
// Accepting and every connection event run on the listener's concurrent queue; start,
// stop and the queries run on the caller's thread. The connection and the status are
// exchanged under one lock, which is never held while calling out.
class OLClikraServer : public OLClikraClientDelegate, public std::enable_shared_from_this<OLClikraServer> {
public:
    // Pause after the helper's connection request before it is told the session.
    static constexpr double kJoinDelay = 1.0;

    static std::shared_ptr<OLClikraServer> create();
    ~OLClikraServer() override;

    std::shared_ptr<OLLoggerProtocol> logger() const;
    void setLogger(std::shared_ptr<OLLoggerProtocol> logger);
    std::shared_ptr<OLClikraServerDelegate> delegate() const;
    void setDelegate(std::weak_ptr<OLClikraServerDelegate> delegate);

    // Port 1 to 65535 on 127.0.0.1; a running listener is stopped first.
    bool startServer(qint64 port);
    void stopServer();
    bool isListening() const;
    // The port listened on, 0 when stopped.
    quint16 listeningPort() const;
    bool hasConnectedClient() const;
    OLClikraClientPtr connectedClient() const;

    void joinSession(const QString &sessionId);
    QList<OLCKReceiver> receivers() const;
    void setChannel(qint64 channel, const OLCKReceiver &receiver);
    OLControlErrorCode lastErrorCode() const;

    // The socket's accept callback.
    void socketDidAcceptNewSocket(const OLTcpSocketPtr &socket);

    // OLClikraClientDelegate
    void connectionAccepted() override;
    void clientDisconnected(const std::shared_ptr<OLClikraClient> &client) override;
    void receivedControlStatus(const OLCKControlStatusPtr &controlStatus) override;

    // Observer of "OLMobileResponsesConnected".
    void notificationCallback(const OLNotification &notification);

private:
    OLClikraServer() = default;
    void log(const QString &message, OLLogLevel level) const;
    static bool mobileResponsesConnected();

    mutable std::mutex m_mutex;
    std::shared_ptr<OLLoggerProtocol> m_logger;
    std::weak_ptr<OLClikraServerDelegate> m_delegate;
    OLTcpServerPtr m_serverSocket;
    OLClikraClientPtr m_connectedClient;
    OLCKControlStatusPtr m_controlStatus;
    OLQueuePtr m_serverQueue;
    OLObserverGuard m_observer; // caller's thread only (start and stop)
};

using OLClikraServerPtr = std::shared_ptr<OLClikraServer>;
