#pragma once

#include "BVClikra/Clikra/IP/OLCKTCPMessage.h"

#include <QList>

#include <map>
#include <mutex>

// The frames handed to the socket that wait for their acknowledgement, by packet ID.
// Used from the send queue, the socket thread and the timer thread; one lock guards it.
class OLCKIPMessageACKHandler {
public:
    // Seconds after which a waiting frame counts as expired (scaled by OLClock).
    double timeout() const { return m_timeout; }

    // Ignores acknowledgements, frames without a send time and IDs below 1.
    void addUnacknowledgedMessage(const OLCKTCPMessagePtr &message);
    void acknowledgeMessage(qint64 packetId);
    // Removes and returns every frame at least timeout() old.
    QList<OLCKTCPMessagePtr> getExpiredMessages();
    void clearUnacknowledgedMessages();
    int unacknowledgedMessageCount() const;
    bool contains(qint64 packetId) const;

private:
    const double m_timeout = 1.0;
    mutable std::mutex m_ackLock;
    std::map<qint64, OLCKTCPMessagePtr> m_unacknowledgedMessages;
};
