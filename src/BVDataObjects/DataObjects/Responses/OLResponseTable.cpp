#include "BVDataObjects/DataObjects/Responses/OLResponseTable.h"

std::optional<OLPoint> OLResponseTable::Entry::pointResponse() const
{
    if (m_table->m_points.isEmpty())
        return std::nullopt;
    const auto it = m_table->m_points.constFind(*m_deviceId);
    if (it == m_table->m_points.cend())
        return std::nullopt;
    return it.value();
}

std::shared_ptr<OLResponse> OLResponseTable::Entry::toResponse() const
{
    auto response = std::make_shared<OLResponse>(*m_deviceId, *m_response);
    response->setPointResponse(pointResponse());
    return response;
}

OLResponseTable::OLResponseTable(const QHash<QString, std::shared_ptr<OLResponse>> &responses)
{
    m_texts.reserve(responses.size());
    for (auto it = responses.cbegin(); it != responses.cend(); ++it)
        insert(it.key(), it.value());
}

std::shared_ptr<OLResponse> OLResponseTable::value(const QString &deviceId) const
{
    const auto it = m_texts.constFind(deviceId);
    if (it == m_texts.cend())
        return nullptr;
    return Entry(&it.key(), &it.value(), this).toResponse();
}

void OLResponseTable::insert(const OLResponse &response) { insert(response.deviceId(), response); }

void OLResponseTable::insert(const QString &deviceId, const OLResponse &response)
{
    m_texts.insert(deviceId, response.response());
    if (response.pointResponse())
        m_points.insert(deviceId, *response.pointResponse());
    else if (!m_points.isEmpty())
        m_points.remove(deviceId);
}

void OLResponseTable::insert(const std::shared_ptr<OLResponse> &response)
{
    if (response)
        insert(response->deviceId(), *response);
}

void OLResponseTable::insert(const QString &deviceId, const std::shared_ptr<OLResponse> &response)
{
    if (response)
        insert(deviceId, *response);
}

void OLResponseTable::insertText(const QString &deviceId, const QString &text)
{
    m_texts.insert(deviceId, text);
    if (!m_points.isEmpty())
        m_points.remove(deviceId);
}

bool OLResponseTable::remove(const QString &deviceId)
{
    if (!m_points.isEmpty())
        m_points.remove(deviceId);
    return m_texts.remove(deviceId);
}

void OLResponseTable::clear()
{
    m_texts.clear();
    m_points.clear();
}

QHash<QString, std::shared_ptr<OLResponse>> OLResponseTable::toHash() const
{
    QHash<QString, std::shared_ptr<OLResponse>> hash;
    hash.reserve(m_texts.size());
    for (const Entry entry : *this)
        hash.insert(entry.deviceId(), entry.toResponse());
    return hash;
}
