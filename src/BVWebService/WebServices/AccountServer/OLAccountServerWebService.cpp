/*
 * Sends two requests to the account server: one reports through a callback, the other is turned
 * into a blocking call with a semaphore. Both go through the request helpers of the base class,
 * which receives the base URL in the constructor. The shared instance comes from a client holder
 * created on first use, and callers can replace it through the setter.
 */
#include "BVWebService/WebServices/AccountServer/OLAccountServerWebService.h"

#include "BVWebService/WebServices/AccountServer/OLAuthenticatedRequest.h"
#include "BVWebService/WebServices/OLEmptyCodable.h"
#include "BVWebService/WebServices/OLSharedClient.h"
#include "platform/OLSemaphore.h"

namespace {
OLSharedClient<OLAccountServerWebService> &shared()
{
    // Allocated once and never deleted, so it stays usable while other static objects are
    // destroyed at exit.
    static auto *client = new OLSharedClient<OLAccountServerWebService>(
        [] { return std::make_shared<OLAccountServerWebService>(OLServerURLs::accountServerURL()); });
    return *client;
}
} // namespace

OLAccountServerWebService::OLAccountServerWebService(const QString &baseServiceURL) : OLBaseAPIWebService(baseServiceURL) {}

std::shared_ptr<OLAccountServerWebService> OLAccountServerWebService::sharedInstance() { return shared().get(); }

void OLAccountServerWebService::setSharedInstance(const std::shared_ptr<OLAccountServerWebService> &instance)
{
    shared().set(instance);
}

void OLAccountServerWebService::authenticate(std::function<void(bool)> completion)
{
    // With no completion the step stays empty, but the request is still sent.
    Completion<OLEmptyCodable> step;
    if (completion)
        step = [completion = std::move(completion)](int status, const std::optional<OLEmptyCodable> &,
                                                    const std::optional<OLError> &error) {
            completion(!error && status == kHTTPStatusSuccess);
        };
    performRequest<OLEmptyCodable>(QStringLiteral("authenticate/device"), QStringLiteral("03"), QStringLiteral("GET"),
                                   std::nullopt, std::nullopt, step);
}

std::optional<QString> OLAccountServerWebService::authenticatedRequestURL(const QString &url)
{
    // Shared between caller and reply handler, so the semaphore still exists if the caller wakes
    // and returns while signal() is finishing on another thread.
    struct Holder {
        OLSemaphore done{0};
        std::optional<QString> callback;
    };
    auto holder = std::make_shared<Holder>();
    performApiRequest<OLAuthenticatedRequest, OLAuthenticatedRequest>(
        QStringLiteral("authenticateApi/request"), QStringLiteral("01"), QStringLiteral("POST"), std::nullopt,
        std::optional<OLAuthenticatedRequest>(OLAuthenticatedRequest{url}),
        [holder](int, const std::optional<OLAuthenticatedRequest> &reply, const std::optional<OLError> &) {
            // The result is stored before the signal, so the caller reads it only when complete.
            // The signal is also given when there is no reply, otherwise the wait would not end.
            if (reply)
                holder->callback = reply->callback;
            holder->done.signal();
        });
    holder->done.wait();
    return holder->callback;
}
