/*
 * Declares a message that adds no data of its own; its constructor passes the heartbeat type to
 * the base class.
 */
#pragma once

#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLAtmosphereMessage.h"

// The keep-alive the client sends: {"type":"HEARTBEAT"}.
class OLHeartbeatMessage : public OLAtmosphereMessage {
public:
    OLHeartbeatMessage() : OLAtmosphereMessage(OLAtmosphereMessageType::heartbeat) {}
    ~OLHeartbeatMessage() override;
};
