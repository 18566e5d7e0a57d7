/*
 * Builds the toolbar and turns its clicks and the program's notifications into actions. Clicks are
 * sorted out in buttonClicked(). Notifications reach notificationCallback() on the posting thread,
 * and work on widgets goes from there to the main queue through onMain(), which drops it once the
 * toolbar is gone. The start of a slide show swaps the toolbar for the Redoziv window and its end
 * swaps them back. Methods that wait in a modal window hold a QPointer to the toolbar and test it
 * afterwards, since the toolbar can be deleted during the wait.
 */
#include "Toolbar/OLToolbarViewController.h"

#include "Alerts/OLProgressDisplayController.h"
#include "OtherWindowControllers/OLQuickStartContainerController.h"
#include "OtherWindowControllers/OLUserInfoViewController.h"
#include "Polling/OLPowerPointPollingSession.h"
#include "PowerPointSetup/OLPowerPointMonitor.h"
#include "PowerPointSetup/OLPowerPointNotifications.h"
#include "PowerPointSetup/OLPowerPointProxy.h"
#include "Redoziv/OLRedozivViewController.h"
#include "Redoziv/OLRedozivWindowController.h"
#include "TaskPane/OLQuestionPushQueue.h"
#include "Toolbar/OLMobileResponsesWindows.h"
#include "Toolbar/OLToolbarAddSlideMenuController.h"
#include "Toolbar/OLToolbarImages.h"
#include "Toolbar/OLToolbarResultsMenuController.h"
#include "UI/OLFloatingWindow.h"
#include "UI/OLThemePopUpButtonCell.h"
#include "UI/OLToolbarButtonCell.h"
#include "UI/OLToolbarPopUpButton.h"

#include "BVAnalytics/Analytics/OLAnalyticsReporter.h"
#include "BVClikra/Clikra/OLClikraController.h"
#include "BVClikra/Clikra/OLClikraNotifications.h"
#include "BVDataObjects/Account/OLAccountInfo.h"
#include "BVDataObjects/Extensions/OLBundleVersion.h"
#include "BVDataObjects/Extensions/OLColor.h"
#include "BVDataObjects/Logger/OLLogger.h"
#include "BVDataObjects/Other/OLFeedbackController.h"
#include "BVDataObjects/Utilities/OLCrashReporter.h"
#include "BVDataObjects/Utilities/OLModuleConstants.h"
#include "BVMobileResponses/MobileResponses/OLEndMobileResponsesAction.h"
// Their notification names only: the windows themselves load late (OLMobileResponsesWindows).
#include "BVMobileResponses/MobileResponses/OLMobileResponsesContainerViewController.h"
#include "BVMobileResponses/MobileResponses/OLMobileResponsesCourseSelectionViewController.h"
#include "BVMobileResponses/MobileResponses/OLMobileResponsesStatusViewController.h"
#include "BVSettings/Settings/DataObjects/OLSoftwareSettings.h"
#include "BVSettings/Settings/DataObjects/OLSystemSettings.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVSettings/Settings/ViewControllers/OLSettingsViewController.h"
#include "BVSettings/Settings/ViewControllers/OLSettingsWindowController.h"
#include "BVSignIn/About/OLAboutViewController.h"
#include "BVSignIn/Regions/OLSelectRegionWindowController.h"
#include "BVSignIn/SignIn/OLSignInController.h"
#include "BVSignIn/SignIn/OLSignInWindowController.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "BVUI/UI/Windows/OLWindowController.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesNotifications.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "BVWebService/WebServices/OLGatewayAPIWebService.h"
#include "platform/OLLocalizedString.h"
#include "platform/OLQueue.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QWindow>

#include <utility>

namespace {

// The preferences window of the add-in application is the settings library's own.
const bool kSettingsRegistered = OLStoryboard::registerInitialController(
    QStringLiteral("Settings"), [] { return std::make_unique<OLSettingsWindowController>(); });

constexpr int kButtonHeight = 60;
constexpr int kButtonMinimumWidth = 60;

void log(const QString &message, OLLogLevel level)
{
    OLLogger::sharedLogger()->logMessage(message, OLToolbarViewController::kComponent, level);
}

// The button belongs to its parent widget. The picture goes into the cell and its name into a
// property, and setImage() later changes both together.
OLButton *toolbarButton(const QString &name, const QString &title, const QString &imageName, QWidget *parent)
{
    auto *button = new OLButton(std::make_shared<OLToolbarButtonCell>(OLToolbarImages::image(imageName)), parent);
    button->setObjectName(name);
    // The shown image's name stays readable beside its pixels (tests, the program driver).
    button->setProperty("imageName", imageName);
    // The size hint measures the title in the font the cell draws it in.
    button->setFont(OLThemePopUpButtonCell::titleFont());
    button->setText(title);
    button->setFixedHeight(kButtonHeight);
    // Only the minimum width is set, so a button can grow with a longer title such as the user's
    // name.
    button->setMinimumWidth(kButtonMinimumWidth);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// A pull-down (true) shows a fixed title, as Add Slide and Results do; the polling mode passes
// false and an empty title, and its items are added afterwards.
OLToolbarPopUpButton *popUpButton(const QString &name, const QString &title, bool pullsDown, const QString &imageName,
                                  QWidget *parent)
{
    auto *button = new OLToolbarPopUpButton(title, pullsDown, parent);
    button->setObjectName(name);
    button->cell()->setImage(OLToolbarImages::image(imageName));
    button->setProperty("imageName", imageName);
    button->setFont(OLThemePopUpButtonCell::titleFont());
    button->setFixedHeight(kButtonHeight);
    button->setMinimumWidth(kButtonMinimumWidth);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The line is 44 high, 16 less than the buttons. A plain frame is drawn in the palette's
// WindowText colour, which is why that role is set.
QFrame *separator(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFixedWidth(9);
    line->setFixedHeight(kButtonHeight - 16);
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, OLColor::customGray3());
    line->setPalette(palette);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

// Read afresh at each call, so callers can ask again after a wait in which the account may have
// changed.
bool signedIn() { return OLAccountInfo::sharedInfo()->account() != nullptr; }

} // namespace

// The two menu controllers are made before the body runs because buildView() hands their menus to
// the pop-up buttons.
OLToolbarViewController::OLToolbarViewController(QWidget *parent)
    : QWidget(parent), m_resultsMenuController(std::make_unique<OLToolbarResultsMenuController>()),
      m_addSlideMenuController(std::make_unique<OLToolbarAddSlideMenuController>()),
      m_receiverConnectedImage(OLToolbarImages::image(QStringLiteral("receiver_connected"))),
      m_receiverDisconnectedImage(OLToolbarImages::image(QStringLiteral("receiver_disconnected"))),
      m_self(std::make_shared<QPointer<OLToolbarViewController>>(this))
{
    Q_UNUSED(kSettingsRegistered)
    setObjectName(QStringLiteral("toolbar"));
    // The order matters: viewDidLoad() hides, fills and updates buttons that buildView() creates.
    buildView();
    viewDidLoad();
}

// Work that onMain() has queued but not yet run then finds a null pointer and is skipped.
OLToolbarViewController::~OLToolbarViewController()
{
    // Observers first: a delivery on another thread finishes before they go.
    m_observers.clear();
    *m_self = nullptr;
}

void OLToolbarViewController::buildView()
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 2, 8, 4);
    layout->setSpacing(2);
    m_signInSignOutButton = toolbarButton(QStringLiteral("signInSignOutButton"), OLLocalizedString("Sign In", "button text"),
                                          QStringLiteral("sign_in"), this);
    m_userInfoButton = toolbarButton(QStringLiteral("userInfoButton"), QString(), QStringLiteral("user"), this);
    m_refreshButton = toolbarButton(QStringLiteral("refreshButton"), OLLocalizedString("Refresh", "toolbar button text"),
                                    QStringLiteral("refresh"), this);
    m_addSlideButton = popUpButton(QStringLiteral("addSlideButton"), OLLocalizedString("Add Slide", "add slide pop-up title"),
                                   true, QStringLiteral("add_slide"), this);
    m_slideShowButton = toolbarButton(QStringLiteral("slideShowButton"),
                                      OLLocalizedString("Slide Show", "toolbar button text"), QStringLiteral("slide_show"), this);
    m_pollingModePopUpButton =
        popUpButton(QStringLiteral("pollingModePopUpButton"), QString(), false, QStringLiteral("polling_mode"), this);
    // The items are told apart by tag, never by position, so they can be reordered without
    // touching the code that selects or reads them.
    m_pollingModePopUpButton->addItem(OLLocalizedString("Live Polling", "polling mode item"), kLivePollingTag);
    m_pollingModePopUpButton->addItem(OLLocalizedString("Simulated Polling", "polling mode item"), kSimulatedPollingTag);
    m_mobileResponsesButton = toolbarButton(QStringLiteral("mobileResponsesButton"),
                                            OLLocalizedString("Connect", "connect button text"),
                                            QStringLiteral("mobile_responses"), this);
    m_saveButton = toolbarButton(QStringLiteral("saveButton"), OLLocalizedString("End", "end button text"),
                                 QStringLiteral("save"), this);
    m_resultsPopUpButton = popUpButton(QStringLiteral("resultsPopUpButton"),
                                       OLLocalizedString("Results", "results pop-up title"), true, QStringLiteral("results"), this);
    // The menu belongs to the results controller, which keeps it for its own lifetime; the pop-up
    // only shows it.
    m_resultsPopUpButton->setItemMenu(m_resultsMenuController->resultsMenu());
    m_receiverButton = toolbarButton(QStringLiteral("receiverButton"), OLLocalizedString("Receivers", "toolbar button text"),
                                     QStringLiteral("receiver_disconnected"), this);
    m_feedbackButton = toolbarButton(QStringLiteral("feedbackButton"), OLLocalizedString("Feedback", "toolbar button text"),
                                     QStringLiteral("feedback"), this);
    m_preferencesButton = toolbarButton(QStringLiteral("preferencesButton"),
                                        OLLocalizedString("Preferences", "toolbar button text"), QStringLiteral("preferences"),
                                        this);

    layout->addWidget(m_signInSignOutButton);
    layout->addWidget(m_userInfoButton);
    layout->addWidget(separator(this));
    layout->addWidget(m_refreshButton);
    layout->addWidget(m_addSlideButton);
    layout->addWidget(m_slideShowButton);
    layout->addWidget(separator(this));
    layout->addWidget(m_pollingModePopUpButton);
    layout->addWidget(m_mobileResponsesButton);
    layout->addWidget(m_saveButton);
    layout->addWidget(m_resultsPopUpButton);
    // The stretch takes the spare width and so pushes the receiver, feedback and preferences
    // buttons to the right edge.
    layout->addStretch(1);
    layout->addWidget(m_receiverButton);
    layout->addWidget(m_feedbackButton);
    layout->addWidget(m_preferencesButton);

    // A button left out of this list does nothing when clicked. Add Slide and Results are not in
    // it because their menus' own controllers handle the choices.
    for (OLButton *button : {m_signInSignOutButton, m_refreshButton, m_mobileResponsesButton, m_saveButton, m_feedbackButton,
                             m_preferencesButton, m_slideShowButton, m_userInfoButton, m_receiverButton})
        connect(button, &QPushButton::clicked, this, [this, button] { buttonClicked(button); });
    connect(m_pollingModePopUpButton, &OLToolbarPopUpButton::selectionChanged, this,
            [this] { popUpChanged(m_pollingModePopUpButton); });
    setAddSlideMenu(m_addSlideMenuController->menu());
}

void OLToolbarViewController::viewDidLoad()
{
    // The timer is only prepared here; viewWillAppear() starts it when the window is first shown.
    m_placementTimer.setInterval(50);
    connect(&m_placementTimer, &QTimer::timeout, this, &OLToolbarViewController::checkFramePlacement);
    // The palette's Window colour is painted behind the buttons only when the widget fills its own
    // background.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, OLColor::customViewBackground());
    palette.setColor(QPalette::WindowText, OLColor::customTextColor());
    setPalette(palette);
    // There is nothing to save or end before a session is connected; mobileResponsesConnected()
    // shows the button.
    m_saveButton->hide();
    updateResultsMenuCourses();

    OLNotificationCenter &centre = OLNotificationCenter::defaultCenter();
    // One callback serves all these names, so a name added here also needs a branch in
    // notificationCallback(). It captures this directly, which holds only because the destructor
    // clears the observers before the members go.
    for (const QString &name :
         {kNotificationUserSignedIn, kNotificationUserAutoSignedIn, kNotificationUserSignedOut, kNotificationRefreshFinished,
          OLPowerPointProxy::kSlideShowStartedNotification, kNotificationSlideShowEnded, kNotificationMobileResponsesConnected,
          kNotificationMobileResponsesDisconnected, kNotificationPowerPointDidBecomeActive,
          kNotificationMobileResponsesPolledQuestionChanged, kMobileResponseConnectionCancelled, kNotificationCourseListUpdated,
          kNotificationClikraStatusUpdated, kNotificationClikraStateChanged, kNotificationMobileResponsesSessionEnded,
          kNotificationMobileResponsesLostConnection, kMobileResponseSessionCreated, kNotificationMobileResponsesStatusWindowClosed})
        m_observers.emplace_back(centre.addObserver(name, [this](const OLNotification &n) { notificationCallback(n); }));
    // No notification reports what happened before the toolbar existed, so the present account and
    // receivers are read once here.
    updateButtonStates();
    updateReceiverButtonState();
}

// Can be called from any thread. The pointer is tested when the work runs and not when it is
// queued, so fn gets a toolbar that still exists.
void OLToolbarViewController::onMain(std::function<void(OLToolbarViewController &)> fn) const
{
    OLQueue::main()->async([self = m_self, fn = std::move(fn)] {
        if (*self)
            fn(**self);
    });
}

// Runs at each showing, also when the window comes back after a slide show; the flag in
// viewWillAppear() limits the placement to the first.
void OLToolbarViewController::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    viewWillAppear();
}

void OLToolbarViewController::viewWillAppear()
{
    // Placed once per run, at its first appearance, in the top-left corner.
    if (m_updatedWindow)
        return;
    // Set before the screen is looked up, so a first showing without a screen also uses up the one
    // placement.
    m_updatedWindow = true;
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The position is asked for explicitly: a move() to where Qt already has the window
    // sends none, and the window manager would place it. Before the window manager has
    // framed the window its frame is unknown, so the client lands there; once the frame
    // is known (no event tells, so it is looked at for a short while) the window is moved
    // once more, frame first.
    m_placementCorner = screen->availableGeometry().topLeft();
    // The native window takes a frame position directly. Before it exists only the widget can be
    // told where to go.
    if (QWindow *handle = window()->windowHandle())
        handle->setFramePosition(m_placementCorner);
    else
        window()->move(m_placementCorner);
    m_placingFrame = true;
    // The filter sits on the top-level window, which need not be this widget, and stays until
    // stopFramePlacement() removes it.
    window()->installEventFilter(this);
    m_placementChecks = 0;
    m_placementTimer.start();
}

// Called by the timer and, through eventFilter(), at moves and exposes. With the corner at (0, 0)
// and a frame of 4 at the left and 28 at the top, the client starts at (0, 0) and the frame at
// (-4, -28); the client is then moved to (4, 28), which brings the frame to (0, 0).
void OLToolbarViewController::checkFramePlacement()
{
    // The count goes up only while a placement is on and the window is visible. Checks made from
    // events count too, so a busy window can use them up sooner than the timer alone would.
    if (!m_placingFrame || !window()->isVisible() || ++m_placementChecks > kPlacementChecks) {
        stopFramePlacement();
        return;
    }
    // Asked of the window system's window: the widget keeps the frame it last heard of with
    // a move or resize, and a window manager that frames the window where it already is
    // sends neither.
    QWindow *handle = window()->windowHandle();
    // Without a native window there is nothing to measure yet; the timer keeps running and asks
    // again.
    if (!handle)
        return;
    const QRect frame = handle->frameGeometry();
    // Without a frame (no window manager yet, or none at all) the client is the frame.
    if (frame == handle->geometry())
        return;
    if (frame.topLeft() == m_placementCorner) {
        stopFramePlacement();
        // The handler is taken out of the member before it is called, so it runs at most once even
        // if it leads back here. It is not called when the checks run out.
        if (const auto placed = std::exchange(m_framePlacedHandler, nullptr))
            placed();
        return;
    }
    // Only the client in the corner with its frame outside is corrected; a window somewhere
    // else was moved on purpose. The frame can be known before the client's place is, and
    // a busy window manager can carry out an earlier request after the correction and put
    // the client back: until the frame is in the corner or the checks run out, it is looked
    // at again. The client moves by the frame's size (a frame position asked for now would
    // be taken as the client's).
    if (handle->geometry().topLeft() == m_placementCorner)
        handle->setPosition(m_placementCorner + (handle->geometry().topLeft() - frame.topLeft()));
}

// Ends the placement for every outcome: frame in the corner, checks used up or window hidden.
// Calling it again changes nothing.
void OLToolbarViewController::stopFramePlacement()
{
    m_placingFrame = false;
    m_placementTimer.stop();
    window()->removeEventFilter(this);
}

bool OLToolbarViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (m_placingFrame && watched == window()) {
        // Hidden first, the window is placed by whoever shows it again; the window system
        // unmapping it while the window manager frames it is no such hide.
        if (event->type() == QEvent::Hide && !event->spontaneous())
            stopFramePlacement();
        else if (event->type() == QEvent::Move || event->type() == QEvent::Expose)
            checkFramePlacement();
    }
    // The events are only watched; each still goes on to the window.
    return QWidget::eventFilter(watched, event);
}

// A null menu disables the button, so it cannot open an empty pull-down.
void OLToolbarViewController::setAddSlideMenu(QMenu *menu)
{
    m_addSlideButton->setItemMenu(menu);
    m_addSlideButton->setEnabled(menu != nullptr);
}

// Changes the picture, the imageName property and the screen together; setting only the cell's
// image would leave the property naming the old one.
void OLToolbarViewController::setImage(OLButton *button, const QString &name)
{
    button->cell()->setImage(OLToolbarImages::image(name));
    button->setProperty("imageName", name);
    button->update();
}

// Runs on the posting thread. What a branch needs from the notification is read or copied before
// onMain(), because the notification is only a reference that may be gone when the queued work
// runs.
void OLToolbarViewController::notificationCallback(const OLNotification &notification)
{
    const QString &name = notification.name;
    if (name == kNotificationUserSignedIn || name == kNotificationUserAutoSignedIn) {
        onMain([](OLToolbarViewController &t) {
            // The sign-in window has done its work, however the sign-in came about. Dropping the
            // controller makes showSignIn() build a new one next time.
            if (t.m_signInWindowController) {
                if (auto *signIn = qobject_cast<OLSignInWindowController *>(t.m_signInWindowController.get()))
                    signIn->close();
                t.m_signInWindowController.reset();
            }
            t.updateButtonStates();
            // The account is read again on the main queue, since the user may have signed out
            // since the notification was posted.
            if (const auto account = OLAccountInfo::sharedInfo()->account())
                OLCrashReporter::sharedReporter()->userSignedIn(account);
        });
    } else if (name == kNotificationUserSignedOut) {
        // The crash reporter is told at once on the posting thread; only the buttons have to wait
        // for the main queue.
        OLCrashReporter::sharedReporter()->userSignedOut();
        onMain([](OLToolbarViewController &t) { t.updateButtonStates(); });
    } else if (name == kNotificationRefreshFinished) {
        // The notification carries the action of the request it answers, and only the toolbar's
        // own ends its wait. The pointer form of any_cast gives null for another type instead of
        // throwing.
        const auto *action = std::any_cast<QString>(&notification.object);
        if (action && *action == kRefreshAction)
            onMain([](OLToolbarViewController &t) { t.refreshFinished(); });
    } else if (name == OLPowerPointProxy::kSlideShowStartedNotification) {
        onMain([](OLToolbarViewController &t) { t.slideShowStarted(); });
    } else if (name == kNotificationSlideShowEnded) {
        onMain([](OLToolbarViewController &t) { t.slideShowEnded(); });
    } else if (name == kNotificationMobileResponsesConnected) {
        onMain([](OLToolbarViewController &t) { t.mobileResponsesConnected(); });
    } else if (name == kNotificationMobileResponsesDisconnected) {
        // True means a regular end and restores the plain phone; false shows the phone with the
        // error badge. Without a bool the notification is ignored and the button keeps its state.
        const bool *clean = std::any_cast<bool>(&notification.object);
        if (!clean)
            return;
        const QString image = *clean ? QStringLiteral("mobile_responses") : QStringLiteral("mobile_responses_connection_error");
        onMain([image](OLToolbarViewController &t) { t.mobileResponsesDisconnected(image); });
    } else if (name == kNotificationPowerPointDidBecomeActive) {
        onMain([](OLToolbarViewController &t) {
            // During a slide show the toolbar is hidden, and activating PowerPoint must not bring
            // it up.
            if (t.window()->isVisible())
                t.window()->raise();
        });
    } else if (name == kNotificationMobileResponsesPolledQuestionChanged) {
        onMain([](OLToolbarViewController &t) { t.updateSaveButtonText(); });
    } else if (name == kNotificationCourseListUpdated || name == kNotificationMobileResponsesSessionEnded) {
        onMain([](OLToolbarViewController &t) { t.updateResultsMenuCourses(); });
    } else if (name == kNotificationClikraStatusUpdated || name == kNotificationClikraStateChanged) {
        onMain([](OLToolbarViewController &t) { t.updateReceiverButtonState(); });
    } else if (name == kNotificationMobileResponsesLostConnection) {
        onMain([](OLToolbarViewController &) { OLMobileResponsesWindows::handleDisconnect(); });
    } else if (name == kMobileResponseSessionCreated) {
        // This branch works on the posting thread, as it touches no widgets.
        OLAnalyticsReporter::sharedReporter()->logMobileResponseInfoToCurrentSession();
        const auto clikra = OLClikraController::sharedController();
        const OLClikraState state = clikra->state();
        // A helper that could not join the hosted session still runs: the clicker alert
        // offers its rejoin, and a restart would only start it again.
        const bool running = state == OLClikraState::connected || state == OLClikraState::connecting
                             || state == OLClikraState::mobileResponsesDisconnected;
        // Brings the clicker helper in line with the setting: it is started when wanted and not
        // running, stopped when running and not wanted, and otherwise left alone.
        const bool wanted = OLSettingsController::sharedInstance()->softwareSettings()->supportsClickers();
        if (wanted && !running)
            clikra->startClikra();
        else if (!wanted && running)
            clikra->stopClikra();
    } else if (name == kMobileResponseConnectionCancelled || name == kNotificationMobileResponsesStatusWindowClosed) {
        // Back to the running show. The script waits for its runner, so it never runs on
        // the main thread, where these are posted.
        const auto proxy = OLPowerPointProxy::sharedProxy();
        // Without a running show, closing these windows leaves the focus where it is.
        if (proxy->slideShowRunning())
            OLQueue::global()->async([proxy] { proxy->activatePowerPoint(); });
    }
}

// Compares the sender with the members, so the order of the branches does not matter; an unknown
// sender does nothing.
void OLToolbarViewController::buttonClicked(QObject *sender)
{
    if (!sender)
        return;
    if (sender == m_signInSignOutButton) {
        signInOrOut();
    } else if (sender == m_refreshButton) {
        refreshSlides();
    } else if (sender == m_mobileResponsesButton) {
        showSessionInformation();
    } else if (sender == m_saveButton) {
        saveSession();
    } else if (sender == m_slideShowButton) {
        OLPowerPointProxy::sharedProxy()->startSlideShow(false);
    } else if (sender == m_preferencesButton) {
        showPreferences();
    } else if (sender == m_feedbackButton) {
        OLFeedbackController::openFeedbackEmail(QStringLiteral("PowerPoint for web v") + OLBundleVersion::majorVersion()
                                                + QStringLiteral(".") + OLBundleVersion::minorVersion());
    } else if (sender == m_receiverButton) {
        // Receivers are dealt with in the preferences, so this button opens them on the clickers
        // tab.
        showPreferences(OLSettingsTab::clickers);
    } else if (sender == m_userInfoButton) {
        showUserInfo();
    }
}

// Passes the presenter's choice on to the polling session: true for the simulated item, false for
// the live one. updateButtonStates() and mobileResponsesConnected() set the same flag from code.
void OLToolbarViewController::popUpChanged(QObject *sender)
{
    if (sender == m_pollingModePopUpButton)
        OLPowerPointPollingSession::sharedSession()->setAllowSimulated(m_pollingModePopUpButton->selectedTag()
                                                                       == kSimulatedPollingTag);
}

void OLToolbarViewController::signInOrOut()
{
    if (signedIn()) {
        // A running session is ended first by the session window, which then signs out.
        if (OLMobileResponsesWebService::sharedInstance()->currentSession()) {
            // The user is still signed in when this returns; the action sent along tells the
            // receiver of the prompt to sign out after ending the session.
            OLNotificationCenter::defaultCenter().post(kNotificationEndSessionPrompt,
                                                       std::any(OLEndMobileResponsesAction::signOut));
            return;
        }
        // The presenter may leave once signed out: the task pane's edits reach PowerPoint first.
        QPointer<OLToolbarViewController> self(this);
        // The toolbar and the account are both tested again after the drain, because either can
        // have gone while it waited.
        OLQuestionPushQueue::sharedQueue()->drain();
        if (self && signedIn())
            OLSignInController::signOut();
        return;
    }
    const auto system = OLSettingsController::sharedInstance()->systemSettings();
    // A region must be chosen before the sign-in window opens; once one is stored this step is
    // skipped.
    if (!system->selectedRegion()) {
        m_selectRegionWindowController = std::make_unique<OLSelectRegionWindowController>();
        // A controller without a window cannot be run, so it is dropped and the sign-in is given
        // up.
        if (!m_selectRegionWindowController->window()) {
            m_selectRegionWindowController.reset();
            return;
        }
        QPointer<OLToolbarViewController> self(this);
        m_selectRegionWindowController->runModal();
        if (!self)
            return;
        m_selectRegionWindowController.reset();
        // The window can be closed without a choice; the sign-in then stops here, and the next
        // click asks again.
        if (!system->selectedRegion())
            return;
    }
    showSignIn();
}

// A second call while the window is open shows the same one again. The controller is kept until
// the sign-in notification drops it.
void OLToolbarViewController::showSignIn()
{
    OLLogger::sharedLogger()->logMessage(QStringLiteral("Starting sign in"), kComponent, OLLogLevel::info, false);
    if (!m_signInWindowController)
        m_signInWindowController = m_signInStoryboard.instantiateController(OLSignInWindowController::kIdentifier);
    auto *signIn = qobject_cast<OLSignInWindowController *>(m_signInWindowController.get());
    // Dropping a controller that is of another type or has no window lets the next click try from
    // the start.
    if (!signIn || !signIn->window()) {
        m_signInWindowController.reset();
        return;
    }
    signIn->showWindow();
}

// Asks PowerPoint for the theme colours and the presentation behind a modal progress window, and
// returns only when that window's run has ended. In the normal case refreshFinished() ends it from
// the main queue.
void OLToolbarViewController::refreshSlides()
{
    // The flag keeps a second refresh from starting inside the first one's wait, and it tells
    // refreshFinished() that the progress window showing is this one.
    if (m_refreshing)
        return;
    m_refreshing = true;
    const auto proxy = OLPowerPointProxy::sharedProxy();
    QPointer<OLToolbarViewController> self(this);
    // The run ends with the add-in's echo of our action, the presenter's cancel, or the
    // time-out: an add-in that never answers cannot keep the toolbar behind the window.
    const OLModalProgressResult result = OLProgressDisplayController::sharedController()->showModalProgress(
        OLLocalizedString("Refreshing Slides", "progress text"),
        [proxy](OLModalProgressRun) {
            // Behind the task pane's edits made before it (the progress window shows meanwhile).
            OLQuestionPushQueue::sharedQueue()->waitForPushes();
            // The presentation request goes last because it carries kRefreshAction, whose echo
            // ends the wait; the theme colours are then already asked for.
            proxy->requestThemeColors(kRefreshThemeColorsAction);
            proxy->getPresentationInfo(kRefreshAction);
        },
        kRefreshTimeout);
    if (!self)
        return;
    // Cleared for every result, also a refused or timed-out run; otherwise later clicks would be
    // ignored.
    m_refreshing = false;
    // Only a time-out and a refusal are logged. A finished or cancelled refresh needs no message.
    if (result == OLModalProgressResult::timedOut)
        log(QStringLiteral("The slides were not refreshed: PowerPoint did not answer in time"), OLLogLevel::warning);
    else if (result == OLModalProgressResult::refused)
        log(QStringLiteral("The slides were not refreshed: another progress window was open"), OLLogLevel::info);
}

void OLToolbarViewController::refreshFinished()
{
    // Only a refresh of ours that is still waiting is ended (its run is the one showing);
    // a late echo must not end another exchange's progress window.
    if (m_refreshing) {
        auto *progress = OLProgressDisplayController::sharedController();
        progress->hideModalProgress(progress->currentModalProgress());
    }
    // Asked for after a late echo too. The request leaves the main thread and carries an action of
    // its own, apart from the one that ends the progress window.
    const auto proxy = OLPowerPointProxy::sharedProxy();
    OLQueue::global()->async([proxy] { proxy->getCurrentSlideInfo(kRefreshFinishedSlideInfoAction); });
}

// The toolbar's session button and the Redoziv's open the same window the same way.
void OLToolbarViewController::showSessionInformation()
{
    // The window is opened first because the status page is shown inside it. When the service is
    // not connected, the window is left on the page it has.
    showMobileResponses();
    if (OLMobileResponsesWebService::sharedInstance()->connected() && m_mobileResponsesWindowController)
        OLMobileResponsesWindows::showStatus(*m_mobileResponsesWindowController);
}

// The controller is made at first use and kept, so later calls show the same window again. If none
// can be made nothing is shown, and callers test the member before using it.
void OLToolbarViewController::showMobileResponses()
{
    if (!m_mobileResponsesWindowController)
        m_mobileResponsesWindowController = OLMobileResponsesWindows::instantiateSessionWindowController();
    if (m_mobileResponsesWindowController)
        m_mobileResponsesWindowController->showWindow();
}

// The test matches updateSaveButtonText(): with no polled question the button reads End and the
// session is ended directly, while with one it reads Save and the session window takes over.
void OLToolbarViewController::saveSession()
{
    const auto service = OLMobileResponsesWebService::sharedInstance();
    if (!service->polledQuestion()) {
        // The crash reports' course tag is changed only when the ending completes, not when it is
        // asked for.
        service->endSession(QString(), true, [] {
            OLCrashReporter::sharedReporter()->setValue(kCrashReportingTagValueNoCourse, kCrashReportingTagCourse);
        });
        return;
    }
    showMobileResponses();
    if (m_mobileResponsesWindowController)
        OLMobileResponsesWindows::showEndSession(*m_mobileResponsesWindowController);
}

void OLToolbarViewController::showUserInfo()
{
    if (!m_userInfoViewController) {
        m_userInfoViewController = new OLUserInfoViewController(this);
        // A popup closes when the user clicks elsewhere, and the attribute below then deletes it.
        m_userInfoViewController->setWindowFlags(Qt::Popup);
        m_userInfoViewController->setAttribute(Qt::WA_DeleteOnClose);
    }
    // The size is settled before showing, and the popup hangs from the lower left corner of its
    // button.
    m_userInfoViewController->adjustSize();
    m_userInfoViewController->move(m_userInfoButton->mapToGlobal(QPoint(0, m_userInfoButton->height())));
    m_userInfoViewController->show();
}

// Returns only when the preferences are closed. While they are open a further call does nothing,
// so a tab asked for then is not selected.
void OLToolbarViewController::showPreferences(std::optional<OLSettingsTab> selectedTab)
{
    if (m_settingsWindowController)
        return;
    m_settingsWindowController = m_settingsStoryboard.instantiateInitialController();
    auto *settings = qobject_cast<OLSettingsWindowController *>(m_settingsWindowController.get());
    if (!settings || !settings->window()) {
        m_settingsWindowController.reset();
        return;
    }
    // The tab is chosen before the window runs, so it opens on the right page.
    if (selectedTab && settings->contentViewController())
        settings->contentViewController()->selectSettingsTab(*selectedTab);
    QWidget *window = settings->window();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // Takes the larger of hint and present size in each direction: 600 by 400 and 640 by 300
        // give 640 by 400. Centred in a free area of 1920 by 1040 from (0, 0), the window goes to
        // (640, 320).
        QRect frame(QPoint(), window->sizeHint().expandedTo(window->size()));
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    window->raise();
    window->activateWindow();
    QPointer<OLToolbarViewController> self(this);
    settings->runModal();
    // Clearing the member lets the preferences open again. If the toolbar was deleted during the
    // modal run, its members must not be touched.
    if (self)
        m_settingsWindowController.reset();
}

void OLToolbarViewController::performSegue(const QString &identifier)
{
    // Points at the member for the chosen window, so that the steps for showing it are written
    // once for both.
    QPointer<QWidget> *slot = nullptr;
    if (identifier == QLatin1String("showHelp")) {
        slot = &m_helpWindow;
        if (!*slot)
            *slot = new OLQuickStartContainerController(this);
    } else if (identifier == QLatin1String("showAbout")) {
        slot = &m_aboutWindow;
        if (!*slot)
            *slot = new OLAboutViewController(this);
    } else {
        // An unknown identifier opens nothing.
        return;
    }
    // One window of each at a time; a second choice brings it to the front.
    QWidget *shown = *slot;
    // Closing deletes the window and the QPointer turns null by itself, so the next request makes
    // a new one.
    shown->setAttribute(Qt::WA_DeleteOnClose);
    shown->show();
    shown->raise();
    shown->activateWindow();
}

// The counterpart of mobileResponsesDisconnected(): what is shown or locked here is hidden or
// unlocked there.
void OLToolbarViewController::mobileResponsesConnected()
{
    setImage(m_mobileResponsesButton, QStringLiteral("mobile_responses_connected"));
    m_mobileResponsesButton->setText(OLLocalizedString("Information", "connection status button text"));
    m_mobileResponsesButton->setToolTip(
        OLLocalizedString("View mobile response session information", "connection status tool tip"));
    m_saveButton->show();
    // A connected session is always polled live, so the choice is set to live and locked until the
    // session is disconnected.
    m_pollingModePopUpButton->selectItemWithTag(kLivePollingTag);
    m_pollingModePopUpButton->setEnabled(false);
    // Set directly, so the flag is right whether or not selecting an item from code reports a
    // change.
    OLPowerPointPollingSession::sharedSession()->setAllowSimulated(false);
    updateSaveButtonText();
}

// The image tells a regular end from a lost connection; the rest is the same for both.
void OLToolbarViewController::mobileResponsesDisconnected(const QString &imageName)
{
    setImage(m_mobileResponsesButton, imageName);
    m_mobileResponsesButton->setText(OLLocalizedString("Connect", "connect button text"));
    m_mobileResponsesButton->setToolTip(OLLocalizedString("Enable mobile responses", "connect button tool tip"));
    m_saveButton->hide();
    // Only the lock is lifted. The mode stays on live until the presenter changes it or the
    // account changes.
    m_pollingModePopUpButton->setEnabled(true);
}

// Swaps the toolbar for the Redoziv, starts the analytics session and then decides which window
// gets the focus: the connect window when questions wait for live polling without a session,
// otherwise PowerPoint.
void OLToolbarViewController::slideShowStarted()
{
    window()->hide();
    // A start reported twice leaves one Redoziv.
    if (m_redozivWindowController)
        m_redozivWindowController->close();
    m_redozivWindowController = std::make_unique<OLRedozivWindowController>();
    // Connected before the window is shown, so an early click on its session button is not lost.
    if (OLRedozivViewController *redoziv = m_redozivWindowController->contentViewController())
        connect(redoziv, &OLRedozivViewController::mobileResponsesRequested, this, &OLToolbarViewController::showSessionInformation);
    m_redozivWindowController->showWindow();
    OLAnalyticsReporter::sharedReporter()->startPollingSession();

    const bool noSession = !OLMobileResponsesWebService::sharedInstance()->currentSession();
    const auto pollingSession = OLPowerPointPollingSession::sharedSession();
    bool hasQuestions = false;
    {
        // The lock covers just the look at the questions and is released before any window is
        // opened.
        std::lock_guard lock(pollingSession->threadLock());
        hasQuestions = !pollingSession->questions().isEmpty();
    }
    if (noSession && hasQuestions) {
        m_redozivWindowController->window()->raise();
        // Live polling chosen but no session yet: the presenter connects first.
        if (signedIn() && m_pollingModePopUpButton->selectedTag() == kLivePollingTag) {
            showMobileResponses();
            // PowerPoint is not activated here, as it would come in front of the connect window.
            // If the presenter cancels that window, notificationCallback() activates PowerPoint.
            return;
        }
    }
    const auto proxy = OLPowerPointProxy::sharedProxy();
    // The script waits for its runner, so it is kept off the main thread.
    OLQueue::global()->async([proxy] { proxy->activatePowerPoint(); });
}

// Closes any polling still open, brings the toolbar back and ends what slideShowStarted() began.
void OLToolbarViewController::slideShowEnded()
{
    OLMobileResponsesWebService::sharedInstance()->closePolling(OLMobileResponsesWebService::BoolCompletion());
    window()->show();
    // The controller is null when no start was reported, for example when an end arrives twice.
    if (m_redozivWindowController) {
        m_redozivWindowController->close();
        m_redozivWindowController.reset();
    }
    const auto analytics = OLAnalyticsReporter::sharedReporter();
    // Logged before endPollingSession(), while the analytics session of this show is still open.
    analytics->logRedozivMinimized(OLSettingsController::sharedInstance()->softwareSettings()->redozivCollapsed());
    analytics->endPollingSession();
}

// Sets the buttons that depend on the account; called at the start and after each sign-in and
// sign-out. The account is fetched once, so the whole update sees the same one even if it changes
// meanwhile.
void OLToolbarViewController::updateButtonStates()
{
    const auto account = OLAccountInfo::sharedInfo()->account();
    const bool in = account != nullptr;
    m_signInSignOutButton->setText(in ? OLLocalizedString("Sign Out", "button text") : OLLocalizedString("Sign In", "button text"));
    setImage(m_signInSignOutButton, in ? QStringLiteral("sign_out") : QStringLiteral("sign_in"));
    m_signInSignOutButton->setToolTip(in ? OLLocalizedString("Sign out of the software", "sign out tool tip text")
                                         : OLLocalizedString("Sign in to the software", "sign in tool tip text"));

    const QString signInFirst = OLLocalizedString("Please sign in to access this function", "tool tip when signed out");
    m_mobileResponsesButton->setEnabled(in);
    m_mobileResponsesButton->setToolTip(in ? OLLocalizedString("Enable mobile responses", "connect button tool tip")
                                           : signInFirst);
    m_userInfoButton->setEnabled(in);
    m_userInfoButton->setToolTip(in ? OLLocalizedString("View your user information", "user info button tool tip")
                                    : signInFirst);
    // The numbered places let a translation put the last name first. Both names are filled in by
    // one arg() call, so a percent sign within the first name is not taken for the second place.
    // The account is read only when there is one.
    m_userInfoButton->setText(in ? OLLocalizedString("%1 %2", "name label, first parameter is the user's first name, "
                                                              "second parameter is the user's last name")
                                       .arg(account->firstName(), account->lastName())
                                 : OLLocalizedString("Not Signed In", "user info button text when signed out"));
    m_resultsPopUpButton->setEnabled(in);
    m_resultsPopUpButton->setToolTip(in ? OLLocalizedString("Open a course to view results in your account",
                                                            "results button tool tip")
                                        : signInFirst);
    m_feedbackButton->setEnabled(in);
    // Replaces the presenter's earlier choice: signing in selects live polling, and signing out
    // selects simulated polling, as live polling needs an account. The session's flag is set to
    // match.
    m_pollingModePopUpButton->selectItemWithTag(in ? kLivePollingTag : kSimulatedPollingTag);
    OLPowerPointPollingSession::sharedSession()->setAllowSimulated(!in);

    // The receiver button works without an account too, since it only opens the preferences.
    m_receiverButton->setEnabled(true);
    m_receiverButton->setToolTip(QString());
}

// Uses the two images made in the constructor, so a status change paints no new picture. The
// property is set by hand because setImage() is not used here.
void OLToolbarViewController::updateReceiverButtonState()
{
    const bool none = OLClikraController::sharedController()->receivers().isEmpty();
    m_receiverButton->cell()->setImage(none ? m_receiverDisconnectedImage : m_receiverConnectedImage);
    m_receiverButton->setProperty("imageName", none ? QStringLiteral("receiver_disconnected")
                                                    : QStringLiteral("receiver_connected"));
    m_receiverButton->update();
}

// Called on connecting and whenever the polled question changes, so the text keeps matching what
// saveSession() will do.
void OLToolbarViewController::updateSaveButtonText()
{
    m_saveButton->setText(OLMobileResponsesWebService::sharedInstance()->polledQuestion()
                              ? OLLocalizedString("Save", "save button text")
                              : OLLocalizedString("End", "end button text"));
}

// The menu is rebuilt before it is handed to the button again; the other order would show a title
// taken from the old contents.
void OLToolbarViewController::updateResultsMenuCourses()
{
    m_resultsMenuController->updateResultsMenuCourses();
    // The rebuilt menu's first item names the pull-down again.
    m_resultsPopUpButton->setItemMenu(m_resultsMenuController->resultsMenu());
}
