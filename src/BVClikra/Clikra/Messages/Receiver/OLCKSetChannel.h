/*
 * Carries a receiver's serial number and a channel number; encode() adds both to the base members,
 * and fromJson() fills a new message from them.
 */
#pragma once

#include "BVClikra/Clikra/Messages/OLCKControlMessage.h"

// Tells the helper which channel a receiver is to use.
class OLCKSetChannel : public OLCKControlMessage {
public:
    OLCKSetChannel() : OLCKControlMessage(OLControlMessageType::setChannel) {}

    QString serialNumber() const { return m_serialNumber; }
    void setSerialNumber(const QString &serialNumber) { m_serialNumber = serialNumber; }
    qint64 channel() const { return m_channel; }
    void setChannel(qint64 channel) { m_channel = channel; }

    void encode(QJsonObject &json) const override;
    // Null when the base part or a member cannot be read.
    static std::shared_ptr<OLCKSetChannel> fromJson(const QJsonObject &json);

private:
    QString m_serialNumber;
    qint64 m_channel = 0;
};
