/*
 * Holds sent frames until the peer confirms them or they grow too old. A frame enters when it is
 * added and leaves by its packet ID, by expiring, or when the table is cleared. Taking the expired
 * frames removes them, so a caller that resends one must add it again.
 */
#include "BVClikra/Clikra/IP/OLCKIPMessageACKHandler.h"

#include "platform/OLClock.h"

void OLCKIPMessageACKHandler::addUnacknowledgedMessage(const OLCKTCPMessagePtr &message)
{
    if (!message || message->messageType() == OLCKTCPMessage::kAcknowledgementType || !message->sendDate()
        || message->packetId() < 1)
        return;
    std::lock_guard lock(m_ackLock);
    // A frame sent again replaces its own entry, so one ID never waits twice.
    m_unacknowledgedMessages[message->packetId()] = message;
}

void OLCKIPMessageACKHandler::acknowledgeMessage(qint64 packetId)
{
    std::lock_guard lock(m_ackLock);
    m_unacknowledgedMessages.erase(packetId);
}

QList<OLCKTCPMessagePtr> OLCKIPMessageACKHandler::getExpiredMessages()
{
    const double now = OLClock::nowSeconds();
    const double limit = OLClock::scaled(m_timeout);
    QList<OLCKTCPMessagePtr> expired;
    std::lock_guard lock(m_ackLock);
    for (auto it = m_unacknowledgedMessages.begin(); it != m_unacknowledgedMessages.end();) {
        const auto sent = it->second->sendDate();
        // With a scaled limit of 1.0, a frame sent at 10.0 expires from 11.0 on.
        if (sent && now - *sent >= limit) {
            expired.append(it->second);
            it = m_unacknowledgedMessages.erase(it);
        } else {
            ++it;
        }
    }
    return expired;
}

void OLCKIPMessageACKHandler::clearUnacknowledgedMessages()
{
    std::lock_guard lock(m_ackLock);
    m_unacknowledgedMessages.clear();
}

int OLCKIPMessageACKHandler::unacknowledgedMessageCount() const
{
    std::lock_guard lock(m_ackLock);
    return int(m_unacknowledgedMessages.size());
}

bool OLCKIPMessageACKHandler::contains(qint64 packetId) const
{
    std::lock_guard lock(m_ackLock);
    return m_unacknowledgedMessages.count(packetId) > 0;
}
