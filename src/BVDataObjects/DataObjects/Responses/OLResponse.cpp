/*
 * Builds responses and copies them into separate objects.
 */
#include "BVDataObjects/DataObjects/Responses/OLResponse.h"

OLResponse::OLResponse(const QString &deviceId, const QString &response) : m_deviceId(deviceId), m_response(response) {}

OLResponse::OLResponse(const QString &deviceId, const OLPoint &pointResponse)
    : m_deviceId(deviceId), m_pointResponse(pointResponse)
{}

OLResponse::~OLResponse() = default;

// Makes a plain OLResponse, so a subclass has to override this to keep its own class and fields.
std::shared_ptr<OLResponse> OLResponse::copy() const
{
    auto copy = std::make_shared<OLResponse>();
    copy->m_deviceId = m_deviceId;
    copy->m_response = m_response;
    copy->m_pointResponse = m_pointResponse;
    return copy;
}
