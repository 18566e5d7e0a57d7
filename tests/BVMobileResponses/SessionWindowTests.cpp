/*
 * Drives the session window through the buttons, notifications and service calls it reacts to,
 * then checks which pane shows, what was sent to the services and how an end-session prompt
 * finishes. With a polled question, such a prompt blocks inside a nested modal run, so a test has
 * to arm whenEndPaneShows before it calls postPrompt. The armed step works the pane from inside
 * that run, and the lines after postPrompt see the outcome. The web service and the notification
 * centre are shared by the whole process, so they carry the session from one window to the next
 * within a test. Request logs read back from the services show what was really sent, apart from
 * what the window displays.
 */
#include "MobileResponsesTestSupport.h"

#include "BVMobileResponses/MobileResponses/OLMobileResponsesCourseSelectionViewController.h"
#include "BVMobileResponses/MobileResponses/OLMobileResponsesEndSessionViewController.h"
#include "BVMobileResponses/MobileResponses/OLMobileResponsesOrphanedSessionsViewController.h"
#include "BVMobileResponses/MobileResponses/OLMobileResponsesStatusViewController.h"
#include "BVSignIn/SignIn/OLSignInController.h"
#include "BVUI/UI/Windows/OLModalSession.h"
#include "platform/OLQueue.h"
#include "support/RenderInk.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <functional>

namespace {

using Container = OLMobileResponsesContainerViewController;
using EndPane = OLMobileResponsesEndSessionViewController;

class SessionWindow : public SessionWindowTest {
protected:
    // Runs step on the end pane once it shows during a prompt's modal run.
    void whenEndPaneShows(Container *container, std::function<void(EndPane *)> step)
    {
        // Owned by the container: a pane that never shows leaves no timer polling a
        // container (and a step) that ended with the test.
        auto *timer = new QTimer(container);
        // The ticks are delivered by whichever event loop is running, so they keep coming while
        // postPrompt is blocked in the modal loop.
        timer->setInterval(5);
        // The lambda outlives this call, so it holds copies of the pointers and owns step. What
        // step itself captured by reference must live until the prompt has returned.
        QObject::connect(timer, &QTimer::timeout, [timer, container, step = std::move(step)] {
            // The pane is looked up again on each tick because it may not exist when the timer is
            // armed. Being visible is not enough either: a pane opened with showEndSession is
            // visible without a modal run, and a click then would not test the end of one.
            EndPane *pane = container->endSessionViewController();
            if (!pane || !pane->isVisible() || !container->isRunningEndSessionModal())
                return;
            // Stopping comes before step, which may run events itself; a further tick would run
            // step a second time. The timer is deleted later because this lambda is still being
            // called from its signal.
            timer->stop();
            timer->deleteLater();
            step(pane);
        });
        timer->start();
    }
    // Removal and renaming of a results session go to the same path pattern and differ by HTTP
    // method, so this filter lets a test count DELETE and PUT apart. The order of the log is kept.
    QJsonArray resultsSessionCalls(const QString &method)
    {
        QJsonArray calls;
        for (const QJsonValue entry : requests(QStringLiteral("api"), QStringLiteral("results/sessions/*")))
            if (entry.toObject().value(QStringLiteral("method")).toString() == method)
                calls.append(entry);
        return calls;
    }
    // Taking std::any lets a test send a payload of the wrong type as easily as a real action.
    void postPrompt(std::any action)
    {
        OLNotificationCenter::defaultCenter().post(kNotificationEndSessionPrompt, std::move(action));
    }
};

TEST_F(SessionWindow, OpensOnCourseSelectionWithoutASessionAndOnStatusWithOne)
{
    Container *container = openWindow();
    ASSERT_TRUE(container);
    EXPECT_TRUE(container->courseSelectionViewController());
    EXPECT_FALSE(container->statusViewController());
    EXPECT_TRUE(container->showStatusOnConnect());
    // The first window goes before the session starts, so the second is built with a session
    // already running and does not merely react to a connection.
    m_window.reset();

    ASSERT_TRUE(startSessionDirectly());
    container = openWindow();
    ASSERT_TRUE(container);
    EXPECT_TRUE(container->statusViewController());
    EXPECT_TRUE(container->statusViewController()->isVisible());
}

TEST_F(SessionWindow, ConnectionShowsStatusOnlyWhenAskedToAndDisconnectionReturnsToCourseSelection)
{
    Container *container = openWindow();
    ASSERT_TRUE(container);
    container->setShowStatusOnConnect(false);
    ASSERT_TRUE(startSessionDirectly());
    // Nothing happens here that could be waited for, so events run for a fixed spell in which a
    // wrongly shown status pane could appear.
    spinFor(100);
    EXPECT_FALSE(container->statusViewController());
    container->setShowStatusOnConnect(true);
    // The session connected while the flag was off, so the notification is posted again by hand to
    // make the container act on the new setting.
    OLNotificationCenter::defaultCenter().post(kNotificationMobileResponsesConnected);
    ASSERT_TRUE(
        waitFor([container] { return container->statusViewController() && container->statusViewController()->isVisible(); }));
    container->showEndSession();
    EXPECT_TRUE(container->endSessionViewController()->isVisible());
    EXPECT_TRUE(container->endSessionViewController()->cancelButton()->isEnabled()); // opened from the toolbar
    // The end pane is in front at this moment, so the return to course selection has to replace it
    // as well as the status pane.
    OLMobileResponsesWebService::sharedInstance()->cleanupDisconnectedSession();
    ASSERT_TRUE(waitFor([container] {
        return container->courseSelectionViewController() && container->courseSelectionViewController()->isVisible();
    }));
}

// With no question polled there are no results worth keeping: the session is deleted on the
// server, no name is asked for, and the program then quits.
TEST_F(SessionWindow, QuitWithoutAPollEndsAtOnceRemovingTheResultsSessionWithoutTheWindow)
{
    ASSERT_TRUE(startSessionDirectly());
    // Read before the prompt, since ending the session takes the current session away and the ID
    // is needed to check the deleted path.
    const QString pollingSessionId = OLMobileResponsesWebService::sharedInstance()->currentSession()->pollingSessionId;
    Container *container = openWindow(false);
    ASSERT_TRUE(container);
    // No step is armed, because this prompt must not open the end pane; a modal run here would
    // have nothing to click its buttons.
    postPrompt(OLEndMobileResponsesAction::exitSoftware);
    EXPECT_FALSE(m_window->window()->isVisible());
    // The post returns before the quit has happened, so the termination count is waited for and
    // not read at once.
    ASSERT_TRUE(waitFor([this] { return *m_terminations == 1; }, 10000));
    const QJsonArray deletes = resultsSessionCalls(QStringLiteral("DELETE"));
    ASSERT_EQ(deletes.size(), 1);
    EXPECT_EQ(deletes.first().toObject().value(QStringLiteral("path")).toString(),
              QStringLiteral("/results/sessions/") + pollingSessionId);
    EXPECT_FALSE(OLMobileResponsesWebService::sharedInstance()->isConnected());
    // The stored action falls back to normal, so a later end of a session does not quit the
    // program again.
    EXPECT_EQ(container->endMobileResponsesAction(), OLEndMobileResponsesAction::normal);
}

TEST_F(SessionWindow, QuitAfterAPollEndsThroughTheEndPaneWithCancelDisabledAndTheEditedName)
{
    ASSERT_TRUE(startSessionDirectly());
    auto service = OLMobileResponsesWebService::sharedInstance();
    // This flag is what sends the same exitSoftware prompt through the end pane here, where the
    // test above ends without it.
    service->setPolledQuestion(true);
    Container *container = openWindow(false);
    ASSERT_TRUE(container);
    // Starts with the value that fails the check below, so a step that never ran cannot pass for a
    // disabled Cancel.
    bool cancelWasEnabled = true;
    QString shownName;
    whenEndPaneShows(container, [&](EndPane *pane) {
        cancelWasEnabled = pane->cancelButton()->isEnabled();
        shownName = pane->sessionNameTextField()->text();
        renderWindow(pane->window(), QStringLiteral("OLMobileResponsesEndSessionViewController-quit"));
        // The window's own close control cannot get round the disabled Cancel.
        pane->window()->close();
        // The edit waits for a later turn of the modal loop, after the close request has been
        // dealt with. The timer is tied to the pane, so if the close had taken the pane away, the
        // edit and the click would not run and the rename below would be absent.
        QTimer::singleShot(0, pane, [pane] {
            pane->sessionNameTextField()->setFocus();
            // With the whole text selected, insert replaces the name; without it the new words
            // would be added to the old ones.
            pane->sessionNameTextField()->selectAll();
            pane->sessionNameTextField()->insert(QStringLiteral("Week 3 review"));
            // Telling the pane of the change here makes sure it has the new name before End is
            // clicked.
            pane->controlTextDidChange(pane->sessionNameTextField());
            pane->endButton()->click();
        });
    });
    postPrompt(OLEndMobileResponsesAction::exitSoftware); // returns once the modal run has stopped
    EXPECT_FALSE(cancelWasEnabled);
    EXPECT_FALSE(shownName.isEmpty()); // the session's own results name
    EXPECT_EQ(*m_terminations, 1);
    EXPECT_FALSE(m_window->window()->isVisible());
    EXPECT_EQ(OLModalSession::depth(), 0);
    // A polled session is kept under its edited name, so one PUT and no DELETE is expected, the
    // reverse of the quit without a poll.
    const QJsonArray renames = resultsSessionCalls(QStringLiteral("PUT"));
    ASSERT_EQ(renames.size(), 1);
    EXPECT_EQ(bodyOf(renames.first()).value(QStringLiteral("name")).toString(), QStringLiteral("Week 3 review"));
    EXPECT_EQ(resultsSessionCalls(QStringLiteral("DELETE")).size(), 0);
    // Either outcome is accepted: no last run recorded, or one that carries the edited name. A
    // last run under the old name fails.
    ASSERT_TRUE(service->lastRunSession().has_value() == false
                || service->lastRunSession()->sessionName == QStringLiteral("Week 3 review"));
    // The next showing starts again with course selection.
    EXPECT_TRUE(container->courseSelectionViewController());
    EXPECT_FALSE(container->statusViewController());
    EXPECT_FALSE(container->endSessionViewController());
}

TEST_F(SessionWindow, LeavingZephylModeCanBeCancelledOrEnded)
{
    ASSERT_TRUE(startSessionDirectly());
    OLMobileResponsesWebService::sharedInstance()->setPolledQuestion(true);
    Container *container = openWindow();
    ASSERT_TRUE(container);
    // Created before the first prompt so that it hears both. Comparing the complete list of names
    // checks their order and rules out extra posts.
    NotificationRecorder seen({kNotificationEndSessionCancelled, kNotificationEndSessionZephyl});

    // Starts false, the failing value, for the same reason as in the quit test with its sign
    // reversed.
    bool cancelWasEnabled = false;
    whenEndPaneShows(container, [&](EndPane *pane) {
        cancelWasEnabled = pane->cancelButton()->isEnabled();
        pane->cancelButton()->click();
    });
    postPrompt(OLEndMobileResponsesAction::exitZephyl);
    EXPECT_TRUE(cancelWasEnabled);
    EXPECT_EQ(seen.names(), QStringList{kNotificationEndSessionCancelled});
    EXPECT_EQ(container->endMobileResponsesAction(), OLEndMobileResponsesAction::normal);
    // Cancel has to leave the session connected, and the second prompt below relies on that to
    // have something to end.
    EXPECT_TRUE(OLMobileResponsesWebService::sharedInstance()->isConnected());
    EXPECT_EQ(OLModalSession::depth(), 0);

    // A step is used up by one prompt, since its timer deletes itself, so the second prompt needs
    // its own.
    whenEndPaneShows(container, [](EndPane *pane) { pane->endButton()->click(); });
    postPrompt(OLEndMobileResponsesAction::exitZephyl);
    EXPECT_EQ(seen.names(), (QStringList{kNotificationEndSessionCancelled, kNotificationEndSessionZephyl}));
    EXPECT_FALSE(m_window->window()->isVisible());
    EXPECT_FALSE(OLMobileResponsesWebService::sharedInstance()->isConnected());
    // Leaving this mode ends the session but not the program.
    EXPECT_EQ(*m_terminations, 0);
}

TEST_F(SessionWindow, SignOutPromptSignsOutAfterEndAndOnlyStopsTheRunOnCancel)
{
    ASSERT_TRUE(startSessionDirectly());
    OLMobileResponsesWebService::sharedInstance()->setPolledQuestion(true);
    Container *container = openWindow();
    ASSERT_TRUE(container);
    NotificationRecorder signedOut({kNotificationUserSignedOut});

    // The window's close control acts as Cancel while Cancel is allowed.
    whenEndPaneShows(container, [](EndPane *pane) {
        pane->window()->close(); // as the window manager asks
    });
    postPrompt(OLEndMobileResponsesAction::signOut);
    EXPECT_EQ(OLModalSession::depth(), 0);
    EXPECT_EQ(signedOut.count(kNotificationUserSignedOut), 0);
    EXPECT_EQ(container->endMobileResponsesAction(), OLEndMobileResponsesAction::normal);

    // Shows the window again so the second prompt starts as the first did, whatever the close
    // request left behind.
    m_window->showWindow();
    whenEndPaneShows(container, [](EndPane *pane) { pane->endButton()->click(); });
    postPrompt(OLEndMobileResponsesAction::signOut);
    EXPECT_EQ(OLModalSession::depth(), 0);
    // Signing out finishes some time after the prompt has returned, so the notification is waited
    // for.
    EXPECT_TRUE(waitFor([&] { return signedOut.count(kNotificationUserSignedOut) == 1; }, 10000));
    EXPECT_FALSE(OLMobileResponsesWebService::sharedInstance()->isConnected());
}

// The normal action has no quit, sign-out or mode change to follow it, so the buttons themselves
// must stop the run. If one did not, postPrompt would never return.
TEST_F(SessionWindow, APromptWithTheNormalActionEndsItsModalRunOnCancelAndOnEnd)
{
    ASSERT_TRUE(startSessionDirectly());
    OLMobileResponsesWebService::sharedInstance()->setPolledQuestion(true);
    Container *container = openWindow();
    ASSERT_TRUE(container);
    whenEndPaneShows(container, [](EndPane *pane) { pane->cancelButton()->click(); });
    postPrompt(OLEndMobileResponsesAction::normal);
    EXPECT_EQ(OLModalSession::depth(), 0);
    EXPECT_TRUE(OLMobileResponsesWebService::sharedInstance()->isConnected());

    m_window->showWindow();
    whenEndPaneShows(container, [](EndPane *pane) { pane->endButton()->click(); });
    postPrompt(OLEndMobileResponsesAction::normal);
    EXPECT_EQ(OLModalSession::depth(), 0);
    EXPECT_FALSE(OLMobileResponsesWebService::sharedInstance()->isConnected());
    EXPECT_FALSE(m_window->window()->isVisible());
    EXPECT_EQ(*m_terminations, 0);
}

TEST_F(SessionWindow, APromptWithoutAnActionKeepsTheStoredOneAndWithoutAWindowDoesNothing)
{
    ASSERT_TRUE(startSessionDirectly());
    OLMobileResponsesWebService::sharedInstance()->setPolledQuestion(true);
    // A session is connected and a question polled, the state in which the other tests get an end
    // pane, so the lack of a window is what keeps the modal run from starting.
    Container standalone; // never put into a window
    standalone.loadViewIfNeeded();
    standalone.setEndMobileResponsesAction(OLEndMobileResponsesAction::exitZephyl);
    // A string is not an end action, so the stored exitZephyl has to survive. It differs from
    // normal, which makes a silent reset show up.
    postPrompt(QStringLiteral("not an action"));
    EXPECT_EQ(standalone.endMobileResponsesAction(), OLEndMobileResponsesAction::exitZephyl);
    EXPECT_FALSE(standalone.isRunningEndSessionModal());
    EXPECT_TRUE(OLMobileResponsesWebService::sharedInstance()->isConnected());
}

TEST_F(SessionWindow, OrphanedSessionsWithAResultsSessionAreOfferedAndOneIsReclaimed)
{
    // Of the three sessions one qualifies: LOST01 is orphaned and has a results session. LOST02 is
    // orphaned but its pollingSessionId is empty, and LIVE03 is not orphaned, so the sheet must
    // have one row.
    post(QStringLiteral("polling/sessions"), {{"id", "LOST01"}, {"pollingSessionId", "ps-lost"}, {"orphaned", true}});
    post(QStringLiteral("polling/sessions"), {{"id", "LOST02"}, {"pollingSessionId", ""}, {"orphaned", true}});
    post(QStringLiteral("polling/sessions"), {{"id", "LIVE03"}, {"pollingSessionId", "ps-live"}});
    NotificationRecorder created({kMobileResponseSessionCreated});
    Container *container = openWindow();
    ASSERT_TRUE(container);
    ASSERT_TRUE(waitFor([container] { return container->orphanedSessionsViewController() != nullptr; }, 10000));
    auto *sheet = container->orphanedSessionsViewController();
    ASSERT_EQ(sheet->numberOfRows(), 1);
    EXPECT_EQ(sheet->sessionTableView()->item(0, 0)->text(), QStringLiteral("LOST01"));
    EXPECT_FALSE(sheet->sessionTableView()->item(0, 1)->text().isEmpty());
    EXPECT_FALSE(sheet->reclaimButton()->isEnabled()); // until a row is selected
    EXPECT_FALSE(sheet->enableClickersCheckBox()->isChecked());
    sheet->sessionTableView()->selectRow(0);
    EXPECT_TRUE(sheet->reclaimButton()->isEnabled());
    expectTitlesAlignedAsTheirValues(
        sheet->sessionTableView(), sheet->window(),
        renderWindow(sheet->window(), QStringLiteral("OLMobileResponsesOrphanedSessionsViewController")));

    sheet->enableClickersCheckBox()->setChecked(true);
    // Counted after the box is ticked and just before the click, so the one further upload
    // expected below is measured from the reclaim.
    const int uploadsBefore = int(requests(QStringLiteral("api"), QStringLiteral("userSettings/*")).size());
    sheet->reclaimButton()->click();
    ASSERT_TRUE(waitFor([&] { return created.count(kMobileResponseSessionCreated) == 1; }, 15000));
    // The container has let go of the sheet after this wait, so the sheet pointer must not be used
    // below it.
    ASSERT_TRUE(waitFor([container] { return container->orphanedSessionsViewController() == nullptr; }));
    EXPECT_EQ(OLMobileResponsesWebService::sharedInstance()->currentSession()->sessionId, QStringLiteral("LOST01"));
    EXPECT_TRUE(OLSettingsController::sharedInstance()->softwareSettings()->supportsClickers());
    EXPECT_TRUE(
        waitFor([&] { return requests(QStringLiteral("api"), QStringLiteral("userSettings/*")).size() == uploadsBefore + 1; }));
    // Read from the polling service, so it proves that the presenter really connected and that the
    // change is not just local state.
    EXPECT_TRUE(waitFor(
        [this] { return pollingSession(QStringLiteral("LOST01")).value(QStringLiteral("presenterConnected")).toBool(); }));
    ASSERT_TRUE(waitFor([container] { return container->statusViewController() != nullptr; }));
}

TEST_F(SessionWindow, AFailedReclaimAlertsAndKeepsTheSheet)
{
    post(QStringLiteral("polling/sessions"), {{"id", "LOST01"}, {"pollingSessionId", "ps-lost"}, {"orphaned", true}});
    Container *container = openWindow();
    ASSERT_TRUE(container);
    ASSERT_TRUE(waitFor([container] { return container->orphanedSessionsViewController() != nullptr; }, 10000));
    auto *sheet = container->orphanedSessionsViewController();
    // Scripted after the sheet has appeared, so the search for orphaned sessions is not disturbed.
    // A count of -1 keeps the fault in force however often the call is repeated.
    fault({{"service", "polling"},
           {"path", "instructor-polling/legacy/sessionApi/getParticipants"},
           {"kind", "status"},
           {"status", 500},
           {"count", -1}});
    // Must exist before the click, because the alert comes up while the test is waiting and has to
    // be answered then.
    AlertResponder alerts;
    sheet->sessionTableView()->selectRow(0);
    sheet->reclaimButton()->click();
    // Checked straight after the click with no events run in between, so the sheet has to turn
    // busy at once and not when a reply comes.
    EXPECT_TRUE(sheet->isBusy());
    EXPECT_FALSE(sheet->ignoreButton()->isEnabled());
    renderWindow(sheet->window(), QStringLiteral("OLMobileResponsesOrphanedSessionsViewController-reclaiming"));
    ASSERT_TRUE(waitFor([&] { return alerts.count() == 1; }, 15000));
    EXPECT_EQ(alerts.seen()[0].message, QStringLiteral("There was an error connecting to the session."));
    ASSERT_TRUE(waitFor([sheet] { return !sheet->isBusy(); }));
    // Comparing pointers shows that it is the same sheet and not a new one opened after the
    // failure.
    EXPECT_EQ(container->orphanedSessionsViewController(), sheet);
    EXPECT_TRUE(sheet->ignoreButton()->isEnabled());
    sheet->ignoreButton()->click();
    ASSERT_TRUE(waitFor([container] { return container->orphanedSessionsViewController() == nullptr; }));
    // Ignoring changes nothing on the server: the session is still marked as orphaned there.
    EXPECT_TRUE(pollingSession(QStringLiteral("LOST01")).value(QStringLiteral("orphaned")).toBool());
}

TEST_F(SessionWindow, NoOrphanedSessionIsAnnouncedAndNothingIsAskedWhileASessionRuns)
{
    // In place before the window opens, since opening it starts the search whose result is
    // announced.
    NotificationRecorder none({kNotificationNoOrphanedSessionsFound});
    Container *container = openWindow();
    ASSERT_TRUE(container);
    ASSERT_TRUE(waitFor([&] { return none.count(kNotificationNoOrphanedSessionsFound) == 1; }, 10000));
    m_window.reset();

    ASSERT_TRUE(startSessionDirectly());
    // The first window did ask for the active list, so the log is emptied; otherwise that request
    // would be counted against the second window.
    call("DELETE", QStringLiteral("requests"));
    container = openWindow();
    ASSERT_TRUE(container);
    spinFor(300);
    EXPECT_EQ(requests(QStringLiteral("polling"), QStringLiteral("instructor-polling/legacy/sessionApi/activeList")).size(), 0);
}

} // namespace
