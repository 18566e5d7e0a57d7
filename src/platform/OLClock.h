#pragma once

#include <QDateTime>

// The system's time. Tests move it forward with advance(), which also fires the
// OLTimers whose deadlines it passes; intervals fixed by the product go through
// scaled() (the scale is 1 in the product).
class OLClock {
public:
    static QDateTime now(); // UTC
    static double nowSeconds(); // seconds since 1970, with the offset
    static double offset();
    static void advance(double seconds);
    static void resetOffset();

    static double scale();
    static void setScale(double factor);
    static double scaled(double seconds) { return seconds * scale(); }
};
