#pragma once

#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLAtmosphereMessage.h"

#include <QDateTime>
#include <QString>

// A participant's device left the session. Made only by reading a received message.
class OLPXParticipantLeftSession : public OLAtmosphereMessage {
public:
    const QString &deviceId() const { return m_deviceId; }
    void setDeviceId(const QString &value) { m_deviceId = value; }
    const QDateTime &timeStamp() const { return m_timeStamp; }
    void setTimeStamp(const QDateTime &value) { m_timeStamp = value; }

    // Both members may be missing or null ("timeStamp" then is the time of reading); a
    // member of the wrong kind or a date in another form fails the message.
    static std::shared_ptr<OLPXParticipantLeftSession> fromJson(const OLJsonValue &json);

private:
    OLPXParticipantLeftSession() = default;

    QString m_deviceId;
    QDateTime m_timeStamp;
};
