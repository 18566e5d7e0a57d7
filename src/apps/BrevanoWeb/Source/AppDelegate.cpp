#include "AppDelegate.h"

#include "DataObjects/OLZephylQuestionDefaults.h"
#include "Dashboard/OLDashboardViewController.h"
#include "Dashboard/OLMarketingViewController.h"
#include "MainWindow/OLWebApplication.h"
#include "MainWindow/OLMainWindowController.h"
#include "MainWindow/OLPaths.h"
#include "UI/OLWebStoryboards.h"

#include "BVAnalytics/Analytics/OLAnalyticsReporter.h"
#include "BVCharts/Charts/OLChartGenerator.h"
#include "BVClikra/Clikra/OLClikraController.h"
#include "BVDataObjects/DataObjects/Questions/OLQuestionDefaults.h"
#include "BVDataObjects/Extensions/OLString.h"
#include "BVDataObjects/FileSystem/OLFileSystem.h"
#include "BVDataObjects/Logger/OLLogger.h"
#include "BVPolling/Polling/OLSystemQuit.h"
#include "BVDataObjects/Utilities/OLCrashReporter.h"
#include "BVDataObjects/Utilities/OLModuleConstants.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVUI/UI/Windows/OLApplication.h"
#include "BVSignIn/Regions/OLRegionsController.h"
#include "BVSignIn/SignIn/OLSignInController.h"
#include "BVWebService/WebServices/Regions/OLServerURLs.h"
#include "BVWebService/WebServices/SoftwareUpdates/OLSoftwareUpdater.h"
#include "platform/OLBundle.h"
#include "platform/OLConfiguration.h"
#include "platform/OLNotificationCenter.h"
#include "platform/OLPreferences.h"
#include "platform/OLQueue.h"
#include "platform/OLSemaphore.h"

#if __has_include("BVSoftwareUpdate/SoftwareUpdate/OLUpdateViewController.h")
#include "BVSoftwareUpdate/SoftwareUpdate/OLUpdateViewController.h"
#define BW_HAS_UPDATE_WINDOW 1
#endif

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QWidget>

#include <atomic>

namespace {
AppDelegate *g_shared = nullptr;
constexpr qint64 kEndLoggingWaitMs = 15000;
// The system's quit must end within a few seconds.
constexpr qint64 kSystemQuitEndLoggingWaitMs = 2000;
} // namespace

AppDelegate::AppDelegate() : m_storyboard(QStringLiteral("Main")), m_fileSystem(std::make_shared<OLFileSystem>())
{
    OLWebStoryboards::registerScenes();
    g_shared = this;
    OLWebApplication::shared().setDelegate(this);
    // Windows of the shared libraries (the session window's end with quit) ask through here.
    OLApplication::setTerminateHandler([] { OLWebApplication::shared().terminate(nullptr); });
    // So do region set-up when there is no region at all, and an update that starts.
    OLRegionsController::setQuitFunction([] { OLWebApplication::shared().terminate(nullptr); });
    OLSoftwareUpdater::setTerminateFunction(
        [](const std::shared_ptr<OLSoftwareUpdater> &) { OLWebApplication::shared().terminate(nullptr); });
}

AppDelegate::~AppDelegate()
{
    OLRegionsController::setQuitFunction({});
    OLSoftwareUpdater::resetTerminateFunction();
    OLApplication::setTerminateHandler({});
    if (g_shared == this)
        g_shared = nullptr;
    if (OLWebApplication::shared().delegate() == this)
        OLWebApplication::shared().setDelegate(nullptr);
}

AppDelegate *AppDelegate::shared() { return OLWebApplication::shared().delegate(); }

QString AppDelegate::applicationGroupIdentifier() { return OLPreferences::sharedDomain(); }

void AppDelegate::setMenuItems(QAction *about, QAction *help, QAction *preferences)
{
    m_aboutMenuItem = about;
    m_helpMenuItem = help;
    m_preferencesMenuItem = preferences;
}

void AppDelegate::applicationDidFinishLaunching()
{
    // 1. One preferences domain for both applications from here on.
    const auto settings = OLSettingsController::sharedInstance();
    settings->setSettingsGroup(applicationGroupIdentifier());
    settings->registerDefaults();
    const auto systemSettings = settings->systemSettings();

    // 2.
    const OLRegionPtr savedRegion = systemSettings->selectedRegion();
    OLServerURLs::setCurrentRegion(savedRegion);

    // 3.
    const auto analytics = OLAnalyticsReporter::sharedReporter();
    analytics->setPath(OLPaths::analyticsDirectory());
    analytics->startLogging();

    // 4. Cookies left by an earlier run are never handed on.
    systemSettings->setDashboardRememberedUserData(std::nullopt);

    // 5.
    const auto crashReporter = OLCrashReporter::sharedReporter();
    crashReporter->startCrashReporter(OLConfiguration::string(kWebCrashReportDsnKey));
    crashReporter->setValue(OLString::currentLanguage(), kCrashReportingTagLanguage);
    if (savedRegion)
        crashReporter->setValue(savedRegion->displayName(), kCrashReportingTagRegion);

    // 6. Messages logged before this are lost.
    OLLogger::sharedLogger()->initializeLogger(OLPaths::appApplicationSupportDirectory(), QStringLiteral("BVWeb.log"),
                                               QStringLiteral("BVWeb_old.log"), crashReporter);

    // 7.
    OLQuestionDefaults::setSharedDefaults(std::make_shared<OLZephylQuestionDefaults>());

    // 8.
    const auto generator = OLChartGenerator::sharedGenerator();
    generator->load(OLPaths::zephylChartDirectory());
    const QString correctImage = OLBundle::main()->pathForResource(QStringLiteral("correct"), QStringLiteral("png"));
    generator->setCorrectIndicatorImage(correctImage.isEmpty() ? QImage() : QImage(correctImage));

    // 9.
    m_fileSystem->createCleanDirectory(OLPaths::zephylHotspotImageDirectory());

    // 10. An update window opened later installs as soon as its download completes.
#ifdef BW_HAS_UPDATE_WINDOW
    OLUpdateViewController::setUpdateMode(OLUpdateMode::dashboard);
#endif

    // 12, begun before 11: the regions call runs while the window is built and the web
    // engine starts for it, which takes the main thread for a while. Its outcome waits
    // for the dashboard: the dashboard and its page observe the automatic sign-in's
    // notifications.
    const auto dashboardBuilt = std::make_shared<OLSemaphore>();
    OLRegionsController::setupRegions([dashboardBuilt] {
        dashboardBuilt->wait();
        dashboardBuilt->signal();
        OLSignInController::handleAutoSignIn();
        if (OLSettingsController::sharedInstance()->softwareSettings()->supportsClickers())
            OLClikraController::sharedController()->startClikra();
    });

    // 11. The dashboard observes the sign-in once it is built. The engine then starts for
    // its page, and a page that the sign-in's outcome asked for meanwhile begins to load
    // before the window is shown: the engine's render process starts while it shows.
    auto controller = m_storyboard.instantiateInitialController<OLMainWindowController>();
    dashboardBuilt->signal();
    if (controller) {
        m_mainWindowController = std::move(controller);
        if (OLDashboardViewController *dashboard = m_mainWindowController->contentViewController())
            if (OLMarketingViewController *page = dashboard->marketingViewController())
                page->startEngine();
        m_mainWindowController->showWindow();
    }
}

AppDelegate::TerminateReply AppDelegate::applicationShouldTerminate(QObject * /*sender*/)
{
    // The system's quit has closed the poll and ended the session already; nobody answers.
    if (m_zephylPolling && !OLWebApplication::shared().isSystemQuit()) {
        OLNotificationCenter::defaultCenter().post(kNotificationQuitZephyl);
        return TerminateReply::terminateCancel;
    }
    return TerminateReply::terminateNow;
}

void AppDelegate::applicationWillTerminate()
{
    OLClikraController::sharedController()->stopClikra();
    // The upload may take as long as the service needs: it waits on a worker while the
    // main loop goes on, up to a limit.
    const qint64 limit = OLWebApplication::shared().isSystemQuit() ? kSystemQuitEndLoggingWaitMs : kEndLoggingWaitMs;
    if (!OLAnalyticsReporter::endLoggingWithin(OLAnalyticsReporter::sharedReporter(), limit, OLSystemQuit::isHurried))
        OLLogger::sharedLogger()->logMessage(QStringLiteral("Analytics upload still running at quit"),
                                             QStringLiteral("AppDelegate"), OLLogLevel::warning);
    m_fileSystem->createCleanDirectory(OLPaths::zephylChartDirectory());
    m_fileSystem->createCleanDirectory(OLPaths::zephylHotspotImageDirectory());
}

void AppDelegate::menuClicked(QObject *sender)
{
    if (!sender || OLWebApplication::shared().isTerminating())
        return;
    if (sender == m_aboutMenuItem) {
        if (m_mainWindowController) {
            if (OLDashboardViewController *content = m_mainWindowController->contentViewController())
                content->performSegue(QStringLiteral("showAbout"), sender);
        }
    } else if (sender == m_helpMenuItem) {
        // Nothing: there is no help book.
    } else if (sender == m_preferencesMenuItem) {
        OLNotificationCenter::defaultCenter().post(kNotificationShowPreferences);
    }
}
