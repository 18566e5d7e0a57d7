/*
 * Adds commVersion to the base message's JSON and reads it back, giving null when either part
 * cannot be read.
 */
#include "BVClikra/Clikra/Messages/Connection/OLCKConnectionAccepted.h"

#include "BVClikra/Clikra/Messages/OLCKJsonFields.h"

void OLCKConnectionAccepted::encode(QJsonObject &json) const
{
    OLCKControlMessage::encode(json);
    json.insert(QStringLiteral("commVersion"), m_commVersion);
}

std::shared_ptr<OLCKConnectionAccepted> OLCKConnectionAccepted::fromJson(const QJsonObject &json)
{
    auto m = std::make_shared<OLCKConnectionAccepted>();
    // The base is decoded first; if it fails, commVersion is not tried.
    if (!m->decodeBase(json) || !OLCKJsonFields::readDouble(json, QStringLiteral("commVersion"), m->m_commVersion))
        return nullptr;
    return m;
}
