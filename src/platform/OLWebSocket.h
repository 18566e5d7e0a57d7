#pragma once

#include "platform/OLError.h"
#include "platform/OLNetwork.h"
#include "platform/OLQueue.h"

#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class QWebSocket;

// A WebSocket client. The socket itself lives on the network thread; every event is
// posted to the event queue the caller chose, never run on the network thread.
class OLWebSocket : public std::enable_shared_from_this<OLWebSocket> {
public:
    enum class State { Idle, Connecting, Open, Closing, Closed };

    struct Handlers {
        std::function<void()> opened;
        std::function<void(const QString &text)> textReceived;
        // httpStatus is the status of a refused upgrade, 0 when there was none.
        std::function<void(const OLError &error, int httpStatus)> failed;
        std::function<void(int code, const QString &reason, bool wasClean)> closed;
    };

    static inline const QString errorDomain = QStringLiteral("OLWebSocketErrorDomain");
    enum ErrorCode { UpgradeTimedOut = 1, UpgradeRefused = 2, ConnectionFailed = 3, BadURL = 4 };

    // timeoutSeconds bounds the upgrade (scaled by OLClock).
    static std::shared_ptr<OLWebSocket> create(const QUrl &url, const OLHeaderList &headers, double timeoutSeconds,
                                               const OLQueuePtr &eventQueue);
    ~OLWebSocket();

    void setHandlers(Handlers handlers);
    // The largest frame and message taken from the peer; a larger one closes the socket
    // with status 1009 (too much data), reported through closed. Set before open().
    void setIncomingLimits(qint64 maxFrameBytes, qint64 maxMessageBytes);
    static constexpr qint64 kDefaultMaxIncomingFrameBytes = qint64(4) << 20;
    static constexpr qint64 kDefaultMaxIncomingMessageBytes = qint64(8) << 20;
    // No further events reach the handlers.
    void detach();

    void open();
    // Queued; false when the socket is not open now.
    bool sendText(const QString &text);
    void close();
    State state() const { return m_state.load(); }
    QUrl url() const { return m_url; }

    // The HTTP status that a refused upgrade's error text names, 0 if none.
    static int httpStatusFromErrorText(const QString &text);

private:
    OLWebSocket() = default;
    void post(std::function<void(const Handlers &)> fn);
    void fail(const OLError &error, int httpStatus);

    QUrl m_url;
    OLHeaderList m_headers;
    double m_timeout = 5;
    std::atomic<qint64> m_maxFrameBytes{kDefaultMaxIncomingFrameBytes};
    std::atomic<qint64> m_maxMessageBytes{kDefaultMaxIncomingMessageBytes};
    OLQueuePtr m_queue;
    std::mutex m_mutex;
    std::shared_ptr<Handlers> m_handlers;
    std::atomic<State> m_state{State::Idle};
    std::atomic<bool> m_reported{false}; // a failure or close went out
    QWebSocket *m_socket = nullptr; // network thread only
};
