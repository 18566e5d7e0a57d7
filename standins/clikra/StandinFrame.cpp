/*
 * Writes the link's frames and cuts them out of a byte stream, one byte at a time, so a frame may
 * be split at any point between reads.
 */
#include "StandinFrame.h"

QByteArray StandinFrame::encode(int type, int packetId, const QByteArray &json)
{
    QByteArray out;
    out.append('\x02');
    out.append(char(type));
    // ID 300 is 0x12c and goes out as "012c"; the mask keeps the field four characters wide.
    out.append(QByteArray::number(packetId & 0xffff, 16).rightJustified(4, '0'));
    if (type == 5)
        out.append(json);
    out.append('\x03');
    return out;
}

QList<StandinFrame> StandinFrameReader::feed(const QByteArray &bytes)
{
    QList<StandinFrame> frames;
    for (char c : bytes) {
        if (c == '\x02') {
            m_pending.clear();
            m_inFrame = true;
        } else if (c == '\x03') {
            // Five is the type byte plus four ID characters; shorter frames are dropped.
            if (m_inFrame && m_pending.size() >= 5) {
                StandinFrame f;
                f.type = quint8(m_pending[0]);
                bool ok = false;
                f.packetId = m_pending.mid(1, 4).toInt(&ok, 16);
                if (!ok)
                    f.packetId = 0;
                f.json = m_pending.mid(5);
                frames.append(f);
            }
            m_pending.clear();
            m_inFrame = false;
        } else if (m_inFrame) {
            m_pending.append(c);
        }
    }
    return frames;
}
