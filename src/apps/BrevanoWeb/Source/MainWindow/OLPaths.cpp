/*
 * Joins folder names onto the user's application support path. The three subfolder functions all
 * start from appApplicationSupportDirectory(), so changing a name there moves charts, hotspot
 * images and analytics together, and files already stored under the former path are not carried
 * over.
 */
#include "MainWindow/OLPaths.h"

#include "BVDataObjects/Extensions/OLString.h"
#include "BVDataObjects/Utilities/OLGlobalPaths.h"

QString OLPaths::appApplicationSupportDirectory()
{
    return OLString::stringByAppendingPathComponent(
        OLString::stringByAppendingPathComponent(OLGlobalPaths::userApplicationSupportDirectory(), QStringLiteral("Osterlin")),
        QStringLiteral("Brevano web"));
}

QString OLPaths::zephylChartDirectory()
{
    return OLString::stringByAppendingPathComponent(appApplicationSupportDirectory(), QStringLiteral("ChartImages"));
}

QString OLPaths::zephylHotspotImageDirectory()
{
    return OLString::stringByAppendingPathComponent(appApplicationSupportDirectory(), QStringLiteral("HotspotImages"));
}

QString OLPaths::analyticsDirectory()
{
    return OLString::stringByAppendingPathComponent(appApplicationSupportDirectory(), QStringLiteral("Analytics"));
}
