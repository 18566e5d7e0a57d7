/*
 * Keeps the chosen PowerPoint installation, answers questions about its version and path, and
 * installs the application's script into the PowerPoint script folder. The constructor makes the
 * choice, and a setter can replace it; without one, the queries give unknown, an empty string or
 * false. Installing compares the present copy with the bundle's, writes a temporary file and moves
 * it into place. Its failures are logged and then shown by the alert presenter, or by a modal
 * alert when none is set.
 */
#include "BVPowerPoint/PowerPoint/OLPowerPointUtility.h"

#include "BVAlert/Alerts/OLAlertHandler.h"
#include "BVDataObjects/Extensions/OLString.h"
#include "BVDataObjects/FileSystem/OLFileSystem.h"
#include "BVDataObjects/Logger/OLLogger.h"
#include "BVDataObjects/Utilities/OLGlobalPaths.h"
#include "BVPowerPoint/PowerPoint/OLPowerPointVersionsContainer.h"
#include "platform/OLBundle.h"
#include "platform/OLLocalizedString.h"
#include "platform/OLQueue.h"
#include "platform/OLSharedInstance.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

OLSharedInstance<OLPowerPointUtility> &sharedSlot()
{
    // Allocated once and not freed, so the slot outlasts the destruction of static objects at
    // exit.
    static auto *slot = new OLSharedInstance<OLPowerPointUtility>;
    return *slot;
}

// The closure captures the texts by reference and so relies on syncOnMain returning only after the
// alert was shown. A caller on another thread must not hold a lock that the main thread needs
// meanwhile.
void showModalAlert(const QString &title, const QString &message)
{
    if (OLQueue::isMainThread())
        OLAlertHandler::showAlert(title, message);
    else
        OLQueue::syncOnMain([&] { OLAlertHandler::showAlert(title, message); });
}

bool sameContents(const QString &a, const QString &b)
{
    // A file that cannot be opened counts as different, so copyPowerPointAppleScript then tries to
    // replace the installed copy.
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    // The sizes are equal, so the end of one file is the end of both. Files of 150 KiB take three
    // rounds, of 64, 64 and 22 KiB.
    while (!fa.atEnd()) {
        if (fa.read(64 * 1024) != fb.read(64 * 1024))
            return false;
    }
    return true;
}

} // namespace

std::shared_ptr<OLPowerPointUtility> OLPowerPointUtility::sharedUtility() { return sharedSlot().get(); }

void OLPowerPointUtility::setSharedUtility(std::shared_ptr<OLPowerPointUtility> utility) { sharedSlot().set(std::move(utility)); }

OLPowerPointUtility::OLPowerPointUtility() : m_fileSystem(OLFileSystem::sharedFileSystem())
{
    // The container and every installation not chosen go away with this scope.
    const OLPowerPointVersionsContainer container;
    m_compatiblePowerPointVersion.store(container.launchPowerPointVersion());
}

void OLPowerPointUtility::setCompatiblePowerPointVersion(std::shared_ptr<OLPowerPointVersionWrapper> version)
{
    m_compatiblePowerPointVersion.store(std::move(version));
}

void OLPowerPointUtility::setFileSystem(std::shared_ptr<OLFileSystemProtocol> fileSystem)
{
    m_fileSystem.store(std::move(fileSystem));
}

void OLPowerPointUtility::setAlertPresenter(AlertPresenter presenter)
{
    // An empty presenter is stored as null, which makes reportFailure use the modal alert; a
    // wrapped empty function would pass its check and throw when called.
    m_alertPresenter.store(presenter ? std::make_shared<AlertPresenter>(std::move(presenter)) : nullptr);
}

OLPowerPointVersion OLPowerPointUtility::currentPowerPointVersion() const
{
    // Read once, so that the check and the call concern the same installation even if the setter
    // replaces it in between.
    const auto chosen = compatiblePowerPointVersion();
    return chosen ? chosen->version() : OLPowerPointVersion::unknown;
}

QString OLPowerPointUtility::currentPowerPointVersionString() const
{
    const auto chosen = compatiblePowerPointVersion();
    return chosen ? chosen->versionString() : QString();
}

QString OLPowerPointUtility::currentPowerPointPath() const
{
    const auto chosen = compatiblePowerPointVersion();
    return chosen ? chosen->applicationPath() : QString();
}

bool OLPowerPointUtility::isPowerPointInstalled() const { return compatiblePowerPointVersion() != nullptr; }

QString OLPowerPointUtility::powerPointAppleScriptPath()
{
    // Must name the same file as the target in copyPowerPointAppleScript, or the installed check
    // would look elsewhere.
    return OLGlobalPaths::powerPoint2016AppleScriptDirectory() + QLatin1Char('/') + kPowerPointAppleScriptName + QLatin1Char('.')
           + kPowerPointAppleScriptExtension;
}

bool OLPowerPointUtility::isPowerPointAppleScriptInstalled() const
{
    // Looks at existence alone: an outdated copy counts as installed here, and only
    // copyPowerPointAppleScript compares contents.
    const auto fs = fileSystem();
    return fs && fs->fileExists(powerPointAppleScriptPath());
}

void OLPowerPointUtility::reportFailure(const char *message)
{
    // The log gets the message as written, while the alert gets its localized form, looked up with
    // the same text.
    OLLogger::sharedLogger()->logMessage(QString::fromLatin1(message), kLogComponent, OLLogLevel::error);
    const QString title = OLLocalizedString("", "alert title");
    const QString text = OLLocalizedString(message, "error message");
    // The loaded pointer keeps the presenter alive during the call, even if another one is set
    // meanwhile.
    if (const auto presenter = m_alertPresenter.load())
        (*presenter)(title, text);
    else
        showModalAlert(title, text);
}

// True means that a script is in place, whether or not this call copied it. Without a file system
// the result is false and no alert is shown; the later failures go through reportFailure.
bool OLPowerPointUtility::copyPowerPointAppleScript()
{
    const auto fs = fileSystem();
    if (!fs)
        return false;
    const QString folder = OLGlobalPaths::powerPoint2016AppleScriptDirectory();
    const QString target = OLString::stringByAppendingPathExtension(
        OLString::stringByAppendingPathComponent(folder, kPowerPointAppleScriptName), kPowerPointAppleScriptExtension);
    const bool installed = fs->fileExists(target);

    const auto bundle = OLBundle::main();
    const QString resource =
        bundle ? bundle->pathForResource(kPowerPointAppleScriptName, kPowerPointAppleScriptExtension) : QString();

    if (installed) {
        // Only the bundle's own script matches this application's add-in: any other
        // copy (older, or left by another version whatever its date) is replaced. A copy
        // stays while the bundle has none to offer.
        if (resource.isEmpty() || sameContents(target, resource))
            return true;
    } else {
        if (!fs->checkDirectory(folder, true)) {
            reportFailure("There was an error creating the PowerPoint script directory");
            return false;
        }
        // An installed copy with an empty resource has already returned above, so past this branch
        // the resource path is not empty in either case.
        if (resource.isEmpty()) {
            reportFailure("There was an error finding the PowerPoint script");
            return false;
        }
    }

    // Written beside the target under a name of its own, then renamed into place.
    const QString temporary = OLString::stringByAppendingPathComponent(
        folder,
        QStringLiteral(".%1.%2.%3").arg(kPowerPointAppleScriptName, OLString::randomString(12), kPowerPointAppleScriptExtension));
    // Only the temporary name is written here, so a copy that fails halfway leaves an installed
    // script as it was. The random part of the name keeps two copies made at once apart.
    bool placed = fs->copyFile(resource, temporary, false);
    if (placed) {
        // The copy carries the bundle file's time, as a copy made by the Finder would.
        QFile copy(temporary);
        // Setting a file's time needs it open. If it does not open, the script keeps the time of
        // the copy and the installation still goes on.
        if (copy.open(QIODevice::ReadWrite))
            copy.setFileTime(QFileInfo(resource).lastModified(), QFileDevice::FileModificationTime);
        // On POSIX systems rename replaces an existing target in one step, so PowerPoint finds
        // either the old script or the new one. With no copy installed, the file system object
        // does the move.
        if (installed)
            placed = std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) == 0;
        else
            placed = fs->moveFile(temporary, target);
    }
    if (!placed) {
        // Reached when the copy or the move failed, so that no temporary file stays in the script
        // folder.
        fs->removeItem(temporary);
        reportFailure("There was an error copying the PowerPoint script");
        return false;
    }
    return true;
}
