#pragma once

#include "DataObjects/Polling/OLSlideInfo.h"
#include "Redoziv/OLCustomQuestionDelegate.h"

#include "BVPolling/Polling/OLResponseCounter.h"
#include "BVSettings/Settings/DataObjects/OLCustomQuestion.h"
#include "platform/OLError.h"
#include "platform/OLNotificationCenter.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

class OLButton;
class OLConnectionInfoViewController;
class OLCountdownViewController;
class OLResultNavigationViewController;
class OLCustomQuestionWindowController;
class OLFloatingWindow;
class OLPowerPointPollingSession;
class OLPowerPointProxy;
class OLQueue;
class QAction;
class QLabel;
class QMenu;
class QWidget;

// The bar shown over a running slide show: it follows the shown slide (shown on question
// slides, hidden on others), opens and closes polls by click, by itself and by the
// presenter remote, counts responses, carries the countdown, connection information and
// result paging, adds custom questions on the fly, and sends a picture of other slides to
// the participants.
//
// Notifications arrive on their posting threads; every control changes on the main
// thread. The session's and PowerPoint's work that a click starts (macros wait for the
// script runner, a close draws the results) runs on a serial queue of the bar, never on
// the main thread. Hold it in a std::shared_ptr: the custom-question window holds it
// weakly as its delegate.
class OLRedozivViewController : public QObject,
                                public OLCustomQuestionDelegate,
                                public std::enable_shared_from_this<OLRedozivViewController> {
    Q_OBJECT
public:
    // Without arguments: the application's polling session and PowerPoint proxy.
    explicit OLRedozivViewController(std::shared_ptr<OLPowerPointPollingSession> session = {},
                                     std::shared_ptr<OLPowerPointProxy> proxy = {});
    ~OLRedozivViewController() override;

    QWidget *view() const { return m_view.get(); }
    // The floating window the view sits in, once the window controller has put it there.
    OLFloatingWindow *window() const;

    // Outlets.
    QMenu *addSlideMenu() const { return m_addSlideMenu; }
    QAction *customMenuItem() const { return m_customMenuItem; }
    QAction *recentMenuItem() const { return m_recentMenuItem; }
    OLButton *expandCollapseButton() const { return m_expandCollapseButton; }
    OLButton *pollingButton() const { return m_pollingButton; }
    QWidget *collapsableView() const { return m_collapsableView; }
    int collapsableViewWidthConstraint() const { return m_collapsableViewWidth; }
    OLButton *mobileResponsesButton() const { return m_mobileResponsesButton; }
    OLButton *repollButton() const { return m_repollButton; }
    OLButton *addSlideButton() const { return m_addSlideButton; }
    OLButton *connectionInfoButton() const { return m_connectionInfoButton; }
    OLButton *countdownTimerButton() const { return m_countdownTimerButton; }
    QLabel *responseCountLabel() const { return m_responseCountLabel; }
    QLabel *pollingStatusLabel() const { return m_pollingStatusLabel; }
    QWidget *connectionInfoView() const { return m_connectionInfoView; }
    QWidget *countdownView() const { return m_countdownView; }
    // An empty container with a layout: the result paging view goes in it.
    QWidget *resultsNavigationView() const { return m_resultsNavigationView; }
    OLCountdownViewController *countdownViewController() const { return m_countdownViewController; }
    OLConnectionInfoViewController *connectionInfoViewController() const { return m_connectionInfoViewController; }
    OLResultNavigationViewController *resultNavigationViewController() const { return m_resultNavigationViewController.get(); }
    OLCustomQuestionWindowController *customQuestionWindowController() const { return m_customQuestionWindowController.get(); }
    int expandedCollapsableViewWidth() const { return m_expandedCollapsableViewWidth; }
    std::optional<QList<OLCustomQuestionPtr>> customQuestions() const { return m_customQuestions; }

    bool isCollapsed() const;
    // The response counter (one per bar).
    bool pollingTimerRunning() const { return m_counter.isRunning(); }
    int pollingTimersStarted() const { return m_counter.started(); }
    OLResponseCounter::Statistics counterStatistics() const { return m_counter.statistics(); }
    // The serial queue of the PowerPoint and session work that the bar's controls start.
    std::shared_ptr<OLQueue> workQueue() const { return m_workQueue; }

    // The view's life cycle; the window controller and the slide reports send them.
    void viewWillAppear();
    void viewWillDisappear();
    // Shows or hides the bar's window, with the appear and disappear steps.
    void setWindowVisible(bool visible);

    // Any thread.
    void notificationCallback(const OLNotification &notification);
    void showResultsNavigationView();
    void openPolling(const OLSlideInfo &slideInfo, bool displayErrorOnFailure);
    void updateCountdownTimerButtonState(const OLSlideInfo &slideInfo);

    // Main thread.
    void openInfoSlidePolling();
    void buttonClicked(QObject *sender);
    void menuItemClicked(QAction *sender);
    void togglePolling(bool displayErrorOnFailure);
    void startPollingTimer();
    void showAddCustomQuestion();
    void expandCollapseRedoziv();
    void insertCustomQuestion(const std::shared_ptr<OLQuestion> &question);
    void updateRecentCustomQuestionMenu();
    void addCustomQuestion(const OLCustomQuestionPtr &customQuestion);
    void addCountdownTimer();

    // The custom-question window's delegate (main thread).
    void customQuestionInserted(const std::shared_ptr<OLQuestion> &question,
                                OLCustomQuestionWindowController *controller) override;
    void customQuestionWindowCancelled(OLCustomQuestionWindowController *controller) override;

    // The failure alert of an open, chosen from its error: "" for none.
    static QString openFailureMessage(const std::optional<OLError> &error, bool displayErrorOnFailure);

signals:
    // The mobile-response button: whoever shows the session window answers it.
    void mobileResponsesRequested();

public:
    // Sizes of the bar, in points.
    static constexpr int kBarHeight = 44;
    static constexpr int kPanelHeight = 34;
    static constexpr double kInfoSlideDelay = 0.5;
    static constexpr double kAutomaticOpenDelay = 1.5;
    // How long a click waits for PowerPoint's answer naming the slide to open.
    static constexpr double kOpenEchoTimeout = 10.0;

private:
    void buildView();
    void slideReported(const OLSlideInfo &slideInfo);
    void presenterCommand(const OLNotification &notification);
    void pollingOpenedStep();
    void pollingClosedStep();
    // The status label alone: the service has closed the poll.
    void showPollingClosedStatus();
    void setPollingButtonsEnabled(bool enabled);
    // Opens polling on the slide's question from the calling thread (never the main one):
    // the bar is reached only through the main queue.
    static void openPollingWork(const std::shared_ptr<OLPowerPointPollingSession> &session,
                                const QPointer<OLRedozivViewController> &self, const OLSlideInfo &slideInfo,
                                bool displayErrorOnFailure);
    // The window's height follows the panes shown under the bar.
    void updateWindowHeight();
    void setPanelVisible(QWidget *panel, bool visible);
    void releaseCustomQuestionWindow();
    // Runs fn on the main thread while the bar is there.
    void onMain(std::function<void(OLRedozivViewController *)> fn) const;

    std::shared_ptr<OLPowerPointPollingSession> m_session;
    std::shared_ptr<OLPowerPointProxy> m_proxy;
    std::shared_ptr<OLQueue> m_workQueue;
    QPointer<OLRedozivViewController> m_self;
    // Counts the requests for the slide that opens polling; an echo or a newer request
    // makes an older one's time-out void.
    std::shared_ptr<std::atomic<int>> m_openEcho = std::make_shared<std::atomic<int>>(0);
    std::unique_ptr<QWidget> m_view;

    QMenu *m_addSlideMenu = nullptr;
    QAction *m_customMenuItem = nullptr;
    QAction *m_recentMenuItem = nullptr;
    QMenu *m_recentMenu = nullptr;
    OLButton *m_expandCollapseButton = nullptr;
    OLButton *m_pollingButton = nullptr;
    QWidget *m_collapsableView = nullptr;
    int m_collapsableViewWidth = 0;
    OLButton *m_mobileResponsesButton = nullptr;
    OLButton *m_repollButton = nullptr;
    OLButton *m_addSlideButton = nullptr;
    OLButton *m_connectionInfoButton = nullptr;
    OLButton *m_countdownTimerButton = nullptr;
    QLabel *m_responseCountLabel = nullptr;
    QLabel *m_pollingStatusLabel = nullptr;
    QWidget *m_connectionInfoView = nullptr;
    QWidget *m_countdownView = nullptr;
    QWidget *m_resultsNavigationView = nullptr;
    QWidget *m_notAnsweringView = nullptr;
    OLCountdownViewController *m_countdownViewController = nullptr;
    OLConnectionInfoViewController *m_connectionInfoViewController = nullptr;
    std::unique_ptr<OLResultNavigationViewController> m_resultNavigationViewController;
    QPointer<QWidget> m_mobileResponsesWindowController;
    std::shared_ptr<OLCustomQuestionWindowController> m_customQuestionWindowController;
    int m_expandedCollapsableViewWidth = 0;
    std::optional<QList<OLCustomQuestionPtr>> m_customQuestions;

    OLResponseCounter m_counter;
    // Counts slide-show reports, so a delayed step of an earlier slide never acts on a later one.
    std::atomic<quint64> m_slideReports{0};
    // Whether the bar should be on the screen (a capture may have it off for a moment).
    bool m_windowWanted = false;
    std::vector<OLObserverGuard> m_observers;
};
