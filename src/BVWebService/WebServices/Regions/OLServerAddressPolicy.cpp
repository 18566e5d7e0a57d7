#include "BVWebService/WebServices/Regions/OLServerAddressPolicy.h"

#include "BVDataObjects/Logger/OLLogger.h"
#include "BVWebService/WebServices/Regions/OLServerURLs.h"

namespace OLServerAddressPolicy {

bool isAllowed(const QUrl &url, const OLRegionPtr &region)
{
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    const QString host = url.host().toLower();
    if (scheme == QLatin1String("http"))
        return host == QLatin1String("127.0.0.1");
    if (scheme != QLatin1String("https") || !region)
        return false;
    for (const OLRegionURL &regionUrl : region->urls()) {
        const QUrl base(regionUrl.url);
        if (base.isValid() && !base.host().isEmpty() && base.host().toLower() == host)
            return true;
    }
    return false;
}

bool isAllowed(const QUrl &url) { return isAllowed(url, OLServerURLs::currentRegion()); }

bool check(const QUrl &url, const QString &component)
{
    if (isAllowed(url))
        return true;
    // Only the scheme and host: the rest can carry tokens.
    if (const auto &logger = OLLogger::sharedLogger())
        logger->logMessage(QStringLiteral("Refused an address outside the hosted services: ") + url.scheme()
                               + QStringLiteral("://") + url.host(),
                           component, OLLogLevel::warning);
    return false;
}

} // namespace OLServerAddressPolicy
