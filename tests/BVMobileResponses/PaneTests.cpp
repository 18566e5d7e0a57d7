#include "MobileResponsesTestSupport.h"

#include "BVMobileResponses/MobileResponses/OLMobileResponsesCourseSelectionViewController.h"
#include "BVMobileResponses/MobileResponses/OLMobileResponsesEndSessionViewController.h"
#include "BVMobileResponses/MobileResponses/OLMobileResponsesOrphanedSessionsViewController.h"
#include "BVMobileResponses/MobileResponses/OLMobileResponsesStatusViewController.h"
#include "BVMobileResponses/MobileResponses/OLPaneViewController.h"
#include "platform/OLQueue.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <thread>

namespace {

class Panes : public SessionWindowTest {};

OLServerCourse biology()
{
    OLServerCourse course;
    course.name = QStringLiteral("Biology 101");
    course.courseId = QStringLiteral("c1");
    return course;
}

TEST_F(Panes, StatusCountsParticipantsJoiningAndLeaving)
{
    ASSERT_TRUE(startSessionDirectly(QStringLiteral("ROOM42"), biology()));
    OLMobileResponsesContainerViewController *container = openWindow();
    ASSERT_TRUE(container);
    OLMobileResponsesStatusViewController *status = container->statusViewController();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->sessionIdLabel()->text(), QStringLiteral("Session ID: ROOM42"));
    EXPECT_EQ(status->courseLabel()->text(), QStringLiteral("Course: Biology 101"));
    EXPECT_EQ(status->connectionsLabel()->text(), QStringLiteral("Connections: 0"));
    // Joins are posted only once the server sees the presenter connected, so the changes have a
    // connection to travel over.
    ASSERT_TRUE(waitFor(
        [this] { return pollingSession(QStringLiteral("ROOM42")).value(QStringLiteral("presenterConnected")).toBool(); }));

    // One post stands for three participants. The next one removes a single device, phone-2, so
    // the label goes from 3 to 2, and the last removes the rest and ends at 0.
    post(QStringLiteral("polling/join"), {{"sessionId", "ROOM42"}, {"deviceId", "phone"}, {"count", 3}});
    ASSERT_TRUE(waitFor([status] { return status->connectionsLabel()->text() == QStringLiteral("Connections: 3"); }, 10000));
    renderWindow(m_window->window(), QStringLiteral("OLMobileResponsesStatusViewController"));
    post(QStringLiteral("polling/leave"), {{"sessionId", "ROOM42"}, {"deviceId", "phone-2"}});
    ASSERT_TRUE(waitFor([status] { return status->connectionsLabel()->text() == QStringLiteral("Connections: 2"); }, 10000));
    post(QStringLiteral("polling/leave"), {{"sessionId", "ROOM42"}, {"all", true}});
    ASSERT_TRUE(waitFor([status] { return status->connectionsLabel()->text() == QStringLiteral("Connections: 0"); }, 10000));

    // Recording starts just before the click, so the count of 1 belongs to this close alone.
    NotificationRecorder closed({kNotificationMobileResponsesStatusWindowClosed});
    status->closeButton()->click();
    EXPECT_FALSE(m_window->window()->isVisible());
    EXPECT_EQ(closed.count(kNotificationMobileResponsesStatusWindowClosed), 1);
}

TEST_F(Panes, StatusWithoutACourseOrSessionShowsUnknownAndAnEmptyId)
{
    // Loaded before any session exists, which shows the texts a pane falls back to. The second
    // pane below is built after the session, so it has an id but still no course.
    OLMobileResponsesStatusViewController empty;
    empty.loadViewIfNeeded();
    EXPECT_EQ(empty.sessionIdLabel()->text(), QStringLiteral("Session ID: "));
    EXPECT_EQ(empty.courseLabel()->text(), QStringLiteral("Course: Unknown"));

    ASSERT_TRUE(startSessionDirectly(QStringLiteral("NOCOURSE")));
    OLMobileResponsesStatusViewController status;
    status.loadViewIfNeeded();
    EXPECT_EQ(status.sessionIdLabel()->text(), QStringLiteral("Session ID: NOCOURSE"));
    EXPECT_EQ(status.courseLabel()->text(), QStringLiteral("Course: Unknown"));
}

// Counts the label updates that reach the main thread.
class CountingStatus : public OLMobileResponsesStatusViewController {
public:
    // Counts the call and then lets the base do its work, so the label is still written and its
    // text can be checked.
    void updateConnectionsLabel() override
    {
        ++updates;
        OLMobileResponsesStatusViewController::updateConnectionsLabel();
    }
    int updates = 0;
};

TEST_F(Panes, ABurstOfCountChangesQueuesOneLabelUpdate)
{
    CountingStatus status;
    status.loadViewIfNeeded();
    // The baseline for the counts below: loading the view writes the label once.
    ASSERT_EQ(status.updates, 1); // when loading
    // The posts come from the main thread without a return to the event loop, so a queued update
    // can't run in between. The 2000 posts must share one: 1 from loading plus 1 gives the 2
    // expected after the spin.
    for (int i = 0; i < 2000; ++i)
        OLNotificationCenter::defaultCenter().post(kNotificationMobileResponsesConnectionCountUpdated);
    spinFor(50);
    EXPECT_EQ(status.updates, 2);

    // From another thread the burst still ends in a label update on the main thread.
    std::thread poster([] {
        for (int i = 0; i < 2000; ++i)
            OLNotificationCenter::defaultCenter().post(kNotificationMobileResponsesConnectionCountUpdated);
    });
    // While the main thread is blocked here it runs no queued update; those come in the spin
    // below. Joining also makes sure that no post is under way when status is destroyed.
    poster.join();
    spinFor(50);
    // Asks only for at least one more update, not for an exact number, when the posts come from
    // another thread.
    EXPECT_GT(status.updates, 2);
    EXPECT_EQ(status.connectionsLabel()->text(), QStringLiteral("Connections: 0"));
}

TEST_F(Panes, EndFromTheToolbarRenamesTheResultsSessionWithTheEditedName)
{
    ASSERT_TRUE(startSessionDirectly(QStringLiteral("ROOM43"), biology()));
    auto service = OLMobileResponsesWebService::sharedInstance();
    // Copied while the session is current, because ending it takes the session away and the rename
    // request is found by this id.
    const QString pollingSessionId = service->currentSession()->pollingSessionId;
    OLMobileResponsesContainerViewController *container = openWindow();
    ASSERT_TRUE(container);
    container->showEndSession();
    OLMobileResponsesEndSessionViewController *end = container->endSessionViewController();
    ASSERT_TRUE(end);
    EXPECT_EQ(end->sessionNameTextField()->text(), service->currentSession()->sessionName);
    EXPECT_TRUE(end->cancelButton()->isEnabled());
    EXPECT_TRUE(end->endButton()->isEnabled());
    renderWindow(m_window->window(), QStringLiteral("OLMobileResponsesEndSessionViewController"));

    // End follows the name: usable once a name is typed.
    end->sessionNameTextField()->clear();
    // The change is reported by a direct call, so the button can be checked at once without
    // running the event loop.
    end->controlTextDidChange(end->sessionNameTextField());
    EXPECT_FALSE(end->endButton()->isEnabled());
    end->sessionNameTextField()->insert(QStringLiteral("Lecture 7"));
    end->controlTextDidChange(end->sessionNameTextField());
    ASSERT_TRUE(end->endButton()->isEnabled());

    // Made before the click, so an end announced quickly is not missed.
    NotificationRecorder ended({kNotificationMobileResponsesSessionEnded});
    end->endButton()->click();
    EXPECT_FALSE(end->endButton()->isEnabled()); // one end request at a time
    ASSERT_TRUE(waitFor([&] { return ended.count(kNotificationMobileResponsesSessionEnded) == 1; }, 10000));
    ASSERT_TRUE(waitFor([this] { return !m_window->window()->isVisible(); }));
    // The path ends in the results session's id, so only requests for this session are counted.
    // Exactly one is expected, a PUT with the edited name.
    const QJsonArray renames = requests(QStringLiteral("api"), QStringLiteral("results/sessions/") + pollingSessionId);
    ASSERT_EQ(renames.size(), 1);
    EXPECT_EQ(renames.first().toObject().value(QStringLiteral("method")).toString(), QStringLiteral("PUT"));
    EXPECT_EQ(bodyOf(renames.first()).value(QStringLiteral("name")).toString(), QStringLiteral("Lecture 7"));
    // The ended session is kept as the last run one and must carry the edited name, not the one it
    // was created with.
    ASSERT_TRUE(service->lastRunSession());
    EXPECT_EQ(service->lastRunSession()->sessionName, QStringLiteral("Lecture 7"));
    EXPECT_TRUE(pollingSession(QStringLiteral("ROOM43")).isEmpty()); // ended on the server
    // After the end the container has gone back to its start: the selection pane is there again
    // and the status pane is gone, although the window is closed.
    ASSERT_TRUE(
        waitFor([container] { return container->courseSelectionViewController() && !container->statusViewController(); }));
}

TEST_F(Panes, EndPaneWithoutASessionKeepsItsEmptyNameAndEndDisabled)
{
    OLMobileResponsesEndSessionViewController end;
    // Set before the view is loaded, so this also checks that a choice made early reaches the
    // button built later.
    end.setCancelEnabled(false);
    end.loadViewIfNeeded();
    EXPECT_EQ(end.sessionNameTextField()->text(), QString());
    EXPECT_FALSE(end.endButton()->isEnabled());
    EXPECT_FALSE(end.cancelButton()->isEnabled());
    // Characters the service refuses in a results name cannot be typed.
    end.sessionNameTextField()->insert(QStringLiteral("Week 1"));
    const QString before = end.sessionNameTextField()->text();
    // QLineEdit::insert() validates the resulting text and drops the insertion when it is refused,
    // so the field must keep exactly what it held before.
    end.sessionNameTextField()->insert(QStringLiteral("<"));
    EXPECT_EQ(end.sessionNameTextField()->text(), before);
}

TEST_F(Panes, OrphanedSessionWithoutCleanUpTimeShowsItsIdAndAnEmptyExpiration)
{
    OLMobileResponsesOrphanedSessionsViewController sheet;
    OLPXActiveSession withTime;
    withTime.sessionId = QStringLiteral("KEEP01");
    withTime.pollingSessionId = QStringLiteral("ps-1");
    withTime.isOrphaned = true;
    withTime.cleanUpTime = QDateTime(QDate(2026, 12, 27), QTime(9, 30, 15));
    // A copy, so the second session differs from the first only in its id and in having no time.
    OLPXActiveSession withoutTime = withTime;
    withoutTime.sessionId = QStringLiteral("KEEP02");
    withoutTime.cleanUpTime.reset();
    sheet.setOrphanedSessions({withTime, withoutTime});
    sheet.loadViewIfNeeded();
    ASSERT_EQ(sheet.sessionTableView()->rowCount(), 2);
    EXPECT_EQ(sheet.sessionTableView()->item(1, 0)->text(), QStringLiteral("KEEP02"));
    EXPECT_EQ(sheet.sessionTableView()->item(1, 1)->text(), QString());
    // The lookup tells "no value" apart from text by returning nullopt, while the table cell for
    // the same row shows an empty string.
    EXPECT_EQ(sheet.tableViewTextFor(OLMobileResponsesOrphanedSessionsViewController::kExpirationTimeColumn, 1), std::nullopt);
    // Only the minutes of 9:30:15 are looked for, which leaves the layout of date and time open.
    // No part of the date, 27 December 2026, contains a 30 that could match instead.
    EXPECT_TRUE(sheet.tableViewTextFor(OLMobileResponsesOrphanedSessionsViewController::kExpirationTimeColumn, 0)
                    ->contains(QStringLiteral("30")));
    EXPECT_EQ(sheet.tableViewTextFor(QStringLiteral("otherColumn"), 0), std::nullopt);
    EXPECT_FALSE(sheet.reclaimButton()->isEnabled());
    // Reclaim without a selected row does nothing.
    sheet.buttonClicked(sheet.reclaimButton());
    EXPECT_FALSE(sheet.isBusy());
}

} // namespace

namespace {

// A pane built only from the base's pieces, counting its loading steps.
class TextEntryTestPane : public OLPaneViewController {
public:
    // The controls are built in the constructor, before any loading, so loads is still 0 when the
    // pane is complete.
    TextEntryTestPane()
    {
        pane = buildTextEntryPane(QStringLiteral("Rename the Results"), QStringLiteral("A name for these results:"),
                                  QStringLiteral("nameField"), 300, QStringLiteral("Rename"), QStringLiteral("renameButton"));
    }
    TextEntryPane pane;
    int loads = 0;

protected:
    void viewDidLoad() override
    {
        // The base's step runs first, so the count rises only after the base has finished its
        // loading.
        OLPaneViewController::viewDidLoad();
        ++loads;
    }
};

} // namespace

// Needs neither a server nor a session, so it is a plain TEST without the fixture and its process.
TEST(PaneBase, LoadsOnceAndBuildsTheTextEntryLayout)
{
    TextEntryTestPane pane;
    EXPECT_EQ(pane.loads, 0);
    pane.loadViewIfNeeded();
    // Showing the pane between two explicit requests gives three occasions to load the view; the
    // count must still be 1.
    pane.show();
    pane.loadViewIfNeeded();
    EXPECT_EQ(pane.loads, 1);
    ASSERT_NE(pane.pane.field, nullptr);
    EXPECT_EQ(pane.pane.field->objectName(), QStringLiteral("nameField"));
    EXPECT_EQ(pane.pane.cancelButton->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(pane.pane.actionButton->objectName(), QStringLiteral("renameButton"));
    // A default button is the one a dialog presses on Enter, so the typed name can be confirmed
    // from the keyboard.
    EXPECT_TRUE(pane.pane.actionButton->isDefault());
    pane.pane.field->setText(QStringLiteral("Week 3 quiz"));
    renderWindow(&pane, QStringLiteral("OLPaneViewController-textEntry"));
}
