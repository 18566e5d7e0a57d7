#pragma once

#include "BVWebService/WebServices/Regions/OLRegion.h"

#include <QString>

#include <memory>
#include <mutex>

// The process-wide current hosting region and the base URLs derived from it.
// Assigning the region re-points the shared hosted-service clients before it returns.
class OLServerURLs {
public:
    static OLRegionPtr currentRegion();
    // Stores region (or nothing) and re-points the shared clients, under the region lock.
    static void setCurrentRegion(const OLRegionPtr &region);

    // The production and test regions endpoints (configuration "regionsProductionUrl",
    // "regionsTestUrl").
    static QString regionServerURL();
    static QString testRegionServerURL();
    // Derived from the current region; "" without one.
    static QString accountServerURL();
    static QString apiServerURL();
    static QString mobileResponsesServerURL();
    static QString instructorServerURL();
    static QString pollingServerURL();
    static QString cdnContentURL();

    // The recursive lock around the current region. The shared clients take it before
    // their own lock when they are created, so creation inside a region change and on
    // another thread never deadlock.
    static std::unique_lock<std::recursive_mutex> regionLock();

    // "polling" replaced by "instructor" everywhere, a trailing "//" cut to "/".
    static QString instructorURL(const QString &pollingUrl);
};
