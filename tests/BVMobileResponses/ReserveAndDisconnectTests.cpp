#include "MobileResponsesTestSupport.h"

#include "BVMobileResponses/MobileResponses/OLMobileResponsesCourseSelectionViewController.h"
#include "BVMobileResponses/MobileResponses/OLMobileResponsesDisconnectHandler.h"
#include "BVMobileResponses/MobileResponses/OLMobileResponsesOrphanedSessionsViewController.h"
#include "BVMobileResponses/MobileResponses/OLMobileResponsesReserveSessionViewController.h"
#include "platform/OLClock.h"
#include "platform/OLQueue.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

using Reserve = OLMobileResponsesReserveSessionViewController;

class ReserveSession : public SessionWindowTest {
protected:
    // The reserve pane opened from the course selection pane's button.
    Reserve *openReservePane()
    {
        auto *container = openWindow();
        if (!container)
            return nullptr;
        m_selection = container->courseSelectionViewController();
        // The selection pane is left to finish its own requests first, so the click meets a pane
        // that is ready. It is kept in a member because a test looks at its pop-up after
        // reserving.
        if (!m_selection || !waitFor([this] { return !m_selection->isBusy(); }, 10000))
            return nullptr;
        m_selection->reserveSessionIdButton()->click();
        QWidget *window = m_selection->reserveWindow();
        return window ? window->findChild<Reserve *>() : nullptr;
    }
    // Counts attempts, not successes: a refused reservation is in the log too. An empty list
    // therefore shows that nothing was sent.
    QJsonArray reservations()
    {
        return requests(QStringLiteral("polling"),
                        QStringLiteral("instructor-polling/legacy/participantApi/createReservedSessionId"));
    }
    // Not owned: the pane belongs to the window in m_window and is gone once that is reset.
    OLMobileResponsesCourseSelectionViewController *m_selection = nullptr;
};

TEST_F(ReserveSession, ReserveNeedsAnIdAndCancelClosesWithoutARequest)
{
    Reserve *pane = openReservePane();
    ASSERT_TRUE(pane);
    EXPECT_TRUE(pane->window()->isVisible());
    EXPECT_FALSE(pane->reserveButton()->isEnabled());
    pane->sessionIdTextField()->insert(QStringLiteral("ROOM7"));
    EXPECT_TRUE(pane->reserveButton()->isEnabled());
    renderWindow(pane->window(), QStringLiteral("OLMobileResponsesReserveSessionViewController"));
    pane->sessionIdTextField()->clear();
    EXPECT_FALSE(pane->reserveButton()->isEnabled());
    // The QPointer turns null if closing deletes the window, so the wait below accepts a deleted
    // window as well as a hidden one.
    QPointer<QWidget> window = pane->window();
    pane->cancelButton()->click();
    ASSERT_TRUE(waitFor([window] { return window.isNull() || !window->isVisible(); }));
    // Gives a wrongly sent request time to reach the log before the check that there is none.
    spinFor(100);
    EXPECT_EQ(reservations().size(), 0);
}

TEST_F(ReserveSession, EachRefusalShowsItsOwnAlertAndKeepsThePaneOpen)
{
    post(QStringLiteral("polling/reserved"), {{"userId", "someone-else"}, {"ids", QJsonArray{"THEIRS1"}}});
    post(QStringLiteral("polling/sessions"), {{"id", "BUSY01"}, {"userId", "someone-else"}});
    // Builds a scripted 400 reply for the reservation path. The cases vary just the type in its
    // body, which shows that the alert is chosen by that type and not by the status alone.
    auto badRequest = [](const char *type) {
        return QJsonObject{{"service", "polling"},
                           {"path", "instructor-polling/legacy/participantApi/createReservedSessionId"},
                           {"kind", "status"},
                           {"status", 400},
                           {"body", QStringLiteral(R"({"type":"%1","error":"refused"})").arg(QLatin1String(type))}};
    };
    struct Case {
        QString id;
        QJsonObject rule; // a scripted reply, when the stand-in's own state cannot give it
        QJsonObject config; // polling configuration for the case
        QString title;
        QString message;
    };
    const QString serverError = QStringLiteral("There was an error communicating with the server.");
    const QString connectionError = QStringLiteral("Unable to communicate with mobile responses.");
    const std::vector<Case> cases = {
        {"THEIRS1",
         {},
         {},
         "Session Reserved",
         "The session you are trying to reserve has already been reserved. Please try reserving a different session ID."},
        {"BUSY01",
         {},
         {},
         "Session Id in use",
         "The session you are trying to reserve is in use, but not reserved. Please try reserving again later or reserving a "
         "different session ID."},
        {"no spaces",
         {},
         {},
         "Invalid Id",
         "The session ID does not meet the requirements, 4-14 alphanumeric characters. Please try a different session ID."},
        {"ONEMORE",
         {},
         {{"reservationLimit", 1}},
         "Reservation Limit",
         "The maximum number of allowed reserved session IDs has been reached. Please remove an existing reservation to reserve "
         "a new session ID."},
        {"SERVER1", badRequest("INTERNAL_ERROR"), {}, "Server Error", serverError},
        {"SERVER2", badRequest("BAD_REQUEST"), {}, "Server Error", serverError},
        {"LIMIT1", badRequest("LIMIT_REACHED"), {}, "Connection Error", connectionError},
        {"ODD1", badRequest("SOMETHING_NEW"), {}, "Connection Error", connectionError},
        {"DOWN1",
         {{"service", "polling"},
          {"path", "instructor-polling/legacy/participantApi/createReservedSessionId"},
          {"kind", "status"},
          {"status", 500},
          {"body", R"({"error":"down"})"}},
         {},
         "Connection Error",
         connectionError},
    };
    // Gives the presenter one reservation in advance, so a limit of 1 is already used up when
    // ONEMORE is tried.
    post(QStringLiteral("polling/reserved"), {{"userId", "instructor-1"}, {"ids", QJsonArray{"MINE01"}}});
    Reserve *pane = openReservePane();
    ASSERT_TRUE(pane);
    AlertResponder alerts;
    for (const Case &c : cases) {
        // Adds the id to failure messages, which would otherwise not tell which case of the loop
        // they belong to.
        SCOPED_TRACE(c.id.toStdString());
        if (!c.rule.isEmpty())
            post(QStringLiteral("faults"), c.rule);
        // Posted for every case, so the limit of 1 set for ONEMORE doesn't carry over to SERVER1
        // and the rest. With 0 the limit doesn't apply: THEIRS1 is refused for its owner although
        // the presenter already holds MINE01.
        post(QStringLiteral("polling/config"), c.config.isEmpty() ? QJsonObject{{"reservationLimit", 0}} : c.config);
        const int before = alerts.count();
        pane->sessionIdTextField()->setText(c.id);
        pane->reserveButton()->click();
        // Waits for one alert more than before the click, so the title and message read below
        // belong to this case and not to the previous one.
        ASSERT_TRUE(waitFor([&] { return alerts.count() == before + 1; }, 10000));
        EXPECT_EQ(alerts.seen().back().title, c.title);
        EXPECT_EQ(alerts.seen().back().message, c.message);
        EXPECT_TRUE(pane->window()->isVisible());
        EXPECT_EQ(pane->sessionIdTextField()->text(), c.id);
        // Refused: ready for another try.
        EXPECT_TRUE(pane->reserveButton()->isEnabled());
    }
    // THEIRS1 and MINE01, both put there by the test, make the two; a third would mean that a
    // refused id was reserved after all.
    EXPECT_EQ(get(QStringLiteral("polling/state")).value(QStringLiteral("reserved")).toArray().size(), 2); // nothing new
}

TEST_F(ReserveSession, ASuccessAnnouncesTheSentIdClosesAndTheNewIdIsSelected)
{
    NotificationRecorder reserved({kNotificationSessionReserved});
    Reserve *pane = openReservePane();
    ASSERT_TRUE(pane);
    // The delay holds the answer back for 300 ms, which leaves time to press again and edit the
    // field while the request is still running.
    fault({{"service", "polling"},
           {"path", "instructor-polling/legacy/participantApi/createReservedSessionId"},
           {"kind", "delay"},
           {"delayMs", 300}});
    QPointer<QWidget> window = pane->window();
    pane->sessionIdTextField()->setText(QStringLiteral("ROOM77"));
    pane->reserveButton()->click();
    // While the request runs Reserve is disabled: a second press reserves nothing more.
    EXPECT_FALSE(pane->reserveButton()->isEnabled());
    pane->reserveButton()->click();
    pane->sessionIdTextField()->setText(QStringLiteral("EDITED")); // typed while the request runs
    EXPECT_FALSE(pane->reserveButton()->isEnabled());
    ASSERT_TRUE(waitFor([&] { return reserved.count(kNotificationSessionReserved) == 1; }, 10000));
    // A second notification or request would come after the first, so the exact counts are checked
    // only after a pause.
    spinFor(200);
    EXPECT_EQ(reserved.count(kNotificationSessionReserved), 1);
    EXPECT_EQ(reservations().size(), 1);
    const std::any object = reserved.object(0);
    // any_cast on a pointer returns null for another type instead of throwing, so the assert can
    // report it. The any is kept in a local because the pointer refers into it.
    ASSERT_TRUE(std::any_cast<QString>(&object));
    // The field says EDITED by now, so ROOM77 shows that the announced id is the one that was
    // sent, not the one on display.
    EXPECT_EQ(*std::any_cast<QString>(&object), QStringLiteral("ROOM77"));
    ASSERT_TRUE(waitFor([window] { return window.isNull() || !window->isVisible(); }));
    // The new id shows up only after the selection pane has reloaded, so both conditions have to
    // hold together.
    ASSERT_TRUE(waitFor(
        [this] { return !m_selection->isBusy() && m_selection->sessionPopUpButton()->currentText() == QStringLiteral("ROOM77"); },
        10000));
    EXPECT_FALSE(m_selection->defaultSessionIdCheckBox()->isChecked()); // not the account's default
}

class LostConnection : public SessionWindowTest {
protected:
    void SetUp() override
    {
        SessionWindowTest::SetUp();
        // A failed ASSERT in the base's SetUp returns only from that function, so the failure is
        // looked up here before anything is built on an incomplete fixture.
        if (IsSkipped() || HasFatalFailure())
            return;
        // A twentieth of the normal scale of 1.0, which TearDown puts back.
        OLClock::setScale(0.05);
        // As the applications do: the handler runs on the main queue for each loss.
        m_guard = OLObserverGuard(OLNotificationCenter::defaultCenter().addObserver(
            kNotificationMobileResponsesLostConnection, [](const OLNotification &) {
                OLQueue::main()->async([] { OLMobileResponsesDisconnectHandler::sharedInstance()->handleDisconnect(); });
            }));
    }
    void TearDown() override
    {
        // Removed before the base's teardown disconnects the service, so that a loss reported then
        // doesn't call the handler and bring up an alert nobody answers.
        m_guard.reset();
        OLClock::setScale(1.0);
        OLClock::resetOffset();
        SessionWindowTest::TearDown();
    }
    void loseTheSession()
    {
        // The refusal is set before the connection is dropped. In the other order a quick
        // reconnect could succeed, and no alert would appear.
        post(QStringLiteral("polling/config"), {{"refuseUpgradeStatus", 503}});
        post(QStringLiteral("polling/drop"), {{"mode", "abort"}});
    }
    // Moves our clock and the stand-in's together: the Application-Secret is made from our
    // clock's UTC date and checked against the stand-in's.
    void advanceBothClocks(double seconds)
    {
        OLClock::advance(seconds);
        post(QStringLiteral("config"), {{"clockOffsetSeconds", OLClock::offset()}});
    }
    // Both clocks back to the latest 23:55 UTC, so the test's later advance crosses midnight.
    void startFiveMinutesBeforeMidnightUtc()
    {
        const QDateTime now = OLClock::now();
        QDateTime target(now.date(), QTime(23, 55), Qt::UTC);
        // If today's 23:55 is still ahead, yesterday's is taken. At 14:00 UTC that means going
        // back 14 hours and 5 minutes, or 50,700 seconds; at 23:58 it is just 180.
        if (target > now)
            target = target.addDays(-1);
        // msecsTo is negative for a target in the past, so this moves both clocks backwards.
        advanceBothClocks(double(now.msecsTo(target)) / 1000.0);
    }
    void ignoreTheLossThenReclaimTheSession();
    OLObserverGuard m_guard;
};

TEST_F(LostConnection, RetryTriesAgainUntilTheServiceIsReachable)
{
    ASSERT_TRUE(startSessionDirectly(QStringLiteral("LOST77")));
    NotificationRecorder seen({kNotificationMobileResponsesConnected, kNotificationMobileResponsesLostConnection});
    // Retry while the service still refuses, which brings the question back; then
    // Retry once it is reachable again.
    AlertResponder alerts([this](int index) {
        // Index 1 is the second alert. The service becomes reachable before that button is
        // pressed, so the first Retry fails and the second one succeeds.
        if (index == 1)
            post(QStringLiteral("polling/config"), {{"refuseUpgradeStatus", 0}});
        return 0;
    });
    loseTheSession();
    ASSERT_TRUE(waitFor([&] { return seen.count(kNotificationMobileResponsesConnected) == 1; }, 20000));
    EXPECT_EQ(alerts.count(), 2) << seen.names().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(alerts.seen()[0].title, kAppName);
    EXPECT_EQ(alerts.seen()[0].message, QStringLiteral("The connection for mobile responses has been lost."));
    // The drop and the refused retry each report a loss. Only a lower bound is checked, since
    // further attempts may report more.
    EXPECT_GE(seen.count(kNotificationMobileResponsesLostConnection), 2);
    spinFor(200);
    EXPECT_EQ(alerts.count(), 2); // no further alert after the reconnect
    EXPECT_TRUE(OLMobileResponsesWebService::sharedInstance()->connected());
    // The server's view is checked too, so that the client doesn't merely believe it is connected.
    EXPECT_TRUE(waitFor(
        [this] { return pollingSession(QStringLiteral("LOST77")).value(QStringLiteral("presenterConnected")).toBool(); }));
}

TEST_F(LostConnection, IgnoreGivesTheSessionUpAndTheWindowOffersItForReclaim) { ignoreTheLossThenReclaimTheSession(); }

// The later advance of 600 seconds goes from 23:55 to 00:05 on the next day, so the reclaim is
// made with the secret of another date than the one the session was created under.
TEST_F(LostConnection, IgnoreThenReclaimAcrossMidnightUtc)
{
    startFiveMinutesBeforeMidnightUtc();
    ignoreTheLossThenReclaimTheSession();
}

// The shared course of both Ignore tests: start a session, lose it, press Ignore, then hide the
// window, let ten minutes pass and reclaim the session from the sheet. It works from whatever time
// the clocks show on entry.
void LostConnection::ignoreTheLossThenReclaimTheSession()
{
    ASSERT_TRUE(startSessionDirectly(QStringLiteral("LOST88")));
    OLMobileResponsesContainerViewController *container = openWindow();
    ASSERT_TRUE(container && container->statusViewController());
    NotificationRecorder seen({kNotificationMobileResponsesDisconnected, kNotificationIgnoreReconnect});
    AlertResponder alerts({1}); // Ignore
    loseTheSession();
    ASSERT_TRUE(waitFor([&] { return seen.count(kNotificationIgnoreReconnect) == 1; }, 15000));
    // The order counts as well: the disconnect is announced first, the ignored reconnect second.
    // Object 0 below therefore belongs to the disconnect.
    ASSERT_EQ(seen.names(), (QStringList{kNotificationMobileResponsesDisconnected, kNotificationIgnoreReconnect}));
    const std::any wasClean = seen.object(0);
    ASSERT_TRUE(std::any_cast<bool>(&wasClean));
    EXPECT_FALSE(*std::any_cast<bool>(&wasClean));
    EXPECT_FALSE(OLMobileResponsesWebService::sharedInstance()->isConnected());
    ASSERT_TRUE(waitFor([container] {
        return container->courseSelectionViewController() && container->courseSelectionViewController()->isVisible();
    }));

    // Shown again within 900 s, the window offers the lost session.
    post(QStringLiteral("polling/config"), {{"refuseUpgradeStatus", 0}});
    m_window->window()->hide();
    // Ten minutes stay within the 900 seconds in which the session can be reclaimed. Both clocks
    // move, so client and server agree on the time that has passed.
    advanceBothClocks(600);
    m_window->showWindow();
    ASSERT_TRUE(waitFor([container] { return container->orphanedSessionsViewController() != nullptr; }, 10000));
    auto *sheet = container->orphanedSessionsViewController();
    ASSERT_EQ(sheet->numberOfRows(), 1);
    EXPECT_EQ(sheet->sessionTableView()->item(0, 0)->text(), QStringLiteral("LOST88"));
    sheet->sessionTableView()->selectRow(0);
    // The log is emptied just before the click, so the final check sees only requests made from
    // the reclaim onwards.
    call("DELETE", QStringLiteral("requests"));
    sheet->reclaimButton()->click(); // clickers left as the setting has them
    // The sheet goes away once the reclaim has succeeded, so the sheet pointer is not used after
    // this line.
    ASSERT_TRUE(waitFor([container] { return container->orphanedSessionsViewController() == nullptr; }, 15000));
    EXPECT_EQ(OLMobileResponsesWebService::sharedInstance()->currentSession()->sessionId, QStringLiteral("LOST88"));
    // An upload would follow the reclaim with some delay, so it gets time to reach the log before
    // the check for none.
    spinFor(100);
    EXPECT_EQ(requests(QStringLiteral("api"), QStringLiteral("userSettings/*")).size(), 0); // nothing to upload
}

} // namespace
