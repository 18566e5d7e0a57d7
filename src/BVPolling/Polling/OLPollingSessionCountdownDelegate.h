#pragma once

#include <QtGlobal>

// The countdown view of the running application. Calls come from any thread; the view
// moves its own work to the main queue.
class OLPollingSessionCountdownDelegate {
public:
    virtual ~OLPollingSessionCountdownDelegate() = default;

    virtual void startedCountdownTimer() = 0;
    virtual void countdownTimerStopped() = 0;
    virtual void updatedCountdownTime(qint64 countdownTime) = 0;
};
