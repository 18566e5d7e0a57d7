#pragma once

#include "BVClikra/Clikra/Messages/OLCKControlMessage.h"

// Sent when a side closes the connection. It carries no member of its own.
class OLCKDisconnect : public OLCKControlMessage {
public:
    OLCKDisconnect() : OLCKControlMessage(OLControlMessageType::disconnect) {}

    static std::shared_ptr<OLCKDisconnect> fromJson(const QJsonObject &json);
};
