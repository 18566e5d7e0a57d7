#pragma once

#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLAtmosphereMessage.h"
#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLPXParticipantField.h"

#include <QDateTime>
#include <QList>
#include <QString>

// A participant's device joined the session; also one element of a session's
// participant list. Made only by reading a received message or list.
class OLPXParticipantConnectedToSession : public OLAtmosphereMessage {
public:
    const QString &deviceType() const { return m_deviceType; }
    void setDeviceType(const QString &value) { m_deviceType = value; }
    const QString &deviceOsVersion() const { return m_deviceOsVersion; }
    void setDeviceOsVersion(const QString &value) { m_deviceOsVersion = value; }
    const QString &appVersion() const { return m_appVersion; }
    void setAppVersion(const QString &value) { m_appVersion = value; }
    const QString &deviceId() const { return m_deviceId; }
    void setDeviceId(const QString &value) { m_deviceId = value; }
    const QDateTime &timeStamp() const { return m_timeStamp; }
    void setTimeStamp(const QDateTime &value) { m_timeStamp = value; }
    const QList<OLPXParticipantField> &fields() const { return m_fields; }
    void setFields(const QList<OLPXParticipantField> &fields) { m_fields = fields; }

    // Every member may be missing or null ("timeStamp" then is the time of reading); a
    // member of the wrong kind, a date in another form or a field that does not read
    // fails the whole message.
    static std::shared_ptr<OLPXParticipantConnectedToSession> fromJson(const OLJsonValue &json);

private:
    OLPXParticipantConnectedToSession() = default;

    QString m_deviceType;
    QString m_deviceOsVersion;
    QString m_appVersion;
    QString m_deviceId;
    QDateTime m_timeStamp;
    QList<OLPXParticipantField> m_fields;
};

using OLPXParticipantConnectedToSessionPtr = std::shared_ptr<OLPXParticipantConnectedToSession>;
