#pragma once

#include "OtherWindowControllers/OLUserInfoViewController.h"

#include "BVSettings/Settings/ViewControllers/OLSettingsMode.h"
#include "BVUI/UI/Windows/OLStoryboard.h"
#include "platform/OLNotificationCenter.h"

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class OLButton;
class OLRedozivWindowController;
class OLSelectRegionWindowController;
class OLToolbarAddSlideMenuController;
class OLToolbarPopUpButton;
class OLToolbarResultsMenuController;

class OLWindowController;
class QMenu;

// The content of the add-in application's main window: the strip of buttons beside
// PowerPoint. It follows sign-in, the hosted session and the clicker receivers through
// notifications, refreshes the slides behind the progress window, and while a slide
// show runs it hides its window and shows the Redoziv instead.
//
// Main thread, apart from the observers, which run on the posting thread and queue
// their window work to the main queue.
class OLToolbarViewController : public QWidget {
    Q_OBJECT
public:
    static inline const QString kComponent = QStringLiteral("OLToolbarViewController");
    // The action that the add-in echoes at the end of the toolbar's own refresh.
    static inline const QString kRefreshAction = QStringLiteral("OLToolbarRefresh");
    static inline const QString kRefreshThemeColorsAction = QStringLiteral("refreshRequestThemeColors");
    // The slide information asked for once the refresh has ended.
    static inline const QString kRefreshFinishedSlideInfoAction = QStringLiteral("OLNotificationRefreshFinished");
    // How long the refresh waits for the add-in's end before the toolbar is given back.
    static constexpr double kRefreshTimeout = 60.0;
    // The polling-mode pop-up's tags.
    static constexpr int kLivePollingTag = 0;
    static constexpr int kSimulatedPollingTag = 1;

    explicit OLToolbarViewController(QWidget *parent = nullptr);
    ~OLToolbarViewController() override;

    OLButton *signInSignOutButton() const { return m_signInSignOutButton; }
    OLButton *refreshButton() const { return m_refreshButton; }
    OLButton *mobileResponsesButton() const { return m_mobileResponsesButton; }
    OLButton *saveButton() const { return m_saveButton; }
    OLToolbarPopUpButton *pollingModePopUpButton() const { return m_pollingModePopUpButton; }
    OLToolbarPopUpButton *resultsPopUpButton() const { return m_resultsPopUpButton; }
    OLToolbarPopUpButton *addSlideButton() const { return m_addSlideButton; }
    OLButton *feedbackButton() const { return m_feedbackButton; }
    OLButton *preferencesButton() const { return m_preferencesButton; }
    OLButton *slideShowButton() const { return m_slideShowButton; }
    OLButton *userInfoButton() const { return m_userInfoButton; }
    OLButton *receiverButton() const { return m_receiverButton; }
    OLToolbarResultsMenuController *resultsMenuController() const { return m_resultsMenuController.get(); }
    OLToolbarAddSlideMenuController *addSlideMenuController() const { return m_addSlideMenuController.get(); }

    QObject *signInWindowController() const { return m_signInWindowController.get(); }
    OLRedozivWindowController *redozivWindowController() const { return m_redozivWindowController.get(); }
    OLWindowController *mobileResponsesWindowController() const { return m_mobileResponsesWindowController.get(); }
    QObject *settingsWindowController() const { return m_settingsWindowController.get(); }
    OLUserInfoViewController *userInfoViewController() const { return m_userInfoViewController; }
    bool updatedWindow() const { return m_updatedWindow; }
    // Whether the toolbar's refresh is waiting for the add-in.
    bool isRefreshing() const { return m_refreshing; }

    // The menu the Add Slide button opens (the Add Slide controller's); without one the
    // button is disabled.
    void setAddSlideMenu(QMenu *menu);

    void viewWillAppear();
    // Called once, should the first placement still under way put the frame in the corner
    // (what was laid out beside the window before then sits by a frame that has moved).
    void setFramePlacedHandler(std::function<void()> handler) { m_framePlacedHandler = std::move(handler); }
    void notificationCallback(const OLNotification &notification);
    void buttonClicked(QObject *sender);
    void popUpChanged(QObject *sender);
    void showPreferences(std::optional<OLSettingsTab> selectedTab = std::nullopt);
    void showSignIn();
    void showMobileResponses();
    // The session window, on its status pane while a session is connected.
    void showSessionInformation();
    void updateButtonStates();
    void updateReceiverButtonState();
    void updateSaveButtonText();
    void updateResultsMenuCourses();

    // The segues of the scene: "showHelp" (the quick-start guide) and "showAbout".
    void performSegue(const QString &identifier);
    QWidget *helpWindow() const { return m_helpWindow; }
    QWidget *aboutWindow() const { return m_aboutWindow; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildView();
    void viewDidLoad();
    void signInOrOut();
    void refreshSlides();
    void saveSession();
    void showUserInfo();
    void mobileResponsesConnected();
    void mobileResponsesDisconnected(const QString &imageName);
    void slideShowStarted();
    void slideShowEnded();
    void refreshFinished();
    void setImage(OLButton *button, const QString &name);
    // Runs fn on the main queue while this controller lives.
    void onMain(std::function<void(OLToolbarViewController &)> fn) const;

    OLButton *m_signInSignOutButton = nullptr;
    OLButton *m_refreshButton = nullptr;
    OLButton *m_mobileResponsesButton = nullptr;
    OLButton *m_saveButton = nullptr;
    OLToolbarPopUpButton *m_pollingModePopUpButton = nullptr;
    OLToolbarPopUpButton *m_resultsPopUpButton = nullptr;
    OLToolbarPopUpButton *m_addSlideButton = nullptr;
    OLButton *m_feedbackButton = nullptr;
    OLButton *m_preferencesButton = nullptr;
    OLButton *m_slideShowButton = nullptr;
    OLButton *m_userInfoButton = nullptr;
    OLButton *m_receiverButton = nullptr;
    std::unique_ptr<OLToolbarResultsMenuController> m_resultsMenuController;
    std::unique_ptr<OLToolbarAddSlideMenuController> m_addSlideMenuController;

    OLStoryboard m_signInStoryboard{QStringLiteral("SignIn")};
    std::unique_ptr<QObject> m_signInWindowController;
    std::unique_ptr<OLRedozivWindowController> m_redozivWindowController;
    std::unique_ptr<OLSelectRegionWindowController> m_selectRegionWindowController;
    std::unique_ptr<OLWindowController> m_mobileResponsesWindowController;
    std::unique_ptr<QObject> m_settingsWindowController;
    OLStoryboard m_settingsStoryboard{QStringLiteral("Settings")};
    QPointer<OLUserInfoViewController> m_userInfoViewController;
    QPointer<QWidget> m_helpWindow;
    QPointer<QWidget> m_aboutWindow;
    bool m_updatedWindow = false;
    // The first placement waits for the window manager's frame to put the frame in the corner.
    void checkFramePlacement();
    void stopFramePlacement();
    // Long enough for a window manager on a busy machine: only a client still exactly in the
    // corner with its frame outside is ever moved.
    static constexpr int kPlacementChecks = 200;
    bool m_placingFrame = false;
    int m_placementChecks = 0;
    QPoint m_placementCorner;
    QTimer m_placementTimer;
    std::function<void()> m_framePlacedHandler;
    bool m_refreshing = false;
    QImage m_receiverConnectedImage;
    QImage m_receiverDisconnectedImage;

    std::vector<OLObserverGuard> m_observers;
    // Cross-thread observers reach the view only while it lives.
    std::shared_ptr<QPointer<OLToolbarViewController>> m_self;
};
