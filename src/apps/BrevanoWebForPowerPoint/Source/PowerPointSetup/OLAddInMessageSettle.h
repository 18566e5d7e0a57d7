#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// Over TCP each add-in message is handled on its own, side by side, so a closing message
// (the refresh's or the conversion's end) can be handled before the last data messages
// the add-in sent ahead of it. The data handlers mark themselves here; the closing
// handler waits until none runs and none came for a moment since it began (bounded), so that what the
// add-in sent first is taken into this round, not left for the next one.
class OLAddInMessageSettle {
public:
    static constexpr auto kQuietTime = std::chrono::milliseconds(250);
    static constexpr auto kLongestWait = std::chrono::seconds(5);

    // Held around the handling of one data message.
    class Handling {
    public:
        explicit Handling(OLAddInMessageSettle &settle);
        ~Handling();
        Handling(const Handling &) = delete;
        Handling &operator=(const Handling &) = delete;

    private:
        OLAddInMessageSettle &m_settle;
    };

    void waitUntilSettled();

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_inFlight = 0;
    std::chrono::steady_clock::time_point m_lastArrival;
};
