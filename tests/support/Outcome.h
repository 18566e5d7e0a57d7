#pragma once

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>

// What one completion received; counts the calls and notes the thread. Copies share one
// state: completions capture an Outcome by value, so one that comes after the test gave
// up waiting (and returned) still finds its state alive.
template <typename T>
struct Outcome {
    struct State {
        std::atomic<int> calls{0};
        std::atomic<bool> onMainThread{false};
        std::mutex mutex;
        T value{};
    };
    std::shared_ptr<State> state = std::make_shared<State>();
    std::atomic<int> &calls = state->calls;
    std::atomic<bool> &onMainThread = state->onMainThread;
    T &value = state->value; // set before the call starts only

    Outcome() = default;
    Outcome(const Outcome &other) : state(other.state) {}
    Outcome &operator=(const Outcome &) = delete;

    void set(T v) const
    {
        {
            std::lock_guard lock(state->mutex);
            state->value = std::move(v);
        }
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            state->onMainThread = true;
        ++state->calls;
    }
    bool wait(int timeoutMs = 10000) const
    {
        return waitFor([s = state] { return s->calls.load() > 0; }, timeoutMs);
    }
    T get() const
    {
        std::lock_guard lock(state->mutex);
        return state->value;
    }
};
