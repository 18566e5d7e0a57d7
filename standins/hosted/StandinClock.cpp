#include "StandinClock.h"

namespace {
// The stand-in answers every request on its one thread.
double g_offsetSeconds = 0.0;
} // namespace

qint64 StandinClock::nowMs() { return QDateTime::currentMSecsSinceEpoch() + qint64(g_offsetSeconds * 1000.0); }

QDateTime StandinClock::now() { return QDateTime::fromMSecsSinceEpoch(nowMs(), Qt::UTC); }

double StandinClock::offsetSeconds() { return g_offsetSeconds; }

void StandinClock::setOffsetSeconds(double seconds) { g_offsetSeconds = seconds; }
