#pragma once

#include <condition_variable>
#include <mutex>

// Counting semaphore. A wait frees the caller's pool slot while it blocks.
class OLSemaphore {
public:
    explicit OLSemaphore(int value = 0) : m_value(value) {}

    void signal();
    void wait();
    // Waits at most seconds (real time); false on time-out.
    bool wait(double seconds);

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    int m_value;
};

// Sleeps the calling thread, freeing its pool slot.
void OLSleep(double seconds);
