#pragma once

#include <QByteArray>
#include <QList>

// Cuts one connection's byte stream into frame payloads: 0x02, payload, 0x03. Bytes
// outside a frame are dropped, so a frame whose opener was lost is never taken for a
// message; an opener inside a frame abandons the frame begun before it; a frame with an
// empty payload is dropped. One connection's thread at a time.
class OLPowerPointSocketMessageDataParser {
public:
    static constexpr char kFrameStart = 0x02;
    static constexpr char kFrameEnd = 0x03;
    // The most bytes of an unfinished frame kept between reads.
    static constexpr qsizetype kMaximumBufferSize = qsizetype(1) << 20;

    virtual ~OLPowerPointSocketMessageDataParser() = default;

    // Adds one chunk. False when an unfinished frame outgrew kMaximumBufferSize: its
    // bytes are gone and the stream cannot be trusted any more; frames completed before
    // it in the chunk are still in messages().
    virtual bool processData(const QByteArray &data);

    // The unfinished frame's payload so far.
    const QByteArray &buffer() const { return m_buffer; }
    bool isInFrame() const { return m_inFrame; }
    // The payloads completed so far, in arrival order.
    const QList<QByteArray> &messages() const { return m_messages; }
    QList<QByteArray> takeMessages();

private:
    QByteArray m_buffer;
    bool m_inFrame = false;
    QList<QByteArray> m_messages;
};
