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
    return Entry(&it.key(), &m_textByIndex[it.value()], this).toResponse();
}

void OLResponseTable::insert(const OLResponse &response) { insert(response.deviceId(), response); }

quint32 OLResponseTable::counted(const QString &text)
{
    auto it = m_textCounts.find(text);
    if (it == m_textCounts.end()) {
        TextCount fresh;
        if (!m_freeIndexes.empty()) {
            fresh.index = m_freeIndexes.back();
            m_freeIndexes.pop_back();
            m_textByIndex[fresh.index] = text;
        } else {
            fresh.index = quint32(m_textByIndex.size());
            m_textByIndex.push_back(text);
        }
        it = m_textCounts.insert(text, fresh);
    }
    ++it->count;
    return it->index;
}

void OLResponseTable::uncount(quint32 index)
{
    const auto it = m_textCounts.find(m_textByIndex[index]);
    if (it != m_textCounts.end() && --it->count <= 0) {
        m_textCounts.erase(it);
        m_textByIndex[index] = QString();
        m_freeIndexes.push_back(index);
    }
}

void OLResponseTable::insert(const QString &deviceId, const OLResponse &response)
{
    storeText(deviceId, response.response());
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

void OLResponseTable::storeText(const QString &deviceId, const QString &text)
{
    // One lookup finds the device's place or makes it; the size tells which.
    const qsizetype before = m_texts.size();
    quint32 &stored = m_texts[deviceId];
    if (m_texts.size() == before) {
        const QString &held = m_textByIndex[stored];
        if (held.size() == text.size() && held == text)
            return;
        // Counted first: the device's old text may be freed by the uncount.
        const quint32 old = stored;
        stored = counted(text);
        uncount(old);
        return;
    }
    stored = counted(text);
}

void OLResponseTable::insertText(const QString &deviceId, const QString &text)
{
    storeText(deviceId, text);
    if (!m_points.isEmpty())
        m_points.remove(deviceId);
}

bool OLResponseTable::remove(const QString &deviceId)
{
    if (!m_points.isEmpty())
        m_points.remove(deviceId);
    const auto it = m_texts.find(deviceId);
    if (it == m_texts.end())
        return false;
    uncount(it.value());
    m_texts.erase(it);
    return true;
}

void OLResponseTable::clear()
{
    m_texts.clear();
    m_textCounts.clear();
    m_textByIndex.clear();
    m_freeIndexes.clear();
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
