/*
 * Defines the heartbeat message's destructor out of line.
 */
#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLHeartbeatMessage.h"

OLHeartbeatMessage::~OLHeartbeatMessage() = default;
