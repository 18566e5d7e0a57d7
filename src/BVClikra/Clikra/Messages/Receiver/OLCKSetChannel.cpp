/*
 * Writes the channel assignment after the base members and reads it back in the same order.
 */
#include "BVClikra/Clikra/Messages/Receiver/OLCKSetChannel.h"

#include "BVClikra/Clikra/Messages/OLCKJsonFields.h"

void OLCKSetChannel::encode(QJsonObject &json) const
{
    OLCKControlMessage::encode(json);
    json.insert(QStringLiteral("serialNumber"), m_serialNumber);
    json.insert(QStringLiteral("channel"), m_channel);
}

std::shared_ptr<OLCKSetChannel> OLCKSetChannel::fromJson(const QJsonObject &json)
{
    auto m = std::make_shared<OLCKSetChannel>();
    // A missing serial number stays empty and a missing channel stays 0; a member of the wrong
    // kind discards the half-filled message.
    if (!m->decodeBase(json) || !OLCKJsonFields::readString(json, QStringLiteral("serialNumber"), m->m_serialNumber)
        || !OLCKJsonFields::readInteger(json, QStringLiteral("channel"), m->m_channel))
        return nullptr;
    return m;
}
