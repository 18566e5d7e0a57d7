#pragma once

#include "BVClikra/Clikra/Messages/OLCKControlMessage.h"

#include <QByteArray>

#include <atomic>
#include <memory>
#include <optional>

// One frame of the clicker link: 0x02, the type byte, the packet ID as 4 lower-case
// hexadecimal characters, the UTF-8 JSON of a control message (type 5 only), 0x03.
// Shared between the send queue, the socket thread and the timer thread; only the
// send time changes after creation.
class OLCKTCPMessage {
public:
    static constexpr quint8 kStartByte = 0x02;
    static constexpr quint8 kEndByte = 0x03;
    static constexpr quint8 kControlMessageType = 5;
    static constexpr quint8 kAcknowledgementType = 6;
    static constexpr int kMinimumFrameLength = 7;

    OLCKTCPMessage() = default;
    OLCKTCPMessage(quint8 messageType, qint64 packetId, OLCKControlMessagePtr controlMessage = {});

    static std::shared_ptr<OLCKTCPMessage> controlMessage(const OLCKControlMessagePtr &message, qint64 packetId);
    static std::shared_ptr<OLCKTCPMessage> ackMessage(qint64 packetId);

    quint8 messageType() const { return m_messageType; }
    qint64 packetId() const { return m_packetId; }
    OLCKControlMessagePtr controlMessage() const { return m_controlMessage; }

    // OLClock seconds of the last hand-over to the socket.
    std::optional<double> sendDate() const;
    void setSendDate(double seconds) { m_sendDate.store(seconds); }

    QByteArray data() const;
    // Reads the bytes of one whole frame as the splitter cut it; nothing below 7 bytes.
    // A frame whose JSON does not read is returned without a message.
    static std::shared_ptr<OLCKTCPMessage> load(const QByteArray &data);

    // The ID field's text: hexadecimal, at least 4 characters, "0"-padded.
    static QByteArray packetIdText(qint64 packetId);
    // Leading blanks skipped, an optional "0x", either letter case, up to the first
    // character that is no hexadecimal digit; 0 when no digit reads or the bytes are no UTF-8.
    static qint64 readPacketId(const QByteArray &field);

private:
    quint8 m_messageType = 0;
    qint64 m_packetId = 0;
    std::atomic<double> m_sendDate{-1.0}; // negative: never sent
    OLCKControlMessagePtr m_controlMessage;
};

using OLCKTCPMessagePtr = std::shared_ptr<OLCKTCPMessage>;
