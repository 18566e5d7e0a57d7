#pragma once

#include "BVPolling/Polling/OLResponseCounter.h"
#include "Zephyl/OLZephylChartPane.h"
#include "Zephyl/OLZephylPlacement.h"
#include "platform/OLNotificationCenter.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class OLButton;
class OLCustomView;
class OLOverflowMenuController;
class OLQuestion;
class OLQuestionMenuController;
class OLRedozivFooterViewController;
class OLSessionInformationViewController;
class OLSettingsWindowController;
class OLZephylPollingSession;
class QLabel;
class QMenu;
class QParallelAnimationGroup;
class QVBoxLayout;

// The Zephyl bar's content: opens and closes polls on generated questions, counts the
// responses, shows the chart pane, the session strip and the footer, places and sizes
// its floating window, and leaves Zephyl mode. Main thread, except where noted.
class OLZephylViewController : public QWidget {
    Q_OBJECT
public:
    explicit OLZephylViewController(QWidget *parent = nullptr, std::shared_ptr<OLZephylPollingSession> session = nullptr);
    ~OLZephylViewController() override;

    // The chart pane of bars made from now on (none: no content container).
    static void setChartPaneFactory(OLZephylChartPaneFactory factory);

    // Outlets.
    QWidget *containerView() const { return m_containerView; }
    QWidget *expandedView() const { return m_expandedView; }
    QWidget *collapsedView() const { return m_collapsedView; }
    OLCustomView *expandedLogoView() const { return m_expandedLogoView; }
    OLCustomView *collapsedLogoView() const { return m_collapsedLogoView; }
    OLButton *expandButton() const { return m_expandButton; }
    OLButton *pollingButton() const { return m_pollingButton; }
    OLButton *collapsedPollingButton() const { return m_collapsedPollingButton; }
    OLButton *dropDownButton() const { return m_dropDownButton; }
    OLButton *chartButton() const { return m_chartButton; }
    OLButton *collapseButton() const { return m_collapseButton; }
    OLButton *overflowButton() const { return m_overflowButton; }
    OLButton *exitButton() const { return m_exitButton; }
    OLCustomView *responsesView() const { return m_responsesView; }
    OLCustomView *collapsedResponsesView() const { return m_collapsedResponsesView; }
    QLabel *responsesLabel() const { return m_responsesLabel; }
    QLabel *responseCountLabel() const { return m_responseCountLabel; }
    QLabel *collapsedResponseCountLabel() const { return m_collapsedResponseCountLabel; }
    QWidget *redozivContentView() const { return m_redozivContentView; }
    QWidget *redozivSessionInfoView() const { return m_redozivSessionInfoView; }
    QWidget *redozivFooterView() const { return m_redozivFooterView; }
    int sessionInfoHeightConstraint() const { return m_sessionInfoHeight; }
    int footerHeightConstraint() const { return m_footerHeight; }
    QMenu *questionMenu() const;
    QMenu *overflowMenu() const;
    OLQuestionMenuController *questionMenuController() const { return m_questionMenuController; }
    OLOverflowMenuController *overflowMenuController() const { return m_overflowMenuController; }
    OLZephylChartPane *redozivContentContainerViewController() const { return m_contentContainer; }
    OLRedozivFooterViewController *footerViewController() const { return m_footerViewController; }
    OLSessionInformationViewController *sessionInfoViewController() const { return m_sessionInfoViewController; }
    OLSettingsWindowController *settingsWindowController() const { return m_settingsWindowController.get(); }
    QImage openPollingImage() const { return m_openPollingImage; }
    QImage closePollingImage() const { return m_closePollingImage; }

    // State flags.
    bool movedX() const { return m_movedX; }
    bool chartVisible() const { return m_chartVisible->load(); }
    bool sessionInfoVisible() const { return m_sessionInfoVisible; }
    bool sessionInfoVisibleBeforeCollapse() const { return m_sessionInfoVisibleBeforeCollapse; }
    bool footerVisible() const { return m_footerVisible; }
    bool collapsed() const;
    // Whether the response counter runs (the timer field is set).
    bool pollingTimerRunning() const;
    // Response counters started by this bar, for checks.
    int pollingTimersStarted() const { return m_counter->started(); }
    // The current counter's pace: ticks so far and the longest gap between two, in ms.
    using CounterStatistics = OLResponseCounter::Statistics;
    CounterStatistics counterStatistics() const { return m_counter->statistics(); }

    // The bar's window: the top-level window the view sits in, or null.
    QWidget *barWindow() const;

    // Button dispatch and the bar's operations.
    void buttonClicked(OLButton *sender);
    void togglePolling();
    void openPollingForQuestion(const std::shared_ptr<OLQuestion> &question);
    void addHotspotQuestion();
    void pollQuestion(const std::shared_ptr<OLQuestion> &question);
    void startPollingTimer();
    void notificationCallback(const OLNotification &notification);
    void exitZephyl();
    void displayError(const QString &message);
    void clikraExited();
    void mobileResponsesConnectionError();
    void showClickerDisconnectedAlert();

    // Layout and placement.
    void viewWillAppear();
    void viewWillDisappear();
    void windowDidMove();
    QRect windowWillPositionSheet(const QRect &rect) const;
    using AdditionalAnimations = std::function<void(QParallelAnimationGroup &group)>;
    void resizeWindow(int width, int height, bool animated, const AdditionalAnimations &additionalAnimations = {});
    void setWindowSize();
    void updateChartVisibility(bool visible);
    void updateChart();
    void updateFooterVisibility();
    void collapse();
    void expand();
    bool isAnimating() const;

    // Overflow-menu operations.
    void countdownTimerClicked();
    void anonymousClicked();
    void sessionInformationClicked();
    void settingsClicked();

    // The window's way in and out: show with placement, hide with the saved position.
    void showBarWindow();
    void orderOutBarWindow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Delegate;
    void buildExpandedView();
    void buildCollapsedView();
    void setButtonsEnabled(bool enabled);
    void pollingOpenedStep();
    void pollingClosedStep();
    void openCompleted(bool success, bool chartVisibleThen, const std::shared_ptr<OLQuestion> &question);
    void addAndOpen(const std::shared_ptr<OLQuestion> &question);
    void setSessionInfoHeight(int height);
    void setFooterHeight(int height);
    void roundBottomCorners(bool round);
    void stopPollingTimer();
    OLZephylPlacement::State layoutState() const;
    void postToMain(std::function<void()> fn);

    // An open that waits for a capture or an upload first. It goes ahead only while it is
    // the bar's latest request and the hosted session it was asked for is still the live
    // one; any thread may ask.
    struct DeferredOpen {
        std::shared_ptr<std::atomic<quint64>> latest;
        quint64 request = 0;
        std::optional<QString> sessionId;
        bool stillWanted() const;
    };
    DeferredOpen deferOpen();
    // A deferred open that is no longer wanted: the buttons come back, nothing opens.
    void dropDeferredOpen(const QString &what);

    std::shared_ptr<OLZephylPollingSession> m_session;
    QPointer<OLZephylViewController> m_self;

    QVBoxLayout *m_layout = nullptr;
    QWidget *m_containerView = nullptr;
    QWidget *m_expandedView = nullptr;
    QWidget *m_collapsedView = nullptr;
    OLCustomView *m_expandedLogoView = nullptr;
    OLCustomView *m_collapsedLogoView = nullptr;
    OLButton *m_expandButton = nullptr;
    OLButton *m_pollingButton = nullptr;
    OLButton *m_collapsedPollingButton = nullptr;
    OLButton *m_dropDownButton = nullptr;
    OLButton *m_chartButton = nullptr;
    OLButton *m_collapseButton = nullptr;
    OLButton *m_overflowButton = nullptr;
    OLButton *m_exitButton = nullptr;
    OLCustomView *m_responsesView = nullptr;
    OLCustomView *m_collapsedResponsesView = nullptr;
    QLabel *m_responsesLabel = nullptr;
    QLabel *m_responseCountLabel = nullptr;
    QLabel *m_collapsedResponseCountLabel = nullptr;
    QWidget *m_redozivContentView = nullptr;
    QWidget *m_redozivSessionInfoView = nullptr;
    QWidget *m_redozivFooterView = nullptr;
    int m_sessionInfoHeight = OLZephylPlacement::kStripHeight;
    int m_footerHeight = OLZephylPlacement::kStripHeight;
    OLQuestionMenuController *m_questionMenuController = nullptr;
    OLOverflowMenuController *m_overflowMenuController = nullptr;

    // The response counter: one per bar; a new one replaces the old.
    std::unique_ptr<OLResponseCounter> m_counter;

    bool m_movedX = false;
    // Counts open requests; leaving Zephyl counts too, so that no deferred open survives it.
    // Shared with deferred opens that may outlive the controller.
    std::shared_ptr<std::atomic<quint64>> m_openRequests = std::make_shared<std::atomic<quint64>>(0);
    // Shared with open completions that may outlive the controller.
    std::shared_ptr<std::atomic<bool>> m_chartVisible = std::make_shared<std::atomic<bool>>(false);
    bool m_sessionInfoVisible = true;
    bool m_sessionInfoVisibleBeforeCollapse = false;
    bool m_footerVisible = false;
    OLZephylChartPane *m_contentContainer = nullptr;
    OLRedozivFooterViewController *m_footerViewController = nullptr;
    OLSessionInformationViewController *m_sessionInfoViewController = nullptr;
    std::unique_ptr<OLSettingsWindowController> m_settingsWindowController;
    QImage m_openPollingImage;
    QImage m_closePollingImage;

    QPointer<QParallelAnimationGroup> m_animation;
    bool m_movingWindow = false;
    std::shared_ptr<Delegate> m_delegate;
    std::vector<OLObserverGuard> m_observers;
};
