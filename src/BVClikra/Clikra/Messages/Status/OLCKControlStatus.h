#pragma once

#include "BVClikra/Clikra/Messages/OLCKControlMessage.h"
#include "BVClikra/Clikra/Messages/Receiver/OLCKReceiver.h"
#include "BVClikra/Clikra/Messages/Status/OLControlErrorCode.h"

#include <QList>

// The helper's report of its receivers and of its link to the hosted session.
class OLCKControlStatus : public OLCKControlMessage {
public:
    OLCKControlStatus() : OLCKControlMessage(OLControlMessageType::controlStatus) {}

    QString sessionId() const { return m_sessionId; }
    void setSessionId(const QString &sessionId) { m_sessionId = sessionId; }
    QList<OLCKReceiver> receivers() const { return m_receivers; }
    void setReceivers(const QList<OLCKReceiver> &receivers) { m_receivers = receivers; }
    OLControlErrorCode errorCode() const { return m_errorCode; }
    void setErrorCode(OLControlErrorCode code) { m_errorCode = code; }

    void encode(QJsonObject &json) const override;
    // One bad receiver or an unknown error code fails the whole message.
    static std::shared_ptr<OLCKControlStatus> fromJson(const QJsonObject &json);

private:
    QString m_sessionId;
    QList<OLCKReceiver> m_receivers;
    OLControlErrorCode m_errorCode = OLControlErrorCode::none;
};

using OLCKControlStatusPtr = std::shared_ptr<OLCKControlStatus>;
