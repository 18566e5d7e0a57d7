/*
 * Picks the region the application works with at start-up and applies it through the shared
 * settings and the current server URLs. setupRegions first checks the arguments for a region word
 * on the global queue and looks it up, then has the shared regions service load its list, and
 * finishSetup reconciles the saved region with that list. The outcome of the word lookup travels
 * along as a flag, which decides whether the saved region may also become current. With no list,
 * no saved region and no word, an alert is shown and the application quits.
 */
#include "BVSignIn/Regions/OLRegionsController.h"

#include "BVAlert/Alerts/OLAlertHandler.h"
#include "BVDataObjects/Logger/OLLogger.h"
#include "BVDataObjects/Utilities/OLModuleConstants.h"
#include "BVSettings/Settings/DataObjects/OLSystemSettings.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVWebService/WebServices/Regions/OLRegionsWebService.h"
#include "BVWebService/WebServices/Regions/OLServerURLs.h"
#include "platform/OLConfiguration.h"
#include "platform/OLLocalizedString.h"
#include "platform/OLQueue.h"
#include "platform/OLSemaphore.h"

#include <QCoreApplication>

#include <memory>
#include <mutex>

namespace {

const QString kComponent = QStringLiteral("OLRegionsController");

// Both replaceable hooks share one mutex, because the setters and the global queue may touch them
// from different threads.
struct Overrides {
    std::mutex mutex;
    std::function<void()> quit;
    std::optional<QStringList> arguments;
};

Overrides &overrides()
{
    // Allocated once and never deleted, so a queue thread still running during process exit can't
    // meet a destroyed mutex.
    static auto *o = new Overrides;
    return *o;
}

void log(const QString &message, OLLogLevel level)
{
    // Without a shared logger the message is dropped.
    if (const auto &logger = OLLogger::sharedLogger())
        logger->logMessage(message, kComponent, level);
}

std::shared_ptr<OLSystemSettings> systemSettings() { return OLSettingsController::sharedInstance()->systemSettings(); }

// Saved first, then current: the pair always moves together.
void adoptRegion(const OLRegionPtr &region)
{
    systemSettings()->setSelectedRegion(region);
    OLServerURLs::setCurrentRegion(region);
}

// Null entries are skipped and identifiers must match exactly, case included. The first match
// wins, and null means that none was found.
OLRegionPtr firstRegion(const QList<OLRegionPtr> &regions, const QString &regionId)
{
    for (const OLRegionPtr &region : regions) {
        if (region && region->regionId() == regionId)
            return region;
    }
    return nullptr;
}

} // namespace

const char *OLRegionsController::launchFailureMessage()
{
    return "Brevano was unable to launch. Please verify your internet connection and relaunch the application. "
           "If problem persists, please contact support.";
}

void OLRegionsController::setQuitFunction(std::function<void()> quit)
{
    std::lock_guard lock(overrides().mutex);
    overrides().quit = std::move(quit);
}

void OLRegionsController::setArgumentsOverride(const std::optional<QStringList> &arguments)
{
    std::lock_guard lock(overrides().mutex);
    overrides().arguments = arguments;
}

// The outer loop runs over the arguments, so their order decides and not the table's: {"app",
// "eu", "test"} yields the "eu" entry with the ordinary server, although "test" stands first in
// the table. The comparison is case-sensitive, so "EU" is passed over.
std::optional<OLRegionsController::CommandLineRegion> OLRegionsController::regionFromArguments(const QStringList &arguments)
{
    // The identifiers are the regions' domain names, which differ per deployment.
    const struct {
        const char *word;
        const char *configurationKey;
        bool useTestRegionServer;
    } words[] = {
        {"test", "regionIdTest", true}, {"uat", "regionIdUat", true}, {"eu", "regionIdEu", false},
        {"sg", "regionIdSg", false},    {"na", "regionIdNa", false},
    };
    // Index 0 holds the program path; a list with only that entry, or an empty one, skips the
    // loop.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        for (const auto &w : words) {
            if (arguments.at(i) == QLatin1String(w.word)) {
                const QString id = OLConfiguration::string(QLatin1String(w.configurationKey), QLatin1String(w.word));
                return CommandLineRegion{id, w.useTestRegionServer};
            }
        }
    }
    return std::nullopt;
}

void OLRegionsController::setupRegions(std::function<void()> completion)
{
    checkRegionFromCommandLine([completion = std::move(completion)](bool commandLineRegion) {
        const auto service = OLRegionsWebService::sharedInstance();
        // The list is loaded only after the word is settled, so finishSetup already knows whether
        // a command-line region is current.
        service->loadRegions([completion, commandLineRegion] { finishSetup(completion, commandLineRegion); });
    });
}

void OLRegionsController::checkRegionFromCommandLine(std::function<void(bool)> completion)
{
    // setRegion blocks its thread until the regions reply arrives, so this must not run on the
    // caller's thread.
    OLQueue::global()->async([completion = std::move(completion)] {
        std::optional<QStringList> arguments;
        {
            std::lock_guard lock(overrides().mutex);
            arguments = overrides().arguments;
        }
        if (!arguments)
            arguments = QCoreApplication::arguments();
        if (const auto chosen = regionFromArguments(*arguments))
            setRegion(chosen->regionId, chosen->useTestRegionServer, completion);
        else
            completion(false);
    });
}

void OLRegionsController::setRegion(const QString &regionId, bool useTestRegionServer,
                                    const std::function<void(bool)> &completion)
{
    // The test server is asked through a separate service object, used for this lookup only;
    // finishSetup still reads the shared one.
    const auto service = useTestRegionServer ? std::make_shared<OLRegionsWebService>(OLServerURLs::testRegionServerURL())
                                             : OLRegionsWebService::sharedInstance();
    // Shared with the reply, which may arrive on another thread.
    struct Lookup {
        OLSemaphore done;
        OLRegionPtr found;
    };
    const auto lookup = std::make_shared<Lookup>();
    service->getRegions([lookup, regionId](const QList<OLRegionPtr> &regions) {
        // The result is written before the signal, so the waiting thread reads a finished value.
        lookup->found = firstRegion(regions, regionId);
        lookup->done.signal();
    });
    // No time-out of our own: the request's time-out always ends in the completion.
    lookup->done.wait();

    // The word holds for this run only: it is made current but never saved as the
    // user's region, so the next start without it goes back to the saved region (and
    // never takes the user's cookies to a test environment).
    if (lookup->found)
        OLServerURLs::setCurrentRegion(lookup->found);
    else
        log(QStringLiteral("Region \"%1\" from the command line is not in the regions list").arg(regionId), OLLogLevel::warning);
    if (completion)
        completion(lookup->found != nullptr);
}

void OLRegionsController::finishSetup(const std::function<void()> &completion, bool commandLineRegion)
{
    const auto service = OLRegionsWebService::sharedInstance();
    const OLRegionPtr saved = systemSettings()->selectedRegion();
    // Any one of the three is enough to go on. For example, a failed load with a saved region
    // still completes, and that saved copy stays as it is.
    if (!service->loadedRegions() && !saved && !commandLineRegion) {
        log(QStringLiteral("No regions list and no saved region; quitting"), OLLogLevel::error);
        // The alert needs the main thread, while this runs in the background. Quitting follows in
        // the same block, after the alert call returns, and the completion is skipped.
        OLQueue::main()->async([] {
            OLAlertHandler::showAlert(kAppName, OLLocalizedString(launchFailureMessage(), "load region failure message"));
            quitApplication();
        });
        return;
    }
    if (saved) {
        // A fresh copy refreshes the name and the service URLs; a missing one leaves
        // the saved copy in force.
        if (const OLRegionPtr fresh = firstRegion(service->regions(), saved->regionId())) {
            // With "eu" on the command line and a saved region "na", the fresh "na" copy is stored
            // but requests keep going to "eu".
            if (commandLineRegion)
                systemSettings()->setSelectedRegion(fresh); // the word's region stays current
            else
                adoptRegion(fresh);
        }
    }
    if (completion)
        completion();
}

void OLRegionsController::quitApplication()
{
    // The function is copied under the lock and called after its release, so it may itself call
    // setQuitFunction without deadlocking on the non-recursive mutex.
    std::function<void()> quit;
    {
        std::lock_guard lock(overrides().mutex);
        quit = overrides().quit;
    }
    if (quit)
        quit();
    else
        QCoreApplication::quit();
}
