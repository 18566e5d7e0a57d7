/*
 * Builds the add-in's data paths, with analytics nested below the application directory; the
 * functions only compose text and create no directories themselves.
 */
#include "MainWindow/OLAddInPaths.h"

#include "BVDataObjects/Extensions/OLString.h"
#include "BVDataObjects/Utilities/OLGlobalPaths.h"

QString OLAddInPaths::applicationDirectory()
{
    return OLString::stringByAppendingPathComponent(
        OLString::stringByAppendingPathComponent(OLGlobalPaths::userApplicationSupportDirectory(), QStringLiteral("Osterlin")),
        QStringLiteral("Brevano web for PowerPoint"));
}

QString OLAddInPaths::analyticsDirectory()
{
    return OLString::stringByAppendingPathComponent(applicationDirectory(), QStringLiteral("Analytics"));
}
