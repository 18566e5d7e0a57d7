#pragma once

#include <QDateTime>

// The services' wall clock: the real time plus an offset that the control route sets, so a
// test that moves the client's clock forward can move this one with it (the Application-Secret
// and the dates written into replies then agree with the client's day). Durations measured
// inside the stand-in (the simulated participants) stay on the real clock.
class StandinClock {
public:
    static QDateTime now(); // UTC
    static qint64 nowMs();
    static double offsetSeconds();
    static void setOffsetSeconds(double seconds);
};
