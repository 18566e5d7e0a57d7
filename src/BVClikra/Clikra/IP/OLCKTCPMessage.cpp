/*
 * Converts frames between objects and the bytes on the wire. Outgoing frames come from the two
 * factory methods and are serialised by data(). Incoming bytes go through load(), which takes the
 * fields at fixed offsets: the type at 1, the packet ID at 2 to 5 and the JSON from 6 up to the
 * end marker. The ID and the JSON are checked as UTF-8 before they are read.
 */
#include "BVClikra/Clikra/IP/OLCKTCPMessage.h"

#include <QStringDecoder>

namespace {
bool isValidUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    (void)text;
    return !decoder.hasError();
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

OLCKTCPMessage::OLCKTCPMessage(quint8 messageType, qint64 packetId, OLCKControlMessagePtr controlMessage)
    : m_messageType(messageType), m_packetId(packetId), m_controlMessage(std::move(controlMessage))
{}

std::shared_ptr<OLCKTCPMessage> OLCKTCPMessage::controlMessage(const OLCKControlMessagePtr &message, qint64 packetId)
{
    return std::make_shared<OLCKTCPMessage>(kControlMessageType, packetId, message);
}

std::shared_ptr<OLCKTCPMessage> OLCKTCPMessage::ackMessage(qint64 packetId)
{
    return std::make_shared<OLCKTCPMessage>(kAcknowledgementType, packetId);
}

std::optional<double> OLCKTCPMessage::sendDate() const
{
    const double d = m_sendDate.load();
    if (d < 0)
        return std::nullopt;
    return d;
}

QByteArray OLCKTCPMessage::packetIdText(qint64 packetId)
{
    // 31 gives "1f" and then "001f"; load() reads back four characters, so only IDs up to 65535
    // survive the round trip.
    QByteArray text = QByteArray::number(quint64(packetId), 16);
    while (text.size() < 4)
        text.prepend('0');
    return text;
}

qint64 OLCKTCPMessage::readPacketId(const QByteArray &field)
{
    if (!isValidUtf8(field))
        return 0;
    qsizetype i = 0;
    const qsizetype n = field.size();
    while (
        i < n
        && (field[i] == ' ' || field[i] == '\t' || field[i] == '\n' || field[i] == '\r' || field[i] == '\v' || field[i] == '\f'))
        ++i;
    // The prefix is skipped only if a hexadecimal digit follows it; a bare "0x" reads its 0 and
    // stops at the x.
    if (i + 1 < n && field[i] == '0' && (field[i + 1] == 'x' || field[i + 1] == 'X') && i + 2 < n && hexDigit(field[i + 2]) >= 0)
        i += 2;
    quint64 value = 0;
    for (; i < n; ++i) {
        const int d = hexDigit(field[i]);
        if (d < 0)
            break;
        // "001f" builds up as 0, 0, 1, 31.
        value = value * 16 + quint64(d);
    }
    return qint64(value);
}

QByteArray OLCKTCPMessage::data() const
{
    QByteArray bytes;
    bytes.append(char(kStartByte));
    bytes.append(char(m_messageType));
    bytes.append(packetIdText(m_packetId));
    // An acknowledgement carries no JSON and is exactly 7 bytes long.
    if (m_messageType == kControlMessageType && m_controlMessage)
        bytes.append(m_controlMessage->toJson());
    bytes.append(char(kEndByte));
    return bytes;
}

std::shared_ptr<OLCKTCPMessage> OLCKTCPMessage::load(const QByteArray &data)
{
    if (data.size() < kMinimumFrameLength)
        return nullptr;
    const quint8 type = quint8(data[1]);
    const qint64 packetId = readPacketId(data.mid(2, 4));
    OLCKControlMessagePtr message;
    if (data.size() >= 8 && type != 0) {
        // Leaves out the six bytes before the JSON and the end marker: a 10-byte frame yields
        // bytes 6 to 8.
        const QByteArray json = data.mid(6, data.size() - 7);
        if (isValidUtf8(json))
            message = OLCKControlMessage::loadMessage(json);
    }
    return std::make_shared<OLCKTCPMessage>(type, packetId, message);
}
