// The clicker link's reports as the presenter sees them: the reconnect window with its
// retry, the helper-exit alert and the start-failure alert. The reports come from a
// worker thread, as the link's queues deliver them.
#include "Alerts/OLClikraAlertHandler.h"
#include "Alerts/OLClikraAlertWindowController.h"
#include "OtherWindowControllers/OLUserInfoViewController.h"
#include "WindowRender.h"

#include "BVAlert/Alerts/OLAlertHandler.h"
#include "BVAlert/Alerts/OLAlertWindow.h"
#include "BVAlert/Alerts/OLAlertWindowController.h"
#include "BVClikra/Clikra/OLClikraController.h"
#include "BVDataObjects/Account/OLAccountInfo.h"
#include "BVUI/UI/Views/OLSpinningIndicator.h"
#include "BVWebService/WebServices/OLServerUserInfo.h"
#include "BVDataObjects/Utilities/OLJsonReader.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "platform/OLQueue.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

const QString kFirstMessage = QStringLiteral("Clicker support has been disconnected. Do you want to reconnect?");
const QString kRetryMessage = QStringLiteral("Clicker support has failed to reconnect. Do you want to retry?");

// Gives each test a new handler, but the web service and its session are shared by the whole
// process, so the session is cleared both before and after a test.
class ClikraAlerts : public ::testing::Test {
protected:
    void SetUp() override
    {
        handler = std::make_shared<OLClikraAlertHandler>();
        handler->setClikraController(OLClikraController::create());
        OLMobileResponsesWebService::sharedInstance()->setCurrentSession(std::nullopt);
    }
    void TearDown() override
    {
        OLMobileResponsesWebService::sharedInstance()->setCurrentSession(std::nullopt);
        // A test may end with the window open, as the first one does, or with none, so the
        // controller is checked for null before its window is closed.
        if (OLClikraAlertWindowController *window = handler->clikraAlertController())
            window->window()->close();
        // Called whether or not a window was open, so that the handler has dropped its controller
        // by the time the fixture ends.
        handler->clikraAlertWindowClosed();
        // Lets the event loop run for a moment, so that work queued by the close is done before
        // the next test starts.
        spinFor(50);
    }
    // A report from the link's own thread.
    void connectionError()
    {
        // The block holds its own shared pointer, so the handler stays alive even if the fixture
        // has released it before the queue gets to the report.
        auto h = handler;
        OLQueue::global()->async([h] { h->mobileResponsesConnectionError(); });
    }
    // Polls, because the report arrives from another thread and the window appears some time
    // later. The controller is fetched anew on every poll, since it is null until the report has
    // been handled, and the text is compared too, so an open window with the earlier message does
    // not count.
    bool windowShows(const QString &message)
    {
        return waitFor([&] {
            OLClikraAlertWindowController *w = handler->clikraAlertController();
            return w && w->window()->isVisible() && w->label()->text() == message;
        });
    }

    std::shared_ptr<OLClikraAlertHandler> handler;
};

} // namespace

TEST_F(ClikraAlerts, ALostSessionOpensOneReconnectWindowAndAFurtherErrorAsksToRetry)
{
    connectionError();
    ASSERT_TRUE(windowShows(kFirstMessage));
    // Kept to compare addresses later: both the retry and the second error must leave this same
    // controller in place, not open another window.
    OLClikraAlertWindowController *window = handler->clikraAlertController();
    EXPECT_TRUE(window->closeButton()->isEnabled());
    EXPECT_TRUE(window->retryButton()->isEnabled());
    EXPECT_FALSE(window->progressIndicator()->isAnimating());
    EXPECT_EQ(window->window()->windowTitle(), QStringLiteral("Brevano"));
    renderWindow(window->window(), QStringLiteral("OLClikraAlertWindowController"));

    // Retry with a hosted session: a new join is asked for, and the window waits.
    OLPXSession session;
    session.sessionId = QStringLiteral("ABC123");
    // Has to be set before the click, because Retry depends on a hosted session: without one the
    // window closes instead of waiting, as the next test shows.
    OLMobileResponsesWebService::sharedInstance()->setCurrentSession(session);
    window->retryButton()->click();
    // Checked straight after the click without any waiting, so the buttons must be locked and the
    // indicator started within the click itself. That leaves no moment in which a second click
    // could ask for another join.
    EXPECT_FALSE(window->closeButton()->isEnabled());
    EXPECT_FALSE(window->retryButton()->isEnabled());
    EXPECT_TRUE(window->progressIndicator()->isAnimating());
    EXPECT_EQ(handler->clikraAlertController(), window);
    renderWindow(window->window(), QStringLiteral("OLClikraAlertWindowController-retrying"));

    // The join failed again: the same window, with the failure text and its buttons back.
    connectionError();
    ASSERT_TRUE(windowShows(kRetryMessage));
    EXPECT_EQ(handler->clikraAlertController(), window);
    EXPECT_TRUE(window->closeButton()->isEnabled());
    EXPECT_TRUE(window->retryButton()->isEnabled());
    EXPECT_FALSE(window->progressIndicator()->isAnimating());
    renderWindow(window->window(), QStringLiteral("OLClikraAlertWindowController-failed"));

    // Close lets it go; the next loss opens a new one with the first message.
    window->closeButton()->click();
    // The window pointer is not used from here on, as the handler has let its controller go.
    EXPECT_EQ(handler->clikraAlertController(), nullptr);
    connectionError();
    ASSERT_TRUE(windowShows(kFirstMessage));
}

TEST_F(ClikraAlerts, RetryWithoutAHostedSessionClosesTheWindow)
{
    connectionError();
    ASSERT_TRUE(windowShows(kFirstMessage));
    // A QPointer turns null when its widget is deleted, so the wait below can accept either
    // outcome, a hidden window or one that is already gone, without touching a dead object.
    QPointer<QWidget> window = handler->clikraAlertController()->window();
    handler->clikraAlertController()->retryButton()->click();
    // The handler forgets its controller within the click, while the widget itself may take a few
    // turns of the loop to disappear.
    EXPECT_EQ(handler->clikraAlertController(), nullptr);
    EXPECT_TRUE(waitFor([&] { return !window || !window->isVisible(); }));
}

TEST_F(ClikraAlerts, TheHelpersExitAndAStartFailureAlertWhileTheReconnectWindowStays)
{
    connectionError();
    ASSERT_TRUE(windowShows(kFirstMessage));
    struct Case {
        // Run on a worker queue, like the connection error, so the alert has to find its own way
        // to the main thread.
        std::function<void()> report;
        QString message;
        QString button;
    };
    auto h = handler;
    const Case cases[] = {
        {[h] { h->clikraExited(); }, QStringLiteral("Clicker support has been disconnected."), QStringLiteral("Close")},
        {[h] { h->displayError(QStringLiteral("Clicker support could not start.")); },
         QStringLiteral("Clicker support could not start."), QStringLiteral("Ok")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // The alert runs modally inside the main queue's block: it is answered from a
        // timer of the main loop, as a presenter's click would come.
        QString message;
        QString button;
        bool answered = false;
        auto *timer = new QTimer;
        // Polls every 10 ms, as the alert appears at a moment the test cannot know.
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [&, timer] {
            const auto alert = OLAlertHandler::currentController();
            if (!alert || !alert->window() || !alert->window()->isVisible())
                return;
            // Stopped before the click, so that no later tick answers a second time. The timer is
            // released with deleteLater because this code runs inside its own signal.
            timer->stop();
            timer->deleteLater();
            // The texts are copied out before the click, because the click ends the alert and its
            // labels may go with it.
            message = alert->messageLabel()->text();
            button = alert->button1()->text();
            answered = true;
            alert->button1()->click();
        });
        timer->start();
        OLQueue::global()->async(c.report);
        // Waits for both conditions: answered alone would be true while the alert is still
        // closing, and a null controller alone is also true before the alert has appeared.
        ASSERT_TRUE(waitFor([&] { return answered && OLAlertHandler::currentController() == nullptr; }));
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(button, c.button);
        // The reconnect window opened at the start must survive both alerts, so it is checked
        // after each of them.
        ASSERT_NE(handler->clikraAlertController(), nullptr);
        EXPECT_TRUE(handler->clikraAlertController()->window()->isVisible());
    }
}

// The toolbar's user popover: a user without an organization shows no organization line
// at all, and the seats line never shows.
TEST(UserInfoPopover, ShowsTheSignedInUserAndHidesWhatIsNotThere)
{
    struct Case {
        QString json;
        QString name;
        bool organization;
        QString render;
    };
    // The first user has an organization, the second has none, and the last case stands for nobody
    // signed in: its empty JSON leads to a null account, an empty name and no picture.
    const Case cases[] = {
        {QStringLiteral(R"({"id": "i-1", "firstName": "Ada", "lastName": "Lovelace", "email": "ada@example.edu",
                            "role": "INSTRUCTOR",
                            "organization": {"id": "o-1", "name": "Analytical College", "role": "MEMBER", "hasSSO": false}, "marketType": "HIGHER_ED"})"),
         QStringLiteral("Ada Lovelace"), true, QStringLiteral("OLUserInfoViewController")},
        {QStringLiteral(R"({"id": "i-2", "firstName": "Grace", "lastName": "Hopper", "email": "grace@example.edu"})"),
         QStringLiteral("Grace Hopper"), false, QStringLiteral("OLUserInfoViewController-noOrganization")},
        {QString(), QString(), false, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const auto json = c.json.isEmpty() ? std::nullopt : OLJsonReader::parse(c.json.toUtf8());
        // The account is set before the view is built, so the popover can take its contents from
        // the shared account at construction.
        OLAccountInfo::sharedInfo()->setAccount(json ? OLServerUserInfo::fromJson(*json) : nullptr);
        OLUserInfoViewController view;
        // Qt reports a child as visible only while its parents are shown, so without this call the
        // organization check would fail for the first user.
        view.show();
        EXPECT_EQ(view.nameLabel()->text(), c.name);
        EXPECT_EQ(view.organizationLabel()->isVisible(), c.organization);
        EXPECT_FALSE(view.seatsLabel()->isVisible());
        if (!c.render.isEmpty()) {
            EXPECT_FALSE(view.emailLabel()->text().isEmpty());
            view.adjustSize();
            renderWindow(&view, c.render);
        }
    }
    // The account is shared by the whole process, so it is cleared to keep Grace or Ada out of
    // later tests.
    OLAccountInfo::sharedInfo()->setAccount(nullptr);
}
