/*
 * Rebuilds frames from chunks of any size: the buffer carries an unfinished tail into the next
 * call, and finished frames collect until the caller clears them.
 */
#include "BVClikra/Clikra/IP/OLCKIPMessageDataParser.h"

void OLCKIPMessageDataParser::processData(const QByteArray &data)
{
    const qsizetype n = data.size();
    if (n == 0)
        return;
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const quint8 byte = quint8(data[i]);
        if (byte == OLCKTCPMessage::kStartByte) {
            // A new start marker drops the unfinished bytes before it.
            m_buffer.clear();
            start = i;
        } else if (byte == OLCKTCPMessage::kEndByte) {
            // If the frame began in an earlier chunk, the buffer holds its head and start is still
            // 0.
            QByteArray frame = m_buffer;
            frame.append(data.constData() + start, i - start + 1);
            if (auto message = OLCKTCPMessage::load(frame))
                m_messages.append(message);
            m_buffer.clear();
            start = i + 1;
        }
    }
    if (start < n) {
        if (m_buffer.size() + (n - start) > kMaximumBufferSize)
            m_buffer.clear();
        else
            m_buffer.append(data.constData() + start, n - start);
    }
}
