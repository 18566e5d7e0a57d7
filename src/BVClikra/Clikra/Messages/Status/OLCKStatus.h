#pragma once

#include "BVClikra/Clikra/Messages/OLCKControlMessage.h"

// The helper's counters. Only ever decoded; the application makes no use of them.
class OLCKStatus : public OLCKControlMessage {
public:
    qint64 responseCount() const { return m_responseCount; }
    qint64 queueCount() const { return m_queueCount; }

    void encode(QJsonObject &json) const override;
    static std::shared_ptr<OLCKStatus> fromJson(const QJsonObject &json);

private:
    OLCKStatus() : OLCKControlMessage(OLControlMessageType::status) {}
    qint64 m_responseCount = 0;
    qint64 m_queueCount = 0;
};
