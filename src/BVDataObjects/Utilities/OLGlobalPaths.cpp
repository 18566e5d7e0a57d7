/*
 * Works out folder paths from two roots: the configurable PowerPoint home and the user's
 * application support folder. Each longer path is built by calling the function for its parent, so
 * changing a parent moves everything below it. Both roots pass through absoluteOr, which swaps an
 * unusable value for a fixed fallback.
 */
#include "BVDataObjects/Utilities/OLGlobalPaths.h"

#include "BVDataObjects/Extensions/OLString.h"
#include "platform/OLConfiguration.h"

#include <QDir>
#include <QStandardPaths>

namespace {

using OLString::stringByAppendingPathComponent;
using OLString::stringByExpandingTildeInPath;

// A configured or found folder is used only when it is an absolute path; otherwise
// the fallback stands in, so no caller ever gets a relative path or a "~".
QString absoluteOr(const QString &candidate, const QString &fallback)
{
    // The tilde is expanded before the test, since "~/Library" would otherwise count as relative.
    // A value such as "work/lib" or an empty one gives way to the fallback, which is not tested
    // itself and so must be absolute once expanded.
    const QString expanded = stringByExpandingTildeInPath(candidate);
    if (!expanded.isEmpty() && QDir::isAbsolutePath(expanded))
        return QDir::cleanPath(expanded);
    return QDir::cleanPath(stringByExpandingTildeInPath(fallback));
}

QString libraryDirectory()
{
    const QString configured = OLConfiguration::string(OLGlobalPaths::kPowerPointHomeKey, OLGlobalPaths::kPowerPointHomeDefault);
    return absoluteOr(configured, OLGlobalPaths::kPowerPointHomeDefault);
}

} // namespace

QString OLGlobalPaths::userApplicationSupportDirectory()
{
    // The generic location carries no application name, so the folder is the same whichever
    // program asks.
    return absoluteOr(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                      QStringLiteral("~/Library/Application Support"));
}

QString OLGlobalPaths::userApplicationScriptsDirectory()
{
    return stringByAppendingPathComponent(libraryDirectory(), QStringLiteral("Application Scripts"));
}

QString OLGlobalPaths::powerPoint2016AppleScriptDirectory()
{
    return stringByAppendingPathComponent(userApplicationScriptsDirectory(), QStringLiteral("com.microsoft.Powerpoint"));
}

QString OLGlobalPaths::powerPoint2016BrevanoWebAddInDirectory()
{
    return stringByAppendingPathComponent(powerPoint2016AppleScriptDirectory(), QStringLiteral("Brevano"));
}

QString OLGlobalPaths::powerPoint2016ChartsDirectory()
{
    return stringByAppendingPathComponent(powerPoint2016BrevanoWebAddInDirectory(), QStringLiteral("Charts"));
}

QString OLGlobalPaths::powerPoint2016DataDirectory()
{
    // Starts again from the PowerPoint home, because Containers sits beside Application Scripts
    // and not below it.
    return stringByAppendingPathComponent(libraryDirectory(), QStringLiteral("Containers/com.microsoft.Powerpoint/Data"));
}

QString OLGlobalPaths::powerPoint2016HotSpotImagesDirectory()
{
    return stringByAppendingPathComponent(powerPoint2016DataDirectory(), QStringLiteral("HotSpotImages"));
}

QString OLGlobalPaths::powerPoint2016HotSpotImportImagesDirectory()
{
    return stringByAppendingPathComponent(powerPoint2016DataDirectory(), QStringLiteral("HotSpotImportImages"));
}

QString OLGlobalPaths::softwareUpdatePath()
{
    // Hangs off application support, so the configured PowerPoint home has no effect on it.
    return stringByAppendingPathComponent(
        stringByAppendingPathComponent(userApplicationSupportDirectory(), QStringLiteral("Osterlin")),
        QStringLiteral("Software Updates"));
}
