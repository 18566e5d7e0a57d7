#pragma once

#include "BVDataObjects/DataObjects/Responses/OLPoint.h"
#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLAtmosphereMessage.h"

#include <QString>
#include <QStringList>

#include <optional>

// A participant's answer: the keys of a choice or text answer in the order sent, a
// hot-spot point, or both (the keys win). Made only by reading a received message.
class OLPXResponse : public OLAtmosphereMessage {
public:
    const std::optional<QStringList> &responses() const { return m_responses; }
    void setResponses(const std::optional<QStringList> &responses) { m_responses = responses; }
    const std::optional<OLPoint> &pointResponse() const { return m_pointResponse; }
    void setPointResponse(const std::optional<OLPoint> &point) { m_pointResponse = point; }
    // Reported by the device; carried, never read.
    quint64 elapsedTime() const { return m_elapsedTime; }
    void setElapsedTime(quint64 time) { m_elapsedTime = time; }
    const QString &deviceId() const { return m_deviceId; }
    void setDeviceId(const QString &deviceId) { m_deviceId = deviceId; }

    // Every member may be missing or null; one of the wrong kind (a point without "y",
    // a negative time) fails the whole message.
    static std::shared_ptr<OLPXResponse> fromJson(const OLJsonValue &json);

private:
    OLPXResponse() = default;

    std::optional<QStringList> m_responses;
    std::optional<OLPoint> m_pointResponse;
    quint64 m_elapsedTime = 0;
    QString m_deviceId;
};
