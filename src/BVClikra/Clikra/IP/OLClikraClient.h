#pragma once

#include "BVClikra/Clikra/IP/OLCKIPMessageACKHandler.h"
#include "BVClikra/Clikra/IP/OLCKIPMessageDataParser.h"
#include "BVClikra/Clikra/IP/OLClikraClientDelegate.h"
#include "BVClikra/Clikra/Messages/Connection/OLCKConnectionRequest.h"
#include "BVDataObjects/Logger/OLLoggerProtocol.h"
#include "platform/OLQueue.h"
#include "platform/OLTcpSocket.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

class OLRunLoopThread;

// The application's side of one TCP connection opened by the clicker helper: frames
// in and out, acknowledgements, resends of unacknowledged control messages every
// second, a KEEP_ALIVE after 20 s without a frame, and the close.
//
// Socket events arrive on the listener's queue, one at a time (the next read is asked
// for only after a read was handled); frames go out from a concurrent send queue; the
// message timer runs on a dedicated thread from the first CONNECTION_REQUEST until the
// connection closes.
class OLClikraClient : public std::enable_shared_from_this<OLClikraClient> {
public:
    static constexpr double kKeepAliveInterval = 20.0;
    static constexpr double kTimerInterval = 1.0;
    static constexpr qint64 kMaximumPacketId = 65535;

    // Takes over the accepted socket and starts reading at once; the delegate and the
    // logger are in place before the first frame can be handled.
    static std::shared_ptr<OLClikraClient> create(const OLTcpSocketPtr &socket,
                                                  std::weak_ptr<OLClikraClientDelegate> delegate = {},
                                                  std::shared_ptr<OLLoggerProtocol> logger = {});
    ~OLClikraClient();
    OLClikraClient(const OLClikraClient &) = delete;
    OLClikraClient &operator=(const OLClikraClient &) = delete;

    std::shared_ptr<OLClikraClientDelegate> delegate() const;
    void setDelegate(std::weak_ptr<OLClikraClientDelegate> delegate);
    void setLogger(std::shared_ptr<OLLoggerProtocol> logger);

    // Gives the next packet ID and hands the frame to the send queue; returns at once.
    // Nothing is written before the helper's CONNECTION_REQUEST: until then the frame
    // waits in the table and goes out with the first resend.
    void sendControlMessage(const OLCKControlMessagePtr &message);
    // DISCONNECT, then the socket is closed, the timer stopped and the table emptied.
    void disconnect();

    // Socket callbacks.
    void socketDidRead(const QByteArray &data, long tag);
    void socketDidDisconnect(const std::optional<OLError> &error);
    // One tick of the message timer of the given generation.
    void timerFired(quint64 timerGeneration);
    void startMessageTimer();

    qint64 packetId() const { return m_packetId.load(); }
    std::optional<double> lastMessageReceiveDate() const;
    std::shared_ptr<OLCKConnectionRequest> connectionRequest() const;
    bool isTimerRunning() const;
    const OLCKIPMessageACKHandler &ackHandler() const { return m_ackHandler; }

    // Test hook: the packet ID given out last (the next frame gets the one after it).
    void setPacketIdForTesting(qint64 packetId) { m_packetId.store(packetId); }

private:
    struct MessageTimer;
    OLClikraClient() = default;

    qint64 nextPacketId();
    void handleMessage(const OLCKTCPMessagePtr &message);
    void handleControlMessage(const OLCKControlMessagePtr &controlMessage);
    // Hands the frame to the send queue; counted until written, so the close can wait.
    void sendTCPMessage(const OLCKTCPMessagePtr &message);
    void queueFrame(const OLCKTCPMessagePtr &message);
    void writeFrame(const OLCKTCPMessagePtr &message);
    // Writes DISCONNECT and closes once every frame handed over before it was written.
    void closeWhenSent(const OLTcpSocketPtr &socket, const OLCKTCPMessagePtr &disconnectFrame);
    void stopMessageTimer();
    OLTcpSocketPtr socket() const;
    std::shared_ptr<OLLoggerProtocol> logger() const;

    mutable std::mutex m_mutex; // guards the fields below it up to the timer
    std::weak_ptr<OLClikraClientDelegate> m_delegate;
    std::shared_ptr<OLLoggerProtocol> m_logger;
    OLTcpSocketPtr m_clientSocket;
    std::shared_ptr<OLCKConnectionRequest> m_connectionRequest;
    std::shared_ptr<MessageTimer> m_messageTimer;
    quint64 m_timerGeneration = 0;
    // Send tasks handed over and not yet run; the socket and DISCONNECT frame of a close
    // that waits for them. The packet ID is given out under the same lock, so that every
    // frame numbered before the close is written before its DISCONNECT.
    int m_sendsInFlight = 0;
    OLTcpSocketPtr m_closingSocket;
    OLCKTCPMessagePtr m_disconnectFrame;

    OLQueuePtr m_sendQueue;
    OLCKIPMessageDataParser m_dataParser; // socket-callback thread only
    std::atomic<qint64> m_packetId{0};
    std::atomic<double> m_lastMessageReceiveDate{-1.0};
    std::atomic<bool> m_closed{false};
    OLCKIPMessageACKHandler m_ackHandler;
};

using OLClikraClientPtr = std::shared_ptr<OLClikraClient>;
