#pragma once

#include "BVPolling/Polling/OLPollingTimerThread.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

// The response counter of a polling bar: while a poll is open, a 0.1 s timer on a thread
// of its own reads the count and hands it to the main queue, with at most one update
// waiting there, so a slow main thread gets the latest count rather than a backlog. One
// counter per owner: start() stops the running counter and waits for its tick in progress
// before the new one begins, so a second start never leaves two running.
class OLResponseCounter {
public:
    // read runs on the counter's thread; display on the main thread, with the latest count.
    OLResponseCounter(const QString &name, std::function<qint64()> read, std::function<void(qint64 count)> display);
    ~OLResponseCounter();
    OLResponseCounter(const OLResponseCounter &) = delete;
    OLResponseCounter &operator=(const OLResponseCounter &) = delete;

    void start();
    // Ends the counter without waiting; no tick begins afterwards.
    void stop();
    bool isRunning() const;
    // Counters started so far.
    int started() const { return m_started.load(); }

    // The current counter's pace: ticks so far, the longest gap between two (ms), and the
    // threads its ticks ran on.
    struct Statistics {
        qint64 ticks = 0;
        double longestGapMs = 0;
        int threads = 0;
    };
    Statistics statistics() const;

    static constexpr double kInterval = 0.1;

private:
    struct State;
    void tick();

    QString m_name;
    std::function<qint64()> m_read;
    std::shared_ptr<State> m_state;
    mutable std::mutex m_mutex; // start and stop
    bool m_running = false;
    std::atomic<int> m_started{0};
    OLPollingTimerThread m_timer;
};
