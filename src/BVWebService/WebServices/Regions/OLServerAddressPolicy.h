#pragma once

#include "BVWebService/WebServices/Regions/OLRegion.h"

#include <QUrl>

// Which addresses that come from the hosted services the applications may open in
// the desktop's browser, load in a web view or put into participants' HTML: https on
// a host of the current region's URLs, and, for the services' stand-ins on this
// machine, http on 127.0.0.1. Everything else is refused.
namespace OLServerAddressPolicy {

// Against the current region (OLServerURLs::currentRegion()); nothing is allowed
// without one, apart from loopback http.
bool isAllowed(const QUrl &url);
bool isAllowed(const QUrl &url, const OLRegionPtr &region);
// isAllowed(); a refusal is logged with the component given.
bool check(const QUrl &url, const QString &component);

// Where a page first loaded from an allowed address may lead on to: any https host (an
// identity provider's redirects) and http only on this machine's loopback addresses.
bool isAllowedOnward(const QUrl &url);
// isAllowedOnward(); a refusal is logged with the component given.
bool checkOnward(const QUrl &url, const QString &component);

// Whether a cookie of this domain (a host, or ".parent" for a domain cookie) belongs to a
// host of the region's URLs: the only cookies a sign-in takes.
bool isRegionCookieDomain(const QString &domain, const OLRegionPtr &region);
bool isRegionCookieDomain(const QString &domain);

} // namespace OLServerAddressPolicy
