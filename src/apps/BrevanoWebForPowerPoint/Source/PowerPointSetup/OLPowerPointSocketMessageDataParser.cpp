/*
 * Scans each chunk for frame marks and carries the open frame's payload in m_buffer from one call
 * to the next, so a frame may be split at any byte; finished payloads queue up until
 * takeMessages() empties the list.
 */
#include "PowerPointSetup/OLPowerPointSocketMessageDataParser.h"

#include <algorithm>

bool OLPowerPointSocketMessageDataParser::processData(const QByteArray &data)
{
    const char *const begin = data.constData();
    const char *const end = begin + data.size();
    const char *p = begin;
    while (p < end) {
        if (!m_inFrame) {
            p = std::find(p, end, kFrameStart);
            if (p == end)
                break;
            m_inFrame = true;
            m_buffer.clear();
            ++p;
            continue;
        }
        const char *mark = std::find_if(p, end, [](char c) { return c == kFrameStart || c == kFrameEnd; });
        // Checked before appending, so m_buffer never exceeds the bound: with 1,048,000 bytes
        // held, a run of 600 fails even if its end mark is in this chunk.
        if (m_buffer.size() + (mark - p) > kMaximumBufferSize) {
            m_buffer.clear();
            m_inFrame = false;
            return false;
        }
        m_buffer.append(p, mark - p);
        if (mark == end)
            break;
        if (*mark == kFrameEnd) {
            if (!m_buffer.isEmpty())
                m_messages.append(m_buffer);
            m_buffer.clear();
            m_inFrame = false;
        } else {
            m_buffer.clear(); // a new opener: the frame in progress is abandoned
        }
        p = mark + 1;
    }
    return true;
}

QList<QByteArray> OLPowerPointSocketMessageDataParser::takeMessages()
{
    QList<QByteArray> messages;
    messages.swap(m_messages);
    return messages;
}
