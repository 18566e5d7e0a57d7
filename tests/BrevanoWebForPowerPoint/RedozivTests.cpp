// The Redoziv over a slide show: what it does with each slide report, its polling
// states and response counter, the presenter remote, result paging, placement, collapse
// and expand, the information-slide picture and custom questions; against the PowerPoint
// and hosted stand-ins where PowerPoint or the service must answer; with renders of its
// states.

#include "PowerPointStandinSupport.h"
#include "WindowRender.h"

#include "Polling/OLPowerPointPollingSession.h"
#include "PowerPointSetup/OLAddInMacro.h"
#include "PowerPointSetup/OLPowerPointMessenger.h"
#include "PowerPointSetup/OLPowerPointNotifications.h"
#include "PowerPointSetup/OLPowerPointProxy.h"
#include "BVAnalytics/Analytics/OLAnalyticsContainer.h"
#include "BVAnalytics/Analytics/OLAnalyticsPolledSlideInfoRecord.h"
#include "BVAnalytics/Analytics/OLAnalyticsPollingSessionRecord.h"
#include "BVAnalytics/Analytics/OLAnalyticsReporter.h"
#include "Redoziv/OLConnectionInfoViewController.h"
#include "Redoziv/OLCountdownViewController.h"
#include "Redoziv/OLCustomQuestionWindowController.h"
#include "Redoziv/OLRedozivViewController.h"
#include "Redoziv/OLResultNavigationViewController.h"
#include "Redoziv/OLRedozivWindowController.h"
#include "UI/OLFloatingWindow.h"

#include "BVAlert/Alerts/OLAlertHandler.h"
#include "BVAlert/Alerts/OLAlertWindow.h"
#include "BVAlert/Alerts/OLAlertWindowController.h"
#include "BVClikra/Clikra/Messages/Stagekey/OLCKPresenterMessage.h"
#include "BVClikra/Clikra/OLClikraController.h"
#include "BVClikra/Clikra/OLClikraNotifications.h"
#include "BVClikra/Clikra/OLClikraLauncher.h"
#include "BVDataObjects/DataObjects/Answers/OLAnswer.h"
#include "BVDataObjects/DataObjects/QuestionLists/OLQuestionList.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotImage.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLNumericResponseQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLShortAnswerQuestion.h"
#include "BVDataObjects/DataObjects/Results/OLResult.h"
#include "BVDataObjects/DataObjects/Results/OLResults.h"
#include "BVDataObjects/Account/OLAccountInfo.h"
#include "BVDataObjects/Extensions/OLString.h"
#include "BVDataObjects/Utilities/OLJsonCoding.h"
#include "BVWebService/WebServices/OLServerUserInfo.h"
#include "BVDataObjects/Utilities/OLGlobalPaths.h"
#include "BVPolling/Polling/OLPollingService.h"
#include "BVPolling/Polling/OLSimulatedPolling.h"
#include "BVSettings/Settings/DataObjects/OLCustomQuestion.h"
#include "BVSettings/Settings/DataObjects/OLSoftwareSettings.h"
#include "BVSettings/Settings/DataObjects/OLSystemSettings.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "BVUI/UI/Windows/OLWindowSharing.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "BVWebService/WebServices/OLBaseAPIWebService.h"
#include "BVWebService/WebServices/ContentServer/OLContentServerWebService.h"
#include "BVWebService/WebServices/Regions/OLServerURLs.h"
#include "platform/OLBundle.h"
#include "platform/OLClock.h"
#include "platform/OLConfiguration.h"
#include "platform/OLCookieStore.h"
#include "platform/OLPreferences.h"
#include "platform/OLQueue.h"
#include "support/Outcome.h"
#include "support/RecordingLogger.h"
#include "support/StandinValues.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <thread>

namespace {

// A slide report and a question find each other by this text, so the deck, the session's questions
// and the reported slides have to use the same constant.
const QString kChoice = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
const QString kShort = QStringLiteral("2f8fad5b-d9cb-469f-a165-70867728950e");
const QString kNumeric = QStringLiteral("3f8fad5b-d9cb-469f-a165-70867728950e");

std::shared_ptr<OLSoftwareSettings> software() { return OLSettingsController::sharedInstance()->softwareSettings(); }
std::shared_ptr<OLSystemSettings> systemSettings() { return OLSettingsController::sharedInstance()->systemSettings(); }

// The default action stands for a plain slide event. An action such as OLSlideActionOpenPolling
// makes the report the echo of a request, which the bar acts on at once instead of waiting for the
// automatic open.
OLSlideInfo slide(const QString &guid, OLSlideType type, const QString &action = QStringLiteral("PowerPointEvent"))
{
    OLSlideInfo info;
    info.action = action;
    info.slideIndex = QStringLiteral("1");
    info.guid = guid;
    info.slideType = type;
    return info;
}

// Reported as the add-in's messages are: on a thread of their own.
void report(const OLSlideInfo &info)
{
    // The join means that the post has returned when report does. Whatever the bar passes on to
    // the main queue still needs the event loop, so tests follow this with waitFor or spinFor.
    std::thread([info] { OLNotificationCenter::defaultCenter().post(kNotificationSlideInfo, std::any(info)); }).join();
}

void postFromThread(const QString &name, std::any object = {})
{
    // The payload travels as std::any, so a test can also send a type the observer does not expect
    // and check that it is ignored.
    std::thread([name, object] { OLNotificationCenter::defaultCenter().post(name, object); }).join();
}

std::shared_ptr<OLResults> rows(int count)
{
    // The numbers fall by one from 25, so the rows are distinct and in descending order; 25 rows
    // end at 1.
    auto results = std::make_shared<OLResults>();
    for (int i = 0; i < count; ++i)
        results->results().append(std::make_shared<OLResult>(QStringLiteral("answer %1").arg(i + 1), 25 - i, false));
    return results;
}

std::shared_ptr<OLMultipleChoiceQuestion> choice(const QString &guid)
{
    // The question has answers but no results. That matters to the callers: the bar opens polling
    // by itself on such a slide, so tests that want no automatic poll add rows to it with
    // setDisplayResults.
    auto q = std::make_shared<OLMultipleChoiceQuestion>();
    q->setGuid(guid);
    q->setText(QStringLiteral("Largest planet?"));
    for (const char *answer : {"Jupiter", "Saturn", "Neptune"})
        q->addAnswer(std::make_shared<OLAnswer>(QString::fromLatin1(answer)));
    return q;
}

QString buttonToolTip(OLButton *button) { return button->toolTip(); }

// Answers every alert with its first button, recording the messages.
class AlertResponder {
public:
    AlertResponder()
    {
        // The timer fires in whatever event loop is running, so alerts are answered while a test
        // sits in waitFor or spinFor.
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const auto controller = OLAlertHandler::currentController();
            // An alert that is still being built or is already closing is passed over; a later
            // tick looks again.
            if (!controller || !controller->window() || !controller->window()->isVisible() || !controller->button1())
                return;
            // The text is taken before the click, since the click may close the alert. An alert
            // without a label is recorded as an empty string, so the number of messages still
            // counts it.
            m_messages << (controller->messageLabel() ? controller->messageLabel()->text() : QString());
            controller->button1()->click();
        });
        m_timer.start();
    }
    QStringList messages() const { return m_messages; }

private:
    QTimer m_timer;
    QStringList m_messages;
};

// The bar of one slide show on a session of its own, with simulated participants.
class RedozivTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The PowerPoint link, the settings, the account and the clock are shared by the process,
        // so the set-up puts them into a known state before the bar is built and reads them.
        resetPowerPointLink(); // no slide information or show state of an earlier test
        OLLogger::setSharedLogger(m_logger);
        auto settings = OLSettingsController::sharedInstance();
        settings->setSettingsGroup(OLPreferences::sharedDomain());
        settings->registerDefaults();
        // A stored setting an earlier test of this process changed; the bar hides by default.
        settings->softwareSettings()->setRedozivAlwaysVisible(false);
        // Signed in: the bar's settings read as stored only then.
        OLAccountInfo::sharedInfo()->setAccount(
            *OLJsonCoding::objectFromJsonString<OLServerUserInfoPtr>(QStringLiteral(R"({"id":"instructor-1"})")));
        m_session = std::make_shared<OLPowerPointPollingSession>();
        // Simulated participants let a poll open without a hosted session or clickers. The test of
        // failing opens turns this off again.
        m_session->setAllowSimulated(true);
        m_windowController = std::make_unique<OLRedozivWindowController>(m_session);
        // The bar belongs to the window controller and this is a borrowed pointer. A test that
        // replaces m_windowController has to fetch the bar again.
        bar = m_windowController->contentViewController();
    }
    void TearDown() override
    {
        // The order matters: the poll closes and the queued work finishes while the bar still
        // exists, and the controller is destroyed only then. The short spin after it lets
        // deliveries already on the main queue run out.
        m_session->closePolling();
        waitFor([&] { return !m_session->polling(); }, 5000);
        drainQueue();
        OLSimulatedPolling::sharedInstance()->closePolling();
        m_windowController.reset();
        spinFor(20);
        OLAccountInfo::sharedInfo()->setAccount(nullptr);
        // The scale applies to the whole process; left at 0.05 or 0.2 it would shorten the delays
        // that later tests measure.
        OLClock::setScale(1.0);
    }
    // Waits until the bar's queued PowerPoint work and the main queue after it have run.
    void drainQueue()
    {
        // There is no bar when the set-up stopped early, and the tear-down still runs then.
        if (!bar)
            return;
        std::atomic<bool> done{false};
        // Two hops: the marker waits behind the work already queued, then goes to the main queue
        // behind whatever that work posted there. The ASSERT below leaves just this helper, so a
        // time-out is reported but the calling test goes on.
        bar->workQueue()->async([&] { OLQueue::main()->async([&] { done = true; }); });
        ASSERT_TRUE(waitFor([&] { return done.load(); }, 15000));
    }
    OLFloatingWindow *window() const { return m_windowController->window(); }
    QString statusText() const { return bar->pollingStatusLabel()->text(); }

    std::shared_ptr<RecordingLogger> m_logger = std::make_shared<RecordingLogger>();
    // Members are destroyed in reverse order, so the window controller goes before the session it
    // was built on.
    std::shared_ptr<OLPowerPointPollingSession> m_session;
    std::unique_ptr<OLRedozivWindowController> m_windowController;
    OLRedozivViewController *bar = nullptr;
};

} // namespace

TEST_F(RedozivTest, AnInformationSlideHidesTheBarHalfASecondLaterUnlessItIsAlwaysVisible)
{
    m_windowController->showWindow();
    auto answered = choice(kChoice);
    // With results present, the later report of this question starts no automatic poll, so the
    // window's visibility is all that changes.
    answered->setDisplayResults(rows(3));
    m_session->addQuestion(answered);

    report(slide(QString(), OLSlideType::powerPoint));
    // 100 ms is well inside the half second, so a bar that hid at once would be caught here.
    spinFor(100);
    EXPECT_TRUE(window()->isVisible()) << "not before half a second";
    ASSERT_TRUE(waitFor([&] { return !window()->isVisible(); }, 3000));

    // A question slide shows it again, also one whose question the session does not know.
    report(slide(QStringLiteral("9f8fad5b-d9cb-469f-a165-70867728950e"), OLSlideType::multipleChoice));
    ASSERT_TRUE(waitFor([&] { return window()->isVisible(); }, 2000));
    // The two reports come back to back: the first starts the half-second delay and the second
    // replaces its slide. Waiting 800 ms goes past that delay, so a step that did not check for a
    // newer slide would have hidden the bar by then.
    report(slide(QString(), OLSlideType::unknown));
    report(slide(kChoice, OLSlideType::multipleChoice));
    spinFor(800);
    EXPECT_TRUE(window()->isVisible()) << "the picture slide's delayed step never hides a later slide's bar";

    software()->setRedozivAlwaysVisible(true);
    // A result slide hides the bar like an information slide would, unless the setting is on; 800
    // ms is again past the delay.
    report(slide(QString(), OLSlideType::multiChoiceResultSlide));
    spinFor(800);
    EXPECT_TRUE(window()->isVisible());
}

TEST_F(RedozivTest, TheAutomaticOpenWaitsForItsSlideAndNeverClosesAPollOpenedMeanwhile)
{
    // The scale multiplies the clock's delays, so they take a fifth of their time. The 600 ms
    // waits below therefore cover a delay of up to 3 s at full speed.
    OLClock::setScale(0.2);
    m_windowController->showWindow();
    m_session->addQuestion(choice(kChoice));
    auto other = choice(QStringLiteral("1f8fad5b-d9cb-469f-a165-70867728950e"));
    // Results on the second question mean that its own slide gives the bar no reason to open a
    // poll, so a poll seen there could only come from the first slide's delayed step.
    other->setDisplayResults(rows(3));
    m_session->addQuestion(other);

    // Polling opened by hand before the delay: the automatic step leaves it open.
    report(slide(kChoice, OLSlideType::multipleChoice));
    Outcome<bool> opened;
    // The poll is opened on the session, past the bar, so the bar's delayed step finds it already
    // open. If that step worked as a toggle it would close the poll again.
    m_session->openPolling(kChoice, [opened](bool ok, const std::optional<OLError> &) { opened.set(ok); });
    ASSERT_TRUE(opened.wait() && opened.get());
    spinFor(600);
    EXPECT_TRUE(m_session->polling());
    m_session->closePolling();
    ASSERT_TRUE(waitFor([&] { return !m_session->polling(); }, 5000));

    // The show moved on to a slide with results before the delay: nothing opens there.
    report(slide(kChoice, OLSlideType::multipleChoice));
    // This report replaces the first before its delay is over. The delayed step has to compare its
    // slide with the current one and give up.
    report(slide(other->guid(), OLSlideType::multipleChoice));
    spinFor(600);
    EXPECT_FALSE(m_session->polling());
    EXPECT_TRUE(other->displayResults()) << "the other slide's results stay";
}

TEST_F(RedozivTest, AHotSpotImageIsPolledAsTheValidatorConvertedIt)
{
    const QString guid = QStringLiteral("6f8fad5b-d9cb-469f-a165-70867728950e");
    const QString folder = OLGlobalPaths::powerPoint2016HotSpotImagesDirectory();
    ASSERT_TRUE(QDir().mkpath(folder));
    // The file is named by the guid without hyphens, in capitals:
    // 6f8fad5b-d9cb-469f-a165-70867728950e becomes 6F8FAD5BD9CB469FA16570867728950E.png. Only the
    // guid is raised, since the extension is added afterwards.
    const QString stored = QDir(folder).filePath(OLString::unhyphenatedUUIDRepresentation(guid).toUpper() + ".png");
    ASSERT_TRUE(writePng(stored, 64, 48));
    auto hotSpot = std::make_shared<OLHotSpotQuestion>();
    hotSpot->setGuid(guid);
    auto image = std::make_shared<OLHotSpotImage>();
    // The question's own path leads nowhere on purpose: the poll can get a picture only if the bar
    // finds the file by the question's guid.
    image->setPath(QStringLiteral("/somewhere/else.png"));
    image->setSize(QSizeF(64, 48));
    hotSpot->setImage(image);
    m_session->addQuestion(hotSpot);

    // The second argument asks for an alert when the open fails. The automatic open does without
    // one.
    bar->openPolling(slide(guid, OLSlideType::hotSpot), true);
    ASSERT_TRUE(waitFor([&] { return m_session->polling(); }, 5000));
    // The path is changed in the question itself, so the same object shows which file the poll
    // used.
    const QString polled = hotSpot->image()->path();
    EXPECT_NE(polled, stored) << "the converted copy, not the slide's file";
    EXPECT_TRUE(polled.startsWith(OLGlobalPaths::powerPoint2016HotSpotImportImagesDirectory())) << polled.toStdString();
    EXPECT_TRUE(QFileInfo::exists(polled));

    // A file the validator cannot read keeps the slide's path.
    m_session->closePolling();
    // The first poll has to be over before its source is removed and the second open begins.
    ASSERT_TRUE(waitFor([&] { return !m_session->polling(); }, 5000));
    QFile::remove(stored);
    bar->openPolling(slide(guid, OLSlideType::hotSpot), true);
    // The picture is dealt with on the bar's work queue, so draining it is enough to read the
    // path. It must have gone from the converted copy of the first poll back to the slide's own
    // file.
    drainQueue();
    EXPECT_EQ(hotSpot->image()->path(), stored);
}

// PowerPoint never names the slide to open: the buttons come back after the time-out,
// and an answer that did come voids it.
TEST_F(RedozivTest, AClickThatPowerPointNeverAnswersGivesTheButtonsBack)
{
    m_windowController->showWindow();
    // The test needs a bar that knows no slide: with a reported one, the click would use it
    // directly and there would be nothing to time out.
    ASSERT_FALSE(OLPowerPointProxy::sharedProxy()->currentSlideInfo().has_value());
    // The wait is 10 s at full speed: 10 x 0.05 = 0.5 s.
    OLClock::setScale(0.05); // the time-out in half a second
    bar->pollingButton()->click();
    // Both buttons are disabled from the click until an answer or the time-out, so a second click
    // cannot start another request meanwhile.
    EXPECT_FALSE(bar->pollingButton()->isEnabled());
    EXPECT_FALSE(bar->repollButton()->isEnabled());
    ASSERT_TRUE(waitFor([&] { return bar->pollingButton()->isEnabled(); }, 10000));
    EXPECT_TRUE(bar->repollButton()->isEnabled());
    EXPECT_FALSE(m_session->polling());
    EXPECT_TRUE(m_logger->texts().join("\n").contains("No answer from PowerPoint to the request to open polling"));
}

TEST_F(RedozivTest, ASecondOpenedNotificationLeavesOneCounter)
{
    m_session->addQuestion(choice(kChoice));
    postFromThread(kNotificationPollingOpened);
    postFromThread(kNotificationPollingOpened);
    // Read straight after the two posts, with no event loop between, so the timers are started on
    // the posting thread.
    EXPECT_EQ(bar->pollingTimersStarted(), 2);
    // Two starts were counted, but the ticks must come from a single thread. Waiting for five
    // gives a second counter time to show itself.
    ASSERT_TRUE(waitFor([&] { return bar->counterStatistics().ticks >= 5; }, 5000));
    EXPECT_EQ(bar->counterStatistics().threads, 1) << "ticks of one counter only";

    postFromThread(kNotificationPollingClosed);
    EXPECT_FALSE(bar->pollingTimerRunning());
    // The first wait lets a tick that was already under way finish before the number is noted; the
    // second is the stretch in which no more may come.
    spinFor(150);
    const qint64 ticks = bar->counterStatistics().ticks;
    spinFor(300);
    EXPECT_EQ(bar->counterStatistics().ticks, ticks) << "no tick after the close";
}

TEST_F(RedozivTest, ShortAnswerResultsOfSeveralPagesShowThePagingView)
{
    m_windowController->showWindow();
    auto paged = std::make_shared<OLShortAnswerQuestion>();
    paged->setGuid(kShort);
    // 25 rows make five pages, four of six and a last one with a single row. The three rows of the
    // other question fit on one page, so its slide hides the paging view.
    paged->setDisplayResults(rows(25)); // six a page
    m_session->addQuestion(paged);
    auto choiceWithResults = choice(kChoice);
    choiceWithResults->setDisplayResults(rows(3));
    m_session->addQuestion(choiceWithResults);
    std::atomic<int> reloads{0};
    // The observer runs on the thread that posts, so the counter is atomic. The guard is declared
    // after the counter and so is destroyed before it.
    OLObserverGuard guard(OLNotificationCenter::defaultCenter().addObserver(
        QStringLiteral("OLReloadResultsNavigation"), [&](const OLNotification &) { ++reloads; }));
    QWidget *paging = bar->resultsNavigationView();
    ASSERT_NE(paging->layout(), nullptr) << "a container the paging view goes into";

    report(slide(kShort, OLSlideType::shortAnswer));
    ASSERT_TRUE(waitFor([&] { return !paging->isHidden(); }, 2000));
    EXPECT_EQ(reloads.load(), 0) << "a hidden view is only shown";
    ASSERT_NE(bar->resultNavigationViewController(), nullptr);
    EXPECT_EQ(bar->resultNavigationViewController()->view()->parentWidget(), paging);
    EXPECT_TRUE(bar->resultNavigationViewController()->view()->isVisibleTo(window()));
    renderWindow(window(), QStringLiteral("OLRedozivViewController-paging"));
    // Taken while the paging view is shown, to compare with the height once it is hidden.
    const int tall = window()->height();
    // The same slide again: the view is already visible, so this time the bar has to send the
    // reload instead of showing it.
    report(slide(kShort, OLSlideType::shortAnswer));
    ASSERT_TRUE(waitFor([&] { return reloads.load() == 1; }, 2000)) << "a shown view is told to reload";

    report(slide(kChoice, OLSlideType::multipleChoice));
    ASSERT_TRUE(waitFor([&] { return paging->isHidden(); }, 2000));
    EXPECT_LT(window()->height(), tall) << "the window follows its panes";

    paged->setShowResultsValue(false);
    paged->setShowResults(OLShowResultsType::hide);
    // The previous step left the view hidden. Showing it by hand first means the wait below can
    // succeed only if the report hides it.
    bar->resultsNavigationView()->show();
    report(slide(kShort, OLSlideType::shortAnswer));
    ASSERT_TRUE(waitFor([&] { return paging->isHidden(); }, 2000)) << "results hidden: no paging";
}

TEST_F(RedozivTest, PresenterRemoteStartStopTogglesPolling)
{
    // The remote's commands come on the clicker link's threads.
    m_session->addQuestion(choice(kChoice));
    OLSlideInfo current = slide(kChoice, OLSlideType::multipleChoice, QStringLiteral("OLSlideActionOpenPolling"));
    // The question is known to the session and the action is the echo of a request, so the poll
    // opens without the automatic delay.
    report(current); // the echo of a request opens polling
    ASSERT_TRUE(waitFor([&] { return m_session->polling(); }, 5000));
    // Built from JSON, as a command from the remote arrives. The message has no direction of its
    // own: start or stop follows from whether a poll is open.
    auto startStop = OLCKPresenterMessage::fromJson(QJsonObject{{"messageType", "COMMAND_START_STOP"}});
    ASSERT_TRUE(startStop);
    postFromThread(kNotificationStagekeyMessage, std::any(startStop));
    // The poll was open, so the one command has to close it.
    ASSERT_TRUE(waitFor([&] { return !m_session->polling(); }, 10000));
    // A notification of another kind is ignored.
    postFromThread(kNotificationStagekeyMessage, std::any(QStringLiteral("COMMAND_START_STOP")));
    // Both payloads are plain strings. The first even spells a valid command, so a bar that looked
    // at the text and not the type would open the poll again.
    postFromThread(kNotificationSlideInfo, std::any(QStringLiteral("not a slide")));
    spinFor(50);
    EXPECT_FALSE(m_session->polling());
}

TEST_F(RedozivTest, ASavedPositionIsUsedOnlyAtTheBarsWidthAndOnAScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    m_windowController->showWindow();
    const QSize size = window()->size();
    // QRect's right() is the last pixel inside, left + width - 1, hence the + 1. On a screen 1920
    // wide starting at 0, a bar of 300 goes to 1919 + 1 - 300 = 1620.
    const QPoint corner(screen.right() + 1 - size.width(), screen.top());
    EXPECT_EQ(window()->geometry().topLeft(), corner) << "nothing saved: the top-right corner";

    // One position that is used and three that fall back to the corner: a frame 20 narrower than
    // the bar, one that leaves the screen on the right, with about 10 pixels still on it, and one
    // 50 below its bottom edge.
    const struct {
        QRect saved;
        bool used;
    } cases[] = {{QRect(QPoint(40, 60), size), true},
                 {QRect(QPoint(40, 60), size - QSize(20, 0)), false},
                 {QRect(QPoint(screen.right() - 10, 60), size), false},
                 {QRect(QPoint(40, screen.bottom() + 50), size), false}};
    for (const auto &c : cases) {
        // Closing stores the bar's current frame as the saved position, so it has to happen before
        // the test writes its own; the other way round the case would be overwritten.
        m_windowController->close();
        systemSettings()->setRedozivPosition(QRectF(c.saved));
        m_windowController->showWindow();
        EXPECT_EQ(window()->geometry().topLeft(), c.used ? c.saved.topLeft() : corner) << c.saved.x() << "," << c.saved.y();
    }
    // Hidden, the bar stores where it was.
    window()->setFrame(QRect(QPoint(70, 90), window()->size()));
    // The close is what stores the frame; moving the window beforehand gives a place that none of
    // the cases above used.
    m_windowController->close();
    EXPECT_EQ(systemSettings()->redozivPosition().toRect(), QRect(QPoint(70, 90), window()->size()));
}

TEST_F(RedozivTest, CollapseAndExpandKeepTheRightEdgeAndAreRemembered)
{
    m_windowController->showWindow();
    renderWindow(window(), QStringLiteral("OLRedozivViewController"));
    const QRect expanded = window()->geometry();
    // The width the bar loses when it collapses. At zero the geometry checks below would pass
    // without any change, hence the ASSERT.
    const int width = bar->expandedCollapsableViewWidth();
    ASSERT_GT(width, 0);

    bar->expandCollapseButton()->click();
    EXPECT_TRUE(bar->isCollapsed());
    EXPECT_TRUE(bar->collapsableView()->isHidden());
    // Only the left edge moves: a bar from x 1000 to 1299 with a pane of 200 becomes 1200 to 1299,
    // with top and bottom as they were.
    EXPECT_EQ(window()->geometry(), expanded.adjusted(width, 0, 0, 0));
    EXPECT_EQ(buttonToolTip(bar->expandCollapseButton()), "Expand redoziv");
    EXPECT_TRUE(software()->redozivCollapsed());
    spinFor(20);
    renderWindow(window(), QStringLiteral("OLRedozivViewController-collapsed"));

    // Shown again collapsed, from the setting; the collapsed frame saved fits.
    m_windowController->close();
    // A new controller on the same session has no memory of the click, so it can be collapsed only
    // by reading the stored setting.
    auto second = std::make_unique<OLRedozivWindowController>(m_session);
    second->showWindow();
    EXPECT_TRUE(second->contentViewController()->isCollapsed());
    EXPECT_EQ(second->window()->geometry().right(), expanded.right());
    second->close();
    second.reset();

    m_windowController->showWindow();
    // The first bar is still collapsed from its own click, so this one expands it. Right edge and
    // width together show that the whole frame is back.
    bar->expandCollapseButton()->click();
    EXPECT_FALSE(bar->isCollapsed());
    EXPECT_EQ(window()->geometry().right(), expanded.right());
    EXPECT_EQ(window()->width(), expanded.width());
    EXPECT_FALSE(software()->redozivCollapsed());
}

TEST_F(RedozivTest, RendersOfTheCountdownAndConnectionInformation)
{
    m_windowController->showWindow();
    // The connection information comes and goes with its button.
    bar->connectionInfoButton()->click();
    EXPECT_FALSE(bar->connectionInfoView()->isHidden());
    // The set-up allows simulation and there is no hosted session, so this is the text to expect.
    EXPECT_EQ(bar->connectionInfoViewController()->connectionLabel()->text(), "Simulated Polling");
    spinFor(20);
    renderWindow(window(), QStringLiteral("OLRedozivViewController-connectionInfo"));
    bar->connectionInfoButton()->click();
    EXPECT_TRUE(bar->connectionInfoView()->isHidden());

    // A poll with a countdown shows the control, which follows the engine.
    auto q = choice(kChoice);
    q->setHasCountdownTimer(true);
    q->setCountdownTime(75);
    m_session->addQuestion(q);
    // The echo of a request opens the poll at once. With a plain event the test would have to sit
    // through the automatic open's delay.
    report(slide(kChoice, OLSlideType::multipleChoice, QStringLiteral("OLSlideActionOpenPolling")));
    ASSERT_TRUE(waitFor([&] { return !bar->countdownView()->isHidden() && statusText() == "Polling Open"; }, 5000));
    spinFor(30);
    renderWindow(window(), QStringLiteral("OLRedozivViewController-countdown"));
    m_session->closePolling();
    ASSERT_TRUE(waitFor([&] { return bar->countdownView()->isHidden(); }, 5000)) << "hidden after every close";
}

TEST_F(RedozivTest, CustomQuestionsFromTheWindowAndFromTheRecentList)
{
    // With no stored questions the menu item is hidden, and the add-slide button opens the window
    // directly.
    software()->setCustomQuestions(std::nullopt);
    bar->updateRecentCustomQuestionMenu();
    EXPECT_FALSE(bar->recentMenuItem()->isVisible());

    // No recent questions: the button opens the window; a second click opens no other.
    bar->addSlideButton()->click();
    auto *first = bar->customQuestionWindowController();
    ASSERT_NE(first, nullptr);
    bar->addSlideButton()->click();
    EXPECT_EQ(bar->customQuestionWindowController(), first);
    // Closed by its title bar: the bar hears of it and opens a fresh window next time.
    first->window()->close();
    // Checked without spinning the event loop: the bar must drop its pointer while the window
    // closes, or the next click would reach for the old one.
    EXPECT_EQ(bar->customQuestionWindowController(), nullptr);
    bar->addSlideButton()->click();
    auto *window = bar->customQuestionWindowController();
    ASSERT_NE(window, nullptr);
    window->selectTag(OLCustomQuestionWindowController::shortAnswer);
    // The spaces and the line break around the text must be gone in the question, while the "&"
    // inside it stays.
    window->questionTextView()->setPlainText(QStringLiteral("  Name a colour & shade\n"));
    // Set here for the template picked further down, whose question takes its chart type from the
    // settings at that time.
    software()->setChartType(OLResultsChartType::pie);
    window->insertButton()->click();
    EXPECT_EQ(bar->customQuestionWindowController(), nullptr);
    // The insert runs on the bar's work queue, so the session's table is read only after it has
    // been drained.
    drainQueue();
    QList<std::shared_ptr<OLQuestion>> table;
    {
        // The engine works on the questions from other threads, so the list is copied under its
        // lock and the checks run on the copy.
        std::lock_guard lock(m_session->threadLock());
        table = m_session->questions();
    }
    ASSERT_EQ(table.size(), 1);
    EXPECT_EQ(table[0]->text(), "Name a colour & shade");
    EXPECT_TRUE(std::dynamic_pointer_cast<OLShortAnswerQuestion>(table[0]));
    ASSERT_TRUE(waitFor([&] { return bar->recentMenuItem()->isVisible(); }, 2000));
    ASSERT_EQ(bar->recentMenuItem()->menu()->actions().size(), 1);
    // As written: the "&" marks no shortcut.
    EXPECT_EQ(bar->recentMenuItem()->menu()->actions()[0]->iconText(), "Name a colour & shade");

    // Three stored templates: the third picked moves to the front and becomes a multiple-
    // choice question of its first ten answers, with the settings' chart type.
    QList<OLCustomQuestionPtr> stored;
    // Three different types, so the picked question shows by its class which template it came
    // from.
    for (auto [text, type] : {std::pair{"First", OLCustomQuestionSlideType::wordCloud},
                              std::pair{"Second", OLCustomQuestionSlideType::numericResponse},
                              std::pair{"Third", OLCustomQuestionSlideType::multipleChoice}}) {
        auto t = std::make_shared<OLCustomQuestion>();
        t->setName(QString::fromLatin1(text));
        t->setQuestionText(QString::fromLatin1(text));
        t->setSlideType(type);
        stored << t;
    }
    // Two answers more than a question may take, to see the list cut to ten.
    QStringList twelve;
    for (int i = 1; i <= 12; ++i)
        twelve << QStringLiteral("Answer %1").arg(i);
    stored[2]->setAnswers(twelve);
    software()->setCustomQuestions(stored);
    bar->updateRecentCustomQuestionMenu();
    // A copy of the action list, so the indexes stay those of the stored order while picking an
    // entry rearranges the menu.
    const auto items = bar->recentMenuItem()->menu()->actions();
    ASSERT_EQ(items.size(), 3);
    items[2]->trigger();
    QStringList order;
    for (const auto &t : software()->customQuestions().value_or(QList<OLCustomQuestionPtr>()))
        order << t->questionText();
    // The pick moves to the front and the other two keep their order: First, Second, Third becomes
    // Third, First, Second.
    EXPECT_EQ(order, (QStringList{"Third", "First", "Second"}));
    {
        std::lock_guard lock(m_session->threadLock());
        table = m_session->questions();
    }
    // No drain is needed here: the question is in the table by the time the trigger returns, at
    // index 1 behind the one inserted from the window.
    ASSERT_EQ(table.size(), 2);
    const auto picked = std::dynamic_pointer_cast<OLMultipleChoiceQuestion>(table[1]);
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->text(), "Third");
    EXPECT_EQ(picked->answerCount(), 10);
    EXPECT_EQ(picked->chartType(), OLResultsChartType::pie);

    // The numeric template: scored by value.
    ASSERT_TRUE(waitFor([&] { return bar->recentMenuItem()->menu()->actions().size() == 3; }, 2000));
    // The menu is now Third, First, Second, so index 2 is the numeric template. The wait above is
    // needed because the menu is rebuilt through the event loop.
    bar->recentMenuItem()->menu()->actions()[2]->trigger();
    {
        std::lock_guard lock(m_session->threadLock());
        table = m_session->questions();
    }
    ASSERT_EQ(table.size(), 3);
    const auto numeric = std::dynamic_pointer_cast<OLNumericResponseQuestion>(table[2]);
    ASSERT_TRUE(numeric);
    EXPECT_EQ(numeric->text(), "Second");
    EXPECT_EQ(numeric->numericScoringMethod(), OLNumericScoringMethod::value);
}

TEST_F(RedozivTest, NoInformationSlidePictureWithoutTheSettingOrASession)
{
    m_windowController->showWindow();
    // The first pass has the setting off. The second has it on but no hosted session to send a
    // picture to. Either reason alone is enough to leave the bar untouched.
    for (bool setting : {false, true}) {
        software()->setSendNonPollingSlides(setting);
        bar->openInfoSlidePolling();
        // The sharing type changes to none while a picture is taken, so readOnly together with a
        // visible window means that no picture was begun.
        EXPECT_EQ(OLWindowSharing::sharingType(window()), OLWindowSharing::Type::readOnly);
        EXPECT_TRUE(window()->isVisible());
    }
    drainQueue();
    // This message stands for a failed request for the show's window. The work queue is drained
    // first, so a request made there would have been logged by now.
    EXPECT_FALSE(m_logger->texts().join("\n").contains("Error getting presentation window bounds"))
        << "the show's bounds were never asked for";
}

namespace {

// The bar over a show of the PowerPoint stand-in, which reports the slides it shows.
class RedozivShowTest : public RedozivTest {
protected:
    void SetUp() override
    {
        // The base goes first: it resets the PowerPoint link, and doing that later would undo the
        // connection made below.
        RedozivTest::SetUp();
        usePowerPointBundle();
        OLConfiguration::set(OLGlobalPaths::kPowerPointHomeKey, testRoot() + QStringLiteral("/Library"));
        m_powerPoint = startPowerPoint();
        ASSERT_TRUE(m_powerPoint->isRunning()) << m_powerPoint->output().toStdString();
        m_control = StandinControl(*m_powerPoint);
        auto server = OLPowerPointMessenger::sharedMessenger()->socketServer();
        // Port 0 lets the system pick a free one, so the add-in has to be told the actual number
        // by the macro that follows.
        ASSERT_TRUE(server->startServer(0));
        ASSERT_TRUE(OLPowerPointProxy::sharedProxy()->runMacro(OLAddInMacro::setUseSocket(true, server->listeningPort())));
        QJsonArray slides;
        auto add = [&](const QString &guid, const QString &type, const std::shared_ptr<OLQuestion> &q) {
            OLQuestionList list;
            if (q)
                list.questions().append(q);
            slides.append(QJsonObject{{"guid", guid},
                                      {"type", type},
                                      {"title", q ? q->text() : QStringLiteral("Welcome")},
                                      {"questionText", q ? q->text() : QString()},
                                      {"questionXml", q ? list.xmlString() : QString()}});
        };
        // The tests count on these positions: slide 1 is an information slide, slide 2 the
        // multiple-choice question and slide 3 another information slide.
        add(QString(), "PowerPoint", nullptr);
        add(kChoice, "MultiChoiceSlide", choice(kChoice));
        add(QString(), "PowerPoint", nullptr);
        ASSERT_TRUE(m_control.post("deck", QJsonObject{{"slides", slides}, {"slideShowBounds", QJsonArray{0, 0, 640, 480}}})["ok"].toBool());
        ASSERT_TRUE(m_control.post("events", QJsonObject{{"supported", true}})["ok"].toBool());
        // The add-in has to be heard before a bar relies on its events; without them the bar asks
        // PowerPoint for the slide instead of using the reported one.
        ASSERT_TRUE(waitFor([] { return OLPowerPointProxy::sharedProxy()->eventsSupported(); }, 10000));
        // The slides' questions into the session, as the slide-show refresh files them.
        std::atomic<bool> finished{false};
        // The observer is in place before the refresh is asked for, so a quick finish cannot be
        // missed.
        OLObserverGuard guard(OLNotificationCenter::defaultCenter().addObserver(
            kNotificationRefreshFinished, [&](const OLNotification &) { finished = true; }));
        OLPowerPointProxy::sharedProxy()->getPresentationInfo(QStringLiteral("OLStartSlideShowRefreshAction"));
        // Both are needed: the refresh must be over, and it must have filed the question, since a
        // poll for a guid the session does not know fails.
        ASSERT_TRUE(waitFor([&] { return finished.load() && m_session->question(kChoice); }, 15000));
        // The set-up ran macros of its own. Clearing the log lets the tests compare exact numbers
        // of calls.
        m_control.send("POST", "log/clear");
    }
    void TearDown() override
    {
        // The bar and its queued PowerPoint work end first, while the socket they may still be
        // waiting on is open; the server stops afterwards.
        RedozivTest::TearDown();
        OLPowerPointMessenger::sharedMessenger()->socketServer()->stopServer();
    }
    // Starts the show at a slide and waits until the application has taken the start in
    // (its refresh done), so that what the test does next is not mixed with it.
    void startShow(int slide)
    {
        ASSERT_TRUE(m_control.post("show/start", QJsonObject{{"slide", slide}})["ok"].toBool());
        auto proxy = OLPowerPointProxy::sharedProxy();
        // Both conditions are needed, as the show counts as running before its refresh has
        // finished.
        ASSERT_TRUE(waitFor([&] { return proxy->slideShowRunning() && !proxy->slideShowRefreshActive(); }, 15000));
        spinFor(200);
    }
    // The bar on a PowerPoint proxy of its own that never heard the add-in's events (the
    // application's proxy keeps them once heard, and the set-up heard them).
    void useProxyWithoutEvents()
    {
        auto proxy = std::make_shared<OLPowerPointProxy>();
        ASSERT_FALSE(proxy->eventsSupported());
        // The new controller is built before the old one is destroyed, and the bar pointer has to
        // follow it. A test calls this before it shows the window.
        m_windowController = std::make_unique<OLRedozivWindowController>(m_session, proxy);
        bar = m_windowController->contentViewController();
    }
    // The presenter inserts a multiple-choice question of its own from the bar's add-slide
    // button; returns once its AddSlide reached PowerPoint.
    void insertCustomQuestion(const QString &text, const QString &answers)
    {
        // With recent questions stored, the button would offer them instead of opening the window
        // that this helper fills in.
        software()->setCustomQuestions(std::nullopt);
        bar->updateRecentCustomQuestionMenu();
        bar->addSlideButton()->click();
        auto *window = bar->customQuestionWindowController();
        // A failed ASSERT leaves only this helper, so the callers check HasFatalFailure before
        // they go on.
        ASSERT_NE(window, nullptr);
        window->selectTag(OLCustomQuestionWindowController::multipleChoice);
        window->questionTextView()->setPlainText(text);
        window->answerTextView()->setPlainText(answers);
        window->insertButton()->click();
        ASSERT_TRUE(waitFor([&] { return !macros("AddSlide").isEmpty(); }, 10000));
    }
    // The log entries of one macro in the order they ran, so the index of an entry is the number
    // of that call since the log was last cleared.
    QJsonArray macros(const QString &name)
    {
        QJsonArray found;
        for (const QJsonValue &entry : scriptLog(m_control))
            if (entry[QStringLiteral("macro")].toString() == name)
                found.append(entry);
        return found;
    }

    std::unique_ptr<StandinProcess> m_powerPoint;
    StandinControl m_control;
};

} // namespace

TEST_F(RedozivShowTest, TheRemoteMovesTheShowAndEndsPollingOnlyGoingForward)
{
    OLClock::setScale(0.2);
    m_windowController->showWindow();
    // The show starts on the information slide and moves on to the question, so the bar sees a
    // slide change and not a start in the middle of a question.
    startShow(1);
    ASSERT_TRUE(m_control.post("show/next", {})["ok"].toBool());
    // The question slide without results: the bar opens polling by itself.
    ASSERT_TRUE(waitFor([&] { return m_session->polling(); }, 10000));
    ASSERT_TRUE(waitFor([&] { return statusText() == "Polling Open"; }, 5000));

    // Each command goes out on a thread of its own, as the clicker link delivers it, and is then
    // judged by the macro that reaches PowerPoint.
    auto command = [](const char *type) {
        auto message = OLCKPresenterMessage::fromJson(QJsonObject{{"messageType", type}});
        postFromThread(kNotificationStagekeyMessage, std::any(message));
    };
    command("COMMAND_SHOW_HIDE");
    // Waiting for this macro before the next command keeps the two from overlapping; the poll
    // stays open through it.
    ASSERT_TRUE(waitFor([&] { return !macros("ShowHidePresentation").isEmpty(); }, 10000));
    command("COMMAND_FORWARD");
    ASSERT_TRUE(waitFor([&] { return macros("AdvanceSlide").size() == 1; }, 10000));
    // The first parameter is the direction and the second says whether polling ends. Both travel
    // as text.
    EXPECT_EQ(macros("AdvanceSlide").at(0)["parameters"].toArray(), (QJsonArray{"true", "true"}))
        << "forward while polling ends it";
    // The slide change closes the poll; the picture slide hides the bar.
    ASSERT_TRUE(waitFor([&] { return !m_session->polling(); }, 10000));
    ASSERT_TRUE(waitFor([&] { return !window()->isVisible(); }, 5000));
    // The show is on slide 3 now, so going back returns to the question on slide 2 and the hidden
    // bar has to appear again.
    command("COMMAND_BACK");
    ASSERT_TRUE(waitFor([&] { return macros("AdvanceSlide").size() == 2; }, 10000));
    EXPECT_EQ(macros("AdvanceSlide").at(1)["parameters"].toArray(), (QJsonArray{"false", "false"})) << "back never ends polling";
    ASSERT_TRUE(waitFor([&] { return window()->isVisible(); }, 5000)) << "back on the question slide";
}

TEST_F(RedozivShowTest, AQuestionSlideWithoutResultsOpensPollingByItselfAndTheCounterFollows)
{
    OLClock::setScale(0.2);
    m_windowController->showWindow();
    // Alive for the whole test, so an alert would be answered and not block it, and the list is
    // checked to be empty after the close.
    AlertResponder alerts;
    startShow(1);
    ASSERT_TRUE(m_control.post("show/next", {})["ok"].toBool());
    ASSERT_TRUE(waitFor([&] { return statusText() == "Polling Open"; }, 10000));
    EXPECT_TRUE(m_session->polling());
    // (The show's start asked PowerPoint for its first slide; the open asks nothing.)
    for (const QJsonValue &asked : macros("SendCurrentSlideInfo"))
        EXPECT_NE(asked["parameters"].toArray(), (QJsonArray{"OLSlideActionOpenPolling"})) << "the reported slide is used as it is";
    // The polling button changes its role with the state, so its tool tip tells which of the two a
    // click would do. Repoll and add slide are disabled for as long as the poll is open.
    EXPECT_EQ(buttonToolTip(bar->pollingButton()), "Stop Polling");
    EXPECT_FALSE(bar->repollButton()->isEnabled());
    EXPECT_FALSE(bar->addSlideButton()->isEnabled());
    EXPECT_TRUE(bar->pollingTimerRunning());
    // Simulated participants answer; the label follows.
    ASSERT_TRUE(waitFor([&] { return bar->responseCountLabel()->text().toInt() >= 3; }, 10000));
    renderWindow(window(), QStringLiteral("OLRedozivViewController-open"));

    bar->pollingButton()->click();
    // The counter has stopped by the time the label says closed. Its label is not reset, so the
    // presenter still sees the last number.
    ASSERT_TRUE(waitFor([&] { return statusText() == "Polling Closed"; }, 10000));
    EXPECT_FALSE(bar->pollingTimerRunning());
    EXPECT_GE(bar->responseCountLabel()->text().toInt(), 3) << "the label keeps its last count";
    // The label says closed once the service has closed; the buttons come back once the
    // results are in the slide.
    EXPECT_TRUE(waitFor([&] { return buttonToolTip(bar->pollingButton()) == "Open polling"; }, 10000));
    EXPECT_TRUE(bar->repollButton()->isEnabled() && bar->pollingButton()->isEnabled());
    EXPECT_TRUE(alerts.messages().isEmpty());

    // Repoll: the slide's animations start over and a new poll opens.
    bar->repollButton()->click();
    ASSERT_TRUE(waitFor([&] { return m_session->polling(); }, 10000));
    // The macro puts the slide's animations back to their start, which an ordinary open does not
    // need.
    EXPECT_FALSE(macros("ResetAnimationTimelineForCurrentSlide").isEmpty());
}

TEST_F(RedozivShowTest, AClickWithoutSlideEventsAsksPowerPointForTheSlideFirst)
{
    // An add-in that never said it sends events: a proxy of the bar's own, which holds no
    // slide, so the bar asks PowerPoint for it and opens the poll from the echo.
    useProxyWithoutEvents();
    m_windowController->showWindow();
    // Slide 2 of the fixture's deck is the multiple-choice question, so the echo must bring back
    // kChoice without the show having been started.
    ASSERT_TRUE(m_control.post("deck", QJsonObject{{"currentSlide", 2}})["ok"].toBool());
    bar->pollingButton()->click();
    ASSERT_TRUE(waitFor([&] { return m_session->polling(); }, 10000));
    const QJsonArray asked = macros("SendCurrentSlideInfo");
    // Exactly one request: a click that asked twice would get two echoes, each of them a reason to
    // open the poll.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0]["parameters"].toArray(), (QJsonArray{"OLSlideActionOpenPolling"}));
    // The echo may come before the second macro has run.
    EXPECT_TRUE(waitFor([&] { return macros("SendSelectedSlides").size() == 1; }, 5000));
    // The polled question may already be gone again, so a null is turned into an empty guid, which
    // fails the comparison instead of crashing.
    EXPECT_EQ(m_session->currentlyPolledQuestion() ? m_session->currentlyPolledQuestion()->guid() : QString(), kChoice);
    m_session->closePolling();
    ASSERT_TRUE(waitFor([&] { return !m_session->polling(); }, 5000));

    // With the application's proxy, which heard of the events: the reported slide is used
    // directly.
    m_control.send("POST", "log/clear");
    // The default proxy is the application's, which heard the events in the set-up. The log was
    // cleared just before, so the empty list at the end covers this click alone.
    m_windowController = std::make_unique<OLRedozivWindowController>(m_session);
    bar = m_windowController->contentViewController();
    m_windowController->showWindow();
    report(slide(kChoice, OLSlideType::multipleChoice));
    bar->pollingButton()->click();
    ASSERT_TRUE(waitFor([&] { return m_session->polling(); }, 10000));
    EXPECT_TRUE(macros("SendCurrentSlideInfo").isEmpty());
}

// Without events the countdown button asks PowerPoint for the slide; the echo adds the
// countdown to that slide's question, and the button stays usable (no event would tell
// it of the next slide).
TEST_F(RedozivShowTest, WithoutSlideEventsTheCountdownButtonAsksForTheSlideAndItsEchoAddsIt)
{
    useProxyWithoutEvents();
    m_windowController->showWindow();
    ASSERT_TRUE(m_control.post("deck", QJsonObject{{"currentSlide", 2}})["ok"].toBool());
    // The time comes from the settings when the echo is handled, so a distinct number shows that
    // it reached the question.
    software()->setCountdownTime(35);
    ASSERT_FALSE(m_session->questionHasCountdownTimer(kChoice));
    bar->countdownTimerButton()->click();
    // Checked right after the click, before the echo can arrive: without events nothing would
    // enable the button again for the next slide.
    EXPECT_TRUE(bar->countdownTimerButton()->isEnabled());
    ASSERT_TRUE(waitFor([&] { return m_session->questionHasCountdownTimer(kChoice); }, 10000));
    EXPECT_EQ(m_session->question(kChoice)->countdownTime(), 35);
    const QJsonArray asked = macros("SendCurrentSlideInfo");
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0]["parameters"].toArray(), (QJsonArray{"OLSlideActionAddCountdownTimer"}));
    // The echo may come before the second macro has run.
    EXPECT_TRUE(waitFor([&] { return macros("SendSelectedSlides").size() == 1; }, 5000));
    EXPECT_FALSE(m_session->polling()) << "adding a countdown opens no poll";
}

TEST_F(RedozivShowTest, TheCountdownButtonAddsACountdownOnceToTheReportedSlide)
{
    m_windowController->showWindow();
    report(slide(QString(), OLSlideType::powerPoint));
    ASSERT_TRUE(waitFor([&] { return !bar->countdownTimerButton()->isEnabled(); }, 2000)) << "no question, no countdown";
    report(slide(kChoice, OLSlideType::multipleChoice));
    ASSERT_TRUE(waitFor([&] { return bar->countdownTimerButton()->isEnabled(); }, 2000));
    software()->setCountdownTime(45);
    bar->countdownTimerButton()->click();
    EXPECT_FALSE(bar->countdownTimerButton()->isEnabled()) << "the add-in sends events: disabled after the click";
    // With a slide already reported, the countdown is added on the work queue without an echo, so
    // draining it is enough.
    drainQueue();
    EXPECT_TRUE(m_session->questionHasCountdownTimer(kChoice));
    EXPECT_EQ(m_session->question(kChoice)->countdownTime(), 45);
    EXPECT_TRUE(macros("SendCurrentSlideInfo").isEmpty()) << "the reported slide is used as it is";
    // The same slide comes in again. This time the button stays disabled because the question
    // already has a countdown, and not because of the click.
    report(slide(kChoice, OLSlideType::multipleChoice));
    spinFor(50);
    EXPECT_FALSE(bar->countdownTimerButton()->isEnabled()) << "the slide has its countdown now";
}

TEST_F(RedozivShowTest, ACustomQuestionIsInsertedAsASlideOfThePresentation)
{
    m_windowController->showWindow();
    // The answers are entered one to a line.
    insertCustomQuestion(QStringLiteral("Best season?"), QStringLiteral("Spring\nSummer\nAutumn\nWinter"));
    ASSERT_FALSE(HasFatalFailure());
    const QJsonArray added = macros("AddSlide");
    // The third of the macro's decoded parameters is the question text. A mismatch prints the
    // whole entry.
    EXPECT_EQ(added[0]["decoded"].toArray().at(2).toString(), "Best season?")
        << QJsonDocument(added[0].toObject()).toJson().toStdString();
    EXPECT_TRUE(macros("AddChart").isEmpty()) << "no initial chart on a slide added during the show";
    // The slide is in the deck, with the question the session polls.
    bool found = false;
    for (const QJsonValue &s : m_control.get("state")["slides"].toArray())
        found = found || s["questionText"].toString() == "Best season?";
    EXPECT_TRUE(found);
}

// What the bar counts for the run's analytics: every slide the show presents (result and
// unsupported slides besides), a repoll, a custom question inserted, a change to a running
// countdown.
TEST_F(RedozivShowTest, TheShowsSlidesRepollsInsertsAndCountdownChangesAreCounted)
{
    auto reporter = std::make_shared<OLAnalyticsReporter>();
    OLAnalyticsReporter::setSharedReporter(reporter);
    // The reporter is shared by the process, so it is taken away however the test ends, a failed
    // ASSERT included.
    const auto unset = qScopeGuard([] { OLAnalyticsReporter::setSharedReporter(nullptr); });
    reporter->startPollingSession();
    // value(0) gives a null pointer for an empty list, which the ASSERT below reports, where at(0)
    // would be out of range.
    const auto record = reporter->currentAnalyticsContainer()->pollingSessions().value(0);
    ASSERT_TRUE(record);
    m_windowController->showWindow();

    report(slide(QString(), OLSlideType::powerPoint));
    report(slide(QStringLiteral("9f8fad5b-d9cb-469f-a165-70867728950e"), OLSlideType::multiChoiceResultSlide));
    report(slide(QString(), OLSlideType::unknown));
    report(slide(kChoice, OLSlideType::multipleChoice));
    // All four reports count as slides: information, result, unknown and question. The result
    // slide and the unknown one are counted once more in their own totals.
    EXPECT_TRUE(waitFor([&] { return record->slideCount() == 4; }, 5000)) << record->slideCount();
    EXPECT_EQ(record->resultSlidesShown(), 1);
    EXPECT_EQ(record->unsupportedSlideCount(), 1);

    insertCustomQuestion(QStringLiteral("Best season?"), QStringLiteral("Spring\nSummer"));
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(waitFor([&] { return record->customQuestionInserts() == 1; }, 5000)) << record->customQuestionInserts();
    // A countdown on the question, its poll opened and the countdown paused: a change.
    bar->countdownTimerButton()->click();
    drainQueue();
    ASSERT_TRUE(m_session->questionHasCountdownTimer(kChoice));
    bar->pollingButton()->click();
    ASSERT_TRUE(waitFor([&] { return m_session->polling(); }, 10000));
    // The control exists only once the countdown has been shown, so its buttons cannot be used
    // before this.
    ASSERT_TRUE(waitFor([&] { return bar->countdownViewController() && !bar->countdownView()->isHidden(); }, 5000));
    const auto polled = reporter->currentAnalyticsContainer()->polledSlides().value(0);
    ASSERT_TRUE(polled);
    // The test compares with the number before the click, so changes counted while the poll opened
    // do not matter.
    const qint64 modified = polled->countdownModified();
    bar->countdownViewController()->playPauseButton()->click();
    EXPECT_EQ(polled->countdownModified(), modified + 1);
    bar->pollingButton()->click();
    // Polling ends before the buttons come back, and a repoll click on a disabled button would do
    // nothing, so both are waited for.
    ASSERT_TRUE(waitFor([&] { return !m_session->polling() && bar->repollButton()->isEnabled(); }, 10000));

    bar->repollButton()->click();
    EXPECT_EQ(record->repollClicks(), 1);
    ASSERT_TRUE(waitFor([&] { return m_session->polling() && bar->pollingButton()->isEnabled(); }, 10000));
    bar->pollingButton()->click();
    ASSERT_TRUE(waitFor([&] { return !m_session->polling(); }, 10000));

}

TEST_F(RedozivShowTest, FailedOpensAlertOnlyWhenAskedAndAlwaysGiveTheButtonsBack)
{
    OLClock::setScale(0.2);
    m_session->setAllowSimulated(false); // nobody to answer: every open fails
    m_windowController->showWindow();
    AlertResponder alerts;

    // The question slide of the show: its automatic open fails without an alert.
    startShow(1);
    ASSERT_TRUE(m_control.post("show/next", {})["ok"].toBool());
    // At a scale of 0.2 this second covers an automatic delay of up to 5 s at full speed. The
    // drain and the short spin after it let the failure and a possible alert come through.
    spinFor(1000); // past the automatic open's delay
    drainQueue();
    spinFor(50);
    EXPECT_TRUE(bar->pollingButton()->isEnabled());
    EXPECT_TRUE(alerts.messages().isEmpty()) << "the automatic open fails silently";

    // A click on a slide the session does not know: the engine's call fails, so the
    // buttons come back (with the alert the click asked for).
    const struct {
        // The last column is the running total, not the number for the case. An unknown guid and a
        // question nobody can answer give one alert each; a legacy word cloud and a slide without
        // a guid add none.
        QString guid;
        OLSlideType type;
        int alerts;
    } cases[] = {{QStringLiteral("9f8fad5b-d9cb-469f-a165-70867728950e"), OLSlideType::multipleChoice, 1},
                 {kChoice, OLSlideType::multipleChoice, 2},
                 {kChoice, OLSlideType::legacyWordCloud, 2},
                 {QString(), OLSlideType::shortAnswer, 2}};
    for (const auto &c : cases) {
        bar->openPolling(slide(c.guid, c.type), true);
        ASSERT_TRUE(waitFor([&] { return alerts.messages().size() == c.alerts; }, 5000)) << c.guid.toStdString();
        // The buttons are given back after the alert has been answered, so the queue is drained
        // before they are checked.
        drainQueue();
        EXPECT_TRUE(bar->pollingButton()->isEnabled() && bar->repollButton()->isEnabled());
    }
    EXPECT_EQ(alerts.messages().value(0), "Unable to open polling.");

    // The image alerts show whatever the flag says.
    const struct {
        // The error decides first and the flag second. A 400 whose body names LIMIT_REACHED and an
        // upload error have messages of their own even with the flag off; anything else gives the
        // general text with the flag on and an empty string, meaning no alert, with it off.
        std::optional<OLError> error;
        bool display;
        const char *message;
    } failures[] = {
        {OLError(kBaseAPIWebServiceErrorDomain, 400, {}, {{kBaseAPIBadRequestStringKey, R"({"errors":[{"type":"LIMIT_REACHED"}]})"}}),
         false, "The image selected is too large. Image sizes must be 1mb or less."},
        {OLError(kBaseAPIWebServiceErrorDomain, 400, {}, {{kBaseAPIBadRequestStringKey, R"({"errors":[{"type":"BAD_REQUEST"}]})"}}),
         false, ""},
        {OLError(kBaseAPIWebServiceErrorDomain, 400, {}, {{kBaseAPIBadRequestStringKey, "not json"}}), true,
         "Unable to open polling."},
        {OLError(kContentServerUploadErrorDomain, 1), false, "Unable to upload image to the server."},
        {std::nullopt, false, ""},
        {std::nullopt, true, "Unable to open polling."},
    };
    for (const auto &f : failures)
        EXPECT_EQ(OLRedozivViewController::openFailureMessage(f.error, f.display), QString::fromUtf8(f.message)) << f.message;
}

namespace {

// The show and a hosted session: pictures of other slides reach the participants.
class RedozivHostedShowTest : public RedozivShowTest {
protected:
    void SetUp() override
    {
        RedozivShowTest::SetUp();
        ASSERT_TRUE(m_hosted.isRunning()) << m_hosted.output().toStdString();
        OLPollingService::setSharedService(nullptr);
        OLCookieStore::shared().deleteAllCookies();
        OLServerURLs::setCurrentRegion(standinRegion(m_hostedControl));
        ASSERT_TRUE(m_hostedControl.signInAndStoreCookie());
        m_client = OLMobileResponsesWebService::create(m_hosted.baseUrl("polling"));
        // The bar reaches the service through the shared instance, so the client has to be
        // installed there and not just held by the fixture.
        OLMobileResponsesWebService::setSharedInstance(m_client);
        Outcome<bool> authenticated;
        m_client->authenticate([authenticated](bool ok) { authenticated.set(ok); });
        // The wait shows that an answer came; whether the steps led to a usable session is what
        // isConnected settles at the end.
        ASSERT_TRUE(authenticated.wait());
        Outcome<OLPXCreateSessionResult> created;
        m_client->createSession("R-1", std::nullopt, [created](OLPXCreateSessionResult r) { created.set(r); });
        ASSERT_TRUE(created.wait());
        ASSERT_TRUE(m_client->isConnected());
    }
    void TearDown() override
    {
        // The poll closes first, while the client it may talk to is still in place; the connection
        // is ended afterwards and the shared instance removed last.
        RedozivShowTest::TearDown();
        if (m_client && m_client->atmosphereService())
            m_client->atmosphereService()->disconnect();
        OLMobileResponsesWebService::setSharedInstance(nullptr);
        OLServerURLs::setCurrentRegion(nullptr);
    }

    // The order of declaration matters: the control is built from the process, so the process has
    // to come first.
    StandinProcess m_hosted{QStringLiteral(BV_HOSTED_STANDIN)};
    StandinControl m_hostedControl{m_hosted};
    std::shared_ptr<OLMobileResponsesWebService> m_client;
};

} // namespace

TEST_F(RedozivHostedShowTest, AnInformationSlidePictureLeavesTheBarOutAndReachesTheParticipants)
{
    software()->setSendNonPollingSlides(true);
    software()->setRedozivAlwaysVisible(true);
    m_windowController->showWindow();
    // The show starts on the question and moves on to slide 3, so the picture belongs to an
    // information slide reached during the show and not to its start.
    startShow(2);
    ASSERT_TRUE(m_control.post("show/next", {})["ok"].toBool());
    // Away from the screen while the picture is taken and sent, back once it was.
    ASSERT_TRUE(waitFor([&] { return OLWindowSharing::sharingType(window()) == OLWindowSharing::Type::none; }, 10000));
    EXPECT_FALSE(window()->isVisible());
    ASSERT_TRUE(waitFor([&] { return OLWindowSharing::sharingType(window()) == OLWindowSharing::Type::readOnly; }, 15000));
    EXPECT_TRUE(window()->isVisible()) << "always visible: back after the picture";
    EXPECT_FALSE(m_logger->texts().join("\n").contains("Error opening info slide polling"));
    EXPECT_FALSE(m_hostedControl.get("uploads")["uploads"].toArray().isEmpty()) << "the picture was uploaded";
    renderWindow(window(), QStringLiteral("OLRedozivViewController-closed"));
}

// Collapsing and expanding the bar is a setting of the presenter's account: each change
// is uploaded with the settings.
TEST_F(RedozivHostedShowTest, CollapsingAndExpandingUploadTheSetting)
{
    m_windowController->showWindow();
    // Looks through the uploaded settings for the first document that holds the key. Without one
    // it returns nullopt, which equals neither true nor false, so the wait below goes on.
    const auto uploaded = [&]() -> std::optional<bool> {
        for (const QJsonValue entry : m_hostedControl.get("settings")["settings"].toArray()) {
            const QJsonObject document = QJsonDocument::fromJson(entry["text"].toString().toUtf8()).object();
            if (document.contains(kRedozivCollapsedKey))
                return document.value(kRedozivCollapsedKey).toBool();
        }
        return std::nullopt;
    };
    // The first click collapses and the second expands, so both values have to arrive, the second
    // replacing the first.
    for (const bool collapsed : {true, false}) {
        SCOPED_TRACE(collapsed ? "collapsed" : "expanded");
        bar->expandCollapseButton()->click();
        EXPECT_EQ(software()->redozivCollapsed(), collapsed);
        EXPECT_TRUE(waitFor([&] { return uploaded() == collapsed; }, 10000))
            << QJsonDocument(m_hostedControl.get("settings")).toJson().toStdString();
    }
}

// A show that starts on an information slide sends that slide's picture at once, whether
// the bar stays on the screen for it or not.
TEST_F(RedozivHostedShowTest, TheFirstInformationSlidesPictureReachesTheParticipantsAtTheShowsStart)
{
    software()->setSendNonPollingSlides(true);
    for (const bool alwaysVisible : {true, false}) {
        SCOPED_TRACE(alwaysVisible ? "always visible" : "hidden on information slides");
        software()->setRedozivAlwaysVisible(alwaysVisible);
        // Uploads add up over both passes, so each pass looks for more than there were when it
        // began.
        const int before = int(m_hostedControl.get("uploads")["uploads"].toArray().size());
        m_windowController->showWindow();
        startShow(1);
        EXPECT_TRUE(waitFor([&] { return m_hostedControl.get("uploads")["uploads"].toArray().size() > before; }, 15000))
            << m_logger->texts().join("\n").toStdString();
        // The next pass needs a fresh start of the show, so this one has to be over in the
        // application's eyes as well, not only in PowerPoint.
        ASSERT_TRUE(m_control.post("show/end", {})["ok"].toBool());
        ASSERT_TRUE(waitFor([] { return !OLPowerPointProxy::sharedProxy()->slideShowRunning(); }, 10000));
    }
}

TEST_F(RedozivHostedShowTest, TheClickerRemoteStartsAndStopsPollingAndMovesTheShow)
{
    // The clicker helper's stand-in, started by the clicker link from a bundle of this test.
    ClickerHelperBundle bundle;
    ASSERT_TRUE(bundle.isReady());
    auto clikra = OLClikraController::create();
    // Registered before the start, so the helper process is stopped even when one of the ASSERTs
    // below ends the test.
    bundle.stopAtEnd(clikra);
    clikra->startClikra();
    ASSERT_TRUE(waitFor([&] { return clikra->state() == OLClikraState::connected; }, 15000));
    // The helper reports the port of its control connection only after it has started; until then
    // the value is not positive.
    ASSERT_TRUE(waitFor([&] { return bundle.info("control") > 0; }, 10000));
    const quint16 controlPort = quint16(bundle.info("control"));
    QTcpSocket helper;
    QByteArray answers;
    QObject::connect(&helper, &QTcpSocket::readyRead, [&] { answers += helper.readAll(); });
    helper.connectToHost(QHostAddress::LocalHost, controlPort);
    ASSERT_TRUE(waitFor([&] { return answers.contains("HELLO"); }, 5000));
    // Sends one key and waits for its acknowledgement. The answers pile up in one buffer, so it
    // counts the OK lines and waits for one more; looking for any OK would be satisfied by an
    // earlier key.
    auto press = [&](const QByteArray &key) {
        const qsizetype before = answers.count("OK\n");
        helper.write("command " + key + "\n");
        return waitFor([&] { return answers.count("OK\n") > before; }, 5000);
    };

    m_windowController->showWindow();
    startShow(1);
    ASSERT_TRUE(m_control.post("show/next", {})["ok"].toBool());
    ASSERT_TRUE(waitFor([&] { return m_session->polling(); }, 10000)) << "the question slide opens by itself";
    // The acknowledgement says that the helper took the key, not that the bar acted on it, so the
    // effect is waited for separately.
    ASSERT_TRUE(press("START_STOP"));
    ASSERT_TRUE(waitFor([&] { return !m_session->polling(); }, 10000)) << "the remote closes the poll";
    // The same key as before: the poll is closed now, so this time it has to open one on the
    // current slide.
    ASSERT_TRUE(press("START_STOP"));
    ASSERT_TRUE(waitFor([&] { return m_session->polling(); }, 10000)) << "and opens it again";
    ASSERT_TRUE(press("FORWARD"));
    ASSERT_TRUE(waitFor([&] { return macros("AdvanceSlide").size() == 1; }, 10000));
    // Forward with a poll open, so the macro is told to end polling too, just as when the command
    // is posted directly.
    EXPECT_EQ(macros("AdvanceSlide").at(0)["parameters"].toArray(), (QJsonArray{"true", "true"}));
    ASSERT_TRUE(waitFor([&] { return !m_session->polling(); }, 10000));
}
