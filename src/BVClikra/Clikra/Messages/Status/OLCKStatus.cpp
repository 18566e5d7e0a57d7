/*
 * Writes the two counters after the base members and reads them back.
 */
#include "BVClikra/Clikra/Messages/Status/OLCKStatus.h"

#include "BVClikra/Clikra/Messages/OLCKJsonFields.h"

void OLCKStatus::encode(QJsonObject &json) const
{
    OLCKControlMessage::encode(json);
    json.insert(QStringLiteral("responseCount"), m_responseCount);
    json.insert(QStringLiteral("queueCount"), m_queueCount);
}

std::shared_ptr<OLCKStatus> OLCKStatus::fromJson(const QJsonObject &json)
{
    // The constructor is private, which rules out make_shared.
    std::shared_ptr<OLCKStatus> m(new OLCKStatus);
    // A missing counter stays 0, while a fraction such as 1.5 makes the whole message fail.
    if (!m->decodeBase(json) || !OLCKJsonFields::readInteger(json, QStringLiteral("responseCount"), m->m_responseCount)
        || !OLCKJsonFields::readInteger(json, QStringLiteral("queueCount"), m->m_queueCount))
        return nullptr;
    return m;
}
