/*
 * Carries the five members of the opening message to and from JSON on top of the base's
 * messageType.
 */
#include "BVClikra/Clikra/Messages/Connection/OLCKConnectionRequest.h"

#include "BVClikra/Clikra/Messages/OLCKJsonFields.h"

using namespace OLCKJsonFields;

void OLCKConnectionRequest::encode(QJsonObject &json) const
{
    OLCKControlMessage::encode(json);
    // The key is shorter than the field's name. fromJson must use the same five keys, or a request
    // written here would not load.
    json.insert(QStringLiteral("description"), m_connectionDescription);
    json.insert(QStringLiteral("commVersion"), m_commVersion);
    json.insert(QStringLiteral("appName"), m_appName);
    json.insert(QStringLiteral("appVersion"), m_appVersion);
    json.insert(QStringLiteral("appId"), m_appId);
}

std::shared_ptr<OLCKConnectionRequest> OLCKConnectionRequest::fromJson(const QJsonObject &json)
{
    auto m = std::make_shared<OLCKConnectionRequest>();
    // All or nothing: the first member that cannot be read ends the chain, and the half-filled
    // object is dropped.
    if (!m->decodeBase(json) || !readString(json, QStringLiteral("description"), m->m_connectionDescription)
        || !readDouble(json, QStringLiteral("commVersion"), m->m_commVersion)
        || !readString(json, QStringLiteral("appName"), m->m_appName)
        || !readString(json, QStringLiteral("appVersion"), m->m_appVersion)
        || !readString(json, QStringLiteral("appId"), m->m_appId))
        return nullptr;
    return m;
}
