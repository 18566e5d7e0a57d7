/*
 * Turns a receiver into JSON and back, and formats receivers for debug output and for a plain list
 * of channels.
 */
#include "BVClikra/Clikra/Messages/Receiver/OLCKReceiver.h"

#include "BVClikra/Clikra/Messages/OLCKJsonFields.h"

#include <QStringList>

std::optional<OLCKReceiver> OLCKReceiver::fromJson(const QJsonObject &json)
{
    const QJsonValue serial = json.value(QStringLiteral("serialNumber"));
    const QJsonValue channel = json.value(QStringLiteral("channel"));
    // readInteger() accepts an absent or null channel, so presence is checked here; otherwise such
    // a receiver would decode with channel 0.
    if (!serial.isString() || !channel.isDouble())
        return std::nullopt;
    OLCKReceiver receiver;
    receiver.serialNumber = serial.toString();
    // Fails here only for a fraction or a number outside 64 bits, such as 3.5.
    if (!OLCKJsonFields::readInteger(json, QStringLiteral("channel"), receiver.channel))
        return std::nullopt;
    return receiver;
}

QJsonObject OLCKReceiver::toJson() const
{
    return QJsonObject{{QStringLiteral("serialNumber"), serialNumber}, {QStringLiteral("channel"), channel}};
}

QDebug operator<<(QDebug dbg, const OLCKReceiver &receiver)
{
    // Undoes nospace() for the caller's stream on return.
    QDebugStateSaver saver(dbg);
    dbg.nospace() << "OLCKReceiver(" << receiver.serialNumber << ", " << receiver.channel << ")";
    return dbg;
}

QString OLCKReceiver::channelList(const QList<OLCKReceiver> &receivers)
{
    QStringList channels;
    // Channels 5 and 12 give "5, 12"; no receivers give an empty text.
    for (const OLCKReceiver &receiver : receivers)
        channels << QString::number(receiver.channel);
    return channels.join(QStringLiteral(", "));
}
