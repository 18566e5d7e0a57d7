#pragma once

#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLAtmosphereMessage.h"

#include <QString>

// The device deviceId withdrew its answer.
class OLPXClearResponse : public OLAtmosphereMessage {
public:
    // Both fields at their defaults, type unknown.
    OLPXClearResponse() = default;

    quint64 elapsedTime() const { return m_elapsedTime; }
    void setElapsedTime(quint64 time) { m_elapsedTime = time; }
    const QString &deviceId() const { return m_deviceId; }
    void setDeviceId(const QString &deviceId) { m_deviceId = deviceId; }

    // Both members may be missing or null; one of the wrong kind fails the message.
    static std::shared_ptr<OLPXClearResponse> fromJson(const OLJsonValue &json);

private:
    quint64 m_elapsedTime = 0;
    QString m_deviceId;
};
