#pragma once

#include <QString>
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

// The time left as both applications show it: minutes without leading zeros, ":", and
// two-digit seconds ("0:05", "16:39").
inline QString countdownLabelText(qint64 seconds)
{
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
