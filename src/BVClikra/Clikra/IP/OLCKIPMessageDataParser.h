#pragma once

#include "BVClikra/Clikra/IP/OLCKTCPMessage.h"

#include <QByteArray>
#include <QList>

// Cuts one connection's received byte stream into frames at the 0x02 and 0x03
// markers. Used from one thread at a time (the connection reads one chunk after
// the other), so it takes no lock.
class OLCKIPMessageDataParser {
public:
    // An unfinished frame is never kept beyond this; a peer that streams bytes without
    // an end marker cannot make the buffer grow without bound.
    static constexpr qsizetype kMaximumBufferSize = 4 * 1024 * 1024;

    void processData(const QByteArray &data);
    QList<OLCKTCPMessagePtr> getMessages() const { return m_messages; }
    int messageCount() const { return int(m_messages.size()); }
    void clearMessages() { m_messages.clear(); }
    qsizetype bufferedByteCount() const { return m_buffer.size(); }

private:
    QList<OLCKTCPMessagePtr> m_messages;
    QByteArray m_buffer;
};
