// The proxy's launch: PowerPoint started with the add-in registered, loaded and told
// its channel, paths, shape labels and product identity.

#include "PowerPointSetup/OLPowerPointProxy.h"

#include "Extensions/OLRunningApplicationExtensions.h"
#include "PowerPointSetup/OLAddInMacro.h"
#include "PowerPointSetup/OLPowerPointMessenger.h"
#include "PowerPointSetup/OLPowerPointMonitor.h"
#include "PowerPointSetup/OLPowerPointNotifications.h"
#include "TaskPane/OLQuestionPushQueue.h"

#include "BVAlert/Alerts/OLAlertHandler.h"
#include "BVCharts/Charts/OLChartGenerator.h"
#include "BVCharts/Charts/OLHotSpotPlotGenerator.h"
#include "BVDataObjects/Extensions/OLBundleVersion.h"
#include "BVDataObjects/Extensions/OLString.h"
#include "BVDataObjects/FileSystem/OLFileSystem.h"
#include "BVDataObjects/Logger/OLLogger.h"
#include "BVDataObjects/Utilities/OLGlobalPaths.h"
#include "BVPowerPoint/PowerPoint/OLPowerPointUtility.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "platform/OLBundle.h"
#include "platform/OLClock.h"
#include "platform/OLLocalizedString.h"

#include <QDir>
#include <QElapsedTimer>

namespace {

QString bundledAddInPath()
{
    const auto bundle = OLBundle::main();
    return bundle ? bundle->pathForResource(OLPowerPointProxy::kAddInResourceName, OLPowerPointProxy::kAddInResourceType)
                  : QString();
}

} // namespace

std::shared_ptr<OLPowerPointMonitor> OLPowerPointProxy::powerPointMonitor() const
{
    std::lock_guard lock(m_lock);
    return m_powerPointMonitor;
}

QString OLPowerPointProxy::addInPath() const
{
    std::lock_guard lock(m_lock);
    return m_addInPath;
}

QString OLPowerPointProxy::relayPath()
{
    const auto bundle = OLBundle::main();
    const QString resources = bundle ? bundle->resourcePath() : QString();
    if (resources.isEmpty() || !QDir(resources).exists())
        return {};
    return OLString::stringByAppendingPathComponent(resources, kRelayFileName);
}

QStringList OLPowerPointProxy::shapeDescriptionLabels()
{
    return {OLLocalizedString("Answer Text", "powerpoint shape accessibility label"),
            OLLocalizedString("Correct Answer Indicator", "powerpoint shape accessibility label"),
            OLLocalizedString("Countdown Timer", "powerpoint shape accessibility label"),
            OLLocalizedString("Question Text", "powerpoint shape accessibility label"),
            OLLocalizedString("Results Chart", "powerpoint shape accessibility label"),
            QStringLiteral("Previous Responses"),
            QStringLiteral("Next Responses"),
            OLLocalizedString("Rank", "rank column header"),
            OLLocalizedString("Responses", "responses column header")};
}

void OLPowerPointProxy::setSocketInfo()
{
    const auto settings = OLSettingsController::sharedInstance();
    bool useSockets = settings->softwareSettings()->usePowerPointSockets();
    // The add-in is pointed only at the port actually listened on: the setting may name a
    // port the server could not take, or one it changed to since the server started.
    const quint16 listening = OLPowerPointMessenger::sharedMessenger()->socketServer()->listeningPort();
    const qint64 port = listening != 0 ? qint64(listening) : settings->systemSettings()->powerPointSocketPort();
    if (useSockets && listening == 0) {
        // Nobody would read what it sent there; the message port still works.
        OLLogger::sharedLogger()->logMessage(
            QStringLiteral("The socket server is not listening, the add-in is told to use the message port"), kLogComponent,
            OLLogLevel::warning);
        useSockets = false;
    }
    runMacro(OLAddInMacro::setUseSocket(useSockets, port));
}

void OLPowerPointProxy::setPaths()
{
    runMacro(OLAddInMacro::setPaths(relayPath(), OLGlobalPaths::powerPoint2016HotSpotImagesDirectory()));
}

void OLPowerPointProxy::setShapeDescriptions() { runMacro(OLAddInMacro::setShapeDescriptionText(shapeDescriptionLabels())); }

void OLPowerPointProxy::setPresentationInfo()
{
    runMacro(OLAddInMacro::setPresentationInfo(OLBundleVersion::fullVersion(), kAppFullName));
}

namespace {
// Set on the thread that runs the add-in's set-up, whose own macros are never held.
thread_local bool t_settingUpAddIn = false;
} // namespace

bool OLPowerPointProxy::isAddInSetUpThread() { return t_settingUpAddIn; }

void OLPowerPointProxy::holdMacrosUntilAddInSetUp()
{
    std::lock_guard lock(m_heldMacrosLock);
    m_holdingMacros = true;
}

bool OLPowerPointProxy::holdingMacros() const
{
    std::lock_guard lock(m_heldMacrosLock);
    return m_holdingMacros;
}

void OLPowerPointProxy::releaseHeldMacros()
{
    // One at a time, outside the lock: a macro asked for while one is sent still queues
    // behind the rest, and holding ends only once the queue is empty.
    int sent = 0;
    int failed = 0;
    for (;;) {
        std::pair<QString, QStringList> next;
        {
            std::lock_guard lock(m_heldMacrosLock);
            if (m_heldMacros.isEmpty()) {
                m_holdingMacros = false;
                break;
            }
            next = m_heldMacros.takeFirst();
        }
        ++sent;
        if (!sendMacro(next.first, next.second))
            ++failed;
    }
    // Each failure has its own log line; this one says how many of the held ones were lost.
    if (failed > 0)
        OLLogger::sharedLogger()->logMessage(
            QStringLiteral("%1 of %2 macros held for after the add-in set-up did not reach PowerPoint").arg(failed).arg(sent),
            kLogComponent, OLLogLevel::warning);
}

void OLPowerPointProxy::finishAddInSetUpBeforeQuit()
{
    if (!holdingMacros())
        return;
    OLLogger::sharedLogger()->logMessage(QStringLiteral("Quit during the add-in set-up: waiting for it to end"), kLogComponent,
                                         OLLogLevel::info);
    QElapsedTimer waited;
    waited.start();
    const qint64 limitMs = qint64(OLClock::scaled(kQuitSetUpWaitLimit) * 1000.0);
    OLQuestionPushQueue::waitWithProgressWindow(
        [this, &waited, limitMs] { return !holdingMacros() || waited.elapsed() >= limitMs; },
        OLLocalizedString("Finishing the set-up of the add-in in PowerPoint…", "progress text"));
    qsizetype dropped = 0;
    {
        std::lock_guard lock(m_heldMacrosLock);
        if (!m_holdingMacros)
            return;
        dropped = m_heldMacros.size();
    }
    OLLogger::sharedLogger()->logMessage(
        QStringLiteral("The add-in set-up was still running after %1 s at quit: %2 held macros dropped")
            .arg(OLClock::scaled(kQuitSetUpWaitLimit))
            .arg(dropped),
        kLogComponent, OLLogLevel::error);
}

bool OLPowerPointProxy::setUpAddIn(const QString &addInPath)
{
    holdMacrosUntilAddInSetUp();
    t_settingUpAddIn = true;
    const bool running = OLRunningApplicationExtensions::isCompatiblePowerPointRunning();
    if (running)
        OLLogger::sharedLogger()->logMessage(QStringLiteral("PowerPoint is already running, registering add-in"), kLogComponent,
                                             OLLogLevel::info);
    const bool registered = registerAddIn(addInPath, running);

    setSocketInfo();
    setPaths();
    setShapeDescriptions();
    setPresentationInfo();
    requestThemeColors(QStringLiteral("Initialize"));
    t_settingUpAddIn = false;
    releaseHeldMacros();
    return registered;
}

void OLPowerPointProxy::powerPointRestarted()
{
    OLLogger::sharedLogger()->logMessage(QStringLiteral("PowerPoint was started again, setting up the add-in"), kLogComponent,
                                         OLLogLevel::info);
    // The show ran in the PowerPoint that quit: the toolbar comes back in the bar's place.
    if (slideShowRunning() || slideShowStarting())
        OLNotificationCenter::defaultCenter().post(kNotificationSlideShowEnded);
    setUpAddIn(addInPath());
}

bool OLPowerPointProxy::launchPowerPoint()
{
    // A launch that stops early sends what was held for it all the same: nothing asked
    // for is lost (without PowerPoint it has no effect).
    struct Release {
        OLPowerPointProxy *proxy;
        ~Release() { proxy->releaseHeldMacros(); }
    } release{this};
    holdMacrosUntilAddInSetUp();

    const auto utility = OLPowerPointUtility::sharedUtility();
    if (!utility->isPowerPointInstalled()) {
        OLAlertHandler::showAlert(
            OLLocalizedString("PowerPoint Cannot Be Found", "alert title"),
            OLLocalizedString("The system was unable to locate PowerPoint. Please make sure it is installed and try again.",
                              "alert message"));
        return false;
    }

    // Listening whatever the channel setting says, so a later switch to the socket works.
    OLPowerPointMessenger::sharedMessenger()->socketServer()->startServer(
        OLSettingsController::sharedInstance()->systemSettings()->powerPointSocketPort());

    const QString bundled = bundledAddInPath();
    if (bundled.isEmpty())
        return false;

    QString addIn = bundled;
    if (utility->currentPowerPointVersion() == OLPowerPointVersion::powerPoint2016) {
        utility->copyPowerPointAppleScript();
        const auto fs = fileSystem();
        const QString folder = OLGlobalPaths::powerPoint2016BrevanoWebAddInDirectory();
        // Emptied first: pictures of earlier runs in the charts folder inside go with it.
        const bool cleaned = fs->createCleanDirectory(folder);
        fs->createCleanDirectory(OLGlobalPaths::powerPoint2016HotSpotImagesDirectory());
        const QString copy = OLString::stringByAppendingPathComponent(folder, kAddInFileName);
        if (cleaned && fs->copyFile(bundled, copy, true))
            addIn = copy;
    }
    {
        std::lock_guard lock(m_lock);
        m_addInPath = addIn;
    }

    setUpAddIn(addIn);

    const QString charts = OLGlobalPaths::powerPoint2016ChartsDirectory();
    OLChartGenerator::sharedGenerator()->load(charts);
    OLHotSpotPlotGenerator::sharedGenerator()->load(charts);

    auto monitor = std::make_shared<OLPowerPointMonitor>();
    {
        std::lock_guard lock(m_lock);
        std::swap(m_powerPointMonitor, monitor);
    }
    return true; // an earlier monitor goes here, outside the lock
}
