#pragma once

#include "BVClikra/Clikra/Messages/OLCKControlMessage.h"

// Sent after a quiet spell; its acknowledgement shows the link is alive. It carries no member of its own.
class OLCKKeepAlive : public OLCKControlMessage {
public:
    OLCKKeepAlive() : OLCKControlMessage(OLControlMessageType::keepAlive) {}

    static std::shared_ptr<OLCKKeepAlive> fromJson(const QJsonObject &json);
};
