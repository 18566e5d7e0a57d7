/*
 * Tells whether the chosen PowerPoint installation is running by comparing applications with the
 * one the shared utility holds.
 */
#include "Extensions/OLRunningApplicationExtensions.h"

#include "BVDataObjects/Extensions/OLUrl.h"
#include "BVPowerPoint/PowerPoint/OLPowerPointUtility.h"
#include "platform/OLWorkspace.h"

#include <algorithm>

namespace OLRunningApplicationExtensions {

bool isCompatibleVersionOfPowerPoint(const OLRunningApplication &application)
{
    const auto utility = OLPowerPointUtility::sharedUtility();
    const auto installation = utility ? utility->compatiblePowerPointVersion() : nullptr;
    if (!installation)
        return false;
    const QString bundleIdentifier = installation->bundleIdentifier();
    // Two empty identifiers would otherwise compare equal.
    if (bundleIdentifier.isEmpty() || application.bundleIdentifier.isEmpty())
        return false;
    if (application.bundleIdentifier != bundleIdentifier)
        return false;
    if (application.bundleURL.isEmpty())
        return false;
    // The identifier alone is not enough: two copies of PowerPoint may share it, and the location
    // tells them apart.
    return OLUrl::isEqualTo(application.bundleURL, QUrl::fromLocalFile(installation->applicationPath()));
}

bool isCompatiblePowerPointRunning()
{
    // A snapshot; the answer can be outdated once an application starts or quits.
    const QList<OLRunningApplication> running = OLWorkspace::runningApplications();
    return std::any_of(running.begin(), running.end(), isCompatibleVersionOfPowerPoint);
}

} // namespace OLRunningApplicationExtensions
