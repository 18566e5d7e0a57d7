/*
 * Runs one helper connection over a socket: received bytes are cut into frames, control messages
 * are dispatched, and frames with a positive ID, other than acknowledgements, are acknowledged.
 * Outgoing frames pass through the send queue, are remembered until acknowledged, and are resent
 * by the timer once they expire. Frames are written only after a connection request has arrived,
 * which also starts the timer. m_mutex guards the sockets, the request, the timer and the count of
 * sends under way; that count lets DISCONNECT be written after the earlier frames.
 */
#include "BVClikra/Clikra/IP/OLClikraClient.h"

#include "BVClikra/Clikra/Messages/Connection/OLCKConnectionAccepted.h"
#include "BVClikra/Clikra/Messages/Connection/OLCKDisconnect.h"
#include "BVClikra/Clikra/Messages/Connection/OLCKKeepAlive.h"
#include "BVClikra/Clikra/Messages/Stagekey/OLCKPresenterMessage.h"
#include "BVClikra/Clikra/OLClikraNotifications.h"
#include "platform/OLClock.h"
#include "platform/OLNotificationCenter.h"
#include "platform/OLRunLoopThread.h"

namespace {
const QString kComponent = QStringLiteral("OLClikraClient");
}

// One timer with its own thread. The generation tells a tick of a replaced timer from one of the
// current timer.
struct OLClikraClient::MessageTimer {
    std::shared_ptr<OLRunLoopThread> thread;
    std::shared_ptr<OLRunLoopThread::RepeatingTimer> timer;
    quint64 generation = 0;

    void stop()
    {
        if (timer)
            timer->stop();
        if (thread)
            thread->stop();
    }
};

std::shared_ptr<OLClikraClient> OLClikraClient::create(const OLTcpSocketPtr &socket,
                                                       std::weak_ptr<OLClikraClientDelegate> delegate,
                                                       std::shared_ptr<OLLoggerProtocol> logger)
{
    std::shared_ptr<OLClikraClient> client(new OLClikraClient);
    client->m_sendQueue = OLQueue::concurrent(QStringLiteral("com.osterlin.clikra.sendQueue"));
    client->m_delegate = std::move(delegate);
    client->m_logger = std::move(logger);
    client->m_clientSocket = socket;
    if (socket) {
        // The handlers hold only weak references: the client owns the socket, so strong ones would
        // form a cycle and neither would be freed.
        std::weak_ptr<OLClikraClient> weak = client;
        OLTcpSocket::Handlers handlers;
        handlers.dataRead = [weak](const QByteArray &data, long tag) {
            if (auto self = weak.lock())
                self->socketDidRead(data, tag);
        };
        handlers.disconnected = [weak](const std::optional<OLError> &error) {
            if (auto self = weak.lock())
                self->socketDidDisconnect(error);
        };
        // The handlers go in before the first read, so that the first chunk finds its receiver.
        socket->setHandlers(std::move(handlers));
        socket->readData(0);
    }
    return client;
}

OLClikraClient::~OLClikraClient()
{
    stopMessageTimer();
    if (m_clientSocket)
        m_clientSocket->detach();
}

std::shared_ptr<OLClikraClientDelegate> OLClikraClient::delegate() const
{
    std::lock_guard lock(m_mutex);
    return m_delegate.lock();
}

void OLClikraClient::setDelegate(std::weak_ptr<OLClikraClientDelegate> delegate)
{
    std::lock_guard lock(m_mutex);
    m_delegate = std::move(delegate);
}

void OLClikraClient::setLogger(std::shared_ptr<OLLoggerProtocol> logger)
{
    std::lock_guard lock(m_mutex);
    m_logger = std::move(logger);
}

std::shared_ptr<OLLoggerProtocol> OLClikraClient::logger() const
{
    std::lock_guard lock(m_mutex);
    return m_logger;
}

OLTcpSocketPtr OLClikraClient::socket() const
{
    std::lock_guard lock(m_mutex);
    return m_clientSocket;
}

std::shared_ptr<OLCKConnectionRequest> OLClikraClient::connectionRequest() const
{
    std::lock_guard lock(m_mutex);
    return m_connectionRequest;
}

bool OLClikraClient::isTimerRunning() const
{
    std::lock_guard lock(m_mutex);
    return m_messageTimer != nullptr;
}

std::optional<double> OLClikraClient::lastMessageReceiveDate() const
{
    const double d = m_lastMessageReceiveDate.load();
    if (d < 0)
        return std::nullopt;
    return d;
}

// Steps the counter by one and goes from kMaximumPacketId back to 1, not 0, because frames with
// IDs below 1 are neither recorded nor acknowledged. A failed exchange reloads current, so two
// threads never take the same step.
qint64 OLClikraClient::nextPacketId()
{
    qint64 current = m_packetId.load();
    qint64 next;
    do {
        next = current < kMaximumPacketId ? current + 1 : 1;
    } while (!m_packetId.compare_exchange_weak(current, next));
    return next;
}

void OLClikraClient::sendControlMessage(const OLCKControlMessagePtr &message)
{
    OLCKTCPMessagePtr frame;
    {
        std::lock_guard lock(m_mutex);
        // Numbering and counting happen under one lock, so disconnect() cannot take an ID between
        // them and overtake this frame.
        frame = OLCKTCPMessage::controlMessage(message, nextPacketId());
        ++m_sendsInFlight;
    }
    queueFrame(frame);
}

// Sends the frame under the ID it already has; used for acknowledgements and resends.
void OLClikraClient::sendTCPMessage(const OLCKTCPMessagePtr &message)
{
    {
        std::lock_guard lock(m_mutex);
        ++m_sendsInFlight;
    }
    queueFrame(message);
}

// The caller must have raised m_sendsInFlight, since the task lowers it again. The task keeps the
// client alive until it has run.
void OLClikraClient::queueFrame(const OLCKTCPMessagePtr &message)
{
    auto self = shared_from_this();
    m_sendQueue->async([self, message] {
        self->writeFrame(message);
        OLTcpSocketPtr closing;
        OLCKTCPMessagePtr disconnectFrame;
        {
            std::lock_guard lock(self->m_mutex);
            // The queue is concurrent, so tasks may finish in a different order; the one that
            // brings the count to 0 takes the parked DISCONNECT. Moving it out under the lock lets
            // one task alone close the socket.
            if (--self->m_sendsInFlight == 0 && self->m_disconnectFrame) {
                closing = std::move(self->m_closingSocket);
                disconnectFrame = std::move(self->m_disconnectFrame);
            }
        }
        if (disconnectFrame)
            self->closeWhenSent(closing, disconnectFrame);
    });
}

void OLClikraClient::writeFrame(const OLCKTCPMessagePtr &message)
{
    OLTcpSocketPtr socket;
    bool open;
    {
        std::lock_guard lock(m_mutex);
        // While a close waits for this frame, it still goes out on the closing socket.
        socket = m_clientSocket ? m_clientSocket : m_closingSocket;
        // Without a connection request, a frame that needs an acknowledgement is recorded but not
        // written; once the timer runs, it expires and is sent again.
        open = socket && m_connectionRequest;
    }
    // Recorded before it is written: the helper may acknowledge it before writeData()
    // returns, and an acknowledgement of a frame not yet recorded would be lost (the frame
    // resent, a keep-alive taken as unanswered and a live helper dropped).
    message->setSendDate(OLClock::nowSeconds());
    // After the close nothing is waited for any more: a send still under way must not
    // put a frame back into the emptied table.
    if (!m_closed.load())
        m_ackHandler.addUnacknowledgedMessage(message);
    if (open && socket->isConnected())
        socket->writeData(message->data(), 0);
}

void OLClikraClient::closeWhenSent(const OLTcpSocketPtr &socket, const OLCKTCPMessagePtr &disconnectFrame)
{
    bool open;
    {
        std::lock_guard lock(m_mutex);
        open = socket && m_connectionRequest;
    }
    // Writes are queued on the network thread in call order, and the socket's close
    // sends what was written before it closes.
    if (open && socket->isConnected())
        socket->writeData(disconnectFrame->data(), 0);
    if (socket)
        socket->disconnect();
}

void OLClikraClient::socketDidRead(const QByteArray &data, long tag)
{
    (void)tag;
    m_dataParser.processData(data);
    if (m_dataParser.messageCount() > 0) {
        const auto messages = m_dataParser.getMessages();
        m_dataParser.clearMessages();
        for (const auto &message : messages)
            handleMessage(message);
        // Only whole frames count as a sign of life, acknowledgements included; stray bytes do
        // not.
        m_lastMessageReceiveDate.store(OLClock::nowSeconds());
    }
    // Each read is asked for separately; after disconnect() the socket is null and reading ends.
    if (auto s = socket())
        s->readData(0);
}

void OLClikraClient::handleMessage(const OLCKTCPMessagePtr &message)
{
    if (message->messageType() == OLCKTCPMessage::kAcknowledgementType) {
        m_ackHandler.acknowledgeMessage(message->packetId());
        // Acknowledging an acknowledgement would make both sides answer each other without end.
        return;
    }
    if (message->messageType() == OLCKTCPMessage::kControlMessageType && message->controlMessage())
        handleControlMessage(message->controlMessage());
    // Also reached when the JSON did not read, so the peer still gets its answer.
    if (message->packetId() > 0)
        sendTCPMessage(OLCKTCPMessage::ackMessage(message->packetId()));
}

void OLClikraClient::handleControlMessage(const OLCKControlMessagePtr &controlMessage)
{
    switch (controlMessage->messageType()) {
    case OLControlMessageType::presenterStartStop:
    case OLControlMessageType::presenterShowHide:
    case OLControlMessageType::presenterForward:
    case OLControlMessageType::presenterBack:
        if (auto presenter = std::dynamic_pointer_cast<OLCKPresenterMessage>(controlMessage))
            OLNotificationCenter::defaultCenter().post(kNotificationStagekeyMessage, presenter);
        break;
    case OLControlMessageType::controlStatus:
        if (auto status = std::dynamic_pointer_cast<OLCKControlStatus>(controlMessage))
            if (auto d = delegate())
                d->receivedControlStatus(status);
        break;
    case OLControlMessageType::connectionRequest: {
        auto request = std::dynamic_pointer_cast<OLCKConnectionRequest>(controlMessage);
        if (!request)
            break;
        {
            std::lock_guard lock(m_mutex);
            // Must be set before the acceptance is sent: writeFrame() writes nothing while it is
            // null.
            m_connectionRequest = request;
        }
        startMessageTimer();
        auto accepted = std::make_shared<OLCKConnectionAccepted>();
        accepted->setCommVersion(1.0);
        sendControlMessage(accepted);
        if (auto d = delegate())
            d->connectionAccepted();
        break;
    }
    // Other types have no effect here but are still acknowledged by handleMessage().
    default:
        break;
    }
}

// Starts may race with each other and with a stop. Each takes a new generation, creates its thread
// outside the lock and installs the timer only if that generation is still the latest: if two
// starts take 4 and 5, the one with 4 sees 5 and stops its own timer.
void OLClikraClient::startMessageTimer()
{
    if (m_closed.load())
        return;
    auto timer = std::make_shared<MessageTimer>();
    std::shared_ptr<MessageTimer> previous;
    {
        std::lock_guard lock(m_mutex);
        timer->generation = ++m_timerGeneration;
    }
    timer->thread = OLRunLoopThread::create(QStringLiteral("Clikra message timer"));
    std::weak_ptr<OLClikraClient> weak = weak_from_this();
    const quint64 generation = timer->generation;
    timer->timer = timer->thread->startTimer(kTimerInterval, [weak, generation] {
        if (auto self = weak.lock())
            self->timerFired(generation);
    });
    {
        std::lock_guard lock(m_mutex);
        if (m_timerGeneration == generation && !m_closed.load()) {
            previous = std::move(m_messageTimer);
            m_messageTimer = timer;
            timer.reset();
        }
    }
    // A replaced timer would only tick idly until the close: stop its thread now.
    if (previous)
        previous->stop();
    if (timer)
        timer->stop();
}

// Raising the generation also defeats a start that has not installed its timer yet. The stop runs
// outside the lock because timerFired() needs the same mutex.
void OLClikraClient::stopMessageTimer()
{
    std::shared_ptr<MessageTimer> timer;
    {
        std::lock_guard lock(m_mutex);
        timer = std::move(m_messageTimer);
        ++m_timerGeneration;
    }
    if (timer)
        timer->stop();
}

void OLClikraClient::timerFired(quint64 timerGeneration)
{
    {
        std::lock_guard lock(m_mutex);
        // A late tick from a replaced or stopped timer ends here.
        if (!m_messageTimer || m_messageTimer->generation != timerGeneration)
            return;
    }
    const double last = m_lastMessageReceiveDate.load();
    if (last >= 0 && OLClock::nowSeconds() - last >= OLClock::scaled(kKeepAliveInterval))
        sendControlMessage(std::make_shared<OLCKKeepAlive>());

    const auto expired = m_ackHandler.getExpiredMessages();
    if (expired.isEmpty())
        return;
    bool dead = false;
    // Ordinary frames are resent with their old ID and get a new send time in writeFrame(). An
    // expired keep-alive means the helper left it unanswered; frames resent in this loop count as
    // under way and so still go out before DISCONNECT.
    for (const auto &message : expired) {
        const auto control = message->controlMessage();
        if (control && control->messageType() == OLControlMessageType::keepAlive)
            dead = true;
        else
            sendTCPMessage(message);
    }
    if (dead)
        disconnect();
}

void OLClikraClient::disconnect()
{
    // DISCONNECT is numbered after every frame handed over so far and written after
    // them: the socket closes once the last of those send tasks has run (at once when
    // none is under way), never before, so the helper sees no gap in the packet IDs.
    OLTcpSocketPtr socket;
    OLCKTCPMessagePtr disconnectFrame;
    {
        std::lock_guard lock(m_mutex);
        m_closed.store(true);
        socket = std::move(m_clientSocket);
        if (socket)
            disconnectFrame = OLCKTCPMessage::controlMessage(std::make_shared<OLCKDisconnect>(), nextPacketId());
        // With frames 7 and 8 under way, DISCONNECT is 9: it is parked here, and the task that
        // finishes last writes it and closes. The reset keeps this call from closing as well.
        if (disconnectFrame && m_sendsInFlight > 0) {
            m_closingSocket = socket;
            m_disconnectFrame = disconnectFrame;
            disconnectFrame.reset();
        }
    }
    if (disconnectFrame)
        closeWhenSent(socket, disconnectFrame);
    stopMessageTimer();
    m_ackHandler.clearUnacknowledgedMessages();
}

void OLClikraClient::socketDidDisconnect(const std::optional<OLError> &error)
{
    (void)error;
    // Nothing can be resent over a closed socket: end the timer thread with it.
    m_closed.store(true);
    stopMessageTimer();
    m_ackHandler.clearUnacknowledgedMessages();
    if (auto l = logger())
        l->logMessage(QStringLiteral("Clikra client disconnected"), kComponent, OLLogLevel::info);
    // The delegate is told last, when the timer and the waiting frames are gone.
    if (auto d = delegate())
        d->clientDisconnected(shared_from_this());
}
