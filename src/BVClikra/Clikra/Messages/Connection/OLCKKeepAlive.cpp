/*
 * Builds the message from messageType alone; a failed decodeBase gives null.
 */
#include "BVClikra/Clikra/Messages/Connection/OLCKKeepAlive.h"

std::shared_ptr<OLCKKeepAlive> OLCKKeepAlive::fromJson(const QJsonObject &json)
{
    auto m = std::make_shared<OLCKKeepAlive>();
    if (!m->decodeBase(json))
        return nullptr;
    return m;
}
