#include "AppDelegate.h"

#include "Alerts/OLClikraAlertHandler.h"
#include "MainWindow/OLAddInApplication.h"
#include "MainWindow/OLAddInPaths.h"
#include "MainWindow/OLMainWindowController.h"
#include "OtherWindowControllers/OLSystemRequirementsWindowController.h"
#include "PowerPointSetup/OLPowerPointMessenger.h"
#include "PowerPointSetup/OLPowerPointProxy.h"
#include "PowerPointSetup/OLPowerPointQuestionDefaults.h"
#include "Polling/OLPowerPointPollingSession.h"
#include "TaskPane/OLPollingSessionQuestionsSource.h"
#include "TaskPane/OLQuestionPushQueue.h"
#include "TaskPane/OLTaskPaneWindowController.h"
#include "Toolbar/OLToolbarViewController.h"
#include "PowerPointSetup/OLSharedLibraryCopy.h"

#include "BVAnalytics/Analytics/OLAnalyticsReporter.h"
#include "BVClikra/Clikra/OLClikraController.h"
#include "BVDataObjects/Account/OLAccountInfo.h"
#include "BVDataObjects/DataObjects/Questions/OLQuestionDefaults.h"
#include "BVDataObjects/Extensions/OLString.h"
#include "BVDataObjects/Logger/OLLogger.h"
#include "BVDataObjects/Utilities/OLCrashReporter.h"
#include "BVDataObjects/Utilities/OLGlobalPaths.h"
#include "BVDataObjects/Utilities/OLModuleConstants.h"
#include "BVMobileResponses/MobileResponses/OLEndMobileResponsesAction.h"
#include "BVMobileResponses/MobileResponses/OLMobileResponsesContainerViewController.h" // kNotificationEndSessionPrompt
#include "BVPolling/Polling/OLSystemQuit.h"
#include "BVPowerPoint/PowerPoint/OLPowerPointUtility.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVSettings/Settings/ViewControllers/OLSettingsViewController.h"
#include "BVSignIn/Regions/OLRegionsController.h"
#include "BVSignIn/SignIn/OLSignInController.h"
#include "BVSignIn/SignIn/OLSignInHandOver.h"
#include "BVSignIn/SignIn/OLSignInInfo.h"
#include "BVSoftwareUpdate/Controllers/OLSoftwareUpdateWindowController.h"
#include "BVSoftwareUpdate/Controllers/OLUpdateViewController.h"
#include "BVUI/UI/Windows/OLApplication.h"
#include "BVUI/UI/Windows/OLModalSession.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "BVWebService/WebServices/Regions/OLServerURLs.h"
#include "BVWebService/WebServices/SoftwareUpdates/OLSoftwareUpdater.h"
#include "BVWebService/WebServices/Updates/OLServerProductVersion.h"
#include "platform/OLConfiguration.h"
#include "platform/OLPreferences.h"
#include "platform/OLQueue.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <atomic>

namespace {
const QString kComponent = QStringLiteral("AppDelegate");
constexpr qint64 kEndLoggingWaitMs = 15000;
// The system's quit must end within a few seconds: a log-out waits for nobody.
constexpr qint64 kSystemQuitEndLoggingWaitMs = 2000;
} // namespace

AppDelegate::AppDelegate()
    : m_storyboard(QStringLiteral("Main")), m_updateStoryboard(OLSoftwareUpdateWindowController::kStoryboardName),
      m_self(std::make_shared<AppDelegate *>(this))
{
    OLStoryboard::registerController(QStringLiteral("Main"), QStringLiteral("mainWindow"),
                                     [] { return std::make_unique<OLMainWindowController>(); });
    OLAddInApplication::shared().setDelegate(this);
    // Windows of the shared libraries (the session window's end with quit) ask through here,
    // and so do region set-up without any region and an update that starts.
    OLApplication::setTerminateHandler([] { OLAddInApplication::shared().terminate(); });
    OLRegionsController::setQuitFunction([] { OLAddInApplication::shared().terminate(); });
    OLSoftwareUpdater::setTerminateFunction(
        [](const std::shared_ptr<OLSoftwareUpdater> &) { OLAddInApplication::shared().terminate(); });
    // Every sign-out (the toolbar's, the session window's after it ended a session) lets the
    // task pane's queued edits reach PowerPoint first, as the quit does.
    OLSignInController::setBeforeSignOut([] { OLQuestionPushQueue::sharedQueue()->waitForPushes(); });
}

AppDelegate::~AppDelegate()
{
    *m_self = nullptr;
    m_observers.clear();
    OLRegionsController::setQuitFunction({});
    OLSoftwareUpdater::resetTerminateFunction();
    OLApplication::setTerminateHandler({});
    OLSignInController::setBeforeSignOut({});
    if (OLAddInApplication::shared().delegate() == this)
        OLAddInApplication::shared().setDelegate(nullptr);
}

AppDelegate *AppDelegate::shared() { return OLAddInApplication::shared().delegate(); }

void AppDelegate::setMenuItems(QAction *about, QAction *help, QAction *preferences)
{
    m_aboutMenuItem = about;
    m_helpMenuItem = help;
    m_preferencesMenuItem = preferences;
}

void AppDelegate::applicationDidFinishLaunching()
{
    // 1.
    const auto crashReporter = OLCrashReporter::sharedReporter();
    crashReporter->startCrashReporter(OLConfiguration::string(kAddInCrashReportDsnKey));
    crashReporter->setValue(OLString::currentLanguage(), kCrashReportingTagLanguage);

    // 2. The add-in application's standard domain is the one both applications share.
    const auto settings = OLSettingsController::sharedInstance();
    settings->setSettingsGroup(OLPreferences::sharedDomain());
    const auto systemSettings = settings->systemSettings();
    const OLRegionPtr savedRegion = systemSettings->selectedRegion();
    if (savedRegion)
        crashReporter->setValue(savedRegion->displayName(), kCrashReportingTagRegion);

    // 3.
    const auto utility = OLPowerPointUtility::sharedUtility();

    // 4. Messages logged before this are lost.
    OLLogger::sharedLogger()->initializeLogger(OLAddInPaths::applicationDirectory(), OLAddInPaths::kLogFileName,
                                               OLAddInPaths::kOldLogFileName, crashReporter);

    // 5. The task pane finds the selected slides' questions in this session's table.
    const auto pollingSession = OLPowerPointPollingSession::sharedSession();
    pollingSession->load();
    OLSelectedQuestionsSource::setSharedSource(std::make_shared<OLPollingSessionQuestionsSource>(pollingSession));

    // 6.
    OLQuestionDefaults::setSharedDefaults(std::make_shared<OLPowerPointQuestionDefaults>());

    // 7.
    OLClikraController::sharedController()->setDelegate(OLClikraAlertHandler::sharedInstance());

    // 8.
    if (!utility->isPowerPointInstalled()) {
        OLLogger::sharedLogger()->logMessage(QStringLiteral("PowerPoint not found"), kComponent, OLLogLevel::warning);
        m_systemRequirementsWindowController = std::make_unique<OLSystemRequirementsWindowController>();
        m_systemRequirementsWindowController->showModalWindow();
        OLAddInApplication::shared().terminate();
        return;
    }

    // 9.
    crashReporter->setValue(utility->currentPowerPointVersionString(), kCrashReportingTagPowerPointVersion);

    // 10. Failures are logged; start-up goes on.
    OLSharedLibraryCopy::copySharedLibrary();

    // 11.
    m_taskPaneWindowController = std::make_unique<OLTaskPaneWindowController>();
    m_taskPaneWindowController->show();
    m_taskPaneWindowController->raise();
    m_taskPaneWindowController->activateWindow();

    // 12.
    if (auto controller = m_storyboard.instantiateController<OLMainWindowController>(QStringLiteral("mainWindow"))) {
        m_mainWindowController = std::move(controller);
        m_mainWindowController->showWindow();
    }

    // 13.
    (void)OLPowerPointMessenger::sharedMessenger();
    m_running = true;

    // 14.-16.
    settings->registerDefaults();
    OLSettingsViewController::setSettingsMode(OLSettingsMode::powerPoint);
    OLServerURLs::setCurrentRegion(systemSettings->selectedRegion());

    // 17. The launch waits for one AppleScript run after another: it runs on a worker, and
    // PowerPoint's window is placed at its end, on the main thread. Until its set-up macros
    // have gone, the add-in has no channel: whatever the windows ask of it meanwhile is held
    // and sent after them.
    OLPowerPointProxy::sharedProxy()->holdMacrosUntilAddInSetUp();
    auto self = m_self;
    OLQueue::global()->async([self] {
        const bool launched = OLPowerPointProxy::sharedProxy()->launchPowerPoint();
        OLQueue::main()->async([self, launched] {
            if (AppDelegate *delegate = *self; delegate && !OLAddInApplication::shared().isTerminating())
                delegate->placePresentationWindow(launched);
        });
    });

    // 18.-20. go on meanwhile: the region look-up and the sign-in wait on the hosted
    // service, the launch on PowerPoint, and neither needs the other's result. The sign-in
    // asks nothing of PowerPoint, so the macros go in the same order. Signed in early, the
    // presenter may open a session and move about PowerPoint before the held questions (the
    // task pane's slide) are answered: an answer may name a slide left since, and a slide
    // show does not take one heard before it began for the slide it shows.
    startAnalyticsAndSignIn();
}

void AppDelegate::placePresentationWindow(bool launched)
{
    if (!launched)
        return;
    layoutPresentationWindow();
    if (OLToolbarViewController *toolbar = m_mainWindowController ? m_mainWindowController->contentViewController() : nullptr)
        toolbar->setFramePlacedHandler([this] { layoutPresentationWindow(); });
}

void AppDelegate::startAnalyticsAndSignIn()
{
    const auto utility = OLPowerPointUtility::sharedUtility();

    // 18.
    const auto analytics = OLAnalyticsReporter::sharedReporter();
    analytics->setPath(OLAddInPaths::analyticsDirectory());
    analytics->startLogging();
    m_analyticsLogging = true;
    analytics->logPowerPointVersion(utility->currentPowerPointVersionString());

    // 19.
    auto self = m_self;
    OLNotificationCenter &centre = OLNotificationCenter::defaultCenter();
    for (const QString &name : {kNotificationUserSignedIn, kNotificationUserAutoSignedIn, kNotificationUserSignedOut}) {
        m_observers.emplace_back(centre.addObserver(name, [self](const OLNotification &notification) {
            if (AppDelegate *delegate = *self)
                delegate->notificationCallback(notification);
        }));
    }

    // 20. Cookies handed over by the web application win; without a hand-over, what an
    // older web application left in the preferences is read once and deleted.
    const std::optional<QList<QNetworkCookie>> handedOver = OLSignInHandOver::takeHandedOverCookies();
    OLRegionsController::setupRegions([handedOver] {
        OLSignInController::handleAutoSignIn(handedOver);
        if (OLSettingsController::sharedInstance()->softwareSettings()->supportsClickers())
            OLClikraController::sharedController()->startClikra();
    });
}

void AppDelegate::notificationCallback(const OLNotification &notification)
{
    if (notification.name == kNotificationUserSignedIn || notification.name == kNotificationUserAutoSignedIn) {
        const OLSignInInfo *info = std::any_cast<OLSignInInfo>(&notification.object);
        completeSignIn(info ? info->originalSupportsClickersValue : false);
    } else if (notification.name == kNotificationUserSignedOut) {
        OLAnalyticsReporter::sharedReporter()->userLoggedOut();
    }
}

void AppDelegate::completeSignIn(bool originalSupportsClickers)
{
    const auto software = OLSettingsController::sharedInstance()->softwareSettings();
    // 1.
    const bool supportsClickers = software->supportsClickers();
    if (originalSupportsClickers != supportsClickers) {
        if (supportsClickers)
            OLClikraController::sharedController()->startClikra();
        else
            OLClikraController::sharedController()->stopClikra();
    }
    // 2.
    if (const auto account = OLAccountInfo::sharedInfo()->account())
        OLAnalyticsReporter::sharedReporter()->userLoggedIn(account->osterlinId(), software->rememberMe());
    // 3.
    if (!software->autoUpdateCheck())
        return;
    auto updater = OLSoftwareUpdater::create(OLGlobalPaths::softwareUpdatePath());
    OLServerProductVersionPtr skipped;
    if (const std::optional<QString> ignored = software->ignoreMacVersionUpdate(); ignored && !ignored->isEmpty())
        skipped = OLServerProductVersion::fromVersionString(*ignored);
    auto self = m_self;
    OLQueue::main()->async([self, updater] {
        if (AppDelegate *delegate = *self)
            delegate->m_softwareUpdater = updater;
    });
    std::weak_ptr<OLSoftwareUpdater> weakUpdater = updater;
    updater->checkForUpdates(skipped, [self, weakUpdater](OLSoftwareUpdateCheckStatus status) {
        if (status != OLSoftwareUpdateCheckStatus::updateAvailable)
            return;
        const auto checked = weakUpdater.lock();
        const OLServerProductPtr update = checked ? checked->currentUpdate() : nullptr;
        OLQueue::main()->async([self, update] {
            if (AppDelegate *delegate = *self)
                delegate->showUpdateAvailable(update);
        });
    });
}

void AppDelegate::showUpdateAvailable(const OLServerProductPtr &availableUpdate)
{
    if (OLAddInApplication::shared().isTerminating())
        return;
    if (QWidget *window = m_mainWindowController ? m_mainWindowController->window() : nullptr)
        window->activateWindow();
    OLUpdateViewController::setUpdateMode(OLUpdateMode::powerPoint);
    auto controller = m_updateStoryboard.instantiateInitialController<OLSoftwareUpdateWindowController>();
    if (!controller)
        return;
    OLSoftwareUpdateWindowController *window = controller.get();
    m_updateWindowController = std::move(controller);
    if (OLUpdateViewController *update = window->contentViewController()) {
        update->setAutoUpdateAvailable(availableUpdate);
        update->showUpdateAvailable();
    }
    window->runModal();
}

AppDelegate::TerminateReply AppDelegate::applicationShouldTerminate()
{
    // The system's quit has ended what it could already; nobody is there to answer.
    if (OLMobileResponsesWebService::sharedInstance()->currentSession() && !OLAddInApplication::shared().isSystemQuit()) {
        OLNotificationCenter::defaultCenter().post(kNotificationEndSessionPrompt,
                                                   std::any(OLEndMobileResponsesAction::exitSoftware));
        return TerminateReply::terminateCancel;
    }
    return TerminateReply::terminateNow;
}

void AppDelegate::applicationWillTerminate()
{
    OLClikraController::sharedController()->stopClikra();
    // Without PowerPoint nothing else was started.
    if (!m_running)
        return;
    // The task pane's edits still queued reach PowerPoint before anything stops.
    OLQuestionPushQueue::sharedQueue()->drain();
    // Macros held while the add-in is still being set up (PowerPoint starting) go after it.
    OLPowerPointProxy::sharedProxy()->finishAddInSetUpBeforeQuit();
    if (const auto server = OLPowerPointMessenger::sharedMessenger()->socketServer())
        server->stopServer();
    if (!m_analyticsLogging) {
        m_observers.clear();
        return;
    }
    // The upload may take as long as the service needs: it waits on a worker while the
    // main loop goes on, up to a limit.
    const qint64 limit = OLAddInApplication::shared().isSystemQuit() ? kSystemQuitEndLoggingWaitMs : kEndLoggingWaitMs;
    if (!OLAnalyticsReporter::endLoggingWithin(OLAnalyticsReporter::sharedReporter(), limit, OLSystemQuit::isHurried))
        OLLogger::sharedLogger()->logMessage(QStringLiteral("Analytics upload still running at quit"), kComponent,
                                             OLLogLevel::warning);
    m_observers.clear();
}

void AppDelegate::bringWindowForward()
{
    OLLogger::sharedLogger()->logMessage(QStringLiteral("Another copy was started; this one comes forward"), kComponent,
                                         OLLogLevel::info);
    QWidget *window = m_mainWindowController ? m_mainWindowController->window() : nullptr;
    if (!window || !window->isVisible()) {
        window = QApplication::activeWindow();
        for (QWidget *candidate : QApplication::topLevelWidgets())
            if (!window && candidate->isVisible() && candidate->isWindow())
                window = candidate;
    }
    if (!window)
        return;
    window->setProperty("broughtForwardCount", window->property("broughtForwardCount").toInt() + 1);
    if (window->isMinimized())
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}

void AppDelegate::applicationDidBecomeActive()
{
    OLNotificationCenter::defaultCenter().post(kNotificationApplicationDidBecomeActive);
}

void AppDelegate::applicationDidResignActive()
{
    OLNotificationCenter::defaultCenter().post(kNotificationApplicationDidResignActive);
}

void AppDelegate::menuClicked(QObject *sender)
{
    if (!sender || OLAddInApplication::shared().isTerminating() || !m_mainWindowController)
        return;
    OLToolbarViewController *toolbar = m_mainWindowController->contentViewController();
    if (!toolbar)
        return;
    if (sender == m_preferencesMenuItem)
        toolbar->showPreferences();
    else if (sender == m_helpMenuItem)
        toolbar->performSegue(QStringLiteral("showHelp"));
    else if (sender == m_aboutMenuItem)
        toolbar->performSegue(QStringLiteral("showAbout"));
}

void AppDelegate::layoutPresentationWindow()
{
    if (!m_mainWindowController)
        return;
    QWidget *window = m_mainWindowController->window();
    QScreen *screen = window->screen();
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (!screen || !QGuiApplication::primaryScreen() || screens.isEmpty())
        return;
    // AppleScript's window bounds are measured from the top-left of the first screen, Qt's
    // from the desktop's origin, which another monitor may hold.
    const QPoint origin = screens.first()->geometry().topLeft();
    const QRect frame = (window->windowHandle() ? window->windowHandle()->frameGeometry() : window->frameGeometry()).translated(-origin);
    const QRect visible = screen->availableGeometry().translated(-origin);
    const QRectF bounds(frame.left(), frame.bottom() + 1 + 20, visible.left() + visible.width() - 300,
                        visible.bottom() + 1);
    // The placement is a script run: it waits on a worker, not on the main thread.
    OLQueue::global()->async([bounds] { OLPowerPointProxy::sharedProxy()->setPresentationWindowBounds(bounds); });
}
