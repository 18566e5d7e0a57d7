/*
 * Builds the dashboard page in code and connects its buttons and the application's notifications
 * to the sign-in, settings, update and PowerPoint launch flows. Clicks all arrive in
 * buttonClicked, notifications in notificationCallback, which moves most of the work to the main
 * queue. A sign-in runs through a fixed chain: account reporting, cookies for the add-in
 * application, the visible state, the clicker link, then the update check with its follow-up.
 * Queued work holds the shared guard m_self instead of the bare object, so work that arrives after
 * the destructor finds null and does nothing.
 */
#include "Dashboard/OLDashboardViewController.h"

#include "AppDelegate.h"
#include "BWA/BWALauncher.h"
#include "Dashboard/OLDashboardImages.h"
#include "Dashboard/OLMarketingViewController.h"
#include "Dashboard/OLPowerPointDisabledViewController.h"
#include "MainWindow/OLWebApplication.h"
#include "UI/OLWebScenes.h"

#include "BVAnalytics/Analytics/OLAnalyticsReporter.h"
#include "BVClikra/Clikra/OLClikraController.h"
#include "BVDataObjects/Account/OLAccountInfo.h"
#include "BVDataObjects/Extensions/OLBundleVersion.h"
#include "BVDataObjects/Extensions/OLButtonExtensions.h"
#include "BVDataObjects/Extensions/OLColor.h"
#include "BVDataObjects/Logger/OLLogger.h"
#include "BVDataObjects/Other/OLFeedbackController.h"
#include "BVDataObjects/Utilities/OLCrashReporter.h"
#include "BVDataObjects/Utilities/OLGlobalPaths.h"
#include "BVMobileResponses/MobileResponses/OLMobileResponsesDisconnectHandler.h"
#include "BVMobileResponses/MobileResponses/OLMobileResponsesStoryboard.h"
#include "BVPowerPoint/PowerPoint/OLPowerPointUtility.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVSettings/Settings/ViewControllers/OLSettingsViewController.h"
#include "BVSignIn/About/OLAboutViewController.h"
#include "BVSignIn/Regions/OLSelectRegionWindowController.h"
#include "BVSignIn/SignIn/OLSignInController.h"
#include "BVSignIn/SignIn/OLSignInInfo.h"
#include "BVSignIn/SignIn/OLSignedInPages.h"
#include "BVUI/UI/Buttons/OLCellDrawing.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "BVUI/UI/Buttons/OLImageThemeButtonCell.h"
#include "BVUI/UI/Views/OLCustomView.h"
#include "BVUI/UI/Views/OLMenu.h"
#include "BVUI/UI/Windows/OLModalSession.h"
#include "BVUI/UI/Windows/OLModalWindowController.h"
#include "BVWebService/WebServices/AccountServer/OLAccountServerWebService.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesNotifications.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "BVWebService/WebServices/OLGatewayAPIWebService.h"
#include "BVWebService/WebServices/Regions/OLServerAddressPolicy.h"
#include "BVWebService/WebServices/Regions/OLServerURLs.h"
#include "BVWebService/WebServices/SoftwareUpdates/OLSoftwareUpdater.h"
#include "BVWebService/WebServices/Updates/OLServerProductVersion.h"
#include "platform/OLLocalizedString.h"
#include "platform/OLQueue.h"
#include "platform/OLWorkspace.h"

#if __has_include("BVSoftwareUpdate/SoftwareUpdate/OLUpdateViewController.h")
#include "BVSoftwareUpdate/SoftwareUpdate/OLUpdateViewController.h"
// Set when the update module's header is found, so the application also builds without that
// module. showUpdateAvailable then runs the window without handing it the available product.
#define BW_HAS_UPDATE_WINDOW 1
#endif

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
const QString kComponent = QStringLiteral("OLDashboardViewController");

QPushButton *linkButton(const QString &name, const QString &title, QWidget *parent)
{
    auto *button = new QPushButton(title, parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 4px 8px; background: transparent; }"));
    return button;
}

QPushButton *startButton(const QString &name, const QString &title, QWidget *parent)
{
    auto *button = new QPushButton(title, parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(36);
    button->setMinimumWidth(160);
    // The theme colours are read once, while the button is built, and written into the style sheet
    // as text. The disabled state needs its own rule there, since the plain rule would otherwise
    // colour a disabled button like an enabled one.
    const QColor fill = OLColor::primaryButton();
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 4px;"
                                         " padding: 6px 18px; font-weight: bold; }"
                                         "QPushButton:disabled { background: %2; color: %3; }")
                              .arg(fill.name(), OLCellDrawing::disabledFillColor().name(),
                                   OLCellDrawing::disabledTextColor().name()));
    return button;
}

// A link among the tiles' texts: the theme's link colour, underlined.
QPushButton *textLink(const QString &name, const QString &title, QWidget *parent)
{
    QPushButton *button = linkButton(name, title, parent);
    // A new style sheet replaces the one linkButton set instead of adding to it, so border,
    // padding and background are repeated here.
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 4px 8px; background: transparent; color: %1;"
                                         " text-decoration: underline; }"
                                         "QPushButton:hover { color: %2; }")
                              .arg(OLColor::primary().name(), OLColor::secondary().name()));
    return button;
}

// Fills each "%@" in turn.
QString formatted(QString format, const QStringList &arguments)
{
    // The search resumes behind the text just inserted, so a "%@" inside an argument is not filled
    // by the next one. With "%@ %@" and {"Ana", "Li"}, the first pass gives "Ana %@" and moves
    // from to 3, the second finds the mark at 4 and gives "Ana Li".
    qsizetype from = 0;
    for (const QString &argument : arguments) {
        const qsizetype at = format.indexOf(QStringLiteral("%@"), from);
        // Surplus arguments are dropped here. Surplus marks stay in the text as they are.
        if (at < 0)
            break;
        format.replace(at, 2, argument);
        from = at + argument.size();
    }
    return format;
}

QLabel *tileText(const QString &text, int pointSize, bool bold, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPointSize(pointSize);
    font.setBold(bold);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, OLColor::customTextColor());
    label->setPalette(palette);
    return label;
}
} // namespace

// The order matters: viewDidLoad styles widgets that buildView creates, and it registers the
// observers last, when the widgets that their handlers touch exist.
OLDashboardViewController::OLDashboardViewController(QWidget *parent)
    : QWidget(parent), m_mobileResponsesStoryboard(OLMobileResponsesStoryboard::storyboard()),
      m_self(std::make_shared<QPointer<OLDashboardViewController>>(this))
{
    setObjectName(QStringLiteral("dashboard"));
    buildView();
    viewDidLoad();
}

// Clearing the guard by hand matters because a QPointer empties itself only in the base class
// destructor, after this class's members are gone. Main-queue blocks still waiting hold their own
// share of the guard and see null from here on.
OLDashboardViewController::~OLDashboardViewController()
{
    // Observers first: a delivery on another thread finishes before they go.
    m_observers.clear();
    *m_self = nullptr;
}

// Creates the widget tree from top to bottom: header, content with the marketing page above the
// two tiles, footer. Colours and texts that depend on the theme, the version or the installed
// software follow in viewDidLoad.
void OLDashboardViewController::buildView()
{
    setMinimumSize(760, 560);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_headerView = new OLCustomView(this);
    m_headerView->setObjectName(QStringLiteral("headerView"));
    auto *header = new QHBoxLayout(m_headerView);
    header->setContentsMargins(20, 12, 20, 12);
    auto *logo = new QLabel(QStringLiteral("Brevano web"), m_headerView);
    QFont logoFont = logo->font();
    logoFont.setPointSize(18);
    logoFont.setBold(true);
    logo->setFont(logoFont);
    QPalette logoPalette = logo->palette();
    logoPalette.setColor(QPalette::WindowText, Qt::white);
    logo->setPalette(logoPalette);
    header->addWidget(logo);
    header->addStretch(1);
    m_userButton = linkButton(QStringLiteral("userButton"), QString(), m_headerView);
    // The user, feedback and results buttons start hidden, which is the signed-out state. updateUi
    // shows and hides the three together, so the page is right before the first sign-in
    // notification arrives.
    m_userButton->hide();
    header->addWidget(m_userButton);
    m_signInButton =
        linkButton(QStringLiteral("signInButton"), OLLocalizedString("Sign In", "sign in button text"), m_headerView);
    m_signInButton->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid white; border-radius: 4px; padding: 4px 14px;"
                                                 " background: transparent; }"));
    header->addWidget(m_signInButton);
    outer->addWidget(m_headerView);

    m_contentBackgroundView = new OLCustomView(this);
    m_contentBackgroundView->setObjectName(QStringLiteral("contentBackgroundView"));
    auto *content = new QVBoxLayout(m_contentBackgroundView);
    content->setContentsMargins(20, 16, 20, 16);
    content->setSpacing(16);
    // Creating the page does not start the web engine. AppDelegate calls startEngine on it through
    // marketingViewController() once the whole dashboard is built.
    m_marketingViewController = new OLMarketingViewController(m_contentBackgroundView);
    m_marketingViewController->setMinimumHeight(220);
    // The stretch of 1 gives the page the height left over by the tiles, which are added without
    // one. The minimum of 220 keeps it visible in a small window.
    content->addWidget(m_marketingViewController, 1);

    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(16);
    // Each tile gets a QVBoxLayout, and the static casts of layout() below rely on that. A
    // different layout type here would make those casts invalid without a compile error.
    auto makeTile = [this](const QString &name) {
        auto *tile = new OLCustomView(m_contentBackgroundView);
        tile->setObjectName(name);
        tile->setBackgroundColor(OLColor::offWhite());
        tile->setRoundTopLeft(true);
        tile->setRoundTopRight(true);
        tile->setRoundBottomLeft(true);
        tile->setRoundBottomRight(true);
        auto *layout = new QVBoxLayout(tile);
        layout->setContentsMargins(16, 14, 16, 14);
        layout->setSpacing(8);
        return tile;
    };
    OLCustomView *powerPointTile = makeTile(QStringLiteral("powerPointTile"));
    auto *powerPointLayout = static_cast<QVBoxLayout *>(powerPointTile->layout());
    m_powerPointLabel = tileText(QStringLiteral("PowerPoint"), 16, true, powerPointTile);
    m_powerPointLabel->setObjectName(QStringLiteral("powerPointLabel"));
    powerPointLayout->addWidget(m_powerPointLabel);
    powerPointLayout->addWidget(
        tileText(OLLocalizedString("Poll on your PowerPoint slides", "dashboard text"), 11, false, powerPointTile));
    m_startPowerPointButton =
        startButton(QStringLiteral("startPowerPointButton"), OLLocalizedString("Start", "start button text"), powerPointTile);
    powerPointLayout->addWidget(m_startPowerPointButton, 0, Qt::AlignHCenter);
    m_powerPointDisabledButton =
        textLink(QStringLiteral("powerPointDisabledButton"),
                   OLLocalizedString("Why can't I start PowerPoint?", "dashboard link text"), powerPointTile);
    powerPointLayout->addWidget(m_powerPointDisabledButton, 0, Qt::AlignHCenter);
    powerPointLayout->addStretch(1);
    tiles->addWidget(powerPointTile, 1);

    OLCustomView *zephylTile = makeTile(QStringLiteral("zephylTile"));
    auto *zephylLayout = static_cast<QVBoxLayout *>(zephylTile->layout());
    m_zephylLabel = tileText(QStringLiteral("Zephyl"), 16, true, zephylTile);
    zephylLayout->addWidget(m_zephylLabel);
    zephylLayout->addWidget(tileText(OLLocalizedString("Poll over any application", "dashboard text"), 11, false, zephylTile));
    m_startZephylButton =
        startButton(QStringLiteral("startZephylButton"), OLLocalizedString("Start", "start button text"), zephylTile);
    zephylLayout->addWidget(m_startZephylButton, 0, Qt::AlignHCenter);
    zephylLayout->addStretch(1);
    tiles->addWidget(zephylTile, 1);
    content->addLayout(tiles);
    outer->addWidget(m_contentBackgroundView, 1);

    m_footerView = new OLCustomView(this);
    m_footerView->setObjectName(QStringLiteral("footerView"));
    auto *footer = new QHBoxLayout(m_footerView);
    footer->setContentsMargins(16, 6, 16, 6);
    m_versionButton = linkButton(QStringLiteral("versionButton"), QString(), m_footerView);
    footer->addWidget(m_versionButton);
    m_feedbackButton =
        linkButton(QStringLiteral("feedbackButton"), OLLocalizedString("Feedback", "feedback button text"), m_footerView);
    m_feedbackButton->hide();
    footer->addWidget(m_feedbackButton);
    m_resultsButton =
        linkButton(QStringLiteral("resultsButton"), OLLocalizedString("Results", "results button text"), m_footerView);
    m_resultsButton->hide();
    footer->addWidget(m_resultsButton);
    footer->addStretch(1);
    // The cell type chosen here is the one viewDidLoad casts back to. With another type that cast
    // yields null and the hover and highlight settings are skipped.
    m_settingsButton = new OLButton(std::make_shared<OLImageThemeButtonCell>(OLDashboardImages::settingsImage()), m_footerView);
    m_settingsButton->setObjectName(QStringLiteral("settingsButton"));
    m_settingsButton->setToolTip(OLLocalizedString("Settings", "settings button tool tip"));
    m_settingsButton->setFixedSize(32, 32);
    footer->addWidget(m_settingsButton);
    outer->addWidget(m_footerView);

    m_resultsMenu = new OLMenu(this);
    m_resultsMenu->setObjectName(QStringLiteral("resultsMenu"));

    // One handler serves all nine buttons and tells them apart by pointer, so a button added to
    // the page needs an entry here and a branch in buttonClicked. The cast on the settings button
    // gives the list a single element type.
    for (QPushButton *button :
         {m_userButton, m_signInButton, m_feedbackButton, m_resultsButton, m_startPowerPointButton, m_startZephylButton,
          m_versionButton, m_powerPointDisabledButton, static_cast<QPushButton *>(m_settingsButton)})
        connect(button, &QPushButton::clicked, this, [this, button] { buttonClicked(button); });
}

// Completes the widgets made by buildView and then subscribes to notifications. It is meant to run
// once: a second run would register each observer again and so handle each notification twice.
void OLDashboardViewController::viewDidLoad()
{
    // 1.
    m_headerView->setBackgroundColor(OLColor::primary());
    m_contentBackgroundView->setBackgroundColor(OLColor::customViewBackground());
    m_footerView->setBackgroundColor(OLColor::customDarkGray());
    // 2.
    m_versionButton->setText(
        formatted(OLLocalizedString("v%@", "version label, parameter is the version number"), {OLBundleVersion::fullVersion()}));
    // 3.
    for (QPushButton *button : {m_versionButton, m_feedbackButton, m_resultsButton, m_userButton, m_signInButton})
        OLButtonExtensions::setTitleColor(button, Qt::white);
    // 4.
    if (auto cell = std::dynamic_pointer_cast<OLImageThemeButtonCell>(m_settingsButton->cell())) {
        // Transparent fill and hover colours let the dark footer show through around the gear.
        cell->setResizeOnHighlight(true);
        cell->setFillColor(Qt::transparent);
        cell->setHoverColor(Qt::transparent);
    }
    // 5. Decided once per run.
    const bool installed = OLPowerPointUtility::sharedUtility()->isPowerPointInstalled();
    // The start button and the explaining link are opposites: with PowerPoint installed the button
    // works and the link is hidden, otherwise the button is disabled and the link leads to the
    // reason.
    m_startPowerPointButton->setEnabled(installed);
    m_powerPointDisabledButton->setVisible(!installed);
    // 6.
    updatePowerPointLabel();
    updateResultsMenu();
    // 7. Cross-thread deliveries end before the guards go (destructor).
    OLNotificationCenter &centre = OLNotificationCenter::defaultCenter();
    // Names listed here need a matching branch in notificationCallback, which ignores a name it
    // does not know. The observers live in m_observers, and clearing that container ends the
    // subscriptions.
    for (const QString &name :
         {kNotificationUserSignedIn, kNotificationUserAutoSignedIn, kNotificationUserSignedOut,
          QStringLiteral("OLNotificationMobileResponseConnectionCancelled"),
          QStringLiteral("OLNotificationMobileResponseSessionCreated"), QStringLiteral("OLNotificationEndSessionZephyl"),
          kNotificationCourseListUpdated, kNotificationMobileResponsesSessionEnded, kNotificationMobileResponsesLostConnection,
          kNotificationShowPreferences})
        m_observers.emplace_back(centre.addObserver(name, [this](const OLNotification &n) { notificationCallback(n); }));
}

// Turns the plain title into rich text in place, so it must run only once: a second call would
// read back the markup, escape it and show the tags as text.
void OLDashboardViewController::updatePowerPointLabel()
{
    // The label's own text and font with a superscript registered-trademark sign.
    const QString text = m_powerPointLabel->text().toHtmlEscaped();
    m_powerPointLabel->setTextFormat(Qt::RichText);
    m_powerPointLabel->setText(QStringLiteral("<div align=\"center\">%1<span style=\"font-size:20pt; font-weight:normal;"
                                              " vertical-align:super;\">&#174;</span></div>")
                                   .arg(text));
    m_powerPointLabel->setAlignment(Qt::AlignCenter);
    // The raised sign makes this title taller; both tiles' titles take its
    // height, so that their texts and Start buttons stand level.
    const int titleHeight = std::max(m_powerPointLabel->sizeHint().height(), m_zephylLabel->sizeHint().height());
    // Both labels get the larger of the two size hints. With hints of 34 and 24, for instance,
    // both become 34 high and the rows below them start at the same level.
    m_powerPointLabel->setFixedHeight(titleHeight);
    m_zephylLabel->setFixedHeight(titleHeight);
}

// Dispatches on the identity of the clicked button. The check for a quit is made here once, ahead
// of all branches, because clicks can still arrive while the application is shutting down.
void OLDashboardViewController::buttonClicked(QObject *sender)
{
    // Once the quit has begun nothing new is started or opened.
    if (!sender || OLWebApplication::shared().isTerminating())
        return;
    if (sender == m_signInButton) {
        // Reset before the sign-in begins, so that a value left by an earlier attempt does not
        // carry over into one started from the header.
        m_launchZephylAfterSignIn = false;
        handleSignIn();
    } else if (sender == m_feedbackButton) {
        showFeedbackEmail();
    } else if (sender == m_resultsButton) {
        popUpResultsMenu();
    } else if (sender == m_startPowerPointButton) {
        launchBWA();
    } else if (sender == m_startZephylButton) {
        zephylEntry();
    } else if (sender == m_userButton) {
        openSignedIn(OLServerURLs::instructorServerURL());
    } else if (sender == m_powerPointDisabledButton) {
        performSegue(QStringLiteral("showPowerPointDisabledMessage"), nullptr);
    } else if (sender == m_settingsButton) {
        showPreferences();
    }
}

// Opens one of two secondary windows by name; an unknown identifier does nothing. AppDelegate uses
// it for the About menu item, buttonClicked for the PowerPoint explanation.
void OLDashboardViewController::performSegue(const QString &identifier, QObject *sender)
{
    if (identifier == QLatin1String("showPowerPointDisabledMessage")) {
        if (!m_powerPointDisabled) {
            m_powerPointDisabled = new OLPowerPointDisabledViewController(this);
            // Closing the window deletes it, so the member must read null afterwards for the test
            // above to build a new one. While the window is open, a repeated request reuses it and
            // brings it forward.
            m_powerPointDisabled->setAttribute(Qt::WA_DeleteOnClose);
        }
        m_powerPointDisabled->show();
        m_powerPointDisabled->raise();
        m_powerPointDisabled->activateWindow();
    } else if (identifier == QLatin1String("showAbout")) {
        // One About page at a time; a second choice brings it to the front.
        if (!m_aboutWindow) {
            m_aboutWindow = new OLAboutViewController(this);
            m_aboutWindow->setAttribute(Qt::WA_DeleteOnClose);
        }
        m_aboutWindow->show();
        m_aboutWindow->raise();
        m_aboutWindow->activateWindow();
        Q_UNUSED(sender)
    }
}

void OLDashboardViewController::openSignedIn(const QString &address)
{
    // The callbacks capture the guard and not this, because the page may be opened after the
    // dashboard is gone. The first one lets the opening be refused once a quit has begun, the
    // second emits the signal only while the dashboard exists.
    auto self = m_self;
    OLSignedInPages::open(
        address, kComponent, [] { return !OLWebApplication::shared().isTerminating(); },
        [self](const QUrl &url) {
            if (*self)
                emit(*self)->openedSignedInPage(url);
        });
}

void OLDashboardViewController::showFeedbackEmail()
{
    OLFeedbackController::openFeedbackEmail(QStringLiteral("Brevano Web V ") + OLBundleVersion::majorVersion()
                                            + QStringLiteral(".") + OLBundleVersion::minorVersion());
}

// Shows the settings in a modal run and returns when that run ends. A fresh controller is made for
// each showing and released afterwards, so no window state is kept from one showing to the next.
void OLDashboardViewController::showPreferences()
{
    // The mode is set before the scene is created, so that it is already in place when the
    // settings view is built.
    OLSettingsViewController::setSettingsMode(OLSettingsMode::dashboard);
    m_settingsWindowController = m_settingsStoryboard.instantiateInitialController();
    QWidget *window = OLWebScenes::windowOf(m_settingsWindowController.get());
    // A scene that yields no window cannot be run, so its controller is dropped and the request
    // ends quietly.
    if (!window) {
        m_settingsWindowController.reset();
        return;
    }
    window->raise();
    window->activateWindow();
    if (const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        // The larger of size hint and current size is used, since a window not yet shown may not
        // have reached its final size. A 600 by 400 window on an available area of 1200 by 800 at
        // the origin lands at (300, 200).
        QRect frame(QPoint(), window->sizeHint().expandedTo(window->size()));
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    if (auto *modal = qobject_cast<OLModalWindowController *>(m_settingsWindowController.get()))
        modal->runModal();
    else
        OLModalSession::run(window);
    m_settingsWindowController.reset();
}

// The one button serves both directions. With an account it signs out, or does nothing while a
// mobile responses session is open. Without an account it goes to the sign-in window, asking for a
// region first if none is stored.
void OLDashboardViewController::handleSignIn()
{
    const auto settings = OLSettingsController::sharedInstance();
    if (OLAccountInfo::sharedInfo()->account()) {
        // Signed in: sign out, unless a hosted session must be ended first.
        if (!OLMobileResponsesWebService::sharedInstance()->currentSession())
            OLSignInController::signOut();
        return;
    }
    if (settings->systemSettings()->selectedRegion()) {
        showSignIn();
        return;
    }
    OLSelectRegionWindowController regionWindow;
    if (!regionWindow.window())
        return;
    // Blocks until the region window closes. The choice is then read from the settings and not
    // from the window, so closing it without a stored region ends the attempt without a sign-in.
    regionWindow.runModal();
    if (settings->systemSettings()->selectedRegion())
        showSignIn();
}

// The window controller is kept between calls, so a second press shows the same window again.
// updateUi closes and releases it after a successful sign-in.
void OLDashboardViewController::showSignIn()
{
    OLLogger::sharedLogger()->logMessage(QStringLiteral("Starting sign in"), kComponent, OLLogLevel::info, false);
    if (!m_signInWindowController) {
        m_signInWindowController = m_signInStoryboard.instantiateController(QStringLiteral("signInWindow"));
        // A controller without a window is not kept, so the next press tries to create the scene
        // again instead of reusing an empty one.
        if (!OLWebScenes::windowOf(m_signInWindowController.get())) {
            m_signInWindowController.reset();
            return;
        }
    }
    OLWebScenes::showWindow(m_signInWindowController.get());
}

// Runs on whichever thread posted the notification. Branches that touch widgets therefore go
// through onMain or check the thread first, and only the calls that are made directly stay on the
// posting thread.
void OLDashboardViewController::notificationCallback(const OLNotification &notification)
{
    const QString &name = notification.name;
    auto self = m_self;
    // Queues the work with a share of the guard and tests it when the block runs, not when it is
    // queued, because the dashboard may be destroyed in between. The sign-in branch passes a copy
    // of the notification, since the reference ends with this call.
    auto onMain = [self](std::function<void(OLDashboardViewController &)> fn) {
        OLQueue::main()->async([self, fn = std::move(fn)] {
            if (*self)
                fn(**self);
        });
    };
    if (name == kNotificationUserSignedIn || name == kNotificationUserAutoSignedIn) {
        // Posted on the main queue; handled where it arrives.
        if (OLQueue::isMainThread())
            handleSignInNotification(notification);
        else
            onMain([notification](OLDashboardViewController &d) { d.handleSignInNotification(notification); });
    } else if (name == kNotificationUserSignedOut) {
        // Reported right here, while updateUi queues its own block and so needs no onMain around
        // it.
        OLAnalyticsReporter::sharedReporter()->userLoggedOut();
        updateUi(false);
    } else if (name == QLatin1String("OLNotificationMobileResponseConnectionCancelled")) {
        if (OLQueue::isMainThread())
            mobileResponseConnectionCancelled();
        else
            onMain([](OLDashboardViewController &d) { d.mobileResponseConnectionCancelled(); });
    } else if (name == QLatin1String("OLNotificationMobileResponseSessionCreated")) {
        onMain([](OLDashboardViewController &d) { d.mobileResponseSessionCreated(); });
    } else if (name == QLatin1String("OLNotificationEndSessionZephyl")) {
        onMain([](OLDashboardViewController &d) { d.endSessionZephyl(); });
    } else if (name == kNotificationCourseListUpdated || name == kNotificationMobileResponsesSessionEnded) {
        onMain([](OLDashboardViewController &d) { d.updateResultsMenu(); });
    } else if (name == kNotificationMobileResponsesLostConnection) {
        onMain([](OLDashboardViewController &) { OLMobileResponsesDisconnectHandler::sharedInstance()->handleDisconnect(); });
    } else if (name == kNotificationShowPreferences) {
        // The test for Zephyl polling sits inside the queued block, so it reads the state at the
        // moment the window would open, on the main thread where the delegate is to be used.
        // Without a delegate the preferences open.
        onMain([](OLDashboardViewController &d) {
            const AppDelegate *delegate = AppDelegate::shared();
            if (!delegate || !delegate->zephylPolling())
                d.showPreferences();
        });
    }
}

// Handles a manual and an automatic sign-in alike, and passes the notification's name on so that
// the follow-up can tell them apart. The cookies are settled before the later steps, so a launch
// that comes after finds those of this sign-in.
void OLDashboardViewController::handleSignInNotification(const OLNotification &notification)
{
    const auto settings = OLSettingsController::sharedInstance();
    const auto account = OLAccountInfo::sharedInfo()->account();
    // 1.
    if (account) {
        // Skipped when no account is present, as both reports need one. The remaining steps still
        // run.
        OLCrashReporter::sharedReporter()->userSignedIn(account);
        OLAnalyticsReporter::sharedReporter()->userLoggedIn(account->osterlinId(), settings->softwareSettings()->rememberMe());
    }
    // 2. Kept in memory for the add-in application, never in the preferences: it
    // reaches the child only through the launch.
    const OLSignInInfo *info = std::any_cast<OLSignInInfo>(&notification.object);
    // Cleared first, so cookies of an earlier sign-in cannot reach the add-in application under a
    // new account. New ones are kept only when no remembered user data is stored and the
    // notification brought sign-in details.
    m_handOverCookies.reset();
    if (!settings->systemSettings()->rememberedUserData() && info)
        m_handOverCookies = info->signInCookies;
    // 3.
    updateUi(true);
    // 4.
    const bool original = info ? info->originalSupportsClickersValue : false;
    const bool supportsClickers = settings->softwareSettings()->supportsClickers();
    // The link is touched only when the sign-in changed the setting. From false to true it starts,
    // from true to false it stops, and with equal values a running link is left alone.
    if (original != supportsClickers) {
        if (supportsClickers)
            OLClikraController::sharedController()->startClikra();
        else
            OLClikraController::sharedController()->stopClikra();
    }
    // 5. and 6.
    checkForUpdates(notification.name);
}

// Leads either to the update window or to zephylFollowUp. The follow-up runs at once when
// automatic checks are off, and otherwise after a check that ends with a status other than
// updateAvailable.
void OLDashboardViewController::checkForUpdates(const QString &notificationName)
{
    const auto software = OLSettingsController::sharedInstance()->softwareSettings();
    if (!software->autoUpdateCheck()) {
        zephylFollowUp(notificationName);
        return;
    }
    // The member keeps the updater alive while the check is under way, since the callback holds
    // only a weak reference. A new sign-in replaces the updater from the one before.
    m_softwareUpdater = OLSoftwareUpdater::create(OLGlobalPaths::softwareUpdatePath());
    OLServerProductVersionPtr skipped;
    // The version the user chose to ignore is passed to the check. Without one, skipped stays
    // null.
    if (const std::optional<QString> ignored = software->ignoreMacVersionUpdate())
        skipped = OLServerProductVersion::fromVersionString(*ignored);
    // Weak on purpose: a strong reference inside the updater's own callback could keep the updater
    // alive through itself.
    std::weak_ptr<OLSoftwareUpdater> weakUpdater = m_softwareUpdater;
    auto self = m_self;
    m_softwareUpdater->checkForUpdates(skipped, [self, weakUpdater, notificationName](OLSoftwareUpdateCheckStatus status) {
        if (status == OLSoftwareUpdateCheckStatus::updateAvailable) {
            const auto updater = weakUpdater.lock();
            // The product is taken from the updater before the hop to the main queue and travels
            // with the block, so the block no longer depends on the updater. It is null if the
            // updater has gone by then.
            const OLServerProductPtr update = updater ? updater->currentUpdate() : nullptr;
            OLQueue::main()->async([self, update] {
                if (*self)
                    (*self)->showUpdateAvailable(update);
            });
            return;
        }
        // The name is captured by value, as the check can finish long after the notification has
        // been handled.
        OLQueue::main()->async([self, notificationName] {
            if (*self)
                (*self)->zephylFollowUp(notificationName);
        });
    });
}

void OLDashboardViewController::showUpdateAvailable(const OLServerProductPtr &availableUpdate)
{
    // Brings the application to the front first, because the check may finish while the user is
    // working elsewhere and a modal window would open unseen behind other windows.
    OLWebApplication::shared().activate(true);
    m_updateWindowController = m_updateStoryboard.instantiateInitialController();
    if (!m_updateWindowController)
        return;
#ifdef BW_HAS_UPDATE_WINDOW
    if (auto *update =
            qobject_cast<OLUpdateViewController *>(OLWebScenes::contentViewControllerOf(m_updateWindowController.get()))) {
        // The product is handed over before the view is told to present it. Both calls come before
        // the modal run, which does not return until the window is done.
        update->setAutoUpdateAvailable(availableUpdate);
        update->showUpdateAvailable();
    }
#else
    Q_UNUSED(availableUpdate)
#endif
    if (auto *modal = qobject_cast<OLModalWindowController *>(m_updateWindowController.get()))
        modal->runModal();
    else if (QWidget *window = OLWebScenes::windowOf(m_updateWindowController.get()))
        OLModalSession::run(window);
}

// Applies the signed-in or signed-out state in one queued block, also when called on the main
// thread. The caller therefore returns before the page changes, and must not rely on the new
// button texts or visibility straight after the call.
void OLDashboardViewController::updateUi(bool signedIn)
{
    auto self = m_self;
    OLQueue::main()->async([self, signedIn] {
        OLDashboardViewController *d = *self;
        if (!d)
            return;
        // Covers a sign-in that completes while the window is open. Closing it and releasing the
        // controller makes the next sign-in start with a fresh window.
        if (signedIn && d->m_signInWindowController) {
            if (QWidget *window = OLWebScenes::windowOf(d->m_signInWindowController.get()))
                window->close();
            d->m_signInWindowController.reset();
        }
        d->m_signInButton->setText(signedIn ? OLLocalizedString("Sign Out", "sign out button text")
                                            : OLLocalizedString("Sign In", "sign in button text"));
        if (signedIn) {
            // The account is read when the block runs, so it may have gone since the notification.
            // The button's text is then empty instead of a name.
            const auto account = OLAccountInfo::sharedInfo()->account();
            d->m_userButton->setText(
                account ? formatted(OLLocalizedString("%@ %@", "name label, first parameter is the user's "
                                                               "first name, second parameter is the user's last name"),
                                    {account->firstName(), account->lastName()})
                        : QString());
        } else {
            // The hand-over ends with the sign-in it came from.
            d->m_handOverCookies.reset();
        }
        for (QPushButton *button : {d->m_userButton, d->m_feedbackButton, d->m_resultsButton})
            button->setVisible(signedIn);
    });
}

// The launcher is created on the first press and kept, because it holds the handle of the running
// child: a second press reaches the same object, which sees that child and does not start another.
void OLDashboardViewController::launchBWA()
{
    if (!m_bwaLauncher) {
        // The path comes back empty when the resource is not found. The launcher accepts that and
        // reports it to the user when the launch is tried.
        const QString path =
            OLBundle::main()->pathForResource(QStringLiteral("Brevano web for PowerPoint"), QStringLiteral("app"));
        m_bwaLauncher = std::make_unique<BWALauncher>(path);
    }
    // Set again before each launch, even when there is nothing to pass, so that the child gets the
    // cookies of the present sign-in and not those kept from an earlier press.
    m_bwaLauncher->setHandOverCookies(m_handOverCookies);
    m_bwaLauncher->launchBWA();
}
