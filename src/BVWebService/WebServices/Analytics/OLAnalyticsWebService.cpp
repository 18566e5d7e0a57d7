/*
 * Posts an already encoded JSON document and reduces the outcome to one boolean. Before sending,
 * it checks that a current region with an API server URL exists, and otherwise answers without a
 * request. The shared instance is created on first use and can be replaced.
 */
#include "BVWebService/WebServices/Analytics/OLAnalyticsWebService.h"

#include "BVWebService/WebServices/OLEmptyCodable.h"
#include "BVWebService/WebServices/OLSharedClient.h"

namespace {
OLSharedClient<OLAnalyticsWebService> &shared()
{
    static auto *client = new OLSharedClient<OLAnalyticsWebService>(
        [] { return std::make_shared<OLAnalyticsWebService>(OLServerURLs::apiServerURL()); });
    return *client;
}
} // namespace

OLAnalyticsWebService::OLAnalyticsWebService(const QString &baseServiceURL) : OLBaseAPIWebService(baseServiceURL)
{
    // Set on this instance's own transport at construction, so it is in force before the first
    // request.
    webService()->setTimeout(kTimeout);
}

std::shared_ptr<OLAnalyticsWebService> OLAnalyticsWebService::sharedService() { return shared().get(); }

void OLAnalyticsWebService::setSharedService(const std::shared_ptr<OLAnalyticsWebService> &service) { shared().set(service); }

void OLAnalyticsWebService::createAnalytics(const QByteArray &jsonData, std::function<void(bool)> completion)
{
    const OLRegionPtr region = OLServerURLs::currentRegion();
    // In this case the completion runs inside the call, before createAnalytics returns, so callers
    // must be ready for that.
    if (!region || region->apiServerUrl().isEmpty()) {
        if (completion)
            completion(false);
        return;
    }
    // An empty completion leaves the step empty; the document is posted all the same.
    Completion<OLEmptyCodable> step;
    if (completion)
        step = [completion = std::move(completion)](int status, const std::optional<OLEmptyCodable> &,
                                                    const std::optional<OLError> &error) {
            completion(status == kHTTPStatusSuccess && !error);
        };
    performRequest<OLEmptyCodable>(QStringLiteral("analytics"), QStringLiteral("01"), QStringLiteral("POST"), std::nullopt,
                                   jsonData, step);
}
