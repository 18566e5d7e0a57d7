/*
 * Decides whether an address handed out by the hosted services may be used, by comparing its
 * scheme and host with the URLs of a region. The short overloads fill in the current region from
 * OLServerURLs. The check functions ask the matching isAllowed function first and log only when it
 * says no, so callers get a plain bool either way.
 */
#include "BVWebService/WebServices/Regions/OLServerAddressPolicy.h"

#include "BVDataObjects/Logger/OLLogger.h"
#include "BVWebService/WebServices/Regions/OLServerURLs.h"

#include <QHostAddress>

namespace OLServerAddressPolicy {

bool isAllowed(const QUrl &url, const OLRegionPtr &region)
{
    // A user part is refused because text before the "@" can make an address look as if it led to
    // another host.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    const QString host = url.host().toLower();
    // Plain http is settled before the region is looked at, so it works without one. The host is
    // compared as text: "localhost" is refused here, though isAllowedOnward() takes it.
    if (scheme == QLatin1String("http"))
        return host == QLatin1String("127.0.0.1");
    if (scheme != QLatin1String("https") || !region)
        return false;
    // Only hosts are compared, and as a whole: a subdomain of a region host does not match unless
    // the region lists it too.
    for (const OLRegionURL &regionUrl : region->urls()) {
        const QUrl base(regionUrl.url);
        if (base.isValid() && !base.host().isEmpty() && base.host().toLower() == host)
            return true;
    }
    return false;
}

bool isAllowed(const QUrl &url) { return isAllowed(url, OLServerURLs::currentRegion()); }

namespace {

bool refused(const QUrl &url, const QString &component)
{
    // Only the scheme and host: the rest can carry tokens.
    if (const auto &logger = OLLogger::sharedLogger())
        logger->logMessage(QStringLiteral("Refused an address outside the hosted services: ") + url.scheme()
                               + QStringLiteral("://") + url.host(),
                           component, OLLogLevel::warning);
    // Returning false lets the callers write "allowed or refused": the right side runs, and logs,
    // only after a refusal.
    return false;
}

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

bool check(const QUrl &url, const QString &component) { return isAllowed(url) || refused(url, component); }

bool isAllowedOnward(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && isLoopbackHost(url.host());
}

bool checkOnward(const QUrl &url, const QString &component) { return isAllowedOnward(url) || refused(url, component); }

bool isRegionCookieDomain(const QString &domain, const OLRegionPtr &region)
{
    QString name = domain.toLower();
    if (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    if (name.isEmpty() || !region)
        return false;
    const bool isAddress = !QHostAddress(name).isNull();
    for (const OLRegionURL &regionUrl : region->urls()) {
        // The dot put before the name keeps the match on label borders: "b.c" covers the host
        // "a.b.c" but not "ab.c".
        const QString host = QUrl(regionUrl.url).host().toLower();
        if (host.isEmpty())
            continue;
        // A parent domain covers its hosts; an IP address only itself.
        if (host == name || (!isAddress && host.endsWith(QLatin1Char('.') + name)))
            return true;
    }
    return false;
}

bool isRegionCookieDomain(const QString &domain) { return isRegionCookieDomain(domain, OLServerURLs::currentRegion()); }

} // namespace OLServerAddressPolicy
