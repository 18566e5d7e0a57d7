/*
 * Drives the course selection pane through its real window against a test service that records
 * requests and can be told to fail or delay. A test seeds courses, reserved IDs and settings,
 * opens the pane, works its controls, and then compares what the pane shows with the requests and
 * notifications that resulted. Whatever the pane reads while loading has to be seeded before it is
 * opened, and a notification recorder has to exist before the click it observes. The settings and
 * the web service are reached through shared instances, so the pane and the test see the same
 * state.
 */
#include "MobileResponsesTestSupport.h"

#include "BVMobileResponses/MobileResponses/OLMobileResponsesCourseSelectionViewController.h"
#include "BVMobileResponses/MobileResponses/OLMobileResponsesStatusViewController.h"
#include "BVUI/UI/Views/OLSpinningIndicator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

using Pane = OLMobileResponsesCourseSelectionViewController;

class CourseSelection : public SessionWindowTest {
protected:
    // With two courses to a page, five seeded courses take three requests (2 + 2 + 1), so a pane
    // that stopped after the first page would show only part of the list.
    QStringList standinArguments() const override { return {QStringLiteral("--page-size"), QStringLiteral("2")}; }

    // Returns the pane once the course list has entries and loading is over. Both conditions are
    // needed, since the list can be filled while the reserved IDs are still on their way. The
    // result is null if the window does not open or loading takes more than ten seconds, so
    // callers assert it before use.
    Pane *openPane()
    {
        auto *container = openWindow();
        if (!container)
            return nullptr;
        Pane *pane = container->courseSelectionViewController();
        if (!pane || !waitFor([pane] { return pane->coursePopUpButton()->count() > 0 && !pane->isBusy(); }, 10000))
            return nullptr;
        return pane;
    }
    // An entry without text, such as the separator, becomes "--" and so stays visible when a test
    // joins the list into one string.
    static QStringList items(QComboBox *popUp)
    {
        QStringList texts;
        for (int i = 0; i < popUp->count(); ++i)
            texts << (popUp->itemText(i).isEmpty() ? QStringLiteral("--") : popUp->itemText(i));
        return texts;
    }
    // Setting the index from code does not emit QComboBox::activated, which Qt keeps for choices
    // made by the user, so the pane's handler is called directly.
    static void choose(Pane *pane, QComboBox *popUp, int index)
    {
        popUp->setCurrentIndex(index);
        pane->popUpChanged(popUp);
    }
    // The session creation requests the service has recorded so far. An empty array means that a
    // start did not get as far as asking for a session.
    QJsonArray sessionCreates()
    {
        return requests(QStringLiteral("polling"), QStringLiteral("instructor-polling/legacy/sessionApi/create"));
    }
};

TEST_F(CourseSelection, CoursesFromEveryPageWithTheLastDefaultCoursePreselected)
{
    // The ID c2 is seeded twice under different names. The stored default is an ID, so both
    // entries match it, and the later one, Chemistry 210 (lab), is expected to be selected.
    seedCourses({course("c1", "Biology 101"), course("c2", "Chemistry 210"), course("c3", "Physics 150"),
                 course("c2", "Chemistry 210 (lab)"), course("c5", "Statistics 300")});
    // Has to come before openPane, which returns only after the pane has made its preselection.
    OLSettingsController::sharedInstance()->softwareSettings()->setDefaultCourse(QStringLiteral("c2"));
    Pane *pane = openPane();
    ASSERT_TRUE(pane);
    // In the order the gateway client gives them (sorted by name).
    EXPECT_EQ(items(pane->coursePopUpButton()).join(QLatin1Char('|')).toStdString(),
              "Select a course...|New Course|Biology 101|Chemistry 210|Chemistry 210 (lab)|Physics 150|Statistics 300");
    EXPECT_EQ(pane->coursePopUpButton()->currentText(), QStringLiteral("Chemistry 210 (lab)"));
    EXPECT_TRUE(pane->defaultCourseCheckBox()->isChecked());
    EXPECT_TRUE(pane->defaultCourseCheckBox()->isEnabled());
    EXPECT_FALSE(pane->courseNameTextField()->isVisible());
    EXPECT_EQ(items(pane->sessionPopUpButton()).join(QLatin1Char('|')).toStdString(), "Random");
    // Random is not a reserved ID, so there is nothing to remove or to make the default.
    EXPECT_FALSE(pane->removeSessionIdButton()->isEnabled());
    EXPECT_FALSE(pane->defaultSessionIdCheckBox()->isEnabled());
    EXPECT_TRUE(pane->startButton()->isEnabled());
    EXPECT_GE(requests(QStringLiteral("api"), QStringLiteral("courses")).size(), 3); // three pages of two
    renderWindow(m_window->window(), QStringLiteral("OLMobileResponsesCourseSelectionViewController"));
}

TEST_F(CourseSelection, WhileTheReservedIdsLoadTheSessionListSaysSoAndStartWaits)
{
    seedCourses({course("c1", "Biology 101")});
    OLSettingsController::sharedInstance()->softwareSettings()->setDefaultCourse(QStringLiteral("c1"));
    // Holds back the reserved IDs alone, which opens a span of 1.5 seconds with the courses listed
    // and the pane still loading.
    fault({{"service", "polling"},
           {"path", "instructor-polling/legacy/participantApi/reservedSessionIds"},
           {"kind", "delay"},
           {"delayMs", 1500}});
    // openPane would wait until this state is over, so the window is opened directly. The wait
    // below asks for more than two entries because the placeholder and "New Course" come first:
    // the third is the first real course.
    auto *container = openWindow();
    ASSERT_TRUE(container);
    Pane *pane = container->courseSelectionViewController();
    ASSERT_TRUE(pane);
    // The courses are in, the reserved IDs not yet.
    ASSERT_TRUE(waitFor([pane] { return pane->coursePopUpButton()->count() > 2; }, 10000));
    // This state lasts only until the delayed answer arrives, so nothing slow belongs between the
    // wait above and these checks.
    EXPECT_TRUE(pane->isBusy());
    EXPECT_FALSE(pane->startButton()->isEnabled());
    EXPECT_FALSE(pane->sessionPopUpButton()->isEnabled());
    EXPECT_FALSE(pane->defaultCourseCheckBox()->isEnabled());
    EXPECT_EQ(pane->sessionPopUpButton()->currentText(), QStringLiteral("Loading..."));
    EXPECT_TRUE(pane->progressIndicator()->isAnimating());
    EXPECT_FALSE(pane->progressIndicator()->isHidden());
    renderWindow(m_window->window(), QStringLiteral("OLMobileResponsesCourseSelectionViewController-loadingSessionIds"));

    ASSERT_TRUE(waitFor([pane] { return !pane->isBusy(); }, 10000));
    EXPECT_EQ(items(pane->sessionPopUpButton()).join(QLatin1Char('|')).toStdString(), "Random");
    EXPECT_TRUE(pane->startButton()->isEnabled());
    EXPECT_TRUE(pane->defaultCourseCheckBox()->isEnabled());
    EXPECT_TRUE(pane->defaultCourseCheckBox()->isChecked());
}

TEST_F(CourseSelection, WithoutCoursesStartWaitsForACourseNameAndTheNameRowFollowsTheChoice)
{
    seedCourses({course("c1", "Biology 101")});
    Pane *pane = openPane();
    ASSERT_TRUE(pane);
    EXPECT_EQ(pane->coursePopUpButton()->currentIndex(), 0); // no default: the placeholder
    EXPECT_FALSE(pane->defaultCourseCheckBox()->isChecked());
    EXPECT_FALSE(pane->startButton()->isEnabled());
    // Height and top distance both go to zero; with only the height at zero, the gap above the
    // hidden field would remain.
    EXPECT_EQ(pane->courseNameHeightConstraint(), 0);
    EXPECT_EQ(pane->courseNameTopConstraint(), 0);

    choose(pane, pane->coursePopUpButton(), 1); // "New Course"
    EXPECT_TRUE(pane->courseNameTextField()->isVisible());
    // Without this check the next comparison would also pass for a row that is still collapsed, as
    // 0 equals 0.
    EXPECT_GT(pane->originalCourseNameHeight(), 0);
    EXPECT_EQ(pane->courseNameHeightConstraint(), pane->originalCourseNameHeight());
    EXPECT_EQ(pane->courseNameTopConstraint(), pane->originalCourseNameTop());
    EXPECT_FALSE(pane->startButton()->isEnabled());
    pane->courseNameTextField()->setText(QStringLiteral("Astronomy"));
    // QLineEdit does not emit textEdited for setText, so the handler is called as it would be
    // after typing.
    pane->controlTextDidChange(pane->courseNameTextField());
    EXPECT_TRUE(pane->startButton()->isEnabled());
    renderWindow(m_window->window(), QStringLiteral("OLMobileResponsesCourseSelectionViewController-newCourse"));

    // Index 2 is the first seeded course, behind the placeholder and "New Course".
    choose(pane, pane->coursePopUpButton(), 2);
    EXPECT_FALSE(pane->courseNameTextField()->isVisible());
    EXPECT_EQ(pane->courseNameHeightConstraint(), 0);
    EXPECT_EQ(pane->courseNameTopConstraint(), 0);
    EXPECT_TRUE(pane->defaultCourseCheckBox()->isEnabled());

    // At most 255 characters go into the course name.
    pane->courseNameTextField()->clear();
    pane->courseNameTextField()->insert(QString(300, QLatin1Char('x')));
    EXPECT_LE(pane->courseNameTextField()->text().size(), 255);
}

TEST_F(CourseSelection, NewCourseIsCreatedAndTheSessionStartsWithARandomId)
{
    // Created before the click so that the notification cannot be missed.
    NotificationRecorder created({kMobileResponseSessionCreated});
    Pane *pane = openPane();
    ASSERT_TRUE(pane);
    choose(pane, pane->coursePopUpButton(), 1);
    pane->courseNameTextField()->setText(QStringLiteral("Astronomy"));
    pane->controlTextDidChange(pane->courseNameTextField());
    pane->startButton()->click();
    // click() runs the pane's handler before it returns, while the answers need the event loop.
    // The busy state can therefore be checked here without waiting.
    EXPECT_TRUE(pane->isBusy());
    EXPECT_FALSE(pane->startButton()->isEnabled());
    EXPECT_FALSE(pane->cancelButton()->isEnabled());
    renderWindow(m_window->window(), QStringLiteral("OLMobileResponsesCourseSelectionViewController-starting"));
    ASSERT_TRUE(waitFor([&] { return created.count(kMobileResponseSessionCreated) == 1; }, 15000));

    const QJsonArray courseCreates = requests(QStringLiteral("api"), QStringLiteral("courses/manual"));
    ASSERT_EQ(courseCreates.size(), 1);
    EXPECT_EQ(bodyOf(courseCreates.first()).value(QStringLiteral("name")).toString(), QStringLiteral("Astronomy"));
    const QJsonArray creates = sessionCreates();
    ASSERT_EQ(creates.size(), 1);
    EXPECT_EQ(bodyOf(creates.first()).value(QStringLiteral("id")).toString(), QString()); // the service chooses
    const QString courseId = bodyOf(creates.first()).value(QStringLiteral("courseId")).toString();
    // The new course gets its ID from the service, so the course has to be created before the
    // session request that carries this ID can be sent.
    EXPECT_FALSE(courseId.isEmpty());
    const auto session = OLMobileResponsesWebService::sharedInstance()->currentSession();
    ASSERT_TRUE(session && session->course);
    EXPECT_EQ(session->course->name, QStringLiteral("Astronomy"));
    // The container moved on to the status pane.
    auto *container = qobject_cast<OLMobileResponsesContainerViewController *>(m_window->contentViewController());
    // Waited for, because the change of pane need not be finished when the notification arrives.
    ASSERT_TRUE(waitFor([container] { return container->statusViewController() != nullptr; }));
}

TEST_F(CourseSelection, ReservedDefaultIdIsPreselectedSentAndTheDefaultCourseStoredOnlyOnSuccess)
{
    seedCourses({course("c1", "Biology 101"), course("c2", "Chemistry 210")});
    post(QStringLiteral("polling/reserved"),
         {{"userId", "instructor-1"}, {"ids", QJsonArray{"BETA22", "ALPHA1"}}, {"default", "BETA22"}});
    NotificationRecorder created({kMobileResponseSessionCreated});
    Pane *pane = openPane();
    ASSERT_TRUE(pane);
    // The IDs were seeded with BETA22 first but are listed in sorted order. The indexes used below
    // follow from this list: 0 Random, 1 the separator, 2 ALPHA1, 3 BETA22.
    EXPECT_EQ(items(pane->sessionPopUpButton()).join(QLatin1Char('|')).toStdString(), "Random|--|ALPHA1|BETA22");
    EXPECT_EQ(pane->sessionPopUpButton()->currentText(), QStringLiteral("BETA22"));
    EXPECT_TRUE(pane->defaultSessionIdCheckBox()->isChecked());
    EXPECT_TRUE(pane->removeSessionIdButton()->isEnabled());
    renderWindow(m_window->window(), QStringLiteral("OLMobileResponsesCourseSelectionViewController-reserved"));

    // Another reserved ID is not the default; choosing it clears the check box.
    choose(pane, pane->sessionPopUpButton(), 2);
    EXPECT_FALSE(pane->defaultSessionIdCheckBox()->isChecked());
    choose(pane, pane->sessionPopUpButton(), 3);
    EXPECT_TRUE(pane->defaultSessionIdCheckBox()->isChecked());

    choose(pane, pane->coursePopUpButton(), 3); // Chemistry 210
    pane->defaultCourseCheckBox()->click();
    // The pane holds the new default by itself at this point; the settings receive it once the
    // session has been created.
    EXPECT_EQ(pane->currentDefaultCourse(), QStringLiteral("c2"));
    auto software = OLSettingsController::sharedInstance()->softwareSettings();
    EXPECT_EQ(software->defaultCourse(), QString()); // not before a session exists
    // Counted just before the start, so the last check measures only the upload this start causes:
    // one more than before.
    const int uploadsBefore = int(requests(QStringLiteral("api"), QStringLiteral("userSettings/*")).size());

    // A course name left in the field while a course is chosen is not created.
    pane->courseNameTextField()->setText(QStringLiteral("Leftover"));
    pane->startButton()->click();
    ASSERT_TRUE(waitFor([&] { return created.count(kMobileResponseSessionCreated) == 1; }, 15000));
    EXPECT_EQ(requests(QStringLiteral("api"), QStringLiteral("courses/manual")).size(), 0);
    const QJsonArray creates = sessionCreates();
    ASSERT_EQ(creates.size(), 1);
    EXPECT_EQ(bodyOf(creates.first()).value(QStringLiteral("id")).toString(), QStringLiteral("BETA22"));
    EXPECT_EQ(bodyOf(creates.first()).value(QStringLiteral("courseId")).toString(), QStringLiteral("c2"));
    EXPECT_EQ(software->defaultCourse(), QStringLiteral("c2"));
    // The upload may reach the service after the session notification, so it is waited for and not
    // read at once.
    EXPECT_TRUE(
        waitFor([&] { return requests(QStringLiteral("api"), QStringLiteral("userSettings/*")).size() == uploadsBefore + 1; }));
}

TEST_F(CourseSelection, UnchangedDefaultCourseIsNotUploadedAgain)
{
    seedCourses({course("c1", "Biology 101")});
    OLSettingsController::sharedInstance()->softwareSettings()->setDefaultCourse(QStringLiteral("c1"));
    NotificationRecorder created({kMobileResponseSessionCreated});
    Pane *pane = openPane();
    ASSERT_TRUE(pane);
    pane->startButton()->click();
    ASSERT_TRUE(waitFor([&] { return created.count(kMobileResponseSessionCreated) == 1; }, 15000));
    // A request that should not happen cannot be waited for. The event loop runs for 200 ms
    // instead, to give an unwanted upload time to appear.
    spinFor(200);
    EXPECT_EQ(requests(QStringLiteral("api"), QStringLiteral("userSettings/*")).size(), 0);
}

TEST_F(CourseSelection, DefaultIdCheckBoxSetsAndClearsTheAccountDefaultAndRemoveReloads)
{
    post(QStringLiteral("polling/reserved"), {{"userId", "instructor-1"}, {"ids", QJsonArray{"ALPHA1", "BETA22"}}});
    Pane *pane = openPane();
    ASSERT_TRUE(pane);
    EXPECT_EQ(pane->sessionPopUpButton()->currentIndex(), 0); // no default: Random
    choose(pane, pane->sessionPopUpButton(), 2);
    pane->defaultSessionIdCheckBox()->click();
    // The pane's value changes only after the click has returned, hence the wait. The service is
    // then asked as well, to show that the default is stored in the account and not just in the
    // pane.
    ASSERT_TRUE(waitFor([pane] { return pane->currentDefaultSessionId() == QStringLiteral("ALPHA1"); }));
    EXPECT_EQ(get(QStringLiteral("polling/state"))
                  .value(QStringLiteral("defaults"))
                  .toObject()
                  .value(QStringLiteral("instructor-1"))
                  .toString(),
              QStringLiteral("ALPHA1"));
    // The second click unchecks the box, which clears the default on the account.
    pane->defaultSessionIdCheckBox()->click();
    ASSERT_TRUE(waitFor([pane] { return pane->currentDefaultSessionId().isEmpty(); }));

    // ALPHA1 is still selected from the choice of index 2, so it is the one removed. After the
    // reload only BETA22 is left and the selection falls back to Random.
    pane->removeSessionIdButton()->click();
    ASSERT_TRUE(waitFor(
        [pane] {
            return !pane->isBusy() && items(pane->sessionPopUpButton()) == QStringList({"Random", "--", "BETA22"});
        },
        10000));
    EXPECT_EQ(pane->sessionPopUpButton()->currentIndex(), 0);
}

TEST_F(CourseSelection, ARefusedIdShowsTheNotAvailableTextAndGivesTheControlsBack)
{
    post(QStringLiteral("polling/reserved"), {{"userId", "someone-else"}, {"ids", QJsonArray{"TAKEN1"}}});
    Pane *pane = openPane();
    ASSERT_TRUE(pane);
    // In place before the call, so that it can answer and count the alert.
    AlertResponder alerts;
    // TAKEN1 is reserved by another user and therefore not in this pane's list. The start is
    // called directly, with no course and no course name, to send that ID anyway.
    pane->createMobileResponseSession(std::nullopt, QString(), QStringLiteral("TAKEN1"));
    ASSERT_TRUE(waitFor([&] { return alerts.count() == 1; }, 15000));
    EXPECT_EQ(alerts.seen()[0].title, kAppName);
    EXPECT_EQ(alerts.seen()[0].message, QStringLiteral("Default Session ID is already in use."));
    // The alert can be counted before the pane has released its controls, so the end of the busy
    // state is awaited separately.
    ASSERT_TRUE(waitFor([pane] { return !pane->isBusy(); }));
    EXPECT_FALSE(OLMobileResponsesWebService::sharedInstance()->connected()); // signed out of the service
    EXPECT_TRUE(pane->coursePopUpButton()->isEnabled());
}

// A course that could not be made stops with an alert (the presenter asked for it: no
// session lands outside it unannounced); a refused device authentication does not stop
// the start, the service decides on the session itself.
TEST_F(CourseSelection, FailedCourseCreationStopsWithAnAlertARefusedAuthenticationDoesNot)
{
    Pane *pane = openPane();
    ASSERT_TRUE(pane);
    {
        post(QStringLiteral("faults"),
             {{"service", "api"}, {"path", "courses/manual"}, {"kind", "status"}, {"status", 500}, {"count", -1}});
        AlertResponder alerts;
        pane->createMobileResponseSession(std::nullopt, QStringLiteral("Astronomy"), QString());
        ASSERT_TRUE(waitFor([&] { return alerts.count() == 1; }, 15000));
        EXPECT_EQ(alerts.seen()[0].message, QStringLiteral("The course could not be created."));
        ASSERT_TRUE(waitFor([pane] { return !pane->isBusy(); }));
        // Neither service may have been asked for a session: the failed course has to end the
        // start before both requests.
        EXPECT_EQ(requests(QStringLiteral("api"), QStringLiteral("results/sessions")).size(), 0);
        EXPECT_EQ(sessionCreates().size(), 0);
        // Removes the course fault, so that the second half runs with its own fault only.
        call("DELETE", QStringLiteral("faults"));
    }
    NotificationRecorder created({kMobileResponseSessionCreated});
    post(QStringLiteral("faults"),
         {{"service", "account"}, {"path", "authenticate/device"}, {"kind", "status"}, {"status", 500}, {"count", -1}});
    // The first responder ended with its block. This one counts from zero, so the check for no
    // alerts covers the second start alone.
    AlertResponder alerts;
    // With no course, name or ID, the course step has nothing to create and the refused
    // authentication is the only obstacle.
    pane->createMobileResponseSession(std::nullopt, QString(), QString());
    ASSERT_TRUE(waitFor([&] { return sessionCreates().size() == 1; }, 15000));
    ASSERT_TRUE(waitFor([&] { return created.count(kMobileResponseSessionCreated) == 1; }, 15000));
    EXPECT_EQ(alerts.count(), 0);
    // Shows that the authentication was really attempted; otherwise the test would also pass if
    // the pane skipped that step.
    EXPECT_FALSE(requests(QStringLiteral("account"), QStringLiteral("authenticate/device")).isEmpty());
}

TEST_F(CourseSelection, CancelClosesTheWindowAndAnnouncesIt)
{
    NotificationRecorder cancelled({kMobileResponseConnectionCancelled});
    Pane *pane = openPane();
    ASSERT_TRUE(pane);
    pane->cancelButton()->click();
    // Checked straight after the click: closing the window and posting the notification both
    // happen before click() returns.
    EXPECT_FALSE(m_window->window()->isVisible());
    EXPECT_EQ(cancelled.count(kMobileResponseConnectionCancelled), 1);
}

} // namespace
