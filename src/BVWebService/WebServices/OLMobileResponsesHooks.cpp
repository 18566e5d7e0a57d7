/*
 * Keeps two replaceable callbacks behind one mutex and forwards the static calls to whichever is
 * installed. Setters and callers touch the shared slots under the lock, but a handler runs on a
 * copy after release, so it may call back into this class without deadlock.
 */
#include "BVWebService/WebServices/OLMobileResponsesHooks.h"

#include <mutex>
#include <utility>

namespace {
struct Handlers {
    std::mutex mutex;
    OLMobileResponsesHooks::RepointHandler repoint;
    OLMobileResponsesHooks::ClearHandler clear;
};

Handlers &handlers()
{
    // Made on first use and never deleted, so it outlives static destruction at exit.
    static auto *h = new Handlers;
    return *h;
}
} // namespace

OLMobileResponsesHooks::RepointHandler OLMobileResponsesHooks::setRepointHandler(RepointHandler handler)
{
    std::lock_guard lock(handlers().mutex);
    std::swap(handlers().repoint, handler);
    // After the swap the parameter holds the previous handler.
    return handler;
}

OLMobileResponsesHooks::ClearHandler OLMobileResponsesHooks::setClearLastRunSessionHandler(ClearHandler handler)
{
    std::lock_guard lock(handlers().mutex);
    std::swap(handlers().clear, handler);
    return handler;
}

void OLMobileResponsesHooks::repointService(const QString &pollingServerUrl)
{
    RepointHandler handler;
    {
        std::lock_guard lock(handlers().mutex);
        handler = handlers().repoint;
    }
    // Calling an empty std::function would throw std::bad_function_call.
    if (handler)
        handler(pollingServerUrl);
}

void OLMobileResponsesHooks::clearLastRunSession()
{
    ClearHandler handler;
    {
        std::lock_guard lock(handlers().mutex);
        handler = handlers().clear;
    }
    if (handler)
        handler();
}
