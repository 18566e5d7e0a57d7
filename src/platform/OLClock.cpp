/*
 * Supplies wall-clock time plus an adjustable offset, and a factor for intervals, both held in
 * atomics.
 */
#include "platform/OLClock.h"

#include "platform/OLTimer.h"

#include <QTimeZone>

#include <atomic>
#include <chrono>

namespace {
std::atomic<double> g_offset{0.0};
std::atomic<double> g_scale{1.0};
} // namespace

double OLClock::nowSeconds()
{
    using namespace std::chrono;
    double real = duration<double>(system_clock::now().time_since_epoch()).count();
    return real + g_offset.load();
}

QDateTime OLClock::now() { return QDateTime::fromMSecsSinceEpoch(qint64(nowSeconds() * 1000.0), Qt::UTC); }

double OLClock::offset() { return g_offset.load(); }

void OLClock::advance(double seconds)
{
    double cur = g_offset.load();
    // A failed exchange reloads cur, so concurrent advances of 5 and 3 add up to 8. The offset is
    // stored before timers are told.
    while (!g_offset.compare_exchange_weak(cur, cur + seconds)) {}
    OLTimer::clockChanged();
}

void OLClock::resetOffset()
{
    g_offset.store(0.0);
    OLTimer::clockChanged();
}

double OLClock::scale() { return g_scale.load(); }
void OLClock::setScale(double factor) { g_scale.store(factor > 0 ? factor : 1.0); }
