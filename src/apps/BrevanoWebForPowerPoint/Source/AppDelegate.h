#pragma once

#include "BVUI/UI/Windows/OLStoryboard.h"
#include "BVWebService/WebServices/Updates/OLServerProduct.h"
#include "platform/OLNotificationCenter.h"

#include <QAction>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class OLMainWindowController;
class OLSoftwareUpdater;
class OLSystemRequirementsWindowController;
class OLTaskPaneWindowController;

// The add-in application's delegate: the fixed start-up order, the reaction to
// sign-in and sign-out, the quit rule while a hosted session runs, the shut-down and
// the three menu items. One per process; main thread unless a function says otherwise.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    enum class TerminateReply { terminateCancel, terminateNow };

    AppDelegate();
    ~AppDelegate() override;

    static AppDelegate *shared();

    void setMenuItems(QAction *about, QAction *help, QAction *preferences);
    QAction *aboutMenuItem() const { return m_aboutMenuItem; }
    QAction *helpMenuItem() const { return m_helpMenuItem; }
    QAction *preferencesMenuItem() const { return m_preferencesMenuItem; }
    OLMainWindowController *mainWindowController() const { return m_mainWindowController.get(); }
    QObject *updateWindowController() const { return m_updateWindowController.get(); }
    OLSystemRequirementsWindowController *systemRequirementsWindowController() const
    {
        return m_systemRequirementsWindowController.get();
    }

    void applicationDidFinishLaunching();
    TerminateReply applicationShouldTerminate();
    void applicationWillTerminate();
    // Another copy was started: the window the presenter works in comes to the front
    // (the toolbar, or the Redoziv during a show). Each time is counted on the window's
    // property "broughtForwardCount".
    void bringWindowForward();
    void applicationDidBecomeActive();
    void applicationDidResignActive();
    void menuClicked(QObject *sender);
    // Places PowerPoint's front document window below the toolbar window.
    void layoutPresentationWindow();
    void showUpdateAvailable(const OLServerProductPtr &availableUpdate);

    // The configuration key of the add-in application's crash-report DSN (empty: off).
    static inline const QString kAddInCrashReportDsnKey = QStringLiteral("addInCrashReportDsn");

private:
    // PowerPoint's window placed once its launch has ended (main thread).
    void placePresentationWindow(bool launched);
    // Analytics, the sign-in observers and region set-up with the automatic sign-in (main thread).
    void startAnalyticsAndSignIn();
    // Posting thread.
    void notificationCallback(const OLNotification &notification);
    void completeSignIn(bool originalSupportsClickers);

    QPointer<QAction> m_preferencesMenuItem;
    QPointer<QAction> m_helpMenuItem;
    QPointer<QAction> m_aboutMenuItem;
    OLStoryboard m_storyboard;
    std::unique_ptr<OLMainWindowController> m_mainWindowController;
    std::unique_ptr<OLTaskPaneWindowController> m_taskPaneWindowController;
    std::unique_ptr<QObject> m_updateWindowController;
    std::unique_ptr<OLSystemRequirementsWindowController> m_systemRequirementsWindowController;
    std::shared_ptr<OLSoftwareUpdater> m_softwareUpdater;
    OLStoryboard m_updateStoryboard;
    std::vector<OLObserverGuard> m_observers;
    // Past the PowerPoint check: the messenger and analytics run.
    bool m_running = false;
    bool m_analyticsLogging = false;
    // Reaches this delegate from other threads only while it lives.
    std::shared_ptr<AppDelegate *> m_self;
};

inline const QString kNotificationApplicationDidBecomeActive = QStringLiteral("OLApplicationDidBecomeActive");
inline const QString kNotificationApplicationDidResignActive = QStringLiteral("OLApplicationDidResignActive");
