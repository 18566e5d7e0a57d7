/*
 * Keeps the one current region of the process behind a recursive lock and hands its base URLs to
 * the shared service clients. A region change stores the region first and then re-points the
 * clients, with the lock held throughout, so another thread asking for the region waits until both
 * are done. The URL getters read the region afresh on each call and cache nothing.
 */
#include "BVWebService/WebServices/Regions/OLServerURLs.h"

#include "BVWebService/WebServices/AccountServer/OLAccountServerWebService.h"
#include "BVWebService/WebServices/Analytics/OLAnalyticsWebService.h"
#include "BVWebService/WebServices/ContentServer/OLContentServerWebService.h"
#include "BVWebService/WebServices/OLGatewayAPIWebService.h"
#include "BVWebService/WebServices/OLMobileResponsesHooks.h"
#include "platform/OLConfiguration.h"

namespace {
const QString kBuiltInRegionsProductionUrl = QStringLiteral("https://regions.osterlin.com/api/");
const QString kBuiltInRegionsTestUrl = QStringLiteral("https://regions.test.osterlin.com/api/");

std::recursive_mutex &regionMutex()
{
    // Allocated once and never deleted, so the lock and the region below stay usable while other
    // static objects are destroyed at exit. It is recursive because creating a shared client
    // inside setCurrentRegion() takes it again on the same thread.
    static auto *mutex = new std::recursive_mutex;
    return *mutex;
}

OLRegionPtr &storedRegion()
{
    static auto *region = new OLRegionPtr;
    return *region;
}

template <typename Getter>
QString fromCurrentRegion(Getter getter)
{
    // Works on its own copy of the pointer: the lock is already released when the getter runs, and
    // a region change meanwhile does not affect this call.
    const OLRegionPtr region = OLServerURLs::currentRegion();
    return region ? getter(*region) : QString();
}
} // namespace

std::unique_lock<std::recursive_mutex> OLServerURLs::regionLock()
{
    return std::unique_lock<std::recursive_mutex>(regionMutex());
}

OLRegionPtr OLServerURLs::currentRegion()
{
    auto lock = regionLock();
    return storedRegion();
}

void OLServerURLs::setCurrentRegion(const OLRegionPtr &region)
{
    auto lock = regionLock();
    storedRegion() = region;
    // Without a region the clients get empty URLs instead of keeping those of the previous region.
    const QString apiServer = region ? region->apiServerUrl() : QString();
    const QString pollingServer = region ? region->pollingServerUrl() : QString();
    const QString account = region ? region->osterlinAccountUrl() : QString();

    // The gateway, analytics and content clients share the API server's URL. A new shared client
    // that depends on the region has to be added here, or it keeps its old address after a change.
    OLGatewayAPIWebService::sharedInstance()->setBaseServiceURL(apiServer);
    OLMobileResponsesHooks::repointService(pollingServer);
    OLAccountServerWebService::sharedInstance()->setBaseServiceURL(account);
    OLAnalyticsWebService::sharedService()->setBaseServiceURL(apiServer);
    OLContentServerWebService::sharedInstance()->setBaseServiceURL(apiServer);
}

QString OLServerURLs::regionServerURL()
{
    return OLConfiguration::string(QStringLiteral("regionsProductionUrl"), kBuiltInRegionsProductionUrl);
}

QString OLServerURLs::testRegionServerURL()
{
    return OLConfiguration::string(QStringLiteral("regionsTestUrl"), kBuiltInRegionsTestUrl);
}

QString OLServerURLs::accountServerURL()
{
    return fromCurrentRegion([](const OLRegion &r) { return r.osterlinAccountUrl(); });
}

QString OLServerURLs::apiServerURL()
{
    return fromCurrentRegion([](const OLRegion &r) { return r.apiServerUrl(); });
}

QString OLServerURLs::mobileResponsesServerURL()
{
    return fromCurrentRegion([](const OLRegion &r) { return r.pulsaroUrl(); });
}

QString OLServerURLs::instructorServerURL()
{
    // Built from pollingUrl(), not from the pollingServerUrl() that pollingServerURL() returns.
    return fromCurrentRegion([](const OLRegion &r) { return instructorURL(r.pollingUrl()); });
}

QString OLServerURLs::pollingServerURL()
{
    return fromCurrentRegion([](const OLRegion &r) { return r.pollingServerUrl(); });
}

QString OLServerURLs::cdnContentURL()
{
    return fromCurrentRegion([](const OLRegion &r) { return r.cdnContentUrl(); });
}

QString OLServerURLs::instructorURL(const QString &pollingUrl)
{
    QString url = pollingUrl;
    url.replace(QStringLiteral("polling"), QStringLiteral("instructor"));
    // One character goes, so "polling/x//" becomes "instructor/x/". A single trailing slash stays
    // as it is.
    if (url.endsWith(QLatin1String("//")))
        url.chop(1);
    return url;
}
