/*
 * Decodes a message that consists of messageType alone, null if decodeBase refuses it.
 */
#include "BVClikra/Clikra/Messages/Connection/OLCKDisconnect.h"

std::shared_ptr<OLCKDisconnect> OLCKDisconnect::fromJson(const QJsonObject &json)
{
    auto m = std::make_shared<OLCKDisconnect>();
    if (!m->decodeBase(json))
        return nullptr;
    return m;
}
