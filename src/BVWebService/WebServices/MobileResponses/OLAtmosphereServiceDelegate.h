#pragma once

#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLAtmosphereMessage.h"

#include <QList>

class OLAtmosphereService;

// Receives what the session channel collects. The channel holds it weakly.
class OLAtmosphereServiceDelegate {
public:
    virtual ~OLAtmosphereServiceDelegate() = default;
    // One complete bundle not delivered before, in arrival order, on the channel's
    // processing queue; the channel acknowledges it after this returns.
    virtual void processMessages(const QList<OLAtmosphereMessagePtr> &messages, OLAtmosphereService &fromService) = 0;
    // The connection is gone and will not come back by itself.
    virtual void atmosphereDisconnected() = 0;
};
