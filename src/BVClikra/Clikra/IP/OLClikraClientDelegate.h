#pragma once

#include "BVClikra/Clikra/Messages/Status/OLCKControlStatus.h"

#include <memory>

class OLClikraClient;

// What one helper connection reports to the listener that accepted it. Called on the
// listener's queue.
class OLClikraClientDelegate {
public:
    virtual ~OLClikraClientDelegate() = default;
    // The helper's connection request has been answered.
    virtual void connectionAccepted() = 0;
    // The connection's socket is closed.
    virtual void clientDisconnected(const std::shared_ptr<OLClikraClient> &client) = 0;
    virtual void receivedControlStatus(const OLCKControlStatusPtr &controlStatus) = 0;
};
