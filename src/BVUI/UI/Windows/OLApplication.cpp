/*
 * Keeps one process-wide quit handler behind a mutex and calls it on request.
 */
#include "BVUI/UI/Windows/OLApplication.h"

#include <QCoreApplication>

#include <mutex>

namespace {
struct Handler {
    std::mutex mutex;
    std::function<void()> handler;
};

Handler &state()
{
    static auto *instance = new Handler();
    return *instance;
}
} // namespace

void OLApplication::setTerminateHandler(std::function<void()> handler)
{
    std::lock_guard lock(state().mutex);
    state().handler = std::move(handler);
}

void OLApplication::terminate()
{
    std::function<void()> handler;
    {
        // The handler is copied under the lock and called after its release, so it may itself call
        // setTerminateHandler without deadlock.
        std::lock_guard lock(state().mutex);
        handler = state().handler;
    }
    if (handler)
        handler();
    else
        QCoreApplication::quit();
}
