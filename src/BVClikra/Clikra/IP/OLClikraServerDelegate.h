#pragma once

// What the listener reports to the clicker controller; called on the listener's queue.
class OLClikraServerDelegate {
public:
    virtual ~OLClikraServerDelegate() = default;
    // The helper's connection request was answered (after any JOIN_SESSION).
    virtual void clientConnected() = 0;
    virtual void clientDisconnected() = 0;
    // The helper could not join, or lost, the hosted session.
    virtual void mobileResponsesConnectionError() = 0;
};
