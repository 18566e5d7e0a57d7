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

} // namespace OLServerAddressPolicy
