/*
 * Runs the bar and ties PowerPoint's slide reports, the polling session and the presenter's input
 * together. Notifications are handled on the posting thread, and their widget changes hop to the
 * main queue. Opening a question's poll goes through togglePolling or the add-in's answer to it,
 * and both end in openPollingWork on a background thread. The polling button goes off with the
 * request and comes back with the opened or closed notification, a failure or a time-out. Slide
 * reports are numbered, so a delayed step can tell that the show has moved on.
 */
#include "Redoziv/OLRedozivViewController.h"

#include "Redoziv/OLResultNavigationViewController.h"

#include "Polling/OLPowerPointPollingSession.h"
#include "PowerPointSetup/OLPowerPointNotifications.h"
#include "PowerPointSetup/OLPowerPointProxy.h"
#include "Redoziv/OLConnectionInfoViewController.h"
#include "Redoziv/OLCountdownViewController.h"
#include "Redoziv/OLCustomQuestionWindowController.h"
#include "Redoziv/OLRedozivImages.h"
#include "Redoziv/OLRedozivPlacement.h"
#include "UI/OLFloatingWindow.h"
#include "UI/OLRedozivPanelView.h"

#include "BVAlert/Alerts/OLAlertHandler.h"
#include "BVDataObjects/Other/OLScreenshotGenerator.h"
#include "BVAnalytics/Analytics/OLAnalyticsReporter.h"
#include "BVClikra/Clikra/Messages/Stagekey/OLCKPresenterMessage.h"
#include "BVClikra/Clikra/OLClikraNotifications.h"
#include "BVDataObjects/DataObjects/Answers/OLAnswer.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotImage.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotQuestion.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLImageValidator.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLNumericResponseQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLShortAnswerQuestion.h"
#include "BVDataObjects/DataObjects/Results/OLResults.h"
#include "BVDataObjects/Extensions/OLColor.h"
#include "BVDataObjects/Extensions/OLString.h"
#include "BVDataObjects/Logger/OLLogger.h"
#include "BVDataObjects/Utilities/OLGlobalPaths.h"
#include "BVDataObjects/Utilities/OLModuleConstants.h"
#include "BVSettings/Settings/DataObjects/OLSoftwareSettings.h"
#include "BVSettings/Settings/DataObjects/OLSystemSettings.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "BVUI/UI/Buttons/OLImageThemeButtonCell.h"
#include "BVUI/UI/Views/OLPlainText.h"
#include "BVUI/UI/Windows/OLWindowSharing.h"
#include "BVWebService/WebServices/ContentServer/OLContentServerWebService.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXBadRequestErrors.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "BVWebService/WebServices/OLBaseAPIWebService.h"
#include "BVWebService/WebServices/OLJsonRecord.h"
#include "platform/OLLocalizedString.h"
#include "platform/OLQueue.h"

#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QVBoxLayout>

namespace {

const QString kComponent = QStringLiteral("OLRedozivViewController");
// This name and the next are sent along with a request to the add-in and come back in the slide
// info's action, which is how slideReported tells an answer from a slide event.
const QString kOpenPollingAction = QStringLiteral("OLSlideActionOpenPolling");
const QString kAddCountdownTimerAction = QStringLiteral("OLSlideActionAddCountdownTimer");
const QString kReloadResultsNavigation = QStringLiteral("OLReloadResultsNavigation");

// Widths of the bar's parts, in points.
constexpr int kExpandCollapseWidth = 28;
constexpr int kToolButtonSide = 34;
constexpr int kPollingButtonWidth = 44;
constexpr int kStatusWidth = 104;
constexpr int kConnectionPanelHeight = 44;
// The platform's system red, as the closed state shows it.
const QColor kSystemRed(255, 59, 48);

void logError(const QString &message)
{
    if (auto logger = OLLogger::sharedLogger())
        logger->logMessage(message, kComponent, OLLogLevel::error);
}

// Null when there is no settings controller; the callers test the result and fall back to a
// default or do nothing.
std::shared_ptr<OLSoftwareSettings> softwareSettings()
{
    auto controller = OLSettingsController::sharedInstance();
    return controller ? controller->softwareSettings() : nullptr;
}

void saveToServer()
{
    if (auto controller = OLSettingsController::sharedInstance())
        controller->saveToServer();
}

// Slides on which slideReported asks for a picture and not for a question's poll. An unknown type
// counts among them.
bool isInformationSlide(OLSlideType type)
{
    return type == OLSlideType::powerPoint || type == OLSlideType::unknown || type == OLSlideType::multiChoiceResultSlide;
}

QImage barImage(const QString &name) { return OLRedozivImages::image(name, OLColor::customGray4()); }

// The button shows only a picture, so the tool tip doubles as the accessible name for screen
// readers.
OLButton *makeImageButton(const QString &image, const QString &name, const QString &toolTip, QWidget *parent, int width,
                          int height)
{
    auto cell = std::make_shared<OLImageThemeButtonCell>(barImage(image));
    cell->setFillColor(OLColor::customViewBackground());
    cell->setHoverColor(OLColor::customGray1());
    auto *button = new OLButton(cell, parent);
    button->setObjectName(name);
    button->setFixedSize(width, height);
    button->setFlat(true);
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    return button;
}

// Changes picture, tool tip and accessible name together, as the same button means something else
// after a change of state. update() then asks for the repaint.
void setButtonImage(OLButton *button, const QString &image, const QString &toolTip)
{
    if (auto cell = button->cell())
        cell->setImage(barImage(image));
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    button->update();
}

QLabel *makeLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    // Plain text keeps Qt from guessing at markup, so a text that looks like HTML is shown as it
    // is.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A pane under the bar: the grey strip on top, its content below.
QWidget *makePanel(const QString &name, int height, QWidget *content, QWidget *parent)
{
    auto *panel = new OLRedozivPanelView(parent);
    panel->setObjectName(name);
    // The fixed height also sets the minimum height, which updateWindowHeight reads back when it
    // adds up the visible panes.
    panel->setFixedHeight(height);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, OLRedozivPanelView::kStripHeight, 0, 0);
    layout->setSpacing(0);
    // Adding the content to the layout makes the panel its parent. The view controllers created
    // without a parent in buildView get their owner this way.
    if (content)
        layout->addWidget(content);
    return panel;
}

} // namespace

OLRedozivViewController::OLRedozivViewController(std::shared_ptr<OLPowerPointPollingSession> session,
                                                 std::shared_ptr<OLPowerPointProxy> proxy)
    : m_session(session ? std::move(session) : OLPowerPointPollingSession::sharedSession()),
      m_proxy(proxy ? std::move(proxy) : OLPowerPointProxy::sharedProxy()),
      m_workQueue(OLQueue::serial(QStringLiteral("Redoziv PowerPoint work"))), m_self(this),
      m_view(std::make_unique<QWidget>()),
      m_counter(
          QStringLiteral("Redoziv response counter"),
          [session = m_session] { return session->responseCountForCurrentlyPolledQuestion(); },
          [self = QPointer<OLRedozivViewController>(this)](qint64 count) {
              if (self)
                  self->m_responseCountLabel->setText(QString::number(count));
          })
{
    // Has to come first: the steps below and the observers use the widgets without testing for
    // null.
    buildView();

    // View loaded.
    m_countdownView->hide();
    m_resultsNavigationView->hide();
    m_connectionInfoView->hide();
    // Keeps the full width while the bar is certainly expanded. isCollapsed compares the current
    // width with this one, and expanding restores it.
    m_expandedCollapsableViewWidth = m_collapsableViewWidth;
    updateRecentCustomQuestionMenu();
    // Puts the buttons and the status text into the closed state, the same way a closed poll does
    // later.
    pollingClosedStep();

    // Observers run on the posting thread; the destructor removes them (waiting for a
    // delivery under way) before anything they touch goes.
    auto &center = OLNotificationCenter::defaultCenter();
    for (const QString &name :
         {kNotificationSlideInfo, kNotificationPollingOpened, kNotificationPollingClosed, kNotificationShowResultNavigation,
          kNotificationCountdownAdded, kNotificationStagekeyMessage, kNotificationPowerPointEndPolling,
          kNotificationSendResultsScreenShot, kNotificationPollingStopped, OLPowerPointProxy::kNotAnsweringNotification,
          kScreenCaptureStatusChangedNotification})
        m_observers.emplace_back(center.addObserver(name, [this](const OLNotification &n) { notificationCallback(n); }));
    // The slide pictures need the screen: a desktop that cannot give it is known up front.
    if (auto settings = softwareSettings(); settings && settings->sendNonPollingSlides())
        OLScreenshotGenerator::checkAvailability();
}

OLRedozivViewController::~OLRedozivViewController()
{
    // The observers go before the counter stops, as an opened notification arriving in between
    // would start it again.
    m_observers.clear();
    m_counter.stop();
    // A question window that is still open loses its delegate, so its closing reports to nobody.
    if (m_customQuestionWindowController)
        m_customQuestionWindowController->setDelegate({});
}

void OLRedozivViewController::buildView()
{
    QWidget *view = m_view.get();
    view->setObjectName(QStringLiteral("OLRedozivViewController"));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new QWidget(view);
    bar->setObjectName(QStringLiteral("barView"));
    bar->setFixedHeight(kBarHeight);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 4, 0);
    row->setSpacing(0);

    m_expandCollapseButton =
        makeImageButton(QStringLiteral("collapse_redoziv"), QStringLiteral("expandCollapseButton"),
                        OLLocalizedString("Collapse redoziv", "minimize redoziv tool tip"), bar, kExpandCollapseWidth, kBarHeight);
    row->addWidget(m_expandCollapseButton);

    // Holds the five tools that disappear on collapse. The arrow, the polling button and the
    // status stay outside it and remain in reach.
    m_collapsableView = new QWidget(bar);
    m_collapsableView->setObjectName(QStringLiteral("collapsableView"));
    auto *tools = new QHBoxLayout(m_collapsableView);
    tools->setContentsMargins(4, 0, 4, 0);
    tools->setSpacing(2);
    auto tool = [&](const QString &image, const QString &name, const QString &toolTip) {
        auto *button = makeImageButton(image, name, toolTip, m_collapsableView, kToolButtonSide, kToolButtonSide);
        tools->addWidget(button, 0, Qt::AlignVCenter);
        return button;
    };
    m_repollButton = tool(QStringLiteral("repoll"), QStringLiteral("repollButton"),
                          OLLocalizedString("Poll this slide again", "repoll button tool tip"));
    m_countdownTimerButton = tool(QStringLiteral("countdown_timer"), QStringLiteral("countdownTimerButton"),
                                  OLLocalizedString("Add a countdown timer", "countdown timer button tool tip"));
    m_addSlideButton = tool(QStringLiteral("add_slide"), QStringLiteral("addSlideButton"),
                            OLLocalizedString("Add a question slide", "add slide button tool tip"));
    m_connectionInfoButton = tool(QStringLiteral("connection_info"), QStringLiteral("connectionInfoButton"),
                                  OLLocalizedString("Show connection information", "connection information button tool tip"));
    m_mobileResponsesButton = tool(QStringLiteral("mobile_responses"), QStringLiteral("mobileResponsesButton"),
                                   OLLocalizedString("Mobile responses session", "mobile responses button tool tip"));
    // Five buttons of 34, four gaps of 2 and two margins of 4 make 170 + 8 + 8 = 186. The width is
    // fixed, so another tool button or other spacing needs this sum changed too.
    m_collapsableViewWidth = 5 * kToolButtonSide + 4 * 2 + 2 * 4;
    m_collapsableView->setFixedWidth(m_collapsableViewWidth);
    row->addWidget(m_collapsableView);

    m_pollingButton = makeImageButton(QStringLiteral("play"), QStringLiteral("pollingButton"),
                                      OLLocalizedString("Open polling", "polling button tool tip"), bar, kPollingButtonWidth,
                                      kBarHeight);
    row->addWidget(m_pollingButton);

    auto *status = new QWidget(bar);
    status->setObjectName(QStringLiteral("statusView"));
    status->setFixedWidth(kStatusWidth);
    auto *statusColumn = new QVBoxLayout(status);
    statusColumn->setContentsMargins(6, 3, 0, 3);
    statusColumn->setSpacing(0);
    m_pollingStatusLabel = makeLabel(QStringLiteral("pollingStatusLabel"), status);
    m_responseCountLabel = makeLabel(QStringLiteral("responseCountLabel"), status);
    m_responseCountLabel->setText(QStringLiteral("0"));
    m_responseCountLabel->setToolTip(OLLocalizedString("Responses", "response count tool tip"));
    QFont countFont = m_responseCountLabel->font();
    countFont.setBold(true);
    countFont.setPointSizeF(countFont.pointSizeF() * 1.2);
    m_responseCountLabel->setFont(countFont);
    QPalette countPalette = m_responseCountLabel->palette();
    countPalette.setColor(QPalette::WindowText, OLColor::customTextColor());
    m_responseCountLabel->setPalette(countPalette);
    statusColumn->addWidget(m_pollingStatusLabel);
    statusColumn->addWidget(m_responseCountLabel);
    row->addWidget(status);
    column->addWidget(bar);

    // Created without a parent; makePanel places it in the pane's layout, which gives it one.
    m_connectionInfoViewController = new OLConnectionInfoViewController(m_session);
    m_connectionInfoView =
        makePanel(QStringLiteral("connectionInfoView"), kConnectionPanelHeight, m_connectionInfoViewController, view);
    column->addWidget(m_connectionInfoView);
    m_countdownViewController = new OLCountdownViewController(m_session);
    m_countdownView = makePanel(QStringLiteral("countdownView"), kPanelHeight, m_countdownViewController, view);
    column->addWidget(m_countdownView);
    m_resultNavigationViewController = std::make_unique<OLResultNavigationViewController>(m_session, m_proxy);
    m_resultsNavigationView = makePanel(QStringLiteral("resultsNavigationView"), kPanelHeight,
                                        m_resultNavigationViewController->view(), view);
    column->addWidget(m_resultsNavigationView);
    // While PowerPoint's scripts run out their time the presenter sees why nothing moves.
    auto *notAnswering = makeLabel(QStringLiteral("powerPointNotAnsweringLabel"), nullptr);
    notAnswering->setText(OLLocalizedString("PowerPoint is not answering", "powerpoint not answering label"));
    notAnswering->setAlignment(Qt::AlignCenter);
    QPalette notAnsweringPalette = notAnswering->palette();
    notAnsweringPalette.setColor(QPalette::WindowText, kSystemRed);
    notAnswering->setPalette(notAnsweringPalette);
    m_notAnsweringView = makePanel(QStringLiteral("powerPointNotAnsweringView"), kPanelHeight, notAnswering, view);
    // Read from the proxy once, because a notification posted before the bar existed does not
    // reach it. Later changes come through notificationCallback.
    m_notAnsweringView->setHidden(!OLPowerPointProxy::powerPointNotAnswering());
    column->addWidget(m_notAnsweringView);
    // Takes up spare height below the panes, so the bar and the panes stay packed at the top.
    column->addStretch(1);

    // The add-slide menu: the custom-question window and the recent questions.
    m_addSlideMenu = new QMenu(view);
    m_addSlideMenu->setObjectName(QStringLiteral("addSlideMenu"));
    m_customMenuItem = m_addSlideMenu->addAction(OLLocalizedString("Custom Question...", "add slide menu item"));
    m_recentMenu = new QMenu(OLLocalizedString("Recent Questions", "add slide menu item"), m_addSlideMenu);
    m_recentMenuItem = m_addSlideMenu->addMenu(m_recentMenu);
    connect(m_customMenuItem, &QAction::triggered, this, [this] { menuItemClicked(m_customMenuItem); });

    for (OLButton *b : {m_expandCollapseButton, m_pollingButton, m_repollButton, m_countdownTimerButton, m_addSlideButton,
                        m_connectionInfoButton, m_mobileResponsesButton})
        connect(b, &QPushButton::clicked, this, [this, b] { buttonClicked(b); });
    // 28 + 186 + 44 + 104 and the row's right margin of 4 make a width of 366 for the expanded
    // bar.
    view->resize(kExpandCollapseWidth + m_collapsableViewWidth + kPollingButtonWidth + kStatusWidth + 4, kBarHeight);
}

// QWidget::window() returns the widget itself while it sits in no other window, hence the
// comparison. The result is null until the view is placed in a floating window, and the callers
// have to allow for that.
OLFloatingWindow *OLRedozivViewController::window() const
{
    QWidget *top = m_view->window();
    return top != m_view.get() ? qobject_cast<OLFloatingWindow *>(top) : nullptr;
}

// Collapsing sets the current width to 0 and leaves the remembered one, so a difference between
// the two means collapsed.
bool OLRedozivViewController::isCollapsed() const { return m_collapsableViewWidth != m_expandedCollapsableViewWidth; }

void OLRedozivViewController::onMain(std::function<void(OLRedozivViewController *)> fn) const
{
    // The task gets a copy of the guarded pointer and is dropped quietly when the bar has gone
    // before its turn.
    OLQueue::main()->async([self = m_self, fn = std::move(fn)] {
        if (self)
            fn(self.data());
    });
}

// MARK: Notifications

void OLRedozivViewController::notificationCallback(const OLNotification &notification)
{
    // Runs on whichever thread posted the notification, so the branches that touch widgets pass
    // through onMain or the main queue.
    const QString &name = notification.name;
    if (name == kNotificationSlideInfo) {
        // The pointer form of any_cast gives null for another payload; such a report is ignored
        // and nothing is thrown.
        if (const auto *info = std::any_cast<OLSlideInfo>(&notification.object))
            slideReported(*info);
    } else if (name == kNotificationPollingOpened) {
        // The new poll has no responses yet: the last poll's count must not stand until
        // the first tick (queued ahead of every tick's update).
        onMain([](OLRedozivViewController *bar) { bar->m_responseCountLabel->setText(QStringLiteral("0")); });
        startPollingTimer();
        onMain([](OLRedozivViewController *bar) { bar->pollingOpenedStep(); });
    } else if (name == kNotificationPollingClosed) {
        m_counter.stop();
        onMain([](OLRedozivViewController *bar) { bar->pollingClosedStep(); });
    } else if (name == kNotificationPollingStopped) {
        // Closed on the service: the bar says so now, also while the results still wait
        // for PowerPoint.
        m_counter.stop();
        onMain([](OLRedozivViewController *bar) { bar->showPollingClosedStatus(); });
    } else if (name == OLPowerPointProxy::kNotAnsweringNotification) {
        // The cast by value throws on a wrong type, so it runs only after the pointer cast has
        // confirmed a bool. A notification without one hides the pane.
        const bool notAnswering = std::any_cast<bool>(&notification.object) && std::any_cast<bool>(notification.object);
        onMain([notAnswering](OLRedozivViewController *bar) { bar->setPanelVisible(bar->m_notAnsweringView, notAnswering); });
    } else if (name == kNotificationShowResultNavigation) {
        showResultsNavigationView();
    } else if (name == kNotificationCountdownAdded) {
        onMain([](OLRedozivViewController *bar) { bar->setPanelVisible(bar->m_countdownView, true); });
    } else if (name == kNotificationStagekeyMessage) {
        presenterCommand(notification);
    } else if (name == kNotificationPowerPointEndPolling) {
        m_session->closePolling();
    } else if (name == kNotificationSendResultsScreenShot) {
        OLQueue::after(kInfoSlideDelay, OLQueue::main(), [self = m_self] {
            if (self)
                self->openInfoSlidePolling();
        });
    } else if (name == kScreenCaptureStatusChangedNotification) {
        // Once per run, without holding up the poll that found it out.
        if (notification.userInfo.value(QStringLiteral("tellPresenter")).toBool()) {
            const QString reason = notification.userInfo.value(QStringLiteral("reason")).toString();
            // The task captures the text alone, so the alert appears even when the bar has gone
            // meanwhile.
            OLQueue::main()->async([reason] { OLAlertHandler::showAlert(kAppName, reason); });
        }
    }
}

void OLRedozivViewController::slideReported(const OLSlideInfo &slideInfo)
{
    // Answers to the bar's own requests are dealt with first and return before the numbering
    // below. They do not count as a move to another slide.
    if (slideInfo.action == kOpenPollingAction) {
        ++*m_openEcho; // answered: its time-out no longer applies
        openPolling(slideInfo, true);
        return;
    }
    if (slideInfo.action == kAddCountdownTimerAction) {
        auto settings = softwareSettings();
        // 60 is the fallback when there are no settings to read the countdown time from.
        m_session->addCountdownTimer(slideInfo.guid, settings ? settings->countdownTime() : 60);
        return;
    }
    if (slideInfo.action != OLPowerPointProxy::kPowerPointEventAction)
        return;

    // The delayed steps keep this number and compare it when they run. If this is report 7 and
    // report 8 arrives during the delay, the step finds 8 and gives up.
    const quint64 report = ++m_slideReports;
    if (auto reporter = OLAnalyticsReporter::sharedReporter())
        reporter->logSlidePresented(slideInfo.slideType);
    updateCountdownTimerButtonState(slideInfo);

    if (isInformationSlide(slideInfo.slideType)) {
        // Scheduled rather than slept, and dropped when the show has moved on meanwhile: a
        // later slide's report must not be undone by this one's delayed step.
        OLQueue::after(kInfoSlideDelay, OLQueue::main(), [self = m_self, report] {
            if (!self || self->m_slideReports.load() != report)
                return;
            // The picture is requested before the bar is hidden. Hiding also clears
            // m_windowWanted, which the capture consults at its end, so the bar does not come back
            // after the picture.
            self->openInfoSlidePolling();
            auto settings = softwareSettings();
            if (!settings || !settings->redozivAlwaysVisible())
                self->setWindowVisible(false);
        });
        return;
    }

    // Undoes the hiding by an earlier information slide, also for a slide whose question the
    // session does not know.
    onMain([](OLRedozivViewController *bar) { bar->setWindowVisible(true); });
    const auto question = m_session->question(slideInfo.guid);
    if (!question)
        return;
    // Results already on display mean that the slide has been polled, so no automatic open is
    // scheduled and they stay.
    const auto results = question->displayResults();
    if (!results) {
        // Opens polling on the slide by itself, without an alert when that fails; not
        // when polling opened meanwhile, nor once the show has moved to another slide
        // (an open there would clear that slide's results).
        OLQueue::after(kAutomaticOpenDelay, OLQueue::main(), [self = m_self, session = m_session, report] {
            if (self && self->m_slideReports.load() == report && !session->polling())
                self->togglePolling(false);
        });
        return;
    }
    // Word clouds pass this test too, since they are short-answer questions with a flag.
    const bool ranked = std::dynamic_pointer_cast<OLShortAnswerQuestion>(question)
                        || std::dynamic_pointer_cast<OLNumericResponseQuestion>(question);
    // Paging needs more results than one page holds: 12 results at 5 a page show the pane, exactly
    // 5 do not. Hidden results need no paging either.
    if (ranked && question->maxResultsPerPage() < results->results().size()
        && question->showResults() != OLShowResultsType::hide) {
        showResultsNavigationView();
        return;
    }
    onMain([](OLRedozivViewController *bar) { bar->setPanelVisible(bar->m_resultsNavigationView, false); });
}

void OLRedozivViewController::presenterCommand(const OLNotification &notification)
{
    // The payload is a shared pointer inside the any, so both the cast and the pointer itself are
    // tested.
    const auto *message = std::any_cast<OLCKPresenterMessagePtr>(&notification.object);
    if (!message || !*message)
        return;
    switch ((*message)->messageType()) {
    case OLControlMessageType::presenterStartStop:
        // togglePolling switches buttons and belongs on the main thread, while this runs on the
        // posting one. A failure raises an alert, as it does for a click on the bar.
        onMain([](OLRedozivViewController *bar) { bar->togglePolling(true); });
        break;
    case OLControlMessageType::presenterShowHide:
        m_proxy->showHidePresentation();
        break;
    case OLControlMessageType::presenterForward:
        m_proxy->advanceSlide(true, m_session->polling());
        break;
    case OLControlMessageType::presenterBack:
        m_proxy->advanceSlide(false, false);
        break;
    default:
        break;
    }
}

// MARK: Polling states and the response counter

void OLRedozivViewController::setPollingButtonsEnabled(bool enabled)
{
    // Both buttons start a poll, so they are locked and released together around a request.
    m_pollingButton->setEnabled(enabled);
    m_repollButton->setEnabled(enabled);
}

void OLRedozivViewController::pollingOpenedStep()
{
    // The button comes back as Stop. Repoll and add-slide go off for as long as the poll is open,
    // and pollingClosedStep turns them on again.
    m_pollingButton->setEnabled(true);
    setButtonImage(m_pollingButton, QStringLiteral("stop"), OLLocalizedString("Stop Polling", "polling button tool tip"));
    m_repollButton->setEnabled(false);
    m_addSlideButton->setEnabled(false);
    m_pollingStatusLabel->setText(OLLocalizedString("Polling Open", "polling open label"));
    QPalette palette = m_pollingStatusLabel->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgbF(0, 128.0 / 255.0, 0, 1));
    m_pollingStatusLabel->setPalette(palette);
    setPanelVisible(m_resultsNavigationView, false);
    // Covers a timer that the session has when polling opens; one added later shows the pane
    // through its own notification.
    if (m_session->hasCountdownTimer())
        setPanelVisible(m_countdownView, true);
}

// Also gives the constructor its starting state, so it has to work before the view is in a window.
void OLRedozivViewController::pollingClosedStep()
{
    m_pollingButton->setEnabled(true);
    setButtonImage(m_pollingButton, QStringLiteral("play"), OLLocalizedString("Open polling", "polling button tool tip"));
    m_repollButton->setEnabled(true);
    m_addSlideButton->setEnabled(true);
    showPollingClosedStatus();
    setPanelVisible(m_countdownView, false);
}

// Kept apart from pollingClosedStep because the stopped notification changes just this text. The
// buttons wait for the closed notification.
void OLRedozivViewController::showPollingClosedStatus()
{
    m_pollingStatusLabel->setText(OLLocalizedString("Polling Closed", "polling closed label"));
    QPalette palette = m_pollingStatusLabel->palette();
    palette.setColor(QPalette::WindowText, kSystemRed);
    m_pollingStatusLabel->setPalette(palette);
}

void OLRedozivViewController::startPollingTimer() { m_counter.start(); }

// MARK: Buttons and menus

void OLRedozivViewController::buttonClicked(QObject *sender)
{
    if (!sender)
        return;
    if (sender == m_pollingButton) {
        togglePolling(true);
    } else if (sender == m_repollButton) {
        if (auto reporter = OLAnalyticsReporter::sharedReporter())
            reporter->logRepoll();
        // Queued ahead of togglePolling's work on the same serial queue, so the animation is reset
        // before the slide is polled again.
        m_workQueue->async([proxy = m_proxy] { proxy->resetAnimationTimeline(); });
        togglePolling(true);
    } else if (sender == m_addSlideButton) {
        // With no recent questions the menu would offer a single choice, so the question window
        // opens directly.
        if (!m_customQuestions || m_customQuestions->isEmpty()) {
            showAddCustomQuestion();
            return;
        }
        // The button's lower left corner, first in the view's coordinates and then on the screen,
        // so the menu drops down right below the button.
        const QPoint corner = m_addSlideButton->mapTo(m_view.get(), QPoint(0, m_addSlideButton->height()));
        m_addSlideMenu->popup(m_view->mapToGlobal(corner));
    } else if (sender == m_expandCollapseButton) {
        expandCollapseRedoziv();
    } else if (sender == m_connectionInfoButton) {
        // The pane's hidden state is passed as its new visibility, which makes the button a
        // toggle.
        setPanelVisible(m_connectionInfoView, m_connectionInfoView->isHidden());
    } else if (sender == m_countdownTimerButton) {
        addCountdownTimer();
    } else if (sender == m_mobileResponsesButton) {
        emit mobileResponsesRequested();
    }
}

void OLRedozivViewController::menuItemClicked(QAction *sender)
{
    if (!sender)
        return;
    if (sender == m_customMenuItem) {
        showAddCustomQuestion();
        return;
    }
    // Recent items carry their place in m_customQuestions as data. An action without data does not
    // convert to int and is ignored.
    const QVariant represented = sender->data();
    if (!represented.canConvert<int>() || !m_customQuestions)
        return;
    const int index = represented.toInt();
    // The range test covers a list that has changed since the menu was built.
    if (index >= 0 && index < m_customQuestions->size())
        addCustomQuestion(m_customQuestions->at(index));
}

// MARK: Polling control

void OLRedozivViewController::togglePolling(bool displayErrorOnFailure)
{
    // Switched off before the work is queued, so a second click cannot queue another open or close
    // behind it.
    setPollingButtonsEnabled(false);
    // The close draws the results and the open may ask PowerPoint for the slide: both wait
    // for scripts, off the main thread.
    m_workQueue->async([self = m_self, session = m_session, proxy = m_proxy, echo = m_openEcho, displayErrorOnFailure] {
        // The state is read when the work runs, not at the click, so anything queued earlier has
        // already taken effect.
        if (session->polling()) {
            session->closePolling();
            return;
        }
        // Asks PowerPoint directly when events are supported. Without them, or without a slide,
        // the request below goes to the add-in and the answer arrives in slideReported.
        const auto slide = proxy->eventsSupported() ? proxy->currentSlideInfo() : std::nullopt;
        if (slide) {
            openPollingWork(session, self, *slide, displayErrorOnFailure);
            return;
        }
        // The echo of the add-in opens polling, with the alert on failure. An add-in that
        // never answers must not leave the buttons off for the rest of the show.
        const int request = ++*echo;
        // Sent after the counter was raised. The other way round, a quick answer could raise it
        // first and the time-out would still take its request for unanswered.
        proxy->getCurrentSlideInfo(kOpenPollingAction);
        // Suppose this request is number 3. An answer or a newer request makes the counter 4, so
        // the time-out finds no match and leaves the buttons alone. If it still reads 3 and no
        // poll is open, the buttons come back.
        OLQueue::after(kOpenEchoTimeout, OLQueue::main(), [self, echo, request] {
            if (!self || echo->load() != request || self->m_session->polling())
                return;
            logError(QStringLiteral("No answer from PowerPoint to the request to open polling"));
            self->setPollingButtonsEnabled(true);
        });
    });
}

// Called on a background thread, the work runs in place; from the main thread it is queued and the
// call returns at once.
void OLRedozivViewController::openPolling(const OLSlideInfo &slideInfo, bool displayErrorOnFailure)
{
    // The image check reads and writes files: never on the main thread.
    if (OLQueue::isMainThread())
        m_workQueue->async([session = m_session, self = m_self, slideInfo, displayErrorOnFailure] {
            openPollingWork(session, self, slideInfo, displayErrorOnFailure);
        });
    else
        openPollingWork(m_session, m_self, slideInfo, displayErrorOnFailure);
}

// Static, with the session held by the caller and the bar behind a guarded pointer, so it can run
// on after the bar has gone. Widgets are touched solely in tasks sent to the main queue.
void OLRedozivViewController::openPollingWork(const std::shared_ptr<OLPowerPointPollingSession> &session,
                                              const QPointer<OLRedozivViewController> &self, const OLSlideInfo &slideInfo,
                                              bool displayErrorOnFailure)
{
    auto enableButtons = [self] {
        OLQueue::main()->async([self] {
            if (self)
                self->setPollingButtonsEnabled(true);
        });
    };
    // Slides that cannot be polled end here with the buttons back on and no alert, even when the
    // caller asked for errors to be shown.
    if (slideInfo.guid.isEmpty() || slideInfo.slideType == OLSlideType::legacyWordCloud
        || slideInfo.slideType == OLSlideType::unknown) {
        enableButtons();
        return;
    }
    const auto question = session->question(slideInfo.guid);
    // A hot-spot question needs the path of its picture before the poll opens. The file is looked
    // up under the slide's GUID, in upper case and with the png extension.
    if (auto hotSpot = std::dynamic_pointer_cast<OLHotSpotQuestion>(question); hotSpot && hotSpot->image()) {
        const QString path =
            QDir(OLGlobalPaths::powerPoint2016HotSpotImagesDirectory())
                .filePath(OLString::unhyphenatedUUIDRepresentation(slideInfo.guid).toUpper() + QStringLiteral(".png"));
        OLImageValidator validator;
        validator.setBasePath(OLGlobalPaths::powerPoint2016HotSpotImportImagesDirectory());
        const auto validation = validator.validateImage(path);
        // The validator's path counts only if it reports a conversion and names a file. Any other
        // outcome keeps the original path and does not stop the open.
        const bool converted = validation.status == OLImageValidationStatus::converted && validation.updatedImagePath;
        hotSpot->image()->setPath(converted ? *validation.updatedImagePath : path);
    }
    // An unknown GUID fails here too, so the buttons come back.
    session->openPolling(slideInfo.guid, [self, displayErrorOnFailure](bool success, const std::optional<OLError> &error) {
        // Success changes nothing here; the opened notification brings the bar up to date.
        if (success)
            return;
        // The text is settled before the hop, so the main thread only shows it. Showing the alert
        // does not depend on the bar; enabling the buttons does.
        const QString message = openFailureMessage(error, displayErrorOnFailure);
        OLQueue::main()->async([self, message] {
            if (!message.isEmpty())
                OLAlertHandler::showAlert(kAppName, message);
            if (self)
                self->setPollingButtonsEnabled(true);
        });
    });
}

QString OLRedozivViewController::openFailureMessage(const std::optional<OLError> &error, bool displayErrorOnFailure)
{
    bool tooLarge = false;
    bool uploadFailed = false;
    if (error) {
        const QVariant body = error->userInfo.value(kBaseAPIBadRequestStringKey);
        // A text body under this key is read as a refusal by the service and searched for the
        // limit error. The error's domain is examined only without such a body, so the two image
        // messages exclude each other.
        if (body.typeId() == QMetaType::QString) {
            const auto refusal = OLJsonRecord::decode<OLPXBadRequestErrors>(body.toString());
            tooLarge = refusal && refusal->contains(OLPXBadRequestErrorType::limitReached);
        } else {
            uploadFailed = error->domain == kContentServerUploadErrorDomain;
        }
    }
    // The image messages are returned whatever the flag says. An automatic open passes false, so
    // it still reports a picture that is too large but stays silent on a general failure, where
    // the empty string means no alert.
    if (tooLarge)
        return OLLocalizedString("The image selected is too large. Image sizes must be 1mb or less.", "alert message");
    if (uploadFailed)
        return OLLocalizedString("Unable to upload image to the server.", "alert text");
    return displayErrorOnFailure ? OLLocalizedString("Unable to open polling.", "alert text") : QString();
}

void OLRedozivViewController::addCountdownTimer()
{
    const bool events = m_proxy->eventsSupported();
    m_workQueue->async([session = m_session, proxy = m_proxy] {
        const auto slide = proxy->eventsSupported() ? proxy->currentSlideInfo() : std::nullopt;
        if (slide) {
            auto settings = softwareSettings();
            session->addCountdownTimer(slide->guid, settings ? settings->countdownTime() : 60);
        } else {
            // The add-in's answer comes back to slideReported under this action, and the timer is
            // added there.
            proxy->getCurrentSlideInfo(kAddCountdownTimerAction);
        }
    });
    // With events, later slide reports set the button again through
    // updateCountdownTimerButtonState; without them it stays on.
    if (events)
        m_countdownTimerButton->setEnabled(false);
}

void OLRedozivViewController::updateCountdownTimerButtonState(const OLSlideInfo &slideInfo)
{
    // On for a slide with a GUID whose question has no timer yet, so a second one cannot be asked
    // for from the bar.
    const bool enabled = !slideInfo.guid.isEmpty() && !m_session->questionHasCountdownTimer(slideInfo.guid);
    onMain([enabled](OLRedozivViewController *bar) { bar->m_countdownTimerButton->setEnabled(enabled); });
}

// MARK: Result paging and the information-slide picture

void OLRedozivViewController::showResultsNavigationView()
{
    onMain([](OLRedozivViewController *bar) {
        // Read before the pane is shown, as it would be false in any case afterwards. A pane that
        // was already up is told to reload, since showing it again changes nothing.
        const bool wasHidden = bar->m_resultsNavigationView->isHidden();
        bar->setPanelVisible(bar->m_resultsNavigationView, true);
        if (!wasHidden)
            OLNotificationCenter::defaultCenter().post(kReloadResultsNavigation);
    });
}

void OLRedozivViewController::openInfoSlidePolling()
{
    auto settings = softwareSettings();
    auto service = OLMobileResponsesWebService::sharedInstance();
    // Pictures of information slides are optional and need the mobile responses service; without
    // the setting or a connection nothing is captured.
    if (!settings || !settings->sendNonPollingSlides() || !service || !service->isConnected())
        return;
    // Reading the show's bounds runs a script: off the main thread.
    m_workQueue->async([self = m_self, session = m_session, proxy = m_proxy] {
        const QRectF bounds = proxy->getPresentationBounds();
        // Without an area there is nothing to capture. A width or height of zero or less ends the
        // attempt with a log entry, and the bar has not been touched yet.
        if (bounds.isNull() || bounds.isEmpty()) {
            logError(QStringLiteral("Error getting presentation window bounds"));
            return;
        }
        // Back to the main thread, because the bar's window is looked up and taken off the screen
        // there.
        OLQueue::main()->async([self, session, bounds] {
            QWidget *window = self ? self->window() : nullptr;
            // The bar stays off the screen until the picture has been taken (the sharing
            // type none), and comes back only when it should still be there.
            OLWindowSharing::captureWithoutUntilDone(
                window,
                [session, bounds](const OLWindowSharing::CaptureDone &done) {
                    // The capture, its encoding and the upload run off the main thread;
                    // the capture itself hops to the main thread with the bar still away.
                    OLQueue::global()->async([session, bounds, done] {
                        session->openInfoSlidePolling(
                            bounds.toRect(), [done](bool success, const std::optional<OLError> &error) {
                                if (!success)
                                    logError(error ? QStringLiteral("Error opening info slide polling: ") + error->description
                                                   : QStringLiteral("Error opening info slide polling"));
                                // Called on success and failure alike, as the capture helper waits
                                // for it before it brings the bar back.
                                done();
                            });
                    });
                },
                {}, [self] { return self && self->m_windowWanted; });
        });
    });
}

// MARK: Appearing, visibility, collapse and expand

void OLRedozivViewController::setWindowVisible(bool visible)
{
    // Recorded before the early return, even without a window: a capture under way reads it at its
    // end to decide whether the bar may come back.
    m_windowWanted = visible;
    QWidget *window = this->window();
    // Nothing to do if the window is already in the wanted state. Going on would place a bar anew
    // that the presenter may have moved.
    if (!window || window->isVisible() == visible)
        return;
    if (visible) {
        // Placed and sized before it is shown, so it does not appear in one spot and jump to
        // another.
        viewWillAppear();
        window->show();
    } else {
        viewWillDisappear();
        window->hide();
    }
}

void OLRedozivViewController::viewWillAppear()
{
    m_windowWanted = true;
    OLFloatingWindow *window = this->window();
    if (!window)
        return;
    auto settings = softwareSettings();
    // Must come before the placement, which accepts a saved frame only at the bar's current width:
    // one saved collapsed fits only a collapsed bar. The call toggles, so a bar that is already
    // collapsed must not reach it.
    if (settings && settings->redozivCollapsed() && !isCollapsed())
        expandCollapseRedoziv();
    QList<QRect> visibleFrames;
    for (QScreen *screen : QGuiApplication::screens())
        visibleFrames << screen->availableGeometry();
    std::optional<QRect> mainFrame;
    if (QScreen *primary = QGuiApplication::primaryScreen())
        mainFrame = primary->availableGeometry();
    auto controller = OLSettingsController::sharedInstance();
    // Without a settings controller the empty rectangle stands for no saved position, and
    // placedFrame chooses the corner of the main screen.
    const QRect saved = controller ? controller->systemSettings()->redozivPosition().toRect() : QRect();
    window->setFrame(OLRedozivPlacement::placedFrame(window->geometry(), saved, visibleFrames, mainFrame));
    // After the placement, because the saved frame may have the height of panes that were open
    // then and are closed now.
    updateWindowHeight();
    m_responseCountLabel->setText(QStringLiteral("0"));
    if (m_proxy->eventsSupported())
        if (const auto slide = m_proxy->currentSlideInfo())
            updateCountdownTimerButtonState(*slide);
}

void OLRedozivViewController::viewWillDisappear()
{
    // Keeps the place for the next appearance, while the geometry is still that of the visible
    // window.
    if (QWidget *window = this->window())
        if (auto controller = OLSettingsController::sharedInstance())
            controller->systemSettings()->setRedozivPosition(QRectF(window->geometry()));
    if (m_mobileResponsesWindowController)
        m_mobileResponsesWindowController->close();
    m_mobileResponsesWindowController.clear();
}

void OLRedozivViewController::expandCollapseRedoziv()
{
    const int width = m_expandedCollapsableViewWidth;
    OLFloatingWindow *window = this->window();
    // Taken before the tools are shown or hidden, so the new frame is worked out from the old one
    // and not from a layout in change.
    const QRect frame = window ? window->geometry() : QRect();
    auto settings = softwareSettings();
    if (isCollapsed()) {
        m_collapsableViewWidth = width;
        m_collapsableView->setFixedWidth(width);
        m_collapsableView->show();
        setButtonImage(m_expandCollapseButton, QStringLiteral("collapse_redoziv"),
                       OLLocalizedString("Collapse redoziv", "minimize redoziv tool tip"));
        // Grows to the left by the tools' width, which puts the left edge back where it was before
        // the collapse.
        if (window)
            window->setFrame(frame.adjusted(-width, 0, 0, 0));
        if (settings)
            settings->setRedozivCollapsed(false);
    } else {
        m_collapsableView->hide();
        m_collapsableViewWidth = 0;
        setButtonImage(m_expandCollapseButton, QStringLiteral("expand_redoziv"),
                       OLLocalizedString("Expand redoziv", "maximize redoziv tool tip"));
        // Moves the left edge and keeps the right one. A frame at x 1554, 366 wide, goes to x 1740
        // and a width of 180 when the 186 of the tools fold away.
        if (window)
            window->setFrame(frame.adjusted(width, 0, 0, 0));
        // The mobile responses window goes along with the button that asks for it; expanding does
        // not bring it back.
        if (m_mobileResponsesWindowController)
            m_mobileResponsesWindowController->close();
        m_mobileResponsesWindowController.clear();
        if (settings)
            settings->setRedozivCollapsed(true);
    }
    saveToServer();
}

void OLRedozivViewController::setPanelVisible(QWidget *panel, bool visible)
{
    // Equal to the wanted state already if these differ. isHidden is used because isVisible would
    // be false for a shown pane as long as the window itself is off the screen.
    if (panel->isHidden() != visible)
        return;
    panel->setVisible(visible);
    updateWindowHeight();
}

void OLRedozivViewController::updateWindowHeight()
{
    OLFloatingWindow *window = this->window();
    if (!window)
        return;
    // The bar and the window's frame above and below it; the panes that are not hidden add their
    // heights, 44 for the connection pane.
    int height = kBarHeight + 2 * OLFloatingWindow::kFrameWidth;
    // Each pane has a fixed height.
    for (QWidget *panel : {m_connectionInfoView, m_countdownView, m_resultsNavigationView, m_notAnsweringView})
        if (!panel->isHidden())
            height += panel->minimumHeight();
    QRect frame = window->geometry();
    if (frame.height() == height)
        return;
    // setHeight leaves the top edge where it is, so the panes open downwards.
    frame.setHeight(height);
    window->setFrame(frame);
}

// MARK: Custom questions

void OLRedozivViewController::updateRecentCustomQuestionMenu()
{
    // Deletes the actions the menu owns. The click on a recent item reaches this through a queued
    // task, after the item's own signal has finished.
    m_recentMenu->clear();
    auto settings = softwareSettings();
    m_customQuestions = settings ? settings->customQuestions() : std::nullopt;
    // A missing list hides the submenu. An empty one leaves it in place without items, but then
    // the add-slide button opens the question window and not the menu.
    if (!m_customQuestions) {
        m_recentMenuItem->setVisible(false);
        return;
    }
    m_recentMenuItem->setVisible(true);
    for (int i = 0; i < m_customQuestions->size(); ++i) {
        const auto &customQuestion = m_customQuestions->at(i);
        // A null entry gets no item but still uses up its index, so the data of the later items
        // keeps matching the list.
        if (!customQuestion)
            continue;
        QAction *item = m_recentMenu->addAction(OLPlainText::menuItemTitle(customQuestion->questionText()));
        // The template by its place in the list read just now.
        item->setData(i);
        connect(item, &QAction::triggered, this, [this, item] { menuItemClicked(item); });
    }
}

void OLRedozivViewController::showAddCustomQuestion()
{
    // One window at a time: a further request is ignored and the open window keeps what has been
    // typed.
    if (m_customQuestionWindowController)
        return;
    m_customQuestionWindowController = std::make_shared<OLCustomQuestionWindowController>();
    // The bar has to be owned by a shared pointer for this. Otherwise the weak pointer is empty
    // and the window reports to nobody.
    m_customQuestionWindowController->setDelegate(weak_from_this());
    m_customQuestionWindowController->showWindow();
}

void OLRedozivViewController::customQuestionInserted(const std::shared_ptr<OLQuestion> &question,
                                                     OLCustomQuestionWindowController *)
{
    // Released before the insertion, so the presenter can open a new question window while the
    // slide is still being made.
    releaseCustomQuestionWindow();
    insertCustomQuestion(question);
}

void OLRedozivViewController::customQuestionWindowCancelled(OLCustomQuestionWindowController *)
{
    releaseCustomQuestionWindow();
}

// The move empties the member at once, which lets showAddCustomQuestion open another window. The
// empty task holds the last reference here and drops it when the main queue reaches it.
void OLRedozivViewController::releaseCustomQuestionWindow()
{
    // The window reports from inside its own event: the controller goes after it.
    if (auto controller = std::move(m_customQuestionWindowController))
        OLQueue::main()->async([controller] {});
}

void OLRedozivViewController::insertCustomQuestion(const std::shared_ptr<OLQuestion> &question)
{
    if (!question)
        return;
    if (auto reporter = OLAnalyticsReporter::sharedReporter())
        reporter->logCustomQuestionInsert();
    auto settings = softwareSettings();
    // Set before the question is added and its slide inserted, so both get the presenter's chart
    // type; vertical is the fallback.
    question->setChartType(settings ? settings->chartType() : OLResultsChartType::vertical);
    // The session learns of the question before the slide is made, so a report of the new slide
    // can find it by its GUID.
    m_session->addQuestion(question);
    // The slide's macros wait for the script runner.
    m_workQueue->async([proxy = m_proxy, question] { proxy->insertSlide(question, false); });
    // The window that reported has gone already; one still open (a recent question picked
    // meanwhile) keeps what the presenter typed.
    onMain([](OLRedozivViewController *bar) { bar->updateRecentCustomQuestionMenu(); });
}

void OLRedozivViewController::addCustomQuestion(const OLCustomQuestionPtr &chosen)
{
    // Held here: the caller's reference may be an element of the list reordered below.
    const OLCustomQuestionPtr customQuestion = chosen;
    if (!customQuestion)
        return;
    std::shared_ptr<OLQuestion> question;
    switch (customQuestion->slideType()) {
    case OLCustomQuestionSlideType::shortAnswer:
        question = std::make_shared<OLShortAnswerQuestion>();
        break;
    case OLCustomQuestionSlideType::numericResponse: {
        auto numeric = std::make_shared<OLNumericResponseQuestion>();
        numeric->setNumericScoringMethod(OLNumericScoringMethod::value);
        question = numeric;
        break;
    }
    case OLCustomQuestionSlideType::wordCloud: {
        auto cloud = std::make_shared<OLShortAnswerQuestion>();
        cloud->setWordCloud(true);
        question = cloud;
        break;
    }
    case OLCustomQuestionSlideType::multipleChoice: {
        auto choice = std::make_shared<OLMultipleChoiceQuestion>();
        // A template without an answer list gives a question without answers.
        for (const QString &text : customQuestion->answers().value_or(QStringList()))
            choice->addAnswer(std::make_shared<OLAnswer>(text));
        question = choice;
        break;
    }
    }
    if (m_customQuestions) {
        // indexOf compares the shared pointers, so it finds this very template and not one with
        // equal text. A template that is no longer in the list is still inserted below, without a
        // change of order.
        const auto index = m_customQuestions->indexOf(customQuestion);
        if (index >= 0) {
            // The chosen template becomes the most recent: picking C from A, B, C, D gives C, A,
            // B, D.
            m_customQuestions->move(index, 0);
            if (auto settings = softwareSettings())
                settings->setCustomQuestions(m_customQuestions);
            // Stored before insertCustomQuestion queues the menu's rebuild, which reads the list
            // from the settings again and would otherwise show the old order.
            saveToServer();
        }
    }
    question->setText(customQuestion->questionText());
    insertCustomQuestion(question);
}
