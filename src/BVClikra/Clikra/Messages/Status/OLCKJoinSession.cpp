/*
 * Writes the session id and the server address after the base members and reads them back in the
 * same order.
 */
#include "BVClikra/Clikra/Messages/Status/OLCKJoinSession.h"

#include "BVClikra/Clikra/Messages/OLCKJsonFields.h"

void OLCKJoinSession::encode(QJsonObject &json) const
{
    OLCKControlMessage::encode(json);
    json.insert(QStringLiteral("sessionId"), m_sessionId);
    json.insert(QStringLiteral("url"), m_url);
}

std::shared_ptr<OLCKJoinSession> OLCKJoinSession::fromJson(const QJsonObject &json)
{
    auto m = std::make_shared<OLCKJoinSession>();
    // Either text may be missing and then stays empty; a number in its place gives null.
    if (!m->decodeBase(json) || !OLCKJsonFields::readString(json, QStringLiteral("sessionId"), m->m_sessionId)
        || !OLCKJsonFields::readString(json, QStringLiteral("url"), m->m_url))
        return nullptr;
    return m;
}
