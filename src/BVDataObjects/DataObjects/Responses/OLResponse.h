#pragma once

#include "BVDataObjects/DataObjects/Responses/OLPoint.h"

#include <QString>

#include <memory>
#include <optional>

// One device's response to the polled question: the joined response texts, or a hot-spot
// point. The question kinds decide what it means.
class OLResponse {
public:
    OLResponse() = default;
    OLResponse(const QString &deviceId, const QString &response);
    OLResponse(const QString &deviceId, const OLPoint &pointResponse);
    OLResponse(const OLResponse &) = delete;
    OLResponse &operator=(const OLResponse &) = delete;
    virtual ~OLResponse();

    const QString &deviceId() const { return m_deviceId; }
    void setDeviceId(const QString &deviceId) { m_deviceId = deviceId; }
    const QString &response() const { return m_response; }
    void setResponse(const QString &response) { m_response = response; }
    const std::optional<OLPoint> &pointResponse() const { return m_pointResponse; }
    void setPointResponse(const std::optional<OLPoint> &point) { m_pointResponse = point; }

    // A new response of the receiver's class with the same fields; nothing is shared.
    virtual std::shared_ptr<OLResponse> copy() const;

private:
    QString m_deviceId;
    QString m_response;
    std::optional<OLPoint> m_pointResponse;
};
