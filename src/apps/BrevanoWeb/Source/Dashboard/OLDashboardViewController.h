/*
 * Declares the dashboard widget and the state behind its results menu and Zephyl runs. A
 * start-Zephyl press reaches connectMobileResponses through zephylEntry at once when an account is
 * present, otherwise through handleSignIn and then zephylFollowUp. A connected service leads on to
 * launchZephyl, an unconnected one to showMobileResponses, and mobileResponseSessionCreated or
 * mobileResponseConnectionCancelled takes over from that window. endSessionZephyl clears the run's
 * state and brings the dashboard back. In the results menu, a chosen course or session is turned
 * into a page address and handed to openSignedIn.
 */
#pragma once

#include "BVUI/UI/Windows/OLStoryboard.h"

#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXSession.h"
#include "BVWebService/WebServices/OLServerCourse.h"
#include "BVWebService/WebServices/Updates/OLServerProduct.h"
#include "platform/OLNotificationCenter.h"

#include "Dashboard/OLPowerPointDisabledViewController.h"

#include <QList>
#include <QMenu>
#include <QNetworkCookie>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class BWALauncher;
class OLButton;
class OLCustomView;
class OLMarketingViewController;

class OLSoftwareUpdater;
class QAbstractButton;
class QAction;
class QLabel;

class QPushButton;

// The dashboard, content of the main window: sign in and out, the signed-in user's
// name (opens the instructor site), feedback, results, PowerPoint and Zephyl polling,
// the version and the settings, with the marketing page in its content area.
class OLDashboardViewController : public QWidget {
    Q_OBJECT
public:
    explicit OLDashboardViewController(QWidget *parent = nullptr);
    // Defined out of line because BWALauncher is only forward-declared here, and the unique_ptr
    // holding it needs the complete type to delete it.
    ~OLDashboardViewController() override;

    OLCustomView *headerView() const { return m_headerView; }
    OLCustomView *contentBackgroundView() const { return m_contentBackgroundView; }
    OLCustomView *footerView() const { return m_footerView; }
    QPushButton *userButton() const { return m_userButton; }
    QLabel *powerPointLabel() const { return m_powerPointLabel; }
    QLabel *zephylLabel() const { return m_zephylLabel; }
    QPushButton *signInButton() const { return m_signInButton; }
    QPushButton *feedbackButton() const { return m_feedbackButton; }
    QPushButton *resultsButton() const { return m_resultsButton; }
    QPushButton *startPowerPointButton() const { return m_startPowerPointButton; }
    QPushButton *startZephylButton() const { return m_startZephylButton; }
    QPushButton *versionButton() const { return m_versionButton; }
    QPushButton *powerPointDisabledButton() const { return m_powerPointDisabledButton; }
    OLButton *settingsButton() const { return m_settingsButton; }
    QMenu *resultsMenu() const { return m_resultsMenu; }
    OLMarketingViewController *marketingViewController() const { return m_marketingViewController; }

    bool launchZephylAfterSignIn() const { return m_launchZephylAfterSignIn; }
    QObject *signInWindowController() const { return m_signInWindowController.get(); }
    BWALauncher *bwaLauncher() const { return m_bwaLauncher.get(); }
    QObject *zephylWindowController() const { return m_zephylWindowController.get(); }
    // A borrowed pointer that is null until showMobileResponses has built the window, and null
    // again after a cancelled connection or the end of a session, so don't store it.
    QObject *mobileResponsesWindowController() const { return m_mobileResponsesWindowController.get(); }
    QObject *settingsWindowController() const { return m_settingsWindowController.get(); }
    std::shared_ptr<OLSoftwareUpdater> softwareUpdater() const { return m_softwareUpdater; }
    QObject *updateWindowController() const { return m_updateWindowController.get(); }
    // The sign-in cookies kept for the add-in application (sign-ins without remember-me).
    std::optional<QList<QNetworkCookie>> handOverCookies() const { return m_handOverCookies; }

    void buttonClicked(QObject *sender);
    void notificationCallback(const OLNotification &notification);
    void showUpdateAvailable(const OLServerProductPtr &availableUpdate);
    void updatePowerPointLabel();
    void handleSignIn();
    void showSignIn();
    void updateUi(bool signedIn);
    void launchBWA();
    // Hides the dashboard's window first, then picks the next window by the service's connected
    // state. mobileResponseConnectionCancelled and endSessionZephyl show the dashboard again.
    void connectMobileResponses();
    void showMobileResponses();
    // Builds the bar's controller on first use and reuses it until endSessionZephyl drops it. Also
    // sets the delegate's zephylPolling flag, which mobileResponseSessionCreated tests.
    void launchZephyl();
    void updateResultsMenu();
    void showPreferences();
    void resultsMenuItemClicked(QAction *menuItem);
    void resultsSessionMenuItemClicked(QAction *menuItem);
    void showFeedbackEmail();

    // Segues of the scene: "showPowerPointDisabledMessage" and "showAbout".
    void performSegue(const QString &identifier, QObject *sender);
    OLPowerPointDisabledViewController *powerPointDisabledViewController() const { return m_powerPointDisabled; }

    // Page addresses of the results menu, on the instructor site's base address.
    static QString coursePageAddress(const QString &base, const OLServerCourse &course);
    static QString recentSessionPageAddress(const QString &base, const OLPXSession &session);

signals:
    // An address the dashboard handed to the browser (after the account server's answer).
    void openedSignedInPage(const QUrl &url);

private:
    void buildView();
    void viewDidLoad();
    void popUpResultsMenu();
    void handleSignInNotification(const OLNotification &notification);
    void checkForUpdates(const QString &notificationName);
    void openSignedIn(const QString &address);
    // Zephyl mode (entry, follow-up after a sign-in, and the three session notifications).
    void zephylEntry();
    // Continues to connectMobileResponses only when the flag is set and the name is
    // kNotificationUserSignedIn, so an ordinary sign-in without a waiting Zephyl start has no
    // effect here.
    void zephylFollowUp(const QString &notificationName);
    // Reads zephylPolling before launchZephyl can set it. With the flag false, it closes the
    // session window, opens the bar and starts the analytics polling session; with it true, it
    // closes the window and stops, so a session created during a run doesn't start a second
    // analytics record.
    void mobileResponseSessionCreated();
    void mobileResponseConnectionCancelled();
    // Closes the session window while its controller still exists, then releases it. Clearing
    // zephylPolling matters for the next run: left true, mobileResponseSessionCreated would return
    // before opening the bar.
    void endSessionZephyl();

    OLCustomView *m_headerView = nullptr;
    OLCustomView *m_contentBackgroundView = nullptr;
    OLCustomView *m_footerView = nullptr;
    QPushButton *m_userButton = nullptr;
    QLabel *m_powerPointLabel = nullptr;
    QLabel *m_zephylLabel = nullptr;
    QPushButton *m_signInButton = nullptr;
    QPushButton *m_feedbackButton = nullptr;
    QPushButton *m_resultsButton = nullptr;
    QPushButton *m_startPowerPointButton = nullptr;
    QPushButton *m_startZephylButton = nullptr;
    QPushButton *m_versionButton = nullptr;
    QPushButton *m_powerPointDisabledButton = nullptr;
    OLButton *m_settingsButton = nullptr;
    // The QPointer turns null if the menu is destroyed elsewhere, which popUpResultsMenu checks
    // before using it.
    QPointer<QMenu> m_resultsMenu;
    OLMarketingViewController *m_marketingViewController = nullptr;

    // Set by zephylEntry before it calls handleSignIn, so a sign-in reported during that call
    // already finds it true. Cleared when zephylEntry finds an account.
    bool m_launchZephylAfterSignIn = false;
    OLStoryboard m_signInStoryboard{QStringLiteral("SignIn")};
    std::unique_ptr<QObject> m_signInWindowController;
    std::unique_ptr<BWALauncher> m_bwaLauncher;
    OLStoryboard m_zephylStoryboard{QStringLiteral("Zephyl")};
    std::unique_ptr<QObject> m_zephylWindowController;
    OLStoryboard m_mobileResponsesStoryboard;
    // Outlives its closed window after a session is created; resetting it makes the next
    // showMobileResponses build a fresh one.
    std::unique_ptr<QObject> m_mobileResponsesWindowController;
    std::unique_ptr<QObject> m_settingsWindowController;
    OLStoryboard m_settingsStoryboard{QStringLiteral("Settings")};
    std::shared_ptr<OLSoftwareUpdater> m_softwareUpdater;
    OLStoryboard m_updateStoryboard{QStringLiteral("SoftwareUpdate")};
    std::unique_ptr<QObject> m_updateWindowController;

    std::optional<QList<QNetworkCookie>> m_handOverCookies;
    QPointer<OLPowerPointDisabledViewController> m_powerPointDisabled;
    QPointer<QWidget> m_aboutWindow;
    // Declared after the window controllers, so the guards are destroyed before them.
    std::vector<OLObserverGuard> m_observers;
    // Cross-thread observers reach the view only while it lives.
    std::shared_ptr<QPointer<OLDashboardViewController>> m_self;
};

// Lets QVariant carry these types. The macro needs the complete type and global namespace, hence
// the full includes above and the place after the class.
Q_DECLARE_METATYPE(OLServerCourse)
Q_DECLARE_METATYPE(OLPXSession)
