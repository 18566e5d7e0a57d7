/*
 * Builds the list of PowerPoint installations and picks the one to launch. The constructor puts
 * the preferred path from the settings first, then adds the probe paths that pass the name and
 * existence checks. launchPowerPointVersion later walks that list in the same order, so the order
 * of the configured paths decides between several usable installations.
 */
#include "BVPowerPoint/PowerPoint/OLPowerPointVersionsContainer.h"

#include "BVDataObjects/Extensions/OLString.h"
#include "BVDataObjects/FileSystem/OLFileSystem.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "platform/OLConfiguration.h"

#include <QDir>

namespace {
const QString kPowerPointApplicationName = QStringLiteral("Microsoft PowerPoint");
}

QStringList OLPowerPointVersionsContainer::defaultPowerPointBundlePaths()
{
    // The "~" is left as it is here; powerPointBundlePaths expands it.
    return {QStringLiteral("/Applications/Microsoft PowerPoint.app"), QStringLiteral("~/Applications/Microsoft PowerPoint.app")};
}

QStringList OLPowerPointVersionsContainer::powerPointBundlePaths()
{
    const QVariant configured = OLConfiguration::value(kPowerPointBundlePathsKey, defaultPowerPointBundlePaths());
    QStringList raw;
    // A text value such as "/A/x.app:~/y.app" is split at the colons, so a path that itself
    // contains a colon has to be given in list form.
    if (configured.typeId() == QMetaType::QStringList || configured.typeId() == QMetaType::QVariantList)
        raw = configured.toStringList();
    else
        raw = configured.toString().split(QLatin1Char(':'));
    QStringList paths;
    // Trimming comes before the tilde expansion, so that blanks around a separator do not hide a
    // leading "~". An empty text splits into one empty entry, which is dropped below.
    for (const QString &entry : raw) {
        const QString expanded = OLString::stringByExpandingTildeInPath(entry.trimmed());
        // A relative entry would depend on the working folder; it is no install location.
        if (!expanded.isEmpty() && QDir::isAbsolutePath(expanded))
            paths << expanded;
    }
    return paths;
}

OLPowerPointVersionsContainer::OLPowerPointVersionsContainer()
{
    const auto fileSystem = OLFileSystem::sharedFileSystem();
    const QString preferredPath = OLSettingsController::sharedInstance()->systemSettings()->preferredPowerPointPath();
    // Stays empty unless the preferred installation was really listed, so a preferred path with
    // nothing there skips no probe path.
    QString listedPreferredPath;
    // The preferred path is checked only for existence; neither its name nor its version has to
    // match.
    if (!preferredPath.isEmpty() && fileSystem->fileExists(preferredPath)) {
        auto preferred = std::make_shared<OLPowerPointVersionWrapper>(preferredPath);
        preferred->setPreferredVersion(true);
        listedPreferredPath = preferred->applicationPath();
        m_versions.push_back(std::move(preferred));
    }

    for (const QString &path : powerPointBundlePaths()) {
        if (!listedPreferredPath.isEmpty() && path == listedPreferredPath)
            continue;
        const QString name = OLString::stringByDeletingPathExtension(OLString::lastPathComponent(path));
        if (!OLString::isEqualToCaseInsensitiveString(name, kPowerPointApplicationName))
            continue;
        // Only installed applications are candidates, as an application registry would answer.
        if (!fileSystem->fileExists(path))
            continue;
        m_versions.push_back(std::make_shared<OLPowerPointVersionWrapper>(path));
    }
}

std::shared_ptr<OLPowerPointVersionWrapper> OLPowerPointVersionsContainer::launchPowerPointVersion() const
{
    // The preferred entry wins wherever it stands in the list and is not checked on disk again.
    for (const auto &version : m_versions)
        if (version && version->preferredVersion())
            return version;
    // The bundle may have been removed since discovery, so its existence is checked again at the
    // time of the choice.
    const auto fileSystem = OLFileSystem::sharedFileSystem();
    for (const auto &version : m_versions)
        if (version && version->version() == OLPowerPointVersion::powerPoint2016
            && fileSystem->fileExists(version->applicationPath()))
            return version;
    return nullptr;
}
