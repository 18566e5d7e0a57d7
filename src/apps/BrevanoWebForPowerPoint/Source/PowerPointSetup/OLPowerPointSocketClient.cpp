/*
 * Turns the chunks read from one connection into numbered messages for the server's delegate, then
 * closes the connection. The parser keeps an unfinished frame between calls to processData, which
 * splits each completed one into ID and payload. Closing happens once and also stops the message
 * timer; the atomic closed flag and the timer mutex let setMessageTimer and disconnect overlap.
 */
#include "PowerPointSetup/OLPowerPointSocketClient.h"

#include "PowerPointSetup/OLAddInMessageFields.h"
#include "platform/OLMessagePortServer.h"

#include <utility>

namespace {
const QString kComponent = QStringLiteral("OLPowerPointSocketServer");
}

OLPowerPointSocketClient::OLPowerPointSocketClient(const OLTcpSocketPtr &clientSocket,
                                                   std::weak_ptr<OLPowerPointSocketServerDelegate> socketServerDelegate,
                                                   std::shared_ptr<OLLoggerProtocol> logger)
    : m_clientSocket(clientSocket), m_socketServerDelegate(std::move(socketServerDelegate)), m_logger(std::move(logger))
{}

// Only the first underscore separates: "12_a_b" gives 12 and "a_b". With a prefix that is no
// number, as in "abc_x", the ID is -1 and the payload is still just "x".
std::pair<qint64, QString> OLPowerPointSocketClient::splitMessage(const QString &text)
{
    const qsizetype split = text.indexOf(QLatin1Char('_'));
    if (split < 0)
        return {-1, text};
    const auto id = OLAddInMessageFields::integer(QStringView(text).left(split));
    return {id.value_or(-1), text.mid(split + 1)};
}

bool OLPowerPointSocketClient::processData(const QByteArray &data)
{
    const bool bounded = m_dataParser.processData(data);
    // Taken even when the parser reports an overlong remainder, so frames completed before it are
    // still delivered.
    const QList<QByteArray> messages = m_dataParser.takeMessages();
    if (messages.isEmpty() && bounded)
        return false;

    for (const QByteArray &payload : messages) {
        // A frame that is not UTF-8 is dropped; the others are still delivered.
        const auto text = OLMessagePortServer::textFromData(payload);
        if (!text)
            continue;
        const auto [messageID, messageString] = splitMessage(*text);
        // Locked anew for each message, since the delegate may go away between two; the message is
        // then dropped.
        if (auto receiver = m_socketServerDelegate.lock())
            receiver->didReceiveMessage(messageID, messageString);
    }
    if (!bounded && m_logger)
        m_logger->logMessage(QStringLiteral("Closing connection, unfinished frame longer than %1 bytes")
                                 .arg(OLPowerPointSocketMessageDataParser::kMaximumBufferSize),
                             kComponent, OLLogLevel::warning);
    disconnect();
    return true;
}

void OLPowerPointSocketClient::setMessageTimer(std::shared_ptr<OLTimer> timer)
{
    std::shared_ptr<OLTimer> previous;
    {
        std::lock_guard lock(m_timerMutex);
        // Swapped under the lock but stopped outside it, so invalidate never runs with the mutex
        // held. Once closed, nothing is stored.
        previous = std::exchange(m_messageTimer, m_closed.load() ? nullptr : timer);
    }
    if (previous)
        previous->invalidate();
    // Stops a timer that arrived after the close, or while it was under way.
    if (timer && m_closed.load())
        timer->invalidate();
}

void OLPowerPointSocketClient::disconnect()
{
    // The flag is set before the timer is cleared, so a timer set later sees it and is stopped.
    // Repeated calls return here.
    if (m_closed.exchange(true))
        return;
    setMessageTimer(nullptr);
    if (m_clientSocket)
        m_clientSocket->disconnect();
}
