/*
 * Drives one session's WebSocket from connect through confirmation, loss and reconnect to its end.
 * connectSocket builds a socket and stamps it with a generation; its events carry that number
 * back, so those of a replaced socket are ignored. Received text goes through a small pool of
 * readers and on to the processing queue in arrival order. A loss leads to attemptReconnect, which
 * either schedules reconnectNow or ends in giveUp. State is shared under m_mutex, which is not
 * recursive, so completions and the delegate are called after it is released.
 */
#include "BVWebService/WebServices/MobileResponses/OLAtmosphereService.h"
#include "BVWebService/WebServices/MobileResponses/OLAtmosphereServicePrivate.h"

using namespace OLAtmosphereDetail;

std::shared_ptr<OLAtmosphereService> OLAtmosphereService::create()
{
    return std::shared_ptr<OLAtmosphereService>(new OLAtmosphereService);
}

OLAtmosphereService::OLAtmosphereService()
    : m_messageProcessingQueue(OLQueue::serial(QStringLiteral("com.osterlin.brevano.atmosphere-queue")))
      // Serial, so frames reach the processing queue in the order they arrived: a changed
      // answer, a clear after an answer or a leave after a join only means what it says in
      // that order, and a bundle may span frames.
      ,
      m_webSocketQueue(OLQueue::serial(QStringLiteral("com.osterlin.brevano.web-socket-queue")))
{}

// Timers, socket handlers and queued work hold only weak pointers to the service, so they cannot
// keep it alive, and one that runs after this finds nothing to lock and returns.
OLAtmosphereService::~OLAtmosphereService()
{
    std::lock_guard lock(m_mutex);
    if (m_webSocket) {
        m_webSocket->detach();
        m_webSocket->close();
    }
    if (m_reconnectTimer)
        m_reconnectTimer->invalidate();
    stopHeartbeatLocked();
}

void OLAtmosphereService::setDelegate(const std::weak_ptr<OLAtmosphereServiceDelegate> &delegate)
{
    std::lock_guard lock(m_mutex);
    m_delegate = delegate;
}

// Gives a strong pointer, so the delegate cannot vanish during the caller's use of it; null when
// none was set or it is already gone. Takes m_mutex, so it must not be called with that lock held.
std::shared_ptr<OLAtmosphereServiceDelegate> OLAtmosphereService::delegate() const
{
    std::lock_guard lock(m_mutex);
    return m_delegate.lock();
}

void OLAtmosphereService::setSendHandler(std::function<void(const QString &)> handler)
{
    std::lock_guard lock(m_mutex);
    m_sendHandler = std::move(handler);
}

// Stays true for a while after disconnect(), because closeSocket releases the socket only once its
// background wait ends.
bool OLAtmosphereService::hasSocket() const
{
    std::lock_guard lock(m_mutex);
    return m_webSocket != nullptr;
}

bool OLAtmosphereService::isHeartbeatRunning() const
{
    std::lock_guard lock(m_mutex);
    return m_heartbeatTimer != nullptr;
}

// True during the waits between attempts and also while a reconnect's new socket is opening, since
// connectSocket clears the flag only for a connect from outside.
bool OLAtmosphereService::isReconnecting() const
{
    std::lock_guard lock(m_mutex);
    return m_attemptingWebSocketReconnect;
}

void OLAtmosphereService::connect(const QString &url, const OLHeaderFields &headers, const QList<QNetworkCookie> &cookies,
                                  Completion completion)
{
    connectSocket(true, 0, url, headers, cookies, std::move(completion));
}

// Works in two halves: the state is switched to the new socket under the lock, then completions
// and sockets are called without it. A reconnect (fromOutside false) keeps the pending completion
// and the loss count; a connect from outside replaces the completion and starts the count again.
void OLAtmosphereService::connectSocket(bool fromOutside, quint64 series, const QString &url, const OLHeaderFields &headers,
                                        const QList<QNetworkCookie> &cookies, Completion completion)
{
    Completion replaced;
    Completion failed;
    std::shared_ptr<OLWebSocket> previous;
    std::shared_ptr<OLWebSocket> socket;
    quint64 generation = 0;
    {
        std::lock_guard lock(m_mutex);
        // A disconnect or a new connect since the reconnect wait ended must win.
        if (!fromOutside && (!m_attemptingWebSocketReconnect || series != m_reconnectSeries))
            return;
        m_url = url;
        m_headers = headers;
        m_cookies = cookies;
        if (fromOutside) {
            // A new open replaces the pending one, which learns that it failed.
            replaced = std::move(m_connectCompletionHandler);
            m_connectCompletionHandler = std::move(completion);
            if (m_reconnectTimer) {
                m_reconnectTimer->invalidate();
                m_reconnectTimer.reset();
            }
            m_attemptingWebSocketReconnect = false;
            m_disconnectRequested = false;
            // A reconnect timer that has already fired can no longer be invalidated; the new
            // number makes its reconnectNow, or the connectSocket that follows, return without
            // effect.
            ++m_reconnectSeries;
            m_repeatedLosses = 0;
        }
        m_confirmedAtSeconds = 0;
        const QUrl target = socketUrl(url);
        if (!target.isValid()) {
            failed = std::move(m_connectCompletionHandler);
            m_connectCompletionHandler = nullptr;
        } else {
            // A bundle half collected on the old socket must not be completed by messages of the
            // new one.
            m_atmosphereMessageBundleIdCache.clear();
            m_bundleAcknowledgement.reset();
            m_bundleMessages.clear();
            m_bundleMemberCount = 0;
            m_openAnswered = false;

            OLHeaderList requestHeaders;
            for (const OLHeader &header : headers)
                requestHeaders.append({header.name.toUtf8(), header.value.toUtf8()});
            if (!cookies.isEmpty()) {
                // All cookies share one header, name and value only: a=1 and b=2 become "a=1;
                // b=2".
                QByteArray cookieHeader;
                for (const QNetworkCookie &cookie : cookies) {
                    if (!cookieHeader.isEmpty())
                        cookieHeader += "; ";
                    cookieHeader += cookie.toRawForm(QNetworkCookie::NameAndValueOnly);
                }
                requestHeaders.append({QByteArrayLiteral("Cookie"), cookieHeader});
            }
            socket = OLWebSocket::create(target, requestHeaders, kUpgradeTimeoutSeconds, m_webSocketQueue);
            previous = std::move(m_webSocket);
            m_webSocket = socket;
            // From here on, events and frames that carry the previous number no longer match.
            generation = ++m_socketGeneration;
        }
    }
    if (replaced)
        replaced(false);
    if (previous) {
        previous->detach();
        previous->close();
    }
    if (!socket) {
        if (failed)
            failed(false);
        return;
    }
    // The service owns the socket and the socket owns its handlers; a strong pointer in them would
    // form a cycle that is never freed.
    std::weak_ptr<OLAtmosphereService> weak = weak_from_this();
    OLWebSocket::Handlers handlers;
    handlers.opened = [weak, generation] {
        if (auto self = weak.lock())
            self->socketOpened(generation);
    };
    handlers.textReceived = [weak, generation](const QString &text) {
        if (auto self = weak.lock())
            self->socketTextReceived(generation, text);
    };
    handlers.failed = [weak, generation](const OLError &error, int httpStatus) {
        if (auto self = weak.lock())
            self->socketFailed(generation, error, httpStatus);
    };
    handlers.closed = [weak, generation](int code, const QString &reason, bool wasClean) {
        if (auto self = weak.lock())
            self->socketClosed(generation, code, reason, wasClean);
    };
    // The handlers go in before open(), so that no event can come before there is something to
    // receive it.
    socket->setHandlers(std::move(handlers));
    socket->open();
}

// Starts the wait for the server's confirmation. One watchdog runs at a time: if an earlier one is
// still waiting, it goes on and covers this socket too.
void OLAtmosphereService::socketOpened(quint64 generation)
{
    std::shared_ptr<Watchdog> watchdog;
    {
        std::lock_guard lock(m_mutex);
        if (generation != m_socketGeneration || m_webSocketFailureOperation)
            return;
        watchdog = std::make_shared<Watchdog>();
        // The answer can be handled before this event gets the lock. The watchdog then starts out
        // ended and its worker stops at the first look.
        if (m_openAnswered)
            watchdog->ended = true;
        m_webSocketFailureOperation = watchdog;
    }
    // The watchdog waits on a worker of its own: the event queue is serial and must go
    // on passing frames, among them the confirmation.
    std::weak_ptr<OLAtmosphereService> weak = weak_from_this();
    OLQueue::global()->async([weak, watchdog] {
        bool expired = true;
        // 120 looks of 0.125 s make 15 s, scaled by OLClock. Short steps let the worker stop soon
        // after the flag is set instead of sleeping the whole time.
        for (int look = 0; look < kWatchdogSteps; ++look) {
            OLSleep(OLClock::scaled(kWatchdogStepSeconds));
            if (watchdog->ended.load()) {
                expired = false;
                break;
            }
        }
        auto self = weak.lock();
        if (!self)
            return;
        {
            std::lock_guard lock(self->m_mutex);
            if (self->m_webSocketFailureOperation == watchdog)
                self->m_webSocketFailureOperation.reset();
        }
        if (!expired)
            return;
        // A missing confirmation ends the session rather than starting a reconnect: closeSocket
        // drops the reconnect state and giveUp tells the delegate and any pending completion.
        self->closeSocket();
        self->giveUp();
    });
}

void OLAtmosphereService::socketTextReceived(quint64 generation, const QString &text)
{
    {
        std::lock_guard lock(m_mutex);
        if (generation != m_socketGeneration)
            return;
    }
    // Reading a frame (its length prefixes, its JSON) keeps no state, so during a burst it
    // runs on workers beside the processing of the frames before it.
    auto frame = std::make_shared<ReceivedFrame>();
    // The check above holds only for this moment. The frame may wait while its socket is replaced,
    // so it carries the number along to processSocketFrame.
    frame->generation = generation;
    frame->text = text;
    {
        std::lock_guard lock(m_readMutex);
        m_receivedFrames.push_back(frame);
        // With three readers at work, a fourth frame is parked here and taken by the first reader
        // to finish. It is already in m_receivedFrames, so its place in the order is kept.
        if (m_frameReaders >= kFrameReaders) {
            m_unreadFrames.push_back(std::move(frame));
            return;
        }
        ++m_frameReaders;
    }
    std::weak_ptr<OLAtmosphereService> weak = weak_from_this();
    OLQueue::global()->async([weak, frame] {
        if (auto self = weak.lock())
            self->readFrames(frame);
    });
}

// The body of one reader: decodes its frame without a lock, hands over what is ready, then takes
// the next unread frame until none is left. If the second of two frames is read first, nothing is
// queued, as the front is still unread; when the first is done, both go out in order.
void OLAtmosphereService::readFrames(std::shared_ptr<ReceivedFrame> frame)
{
    std::weak_ptr<OLAtmosphereService> weak = weak_from_this();
    while (frame) {
        DecodedFrame decoded = decodeFrame(frame->text);
        std::lock_guard lock(m_readMutex);
        frame->decoded = std::move(decoded);
        frame->text.clear();
        frame->read = true;
        // Hand over every read frame at the front, so the processing queue gets them in
        // the order they arrived; queuing under the lock keeps the readers from crossing.
        while (!m_receivedFrames.empty() && m_receivedFrames.front()->read) {
            std::shared_ptr<const ReceivedFrame> ready = std::move(m_receivedFrames.front());
            m_receivedFrames.pop_front();
            m_messageProcessingQueue->async([weak, ready] {
                if (auto self = weak.lock())
                    self->processSocketFrame(ready->generation, ready->decoded);
            });
        }
        frame.reset();
        // Checked under the same lock that socketTextReceived uses to park a frame. A new frame is
        // therefore either seen here or finds the reader count already lowered and starts a
        // reader; none is left without one.
        if (m_unreadFrames.empty()) {
            --m_frameReaders;
        } else {
            frame = std::move(m_unreadFrames.front());
            m_unreadFrames.pop_front();
        }
    }
}

// Taking the pointer out makes a loss count once: if a socket reports both a failure and a close,
// the second call finds no socket and returns false, so no second reconnect starts.
bool OLAtmosphereService::dropFailedSocket(quint64 generation)
{
    std::shared_ptr<OLWebSocket> socket;
    {
        std::lock_guard lock(m_mutex);
        if (generation != m_socketGeneration || !m_webSocket)
            return false;
        socket = std::move(m_webSocket);
        m_webSocket.reset();
        stopHeartbeatLocked();
    }
    socket->detach();
    return true;
}

void OLAtmosphereService::socketFailed(quint64 generation, const OLError &error, int httpStatus)
{
    logLine(QStringLiteral("WebSocket failed with error: ") + error.description, OLLogLevel::error);
    if (!dropFailedSocket(generation))
        return;
    // A retry would send the same stored headers and cookies, so a refused authorization ends the
    // session at once.
    if (httpStatus == 401) {
        logLine(QStringLiteral("WebSocket unauthorized"), OLLogLevel::error);
        giveUp();
        return;
    }
    attemptReconnect();
}

void OLAtmosphereService::socketClosed(quint64 generation, int /*code*/, const QString &reason, bool wasClean)
{
    logLine(QStringLiteral("WebSocket closed with reason: ") + reason + QStringLiteral(", wasClean: ")
                + (wasClean ? QStringLiteral("true") : QStringLiteral("false")),
            OLLogLevel::error);
    if (!dropFailedSocket(generation))
        return;
    attemptReconnect();
}

// Counts a loss and schedules the next attempt. From a fresh count the waits are 0, 1, 2, 3 and 4
// s; the sixth loss in a row finds the attempts at 5, above the limit of 4, and gives up.
void OLAtmosphereService::attemptReconnect()
{
    bool exhausted = false;
    {
        std::lock_guard lock(m_mutex);
        // A failure that raced with disconnect() must not bring the socket back.
        if (m_disconnectRequested)
            return;
        const bool proven =
            m_confirmedAtSeconds > 0 && OLClock::nowSeconds() - m_confirmedAtSeconds >= OLClock::scaled(kProvenConnectionSeconds);
        // Cleared so that a later loss in this series is not judged by the time of a connection
        // that is already gone.
        m_confirmedAtSeconds = 0;
        if (proven)
            m_repeatedLosses = 0;
        ++m_repeatedLosses;
        if (!m_attemptingWebSocketReconnect) {
            // A server that confirms each socket and then drops it (an oversized or malformed
            // frame, say) would end every series at once: a loss before the connection proved
            // itself goes on with the count (and the waits) of the one before, so it backs off
            // and ends in a lost connection.
            m_webSocketReconnectAttempts = m_repeatedLosses - 1;
            m_attemptingWebSocketReconnect = true;
            ++m_reconnectSeries;
        }
        if (m_webSocketReconnectAttempts > kMaximumReconnectAttempts - 1) {
            m_attemptingWebSocketReconnect = false;
            exhausted = true;
        } else {
            // The wait is the count before the increment, so the first attempt follows without
            // delay.
            const int wait = m_webSocketReconnectAttempts++;
            const quint64 series = m_reconnectSeries;
            std::weak_ptr<OLAtmosphereService> weak = weak_from_this();
            if (m_reconnectTimer)
                m_reconnectTimer->invalidate();
            // On OLClock's time, so tests advance the clock instead of waiting.
            m_reconnectTimer = OLTimer::schedule(double(wait), false, OLQueue::global(), [weak, series] {
                if (auto self = weak.lock())
                    self->reconnectNow(series);
            });
        }
    }
    if (exhausted) {
        logLine(QStringLiteral("WebSocket re-connect timed out"), OLLogLevel::error);
        giveUp();
    }
}

void OLAtmosphereService::reconnectNow(quint64 series)
{
    QString url;
    OLHeaderFields headers;
    QList<QNetworkCookie> cookies;
    {
        std::lock_guard lock(m_mutex);
        // A disconnect or a new connect ended this series meanwhile.
        if (!m_attemptingWebSocketReconnect || series != m_reconnectSeries)
            return;
        m_reconnectTimer.reset();
        url = m_url;
        headers = m_headers;
        cookies = m_cookies;
    }
    // The null completion is not stored for a reconnect; the one given to connect() stays pending
    // across the whole series.
    connectSocket(false, series, url, headers, cookies, nullptr);
}

void OLAtmosphereService::disconnect()
{
    std::shared_ptr<Watchdog> watchdog;
    Completion pending;
    {
        std::lock_guard lock(m_mutex);
        // The owner ends the session: no reconnect, no heartbeat, no watchdog notice.
        if (m_reconnectTimer) {
            m_reconnectTimer->invalidate();
            m_reconnectTimer.reset();
        }
        m_attemptingWebSocketReconnect = false;
        // Set before closeSocket, so that a failure event already under way finds it in
        // attemptReconnect and stops there.
        m_disconnectRequested = true;
        ++m_reconnectSeries;
        m_repeatedLosses = 0;
        stopHeartbeatLocked();
        watchdog = m_webSocketFailureOperation;
        pending = std::move(m_connectCompletionHandler);
        m_connectCompletionHandler = nullptr;
    }
    if (watchdog)
        watchdog->ended = true;
    closeSocket();
    if (pending)
        pending(false);
}

// Returns at once and leaves the closing to a worker. m_webSocket keeps pointing to the socket
// until that worker is done, unless a connect replaces it first.
void OLAtmosphereService::closeSocket()
{
    std::shared_ptr<OLWebSocket> socket;
    {
        std::lock_guard lock(m_mutex);
        if (!m_webSocket)
            return;
        socket = m_webSocket;
        m_attemptingWebSocketReconnect = false;
        stopHeartbeatLocked();
    }
    socket->detach();
    std::weak_ptr<OLAtmosphereService> weak = weak_from_this();
    OLQueue::global()->async([weak, socket] {
        socket->close();
        // At most 20 waits of 0.1 s, about 2 s, for the peer's close; the captured pointer keeps
        // the socket alive meanwhile, even if the service is destroyed.
        for (int step = 0; step < 20 && socket->state() != OLWebSocket::State::Closed; ++step)
            OLSleep(0.1);
        auto self = weak.lock();
        if (!self)
            return;
        std::lock_guard lock(self->m_mutex);
        // A connect during the wait has put its own socket here; that socket and its bundle state
        // must be left alone.
        if (self->m_webSocket == socket) {
            self->m_webSocket.reset();
            self->m_atmosphereMessageBundleIdCache.clear();
            self->m_bundleAcknowledgement.reset();
            self->m_bundleMessages.clear();
            self->m_bundleMemberCount = 0;
        }
    });
}

// The end of a session that was not asked for by the owner. The delegate hears first, then the
// completion, if the open was still unanswered.
void OLAtmosphereService::giveUp()
{
    std::shared_ptr<Watchdog> watchdog;
    Completion pending;
    {
        std::lock_guard lock(m_mutex);
        watchdog = m_webSocketFailureOperation;
        pending = std::move(m_connectCompletionHandler);
        m_connectCompletionHandler = nullptr;
        // Also stops a reconnect timer that is still due: reconnectNow returns when this flag is
        // down.
        m_attemptingWebSocketReconnect = false;
    }
    // A watchdog still waiting must not report the same loss again.
    if (watchdog)
        watchdog->ended = true;
    if (auto d = delegate())
        d->atmosphereDisconnected();
    if (pending)
        pending(false);
}

void OLAtmosphereService::reportOpenConnectionStatus(bool success)
{
    Completion pending;
    {
        std::lock_guard lock(m_mutex);
        pending = std::move(m_connectCompletionHandler);
        // A moved-from std::function has an unspecified state; the explicit null makes a second
        // report find nothing, so the completion runs once.
        m_connectCompletionHandler = nullptr;
    }
    if (pending)
        pending(success);
}

// The caller must hold m_mutex. Besides stopping the timer, clearing the pointer makes timerFired
// reject a tick that was already on its way.
void OLAtmosphereService::stopHeartbeatLocked()
{
    if (m_heartbeatTimer) {
        m_heartbeatTimer->invalidate();
        m_heartbeatTimer.reset();
    }
}

void OLAtmosphereService::timerFired(const std::shared_ptr<OLTimer> &timer)
{
    {
        std::lock_guard lock(m_mutex);
        // Compares the timer itself, so a late tick of a stopped heartbeat sends nothing even when
        // a new heartbeat is running.
        if (!timer || timer != m_heartbeatTimer)
            return;
    }
    sendAtmosphereMessage(OLHeartbeatMessage());
}
