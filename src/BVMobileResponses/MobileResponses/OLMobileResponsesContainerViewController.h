#pragma once

#include "BVMobileResponses/MobileResponses/OLEndMobileResponsesAction.h"
#include "BVMobileResponses/MobileResponses/OLMobileResponsesEndSessionDelegate.h"
#include "BVMobileResponses/MobileResponses/OLPaneViewController.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXActiveSession.h"
#include "platform/OLNotificationCenter.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <any>
#include <atomic>
#include <memory>
#include <vector>

class OLCustomSegue;
class OLMobileResponsesCourseSelectionViewController;
class OLMobileResponsesEndSessionViewController;
class OLMobileResponsesOrphanedSessionsViewController;
class OLMobileResponsesStatusViewController;

// Object: an OLEndMobileResponsesAction; posted by others on the main thread, observed here.
inline const QString kNotificationEndSessionPrompt = QStringLiteral("OLEndSessionPrompt");
inline const QString kNotificationEndSessionZephyl = QStringLiteral("OLNotificationEndSessionZephyl");
inline const QString kNotificationEndSessionCancelled = QStringLiteral("OLNotificationEndSessionCancelled");
inline const QString kNotificationNoOrphanedSessionsFound = QStringLiteral("OLNotificationNoOrphanedSessionsFound");

// Segue identifiers of the session window.
inline const QString kSegueShowCourseSelection = QStringLiteral("showCourseSelection");
inline const QString kSegueShowStatus = QStringLiteral("showStatus");
inline const QString kSegueShowEndSession = QStringLiteral("showEndSession");
inline const QString kSegueShowOrphanedSessions = QStringLiteral("showOrphanedSessions");

// The content of the session window: shows the course selection, status or
// end-session pane in its container view, offers orphaned sessions in a sheet,
// ends the running session on "OLEndSessionPrompt" and carries out the follow-up
// action once the session has ended.
class OLMobileResponsesContainerViewController : public OLPaneViewController {
    Q_OBJECT
public:
    explicit OLMobileResponsesContainerViewController(QWidget *parent = nullptr);
    ~OLMobileResponsesContainerViewController() override;

    QWidget *containerView() const { return m_containerView; }
    bool showStatusOnConnect() const { return m_showStatusOnConnect; }
    void setShowStatusOnConnect(bool show) { m_showStatusOnConnect = show; }
    OLMobileResponsesCourseSelectionViewController *courseSelectionViewController() const;
    OLMobileResponsesStatusViewController *statusViewController() const;
    OLMobileResponsesEndSessionViewController *endSessionViewController() const;
    OLEndMobileResponsesAction endMobileResponsesAction() const { return m_endMobileResponsesAction; }
    void setEndMobileResponsesAction(OLEndMobileResponsesAction action) { m_endMobileResponsesAction = action; }
    // The orphaned-sessions sheet while it shows, else null.
    OLMobileResponsesOrphanedSessionsViewController *orphanedSessionsViewController() const;
    // True while the end-session pane runs modally for a prompt.
    bool isRunningEndSessionModal() const { return m_runningModal; }

    virtual void notificationCallback(const OLNotification &notification);
    virtual void checkForOrphanedSessions();
    virtual void showStatus();
    virtual void showEndSession();
    virtual void endedSession(OLMobileResponsesEndSessionViewController *inController);
    virtual void endSessionControllerClosed(OLMobileResponsesEndSessionViewController *controller);
    virtual void handleSessionEnded();

    // Creates the segue's destination, prepares it and presents it (embedded, or as
    // a sheet for the orphaned sessions). Main thread.
    void performSegue(const QString &identifier, const std::any &sender = {});
    virtual void prepare(OLCustomSegue &segue, const std::any &sender);

protected:
    void viewDidLoad() override;
    void viewDidAppear() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class DelegateAdapter;

    void embed(QWidget *pane);
    void presentOrphanedSessions(OLMobileResponsesOrphanedSessionsViewController *pane);
    void releasePane(QWidget *pane);
    void stopModalRun();
    bool hasWindow() const;

    QWidget *m_containerView = nullptr;
    std::atomic<bool> m_showStatusOnConnect{true};
    QPointer<OLMobileResponsesCourseSelectionViewController> m_courseSelectionViewController;
    QPointer<OLMobileResponsesStatusViewController> m_statusViewController;
    QPointer<OLMobileResponsesEndSessionViewController> m_endSessionViewController;
    QPointer<OLMobileResponsesOrphanedSessionsViewController> m_orphanedSessionsViewController;
    OLEndMobileResponsesAction m_endMobileResponsesAction = OLEndMobileResponsesAction::normal;
    std::shared_ptr<DelegateAdapter> m_delegateAdapter;
    std::vector<OLObserverGuard> m_observers;
    QPointer<QWidget> m_watchedWindow;
    bool m_runningModal = false;
};
