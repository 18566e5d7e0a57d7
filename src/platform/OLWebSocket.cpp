/*
 * Runs one WebSocket connection and turns Qt's socket signals into at most one final event, a
 * failure or a close, after any opened and text events. Calls may come from other threads: open(),
 * sendText() and close() check or change the atomic state, then pass the socket work to the
 * network thread. Signal handlers there move the state on and use post() to run the caller's
 * handlers on the event queue. An object connects once only, since open() acts only in the Idle
 * state, so limits and handlers should be in place before it. m_reported keeps a failure and the
 * disconnect that follows it from both being reported.
 */
#include "platform/OLWebSocket.h"

#include "platform/OLClock.h"

#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QWebSocket>

std::shared_ptr<OLWebSocket> OLWebSocket::create(const QUrl &url, const OLHeaderList &headers, double timeoutSeconds,
                                                 const OLQueuePtr &eventQueue)
{
    // The constructor is private, so std::make_shared could not reach it. The object must still be
    // owned by a shared_ptr, because open(), post(), sendText() and close() rely on
    // shared_from_this() or weak_from_this().
    std::shared_ptr<OLWebSocket> ws(new OLWebSocket);
    ws->m_url = url;
    ws->m_headers = headers;
    ws->m_timeout = timeoutSeconds;
    ws->m_queue = eventQueue ? eventQueue : OLQueue::global();
    return ws;
}

OLWebSocket::~OLWebSocket()
{
    // The lambda captures the raw socket because no shared reference to this object can be made
    // during destruction. Signals are disconnected before abort(), so tearing the socket down
    // triggers none of the handlers connected in open().
    if (QWebSocket *socket = m_socket) {
        m_socket = nullptr;
        OLNetwork::shared().runOnNetworkThread([socket] {
            socket->disconnect();
            socket->abort();
            socket->deleteLater();
        });
    }
}

void OLWebSocket::setHandlers(Handlers handlers)
{
    std::lock_guard lock(m_mutex);
    m_handlers = std::make_shared<Handlers>(std::move(handlers));
}

void OLWebSocket::setIncomingLimits(qint64 maxFrameBytes, qint64 maxMessageBytes)
{
    // Zero or a negative value leaves the current limit as it is. open() copies both limits into
    // the socket when it creates it, so a later change has no effect on that connection.
    if (maxFrameBytes > 0)
        m_maxFrameBytes = maxFrameBytes;
    if (maxMessageBytes > 0)
        m_maxMessageBytes = maxMessageBytes;
}

void OLWebSocket::detach()
{
    std::lock_guard lock(m_mutex);
    m_handlers.reset();
}

void OLWebSocket::post(std::function<void(const Handlers &)> fn)
{
    std::weak_ptr<OLWebSocket> weak = weak_from_this();
    // The queued event holds only a weak reference, so it is dropped if the object has gone by the
    // time it runs. Handlers are looked up on delivery, not on posting, so detach() also silences
    // events already waiting in the queue.
    m_queue->async([weak, fn = std::move(fn)] {
        auto self = weak.lock();
        if (!self)
            return;
        std::shared_ptr<Handlers> handlers;
        {
            // The lock covers only the copy of the pointer. The handler runs unlocked and may
            // therefore call setHandlers() or detach(), while the copy keeps the handler set alive
            // until the call returns.
            std::lock_guard lock(self->m_mutex);
            handlers = self->m_handlers;
        }
        if (handlers)
            fn(*handlers);
    });
}

void OLWebSocket::fail(const OLError &error, int httpStatus)
{
    // The first final event wins: exchange() returns true to every later caller, which then leaves
    // without posting.
    if (m_reported.exchange(true))
        return;
    m_state = State::Closed;
    post([error, httpStatus](const Handlers &h) {
        if (h.failed)
            h.failed(error, httpStatus);
    });
}

int OLWebSocket::httpStatusFromErrorText(const QString &text)
{
    // Qt reports a refused upgrade only as text, e.g. "Unhandled http status code: 401 (Unauthorized)".
    static const QRegularExpression re(QStringLiteral("status code:?\\s*(\\d{3})"), QRegularExpression::CaseInsensitiveOption);
    // "Unhandled http status code: 401 (Unauthorized)" gives 401; text without a three-digit code
    // after "status code" gives 0.
    auto m = re.match(text);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

void OLWebSocket::open()
{
    if (m_state.load() != State::Idle)
        return;
    // Socket addresses are built from the services' http(s) base URLs.
    if (m_url.scheme() == QLatin1String("http"))
        m_url.setScheme(QStringLiteral("ws"));
    else if (m_url.scheme() == QLatin1String("https"))
        m_url.setScheme(QStringLiteral("wss"));
    // Other schemes, such as ftp, end here. The failure goes through the queue, so the failed
    // handler is not called from inside open().
    if (!m_url.isValid() || (m_url.scheme() != QLatin1String("ws") && m_url.scheme() != QLatin1String("wss"))) {
        fail(OLError(errorDomain, BadURL, QStringLiteral("Invalid WebSocket URL")), 0);
        return;
    }
    m_state = State::Connecting;
    auto self = shared_from_this();
    OLNetwork::shared().runOnNetworkThread([self] {
        // The network context is the parent and owns the socket. The signal handlers below take
        // weak references, so a live socket does not keep this object alive.
        auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, OLNetwork::shared().context());
        self->m_socket = socket;
        // Qt's own limits are near unbounded: a peer could make us hold any message.
        socket->setMaxAllowedIncomingFrameSize(quint64(self->m_maxFrameBytes.load()));
        socket->setMaxAllowedIncomingMessageSize(quint64(self->m_maxMessageBytes.load()));
        std::weak_ptr<OLWebSocket> weak = self;

        auto *timer = new QTimer(socket);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, socket, [weak, socket] {
            auto s = weak.lock();
            if (!s || s->m_state.load() != State::Connecting)
                return;
            // fail() comes before abort() so that m_reported is already set when the abort emits
            // disconnected; otherwise the time-out could be reported as something else.
            s->fail(OLError(errorDomain, UpgradeTimedOut, QStringLiteral("The WebSocket upgrade timed out")), 0);
            socket->abort();
        });
        QObject::connect(socket, &QWebSocket::connected, socket, [weak, timer] {
            timer->stop();
            auto s = weak.lock();
            // An upgrade that completes after a failure was reported must not reopen the state or
            // announce opened.
            if (!s || s->m_reported.load())
                return;
            s->m_state = State::Open;
            s->post([](const Handlers &h) {
                if (h.opened)
                    h.opened();
            });
        });
        QObject::connect(socket, &QWebSocket::textMessageReceived, socket, [weak](const QString &text) {
            if (auto s = weak.lock())
                s->post([text](const Handlers &h) {
                    if (h.textReceived)
                        h.textReceived(text);
                });
        });
        QObject::connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), socket,
                         [weak, socket, timer](QAbstractSocket::SocketError error) {
                             timer->stop();
                             auto s = weak.lock();
                             if (!s)
                                 return;
                             const QString text = socket->errorString();
                             // The status also picks the error code: a refusal with 401 becomes
                             // UpgradeRefused, while a refused TCP connection has no status and
                             // becomes ConnectionFailed.
                             const int status = httpStatusFromErrorText(text);
                             const bool wasOpen = s->m_state.load() == State::Open || s->m_state.load() == State::Closing;
                             if (wasOpen && error == QAbstractSocket::RemoteHostClosedError)
                                 return; // the peer went away: reported as a close by disconnected()
                             s->fail(OLError(errorDomain, status ? UpgradeRefused : ConnectionFailed, text), status);
                         });
        QObject::connect(socket, &QWebSocket::disconnected, socket, [weak, socket, timer] {
            timer->stop();
            auto s = weak.lock();
            if (!s)
                return;
            // The earlier state decides the kind of event. A drop while still Connecting is a
            // failure, since the handlers never heard opened; from Open or Closing it is a close.
            const State before = s->m_state.exchange(State::Closed);
            if (before == State::Connecting) {
                s->fail(OLError(errorDomain, ConnectionFailed, socket->errorString()),
                        httpStatusFromErrorText(socket->errorString()));
                return;
            }
            if (s->m_reported.exchange(true))
                return;
            const int code = int(socket->closeCode());
            const QString reason = socket->closeReason();
            // Qt gives code 1006 when the connection ended without a close frame, and only that
            // counts as not clean.
            const bool clean = socket->closeCode() != QWebSocketProtocol::CloseCodeAbnormalDisconnection;
            s->post([code, reason, clean](const Handlers &h) {
                if (h.closed)
                    h.closed(code, reason, clean);
            });
        });

        QNetworkRequest request(self->m_url);
        for (const auto &[name, value] : self->m_headers) {
            // setRawHeader() replaces an earlier value, so repeated names are joined by hand: "a"
            // followed by "b" is sent as "a, b".
            QByteArray existing = request.rawHeader(name);
            request.setRawHeader(name, existing.isEmpty() ? value : existing + ", " + value);
        }
        // Seconds become whole milliseconds, so a scaled time-out of 5 gives 5000. The floor of 1
        // keeps a zero, negative or tiny value from starting a timer with no positive delay.
        timer->start(std::max(1, int(OLClock::scaled(self->m_timeout) * 1000.0)));
        socket->open(request);
    });
}

bool OLWebSocket::sendText(const QString &text)
{
    if (m_state.load() != State::Open)
        return false;
    auto self = shared_from_this();
    OLNetwork::shared().runOnNetworkThread([self, text] {
        // The state is checked again because the connection may have closed between the call and
        // this point. True from sendText() therefore means queued, not sent.
        if (self->m_socket && self->m_state.load() == State::Open)
            self->m_socket->sendTextMessage(text);
    });
    return true;
}

void OLWebSocket::close()
{
    State s = m_state.load();
    // Closing before open() moves Idle to Closed without any event, and a later open() then does
    // nothing.
    if (s == State::Closed || s == State::Idle) {
        m_state = State::Closed;
        return;
    }
    m_state = State::Closing;
    auto self = shared_from_this();
    OLNetwork::shared().runOnNetworkThread([self] {
        if (!self->m_socket)
            return;
        // Only a connected socket can do the closing handshake; one still connecting is simply
        // aborted.
        if (self->m_socket->state() == QAbstractSocket::ConnectedState)
            self->m_socket->close();
        else
            self->m_socket->abort();
    });
}
