/*
 * Records how far a repeating 5 ms timer falls behind, which shows how long the thread's event
 * loop was held up. Ticks need a running event loop on the thread that made the probe.
 */
#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <optional>

// The main thread's worst lateness against a 5 ms timer.
class StallProbe {
public:
    StallProbe()
    {
        m_timer.setInterval(5);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const auto now = std::chrono::steady_clock::now();
            // The first tick has no predecessor and only sets the reference. Later, a 42 ms gap
            // counts as 37 ms late; an early tick is negative and never recorded.
            if (m_last) {
                const double late = std::chrono::duration<double, std::milli>(now - *m_last).count() - 5.0;
                if (late > m_longest) {
                    m_longest = late;
                    m_longestAtMs = std::chrono::duration<double, std::milli>(now - m_start).count();
                }
            }
            m_last = now;
        });
        m_timer.start();
    }
    double longestMs() const { return m_longest; }
    // When the longest stall ended, from the probe's start.
    double longestAtMs() const { return m_longestAtMs; }

private:
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    double m_longestAtMs = 0;
    QTimer m_timer;
    std::optional<std::chrono::steady_clock::time_point> m_last;
    double m_longest = 0;
};

