#pragma once

#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLAtmosphereMessage.h"
#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLPXAcknowledgement.h"
#include "BVWebService/WebServices/MobileResponses/OLAtmosphereServiceDelegate.h"
#include "BVWebService/WebServices/OLHeader.h"
#include "platform/OLQueue.h"

#include <QList>
#include <QNetworkCookie>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <mutex>

class OLTimer;
class OLWebSocket;
struct OLError;

// The WebSocket message channel of a mobile-response session: opens the session
// socket, waits for the server's SOCKET_OPEN, keeps the socket alive with heartbeats,
// collects acknowledged bundles of messages for its delegate, echoes their
// acknowledgements, and reconnects after a failure.
//
// Socket events arrive in order on a serial queue (the open-confirmation watchdog waits
// on a worker of its own); frames are read into their messages by up to three workers of the
// global queue and handed, in arrival order, to one serial processing queue, which acts
// on the messages and delivers and acknowledges bundles; the open confirmation and the heartbeat run on the main
// queue. Nothing runs on the network thread.
class OLAtmosphereService : public std::enable_shared_from_this<OLAtmosphereService> {
public:
    using Completion = std::function<void(bool confirmed)>;

    static std::shared_ptr<OLAtmosphereService> create();
    ~OLAtmosphereService();
    OLAtmosphereService(const OLAtmosphereService &) = delete;
    OLAtmosphereService &operator=(const OLAtmosphereService &) = delete;

    void setDelegate(const std::weak_ptr<OLAtmosphereServiceDelegate> &delegate);
    std::shared_ptr<OLAtmosphereServiceDelegate> delegate() const;

    // Opens a socket on url (http/https are taken as ws/wss). completion runs exactly
    // once: true on SOCKET_OPEN, false on SOCKET_DENIED, a missing confirmation, an
    // unparsable URL, a refused upgrade (401), an exhausted reconnect series, a later
    // connect that replaces it, or disconnect().
    void connect(const QString &url, const OLHeaderFields &headers, const QList<QNetworkCookie> &cookies, Completion completion);
    // Stops events, reconnects and the heartbeat at once; the socket is closed in the
    // background and released when it reports closed or after about 2 s.
    void disconnect();

    // Handles one received frame on the calling thread, as the processing queue does.
    void processAtmosphereMessage(const QString &frame);
    // When set, outgoing messages go here instead of the socket.
    void setSendHandler(std::function<void(const QString &text)> handler);

    OLQueuePtr messageProcessingQueue() const { return m_messageProcessingQueue; }
    bool hasSocket() const;
    bool isHeartbeatRunning() const;
    bool isReconnecting() const;

    static constexpr int kMaximumReconnectAttempts = 5;
    static constexpr int kBundleIdCacheSize = 5;
    static constexpr double kUpgradeTimeoutSeconds = 5.0;
    static constexpr double kHeartbeatSeconds = 15.0;
    static constexpr double kWatchdogStepSeconds = 0.125;
    static constexpr int kWatchdogSteps = 120;
    // A confirmed connection that stayed up this long has proven itself: a later loss
    // starts its reconnect series afresh.
    static constexpr double kProvenConnectionSeconds = 60.0;

private:
    struct Watchdog;
    OLAtmosphereService();

    // series: the reconnect series a reconnect attempt belongs to (unused from outside).
    void connectSocket(bool fromOutside, quint64 series, const QString &url, const OLHeaderFields &headers,
                       const QList<QNetworkCookie> &cookies, Completion completion);
    void socketOpened(quint64 generation);
    void socketTextReceived(quint64 generation, const QString &text);
    void socketFailed(quint64 generation, const OLError &error, int httpStatus);
    void socketClosed(quint64 generation, int code, const QString &reason, bool wasClean);
    // Detaches and drops the socket of generation and stops the heartbeat; false when
    // that socket is no longer the current one.
    bool dropFailedSocket(quint64 generation);
    void attemptReconnect();
    void reconnectNow(quint64 series);
    void closeSocket();
    void giveUp();
    void reportOpenConnectionStatus(bool success);
    void timerFired(const std::shared_ptr<OLTimer> &timer);
    void stopHeartbeatLocked();

    // One message of a frame, read into its message object. Reading keeps no state, so a
    // socket's frames are read while the processing queue handles the frames before them.
    struct DecodedMessage {
        OLAtmosphereMessageType type = OLAtmosphereMessageType::unknown;
        bool parsed = false; // the text is JSON with a readable type
        OLAtmosphereMessagePtr message; // null when the text or its kind's fields are invalid
        QString text; // kept for the log: invalid and unknown messages only
    };
    struct DecodedFrame {
        QList<DecodedMessage> messages;
        std::optional<QString> discarded; // what the frame parser gave up on, at the end
    };
    static DecodedFrame decodeFrame(const QString &frame);
    // A received frame on its way to the processing queue: read by one of at most
    // kFrameReaders workers at a time, handed over in arrival order once read.
    struct ReceivedFrame {
        quint64 generation = 0;
        QString text;
        DecodedFrame decoded;
        bool read = false;
    };
    void readFrames(std::shared_ptr<ReceivedFrame> frame);
    // Reading a frame costs well over what processing it does: with two readers a burst
    // of joins and answers waited on them while the processing queue idled.
    static constexpr int kFrameReaders = 3;
    static DecodedMessage decodeMessage(const QString &message);
    void processDecodedFrame(const DecodedFrame &frame);
    // A frame of the socket of generation, on the processing queue.
    void processSocketFrame(quint64 generation, const DecodedFrame &frame);
    // True when the frame being handled came from a socket that has been lost or replaced
    // since (its frames waited on the processing queue). Under m_mutex.
    bool frameIsStaleLocked() const;
    void processDecodedMessage(const DecodedMessage &message);
    // After a burst of frames, once the socket has been quiet for a moment, hands the
    // heap memory that the burst freed back to the system. On the processing queue.
    void noteFrameForHeapTrim();
    void scheduleHeapTrimCheck();
    void trimHeapIfQuiet();
    void addBundleMember(const OLAtmosphereMessagePtr &member);
    void processAtmosphereBundle();
    void sendAtmosphereMessage(const OLAtmosphereMessage &message);

    mutable std::mutex m_mutex;
    std::weak_ptr<OLAtmosphereServiceDelegate> m_delegate;
    std::shared_ptr<OLWebSocket> m_webSocket;
    quint64 m_socketGeneration = 0;
    QString m_url;
    OLHeaderFields m_headers;
    QList<QNetworkCookie> m_cookies;
    Completion m_connectCompletionHandler;
    bool m_attemptingWebSocketReconnect = false;
    int m_webSocketReconnectAttempts = 0;
    quint64 m_reconnectSeries = 0;
    // Losses in a row, each of a connection that never proved itself by carrying a bundle
    // or staying up for kProvenConnectionSeconds, whatever ended it.
    int m_repeatedLosses = 0;
    double m_confirmedAtSeconds = 0; // OLClock time of the current socket's SOCKET_OPEN
    std::shared_ptr<OLTimer> m_reconnectTimer;
    std::shared_ptr<Watchdog> m_webSocketFailureOperation;
    bool m_disconnectRequested = false; // by the owner, until its next connect
    bool m_openAnswered = false; // SOCKET_OPEN/DENIED seen before the watchdog started
    // The socket generation of the frame being handled; none for frames handed in directly.
    std::optional<quint64> m_frameGeneration;
    OLQueuePtr m_messageProcessingQueue;
    // Frames since the last trim, and the count that a pending trim saw when set; only
    // touched on the processing queue.
    qint64 m_framesSinceTrim = 0;
    qint64 m_framesAtTrimCheck = -1;
    static constexpr qint64 kFramesBeforeTrim = 20;
    static constexpr double kQuietSecondsBeforeTrim = 0.5;
    OLQueuePtr m_webSocketQueue;
    // Received frames in arrival order until handed over, those no reader has taken yet,
    // and the readers at work.
    std::mutex m_readMutex;
    std::deque<std::shared_ptr<ReceivedFrame>> m_receivedFrames;
    std::deque<std::shared_ptr<ReceivedFrame>> m_unreadFrames;
    int m_frameReaders = 0;
    std::shared_ptr<OLTimer> m_heartbeatTimer;
    // The bundle being collected: every member counts, the valid ones are kept.
    std::shared_ptr<OLPXAcknowledgement> m_bundleAcknowledgement;
    QList<OLAtmosphereMessagePtr> m_bundleMessages;
    quint64 m_bundleMemberCount = 0;
    QStringList m_atmosphereMessageBundleIdCache;
    std::function<void(const QString &)> m_sendHandler;
};
