#pragma once

// Told when the clicker helper that the launcher started has ended; called on a
// background queue.
class OLClikraLauncherDelegate {
public:
    virtual ~OLClikraLauncherDelegate() = default;
    virtual void clikraExited() = 0;
};
