#include "BVWebService/WebServices/OLMobileResponsesHooks.h"

#include <mutex>

namespace {
struct Handlers {
    std::mutex mutex;
    OLMobileResponsesHooks::RepointHandler repoint;
    OLMobileResponsesHooks::ClearHandler clear;
};

Handlers &handlers()
{
    static auto *h = new Handlers;
    return *h;
}
} // namespace

void OLMobileResponsesHooks::setRepointHandler(RepointHandler handler)
{
    std::lock_guard lock(handlers().mutex);
    handlers().repoint = std::move(handler);
}

void OLMobileResponsesHooks::setClearLastRunSessionHandler(ClearHandler handler)
{
    std::lock_guard lock(handlers().mutex);
    handlers().clear = std::move(handler);
}

void OLMobileResponsesHooks::repointService(const QString &pollingServerUrl)
{
    RepointHandler handler;
    {
        std::lock_guard lock(handlers().mutex);
        handler = handlers().repoint;
    }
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
