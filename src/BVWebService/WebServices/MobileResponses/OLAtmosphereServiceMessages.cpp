/*
 * Turns received text frames into messages, gathers those into bundles and hands each new bundle
 * to the delegate. Decoding works on local values, while processing walks a frame's messages in
 * order. An acknowledgement opens a bundle and announces its size, the messages after it are
 * counted as members, and once the count is reached the bundle is delivered and its
 * acknowledgement sent back. The bundle state lives under m_mutex, which is released before the
 * delegate, the sender or the main thread is called. Frames from a socket also carry that socket's
 * generation, so that late ones cannot change the state of its successor.
 */
#include "BVWebService/WebServices/MobileResponses/OLAtmosphereService.h"
#include "BVWebService/WebServices/MobileResponses/OLAtmosphereServicePrivate.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace OLAtmosphereDetail;

// Sets no generation, so frameIsStaleLocked() treats these messages as current unless a
// processSocketFrame() call has one set.
void OLAtmosphereService::processAtmosphereMessage(const QString &frame) { processDecodedFrame(decodeFrame(frame)); }

// The parser calls back for each message and for a rest it discards; both callbacks write to the
// local result, so no lock is needed.
OLAtmosphereService::DecodedFrame OLAtmosphereService::decodeFrame(const QString &frame)
{
    DecodedFrame decoded;
    OLAtmosphereFrameParser::parse(
        frame, [&decoded](const QString &message) { decoded.messages.append(decodeMessage(message)); },
        [&decoded](const QString &rest) { decoded.discarded = rest; });
    return decoded;
}

// Reads the JSON twice: the base class finds the type, then the class of that type reads its own
// values. Text without a usable base comes back with parsed false. If the second reading fails,
// parsed is true and the type is known, but message is null; processDecodedMessage() handles the
// two cases separately.
OLAtmosphereService::DecodedMessage OLAtmosphereService::decodeMessage(const QString &message)
{
    DecodedMessage decoded;
    const auto json = OLJsonReader::parse(message);
    const OLAtmosphereMessagePtr base = json ? OLAtmosphereMessage::fromJson(*json) : nullptr;
    if (!base) {
        decoded.text = message;
        return decoded;
    }
    decoded.parsed = true;
    decoded.type = base->type();
    switch (decoded.type) {
    case OLAtmosphereMessageType::socketOpen:
    case OLAtmosphereMessageType::socketDenied:
    case OLAtmosphereMessageType::queueClear:
        decoded.message = base;
        break;
    case OLAtmosphereMessageType::ack:
        decoded.message = OLPXAcknowledgement::fromJson(*json);
        break;
    case OLAtmosphereMessageType::response:
        decoded.message = OLPXResponse::fromJson(*json);
        break;
    case OLAtmosphereMessageType::clearResponse:
        decoded.message = OLPXClearResponse::fromJson(*json);
        break;
    case OLAtmosphereMessageType::participantConnectedToSession:
        decoded.message = OLPXParticipantConnectedToSession::fromJson(*json);
        break;
    case OLAtmosphereMessageType::participantLeftSession:
        decoded.message = OLPXParticipantLeftSession::fromJson(*json);
        break;
    // The message becomes one of type unknown while decoded.type stays heartbeat, so a received
    // heartbeat counts as a bundle member without being logged as unknown.
    case OLAtmosphereMessageType::heartbeat:
    case OLAtmosphereMessageType::unknown:
        decoded.message = std::make_shared<OLAtmosphereMessage>(OLAtmosphereMessageType::unknown);
        break;
    }
    // The text is kept for the log lines that quote it; a message that was read in full does not
    // carry it along.
    if (!decoded.message || decoded.type == OLAtmosphereMessageType::unknown)
        decoded.text = message;
    return decoded;
}

void OLAtmosphereService::processDecodedFrame(const DecodedFrame &frame)
{
    for (const DecodedMessage &message : frame.messages)
        processDecodedMessage(message);
    if (frame.discarded)
        logLine(cut(*frame.discarded), OLLogLevel::error);
}

// Marks whose frame is being handled for the length of processDecodedFrame(). The mutex is held
// just to set and clear the mark, because the handlers take it themselves and also wait for the
// main thread. There is one mark, so socket frames must be processed one after another.
void OLAtmosphereService::processSocketFrame(quint64 generation, const DecodedFrame &frame)
{
    {
        std::lock_guard lock(m_mutex);
        m_frameGeneration = generation;
    }
    processDecodedFrame(frame);
    {
        std::lock_guard lock(m_mutex);
        m_frameGeneration.reset();
    }
    noteFrameForHeapTrim();
}

void OLAtmosphereService::noteFrameForHeapTrim()
{
    // A burst of a hundred thousand participants leaves nearly half of its growth as freed
    // blocks that the allocator keeps (parsed frames and messages); give them back once
    // the frames stop, not between them.
    ++m_framesSinceTrim;
    // A value of 0 or more in m_framesAtTrimCheck means that a check is already queued, so a
    // second one is not added.
    if (m_framesSinceTrim < kFramesBeforeTrim || m_framesAtTrimCheck >= 0)
        return;
    scheduleHeapTrimCheck();
}

// Notes the frame count so that the check can see whether more came in meanwhile. Noted at 500 and
// still 500 at the check, the heap is trimmed; at 620 the check is put off again with 620 as the
// new mark. The weak pointer lets the service go while a check is waiting.
void OLAtmosphereService::scheduleHeapTrimCheck()
{
    m_framesAtTrimCheck = m_framesSinceTrim;
    std::weak_ptr<OLAtmosphereService> weak = weak_from_this();
    OLQueue::after(kQuietSecondsBeforeTrim, m_messageProcessingQueue, [weak] {
        if (auto self = weak.lock())
            self->trimHeapIfQuiet();
    });
}

void OLAtmosphereService::trimHeapIfQuiet()
{
    if (m_framesSinceTrim != m_framesAtTrimCheck) {
        scheduleHeapTrimCheck(); // still receiving
        return;
    }
    // Counting starts over, and -1 allows noteFrameForHeapTrim() to queue the next check.
    m_framesSinceTrim = 0;
    m_framesAtTrimCheck = -1;
#if defined(__GLIBC__)
    // Asks glibc to return free heap memory to the system, with no extra room kept at the top.
    // With another C library the function just resets its counters.
    malloc_trim(0);
#endif
}

// The caller holds m_mutex. A frame without a generation is never stale. Otherwise it is stale
// when a newer socket has taken over (frame 3, current 4) or when its own generation is still
// current but the socket is gone (3 and 3, with m_webSocket null).
bool OLAtmosphereService::frameIsStaleLocked() const
{
    return m_frameGeneration && (*m_frameGeneration != m_socketGeneration || !m_webSocket);
}

void OLAtmosphereService::processDecodedMessage(const DecodedMessage &decoded)
{
    if (!decoded.parsed) {
        logLine(QStringLiteral("Received invalid atmosphere message: ") + cut(decoded.text), OLLogLevel::error);
        // Still a member of the open bundle: the server counted it.
        addBundleMember(nullptr);
        return;
    }
    const OLAtmosphereMessageType type = decoded.type;
    if (type == OLAtmosphereMessageType::unknown)
        logLine(QStringLiteral("Received unknown atmosphere message: ") + cut(decoded.text), OLLogLevel::info);

    switch (type) {
    case OLAtmosphereMessageType::socketOpen:
    case OLAtmosphereMessageType::socketDenied: {
        {
            std::lock_guard lock(m_mutex);
            // The answer to a socket that is gone says nothing of the one that follows it:
            // it must neither end that socket's watchdog nor cancel a reconnect.
            if (frameIsStaleLocked())
                return;
            // With a watchdog in place the answer ends it; without one, m_openAnswered records
            // that the answer has already come.
            if (m_webSocketFailureOperation)
                m_webSocketFailureOperation->ended = true;
            else
                m_openAnswered = true;
        }
        // Keeps the service alive during the main-thread call. m_mutex has been released by now,
        // which the block needs because it locks the mutex again.
        auto self = shared_from_this();
        if (type == OLAtmosphereMessageType::socketOpen) {
            OLQueue::syncOnMain([self] {
                std::shared_ptr<OLTimer> started;
                {
                    std::lock_guard lock(self->m_mutex);
                    // Lost while the confirmation went to the main thread.
                    if (self->frameIsStaleLocked())
                        return;
                    self->m_attemptingWebSocketReconnect = false;
                    self->m_confirmedAtSeconds = OLClock::nowSeconds();
                    if (self->m_reconnectTimer) {
                        self->m_reconnectTimer->invalidate();
                        self->m_reconnectTimer.reset();
                    }
                    // A confirmation still queued when the owner disconnected starts nothing.
                    if (!self->m_heartbeatTimer && !self->m_disconnectRequested) {
                        std::weak_ptr<OLAtmosphereService> weak = self;
                        // The callback must hand its own timer to timerFired(), but the timer
                        // exists only once schedule() has returned, so the holder is filled
                        // afterwards. It is weak so that the timer's callback does not own the
                        // timer.
                        auto holder = std::make_shared<std::weak_ptr<OLTimer>>();
                        started = OLTimer::schedule(kHeartbeatSeconds, true, OLQueue::main(), [weak, holder] {
                            if (auto s = weak.lock())
                                s->timerFired(holder->lock());
                        });
                        *holder = started;
                        self->m_heartbeatTimer = started;
                    }
                }
                // The first heartbeat is due at once.
                if (started)
                    self->timerFired(started);
                // Reported with the lock released, and after a reconnect too, when the running
                // heartbeat is kept and no new one is started.
                self->reportOpenConnectionStatus(true);
            });
        } else {
            OLQueue::syncOnMain([self] {
                self->closeSocket();
                self->giveUp();
            });
        }
        return;
    }
    case OLAtmosphereMessageType::ack: {
        // Without a readable acknowledgement there is no id and no size to go by, so a bundle that
        // is already open stays as it was.
        if (!decoded.message) {
            logLine(QStringLiteral("Received invalid atmosphere message: ") + cut(decoded.text), OLLogLevel::error);
            return;
        }
        auto acknowledgement = std::static_pointer_cast<OLPXAcknowledgement>(decoded.message);
        QString droppedId;
        quint64 droppedCount = 0;
        quint64 droppedAnnounced = 0;
        bool dropped = false;
        {
            std::lock_guard lock(m_mutex);
            // A bundle still open when the next one is announced is given up. If 5 messages were
            // announced and 3 came, the log says 3 of 5 and those 3 never reach the delegate. The
            // id is not put in the cache, so the bundle counts as new when it is sent again.
            if (m_bundleAcknowledgement) {
                dropped = true;
                droppedId = m_bundleAcknowledgement->acknowledgementId();
                droppedCount = m_bundleMemberCount;
                droppedAnnounced = m_bundleAcknowledgement->numberOfMessages();
            }
            m_bundleAcknowledgement = acknowledgement;
            m_bundleMessages.clear();
            m_bundleMemberCount = 0;
        }
        if (dropped) {
            // The server re-sends a bundle it sees unacknowledged.
            logLine(QStringLiteral("Dropped incomplete atmosphere bundle %1 with %2 of %3 messages")
                        .arg(cut(droppedId))
                        .arg(droppedCount)
                        .arg(droppedAnnounced),
                    OLLogLevel::warning);
        }
        // A bundle announced with 0 messages is complete at once; no member will follow to trigger
        // this call.
        processAtmosphereBundle();
        return;
    }
    case OLAtmosphereMessageType::queueClear:
        addBundleMember(decoded.message);
        return;
    case OLAtmosphereMessageType::response:
    case OLAtmosphereMessageType::clearResponse:
    case OLAtmosphereMessageType::participantConnectedToSession:
    case OLAtmosphereMessageType::participantLeftSession:
        if (!decoded.message)
            logLine(QStringLiteral("Received invalid atmosphere message: ") + cut(decoded.text), OLLogLevel::error);
        addBundleMember(decoded.message);
        return;
    case OLAtmosphereMessageType::heartbeat:
    case OLAtmosphereMessageType::unknown:
        addBundleMember(decoded.message);
        return;
    }
}

// Counts a member and keeps it if it could be read. With 3 announced and one unreadable, the count
// still reaches 3 and the delegate gets the other 2; without the null member the bundle would stay
// open and unacknowledged. Messages that arrive while no bundle is open are ignored here.
void OLAtmosphereService::addBundleMember(const OLAtmosphereMessagePtr &member)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_bundleAcknowledgement)
            return;
        ++m_bundleMemberCount;
        if (member)
            m_bundleMessages.append(member);
    }
    processAtmosphereBundle();
}

// Runs after each acknowledgement and each counted member, and returns until the announced number
// is reached. It then takes the bundle out of the shared state under the lock and delivers and
// acknowledges it from local copies.
void OLAtmosphereService::processAtmosphereBundle()
{
    std::shared_ptr<OLPXAcknowledgement> acknowledgement;
    QList<OLAtmosphereMessagePtr> messages;
    bool repeated = false;
    {
        std::lock_guard lock(m_mutex);
        if (!m_bundleAcknowledgement || m_bundleMemberCount < m_bundleAcknowledgement->numberOfMessages())
            return;
        // A socket that carries bundles works: a loss after it starts a new series. A
        // bundle of a socket already lost proves nothing of the current one.
        if (!frameIsStaleLocked())
            m_repeatedLosses = 0;
        acknowledgement = std::move(m_bundleAcknowledgement);
        m_bundleAcknowledgement.reset();
        messages = std::move(m_bundleMessages);
        // A list that was moved from is valid, but its content is not promised, so it is emptied
        // explicitly.
        m_bundleMessages.clear();
        m_bundleMemberCount = 0;
        const QString &id = acknowledgement->acknowledgementId();
        repeated = m_atmosphereMessageBundleIdCache.contains(id);
        if (!repeated) {
            // The cache is bounded and drops its oldest id first, so a repeat is recognised as
            // long as its id is among the last kBundleIdCacheSize recorded.
            if (m_atmosphereMessageBundleIdCache.size() >= kBundleIdCacheSize)
                m_atmosphereMessageBundleIdCache.removeFirst();
            m_atmosphereMessageBundleIdCache.append(id);
        }
    }
    // A bundle that finds no delegate is acknowledged all the same, and so is a repeat: without an
    // answer the server would go on sending it.
    if (!repeated) {
        if (auto d = delegate())
            d->processMessages(messages, *this);
    }
    sendAtmosphereMessage(*acknowledgement);
}

// The socket and the handler are copied under the lock and used after it, so the lock is not held
// during a send and the copied pointer keeps the socket alive. A handler, if set, takes the text
// instead of the socket. With neither, or if the JSON cannot be written, the message is dropped
// without a log line.
void OLAtmosphereService::sendAtmosphereMessage(const OLAtmosphereMessage &message)
{
    std::shared_ptr<OLWebSocket> socket;
    std::function<void(const QString &)> handler;
    {
        std::lock_guard lock(m_mutex);
        socket = m_webSocket;
        handler = m_sendHandler;
    }
    if (!socket && !handler)
        return;
    const auto text = OLJsonWriter::writeString(message.toJson());
    if (!text)
        return;
    if (handler)
        handler(*text);
    else
        socket->sendText(*text);
}
