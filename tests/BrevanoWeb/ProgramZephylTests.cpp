// Whole Zephyl runs on the real "Brevano web" against the hosted stand-in, driven
// through the program's own windows: the dashboard's Start, the session window, the
// bar's buttons and menus, the settings sheet and the end prompt. The stand-in's side
// is read through its control routes.
#include "ZephylProgramFixture.h"

#include "BVSettings/Settings/OLSettingsController.h"
#include "support/ProgramDriver.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHostAddress>
#include <QImage>
#include <QJsonDocument>
#include <QRect>
#include <QRegularExpression>
#include <QRectF>
#include <QScreen>
#include <QSize>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

#include <csignal>

#ifdef BW_PROGRAM

using namespace zephylprogram;


TEST_F(ZephylProgram, PollsThroughReviewEndsAndTheNextSessionNumbersFromOne)
{
    ProgramDriver program(QStringLiteral(BW_PROGRAM));
    ASSERT_NO_FATAL_FAILURE(startSignedIn(program));
    QString sessionId;
    ASSERT_NO_FATAL_FAILURE(enterZephyl(program, &sessionId));

    // The bar floats above everything, on every desktop, with the session in its strip.
    const QJsonObject bar = program.widget(byWindow(kBar));
    EXPECT_TRUE(bar.value("stayOnTop").toBool()) << describe(bar);
    EXPECT_EQ(program.property(byWindow(kBar), "OLVisibleOnAllSpaces"), QJsonValue(true));
    EXPECT_TRUE(waitForText(program, inBar("sessionIdLabel"), "Session ID: " + sessionId))
        << text(program, inBar("sessionIdLabel")).toStdString();
    EXPECT_EQ(text(program, inBar("participantCountLabel")), "0");
    EXPECT_TRUE(program.find(inBar("channelLabel")).isEmpty()); // no clicker receivers
    EXPECT_EQ(text(program, inBar("pollingButton")), "Open");
    EXPECT_EQ(text(program, inBar("responseCountLabel")), "0");
    ASSERT_TRUE(waitForBarSize(program, QSize(565, 89))) << barSize(program).width() << "x" << barSize(program).height();
    EXPECT_TRUE(program.render(byWindow(kBar), "Program-Zephyl-Idle")) << program.diagnostics();

    // Open: "Question 1" with the four default answers and the screen capture, uploaded
    // to the content server, in its HTML.
    ASSERT_TRUE(program.click(inBar("pollingButton")));
    ASSERT_TRUE(waitForOpenQuestion(sessionId, "Question 1")) << describe(session(sessionId));
    const QString question = openQuestion(sessionId);
    for (const char *answer : {"Answer A", "Answer B", "Answer C", "Answer D"})
        EXPECT_TRUE(question.contains(QLatin1String(answer))) << answer << " in " << question.toStdString();
    EXPECT_FALSE(question.contains("Answer E"));
    const QJsonArray uploads = control("GET", "uploads").value("uploads").toArray();
    ASSERT_EQ(uploads.size(), 1) << describe(uploads);
    const QJsonObject upload = uploads.first().toObject();
    EXPECT_TRUE(upload.value("uploaded").toBool()) << describe(upload);
    EXPECT_FALSE(QImage::fromData(QByteArray::fromBase64(upload.value("dataBase64").toString().toLatin1())).isNull());
    EXPECT_TRUE(question.contains("<img src=\\\"http://127.0.0.1:")) << question.toStdString();
    EXPECT_TRUE(question.contains(upload.value("fileId").toString())) << question.toStdString();
    ASSERT_TRUE(waitForText(program, inBar("pollingButton"), "Close"));
    EXPECT_FALSE(program.widget(inBar("dropDownButton")).value("enabled").toBool(true));

    // The stand-in's participants answer: both counters follow.
    ASSERT_NO_FATAL_FAILURE(simulate(sessionId, 12, true));
    EXPECT_TRUE(waitForText(program, inBar("responseCountLabel"), "12"))
        << text(program, inBar("responseCountLabel")).toStdString();
    EXPECT_TRUE(waitForText(program, inBar("participantCountLabel"), "12"))
        << text(program, inBar("participantCountLabel")).toStdString();
    EXPECT_TRUE(program.render(byWindow(kBar), "Program-Zephyl-Polling"));

    // Close: through review, and the results reach the devices (the default setting).
    ASSERT_TRUE(program.click(inBar("pollingButton")));
    ASSERT_TRUE(waitForText(program, inBar("pollingButton"), "Open"));
    EXPECT_EQ(kinds(sessionId, "closes"), QStringList{"review"});
    EXPECT_TRUE(kinds(sessionId, "reviews").contains("reviewResults")) << describe(session(sessionId).value("reviews"));
    // With responses, the chart pane opens by itself after the close.
    EXPECT_TRUE(waitForBarSize(program, QSize(800, 635))) << barSize(program).width() << "x" << barSize(program).height();
    EXPECT_TRUE(waitFor([&] { return program.isDrawn(inBar("chartImageView")); }, kWaitMs)) << program.diagnostics();
    EXPECT_TRUE(program.render(byWindow(kBar), "Program-Zephyl-Results"));

    // The settings sheet from the overflow menu: results are no longer sent to devices.
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu(program, "overflowButton", {"Settings..."}));
    ASSERT_TRUE(program.waitFor(byWindow("settingsWindow"), kWaitMs)) << program.diagnostics();
    ASSERT_TRUE(program.click(byName("chartDeviceNeverRadioButton", "settingsWindow"))) << program.diagnostics();
    ASSERT_TRUE(program.click(byName("saveButton", "settingsWindow"))) << program.diagnostics();
    ASSERT_TRUE(program.waitForGone(byWindow("settingsWindow"), kWaitMs));
    const QStringList reviewsBefore = kinds(sessionId, "reviews");

    ASSERT_TRUE(program.click(inBar("pollingButton")));
    ASSERT_TRUE(waitForOpenQuestion(sessionId, "Question 2")) << describe(session(sessionId));
    ASSERT_TRUE(waitForText(program, inBar("pollingButton"), "Close"));
    // The open hides the chart pane again.
    EXPECT_TRUE(waitForBarSize(program, QSize(565, 89)));
    ASSERT_NO_FATAL_FAILURE(simulate(sessionId, 5, false));
    EXPECT_TRUE(waitForText(program, inBar("responseCountLabel"), "5"))
        << text(program, inBar("responseCountLabel")).toStdString();
    ASSERT_TRUE(program.click(inBar("pollingButton")));
    ASSERT_TRUE(waitForText(program, inBar("pollingButton"), "Open"));
    EXPECT_EQ(kinds(sessionId, "closes"), (QStringList{"review", "review"}));
    EXPECT_EQ(kinds(sessionId, "reviews"), reviewsBefore) << describe(session(sessionId).value("reviews"));

    // Exit, then Cancel in the end prompt: the bar comes back and the session goes on.
    ASSERT_TRUE(program.click(inBar("exitButton")));
    ASSERT_TRUE(program.waitForGone(byWindow(kBar), kWaitMs));
    ASSERT_TRUE(program.waitFor(inSessionWindow("endButton"), kWaitMs)) << program.diagnostics();
    EXPECT_TRUE(program.widget(byWindow(kSessionWindow)).value("modal").toBool());
    EXPECT_TRUE(program.render(byWindow(kSessionWindow), "Program-Zephyl-EndPrompt"));
    ASSERT_TRUE(waitForEnabled(program, inSessionWindow("cancelButton")));
    ASSERT_TRUE(program.click(inSessionWindow("cancelButton")));
    ASSERT_TRUE(program.waitFor(byWindow(kBar), kWaitMs)) << program.diagnostics();
    EXPECT_TRUE(program.waitForGone(byWindow(kSessionWindow), kWaitMs));
    EXPECT_TRUE(program.find(byWindow(kDashboard)).isEmpty());
    // Shown again, the bar counts from 0.
    EXPECT_EQ(text(program, inBar("responseCountLabel")), "0");
    EXPECT_TRUE(sessionIds().contains(sessionId));

    // Exit with End: the session ends and the dashboard is back.
    ASSERT_NO_FATAL_FAILURE(exitWithEnd(program, sessionId));

    // The next session in the same run numbers from "Question 1" again.
    QString nextSessionId;
    ASSERT_NO_FATAL_FAILURE(enterZephyl(program, &nextSessionId));
    EXPECT_NE(nextSessionId, sessionId);
    EXPECT_TRUE(waitForText(program, inBar("sessionIdLabel"), "Session ID: " + nextSessionId));
    EXPECT_EQ(text(program, inBar("responseCountLabel")), "0");
    ASSERT_TRUE(program.click(inBar("pollingButton")));
    ASSERT_TRUE(waitForOpenQuestion(nextSessionId, "Question 1")) << describe(session(nextSessionId));
    ASSERT_TRUE(waitForText(program, inBar("pollingButton"), "Close"));
    ASSERT_NO_FATAL_FAILURE(exitWithEnd(program, nextSessionId));

    ASSERT_TRUE(program.terminate()) << program.diagnostics();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.diagnostics();
}

TEST_F(ZephylProgram, QuestionMenuFooterStripAndCollapsedBar)
{
    ProgramDriver program(QStringLiteral(BW_PROGRAM));
    ASSERT_NO_FATAL_FAILURE(startSignedIn(program));
    QString sessionId;
    ASSERT_NO_FATAL_FAILURE(enterZephyl(program, &sessionId));
    ASSERT_TRUE(waitForBarSize(program, QSize(565, 89)));

    // The question menu: a seven-answer multiple-response question.
    ASSERT_TRUE(program.click(inBar("dropDownButton")));
    ASSERT_TRUE(program.waitFor(byWindow("questionMenu"), kWaitMs)) << program.diagnostics();
    EXPECT_TRUE(program.render(byWindow("questionMenu"), "Program-Zephyl-QuestionMenu"));
    // The service takes its time to open: the bar waits with its polling buttons off.
    ASSERT_TRUE(control("POST", "faults",
                        {{"service", "polling"},
                         {"method", "PUT"},
                         {"path", "instructor-polling/session/*"},
                         {"kind", "delay"},
                         {"delayMs", 4000}})
                    .contains("id"));
    ASSERT_TRUE(program.trigger("Multiple Response")) << program.diagnostics();
    ASSERT_TRUE(waitFor([&] { return program.trigger("7 Answers"); }, kWaitMs)) << program.lastError().toStdString();
    ASSERT_TRUE(waitFor([&] { return !program.widget(inBar("pollingButton")).value("enabled").toBool(true); }, kWaitMs));
    EXPECT_FALSE(program.widget(inBar("dropDownButton")).value("enabled").toBool(true));
    EXPECT_EQ(text(program, inBar("pollingButton")), "Open");
    EXPECT_TRUE(program.render(byWindow(kBar), "Program-Zephyl-Opening"));
    ASSERT_TRUE(waitForOpenQuestion(sessionId, "Question 1")) << describe(session(sessionId));
    QString question = openQuestion(sessionId);
    for (const char *answer : {"Answer A", "Answer B", "Answer C", "Answer D", "Answer E", "Answer F", "Answer G"})
        EXPECT_TRUE(question.contains(QLatin1String(answer))) << answer << " in " << question.toStdString();
    EXPECT_FALSE(question.contains("Answer H"));
    EXPECT_FALSE(question.contains("\"responseLimit\":1,")) << question.toStdString(); // several answers each
    EXPECT_TRUE(question.contains("\"anonymous\":false")) << question.toStdString();
    ASSERT_TRUE(waitForText(program, inBar("pollingButton"), "Close"));

    // While polling the overflow menu keeps anonymity as it is; showing the countdown
    // starts it from the setting's 60 s.
    ASSERT_TRUE(program.click(inBar("overflowButton")));
    ASSERT_TRUE(program.waitFor(byWindow("overflowMenu"), kWaitMs));
    const QJsonArray actions = program.menu().value("actions").toArray();
    bool anonymousDisabled = false;
    for (const QJsonValue action : actions)
        if (action.toObject().value("text") == "Enable Anonymous")
            anonymousDisabled = !action.toObject().value("enabled").toBool(true);
    EXPECT_TRUE(anonymousDisabled) << describe(actions);
    EXPECT_TRUE(program.render(byWindow("overflowMenu"), "Program-Zephyl-OverflowMenu"));
    ASSERT_TRUE(program.trigger("Show Countdown Timer")) << program.diagnostics();
    ASSERT_TRUE(waitForBarSize(program, QSize(565, 124)));
    EXPECT_TRUE(waitFor([&] { return text(program, inBar("countdownTimeLabel")).startsWith("0:5"); }, kWaitMs))
        << text(program, inBar("countdownTimeLabel")).toStdString();
    EXPECT_TRUE(waitForEnabled(program, inBar("playPauseButton")));
    EXPECT_TRUE(program.render(byWindow(kBar), "Program-Zephyl-PollingCountdown"));
    ASSERT_TRUE(program.click(inBar("pollingButton")));
    ASSERT_TRUE(waitForText(program, inBar("pollingButton"), "Open"));
    // The stopped countdown returns to the setting for the next poll.
    EXPECT_TRUE(waitForText(program, inBar("countdownTimeLabel"), "1:00"));
    EXPECT_FALSE(program.widget(inBar("playPauseButton")).value("enabled").toBool(true));

    // Between polls: anonymity on, five seconds more; the next poll takes both.
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu(program, "overflowButton", {"Enable Anonymous"}));
    EXPECT_TRUE(program.waitFor(byText("Anonymous", kBar), kWaitMs));
    ASSERT_TRUE(program.click(inBar("addTimeButton")));
    EXPECT_TRUE(waitForText(program, inBar("countdownTimeLabel"), "1:05"));
    EXPECT_TRUE(program.render(byWindow(kBar), "Program-Zephyl-Footer"));
    ASSERT_TRUE(program.click(inBar("pollingButton")));
    ASSERT_TRUE(waitForOpenQuestion(sessionId, "Question 2")) << describe(session(sessionId));
    question = openQuestion(sessionId);
    EXPECT_TRUE(question.contains("\"anonymous\":true")) << question.toStdString();
    EXPECT_TRUE(waitFor([&] { return text(program, inBar("countdownTimeLabel")).startsWith("1:0"); }, kWaitMs));
    ASSERT_TRUE(waitForText(program, inBar("pollingButton"), "Close"));
    ASSERT_TRUE(program.click(inBar("pollingButton")));
    ASSERT_TRUE(waitForText(program, inBar("pollingButton"), "Open"));

    // The session strip hides and comes back from the overflow menu.
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu(program, "overflowButton", {"Hide Session Information"}));
    EXPECT_TRUE(waitForBarSize(program, QSize(565, 89)));
    EXPECT_TRUE(program.find(inBar("sessionIdLabel")).isEmpty());
    EXPECT_TRUE(program.render(byWindow(kBar), "Program-Zephyl-NoStrip"));
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu(program, "overflowButton", {"Show Session Information"}));
    EXPECT_TRUE(waitForBarSize(program, QSize(565, 124)));

    // Collapsed: the small bar polls and counts; its close opens no chart pane.
    ASSERT_TRUE(program.click(inBar("collapseButton")));
    ASSERT_TRUE(waitForBarSize(program, QSize(250, 89)));
    EXPECT_TRUE(program.find(inBar("sessionIdLabel")).isEmpty());
    EXPECT_TRUE(program.find(byText("Anonymous", kBar)).isEmpty());
    EXPECT_TRUE(program.render(byWindow(kBar), "Program-Zephyl-Collapsed"));
    ASSERT_TRUE(program.click(inBar("collapsedPollingButton")));
    ASSERT_TRUE(waitForOpenQuestion(sessionId, "Question 3")) << describe(session(sessionId));
    ASSERT_TRUE(waitForEnabled(program, inBar("collapsedPollingButton")));
    ASSERT_NO_FATAL_FAILURE(simulate(sessionId, 3, true));
    EXPECT_TRUE(waitForText(program, inBar("collapsedResponseCountLabel"), "3"))
        << text(program, inBar("collapsedResponseCountLabel")).toStdString();
    EXPECT_TRUE(program.render(byWindow(kBar), "Program-Zephyl-CollapsedPolling"));
    ASSERT_TRUE(program.click(inBar("collapsedPollingButton")));
    ASSERT_TRUE(waitFor([&] { return kinds(sessionId, "closes").size() == 3; }, kWaitMs));
    ASSERT_TRUE(waitForEnabled(program, inBar("collapsedPollingButton")));
    EXPECT_EQ(barSize(program), QSize(250, 89));

    // The small polling button carries the question menu: a hot spot on a screen capture,
    // which gets no participant screenshot of its own.
    const int uploadsBefore = int(control("GET", "uploads").value("uploads").toArray().size());
    ASSERT_TRUE(program.rightClick(inBar("collapsedPollingButton")));
    ASSERT_TRUE(program.waitFor(byWindow("questionMenu"), kWaitMs)) << program.diagnostics();
    ASSERT_TRUE(program.trigger("Hot Spot on Screenshot")) << program.diagnostics();
    ASSERT_TRUE(waitForOpenQuestion(sessionId, "Question 4")) << describe(session(sessionId));
    question = openQuestion(sessionId);
    EXPECT_TRUE(question.contains("\"type\":\"HOT_SPOT\"")) << question.toStdString();
    EXPECT_FALSE(question.contains("<img")) << question.toStdString();
    EXPECT_EQ(control("GET", "uploads").value("uploads").toArray().size(), uploadsBefore + 1); // the hot-spot image only
    ASSERT_TRUE(waitForEnabled(program, inBar("collapsedPollingButton")));
    ASSERT_TRUE(program.click(inBar("collapsedPollingButton")));
    ASSERT_TRUE(waitFor([&] { return kinds(sessionId, "closes").size() == 4; }, kWaitMs));

    // Expanded again: the strip is back with the footer.
    ASSERT_TRUE(program.click(inBar("expandButton")));
    EXPECT_TRUE(waitForBarSize(program, QSize(565, 124)));
    EXPECT_TRUE(program.waitFor(inBar("sessionIdLabel"), kWaitMs));
    EXPECT_TRUE(program.waitFor(byText("Anonymous", kBar), kWaitMs));

    // Feedback: a mail whose subject names Zephyl web and the bundle's version.
    ASSERT_TRUE(program.catchUrls({QStringLiteral("mailto")})) << program.diagnostics();
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu(program, "overflowButton", {"Send Feedback"}));
    ASSERT_TRUE(waitFor([&] { return !program.openedUrls().isEmpty(); }, kWaitMs)) << program.diagnostics();
    const QUrl mail(program.openedUrls().first());
    EXPECT_EQ(mail.scheme(), "mailto");
    const QString subject = QUrlQuery(mail).queryItemValue("subject", QUrl::FullyDecoded);
    EXPECT_TRUE(QRegularExpression("^Zephyl web v[0-9]+\\.[0-9]+$").match(subject).hasMatch()) << subject.toStdString();

    ASSERT_NO_FATAL_FAILURE(exitWithEnd(program, sessionId));
    ASSERT_TRUE(program.terminate()) << program.diagnostics();
    EXPECT_EQ(program.exitCode(), 0) << program.diagnostics();
}

// Chosen in the bar's settings sheet: the chart pane opens with the poll and follows the
// responses live, and no screen capture goes to the participants.
TEST_F(ZephylProgram, LiveChartWhilePollingAndNoScreenshotFromTheSettingsSheet)
{
    ProgramDriver program(QStringLiteral(BW_PROGRAM));
    ASSERT_NO_FATAL_FAILURE(startSignedIn(program));
    QString sessionId;
    ASSERT_NO_FATAL_FAILURE(enterZephyl(program, &sessionId));
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu(program, "overflowButton", {"Settings..."}));
    ASSERT_TRUE(program.waitFor(byWindow("settingsWindow"), kWaitMs)) << program.diagnostics();
    EXPECT_TRUE(program.render(byWindow("settingsWindow"), "Program-Zephyl-SettingsSheet")) << program.diagnostics();
    for (const char *choice : {"chartDisplayPollingOpenRadioButton", "screenshotNeverRadioButton"})
        ASSERT_TRUE(program.click(byName(choice, "settingsWindow"))) << choice << ": " << program.diagnostics();
    ASSERT_TRUE(program.click(byName("saveButton", "settingsWindow"))) << program.diagnostics();
    ASSERT_TRUE(program.waitForGone(byWindow("settingsWindow"), kWaitMs));

    ASSERT_TRUE(program.click(inBar("pollingButton")));
    ASSERT_TRUE(waitForOpenQuestion(sessionId, "Question 1")) << describe(session(sessionId));
    EXPECT_FALSE(openQuestion(sessionId).contains("<img")) << openQuestion(sessionId).toStdString();
    EXPECT_TRUE(control("GET", "uploads").value("uploads").toArray().isEmpty());
    EXPECT_TRUE(waitForBarSize(program, QSize(800, 635))) << describe(barFrame(program));
    EXPECT_TRUE(program.widget(inBar("chartButton")).value("checked").toBool());
    // The chart of the open poll, before any response.
    ASSERT_TRUE(waitFor([&] { return program.isDrawn(inBar("chartImageView")); }, kWaitMs)) << program.diagnostics();
    const QString empty = program.pictureDigest(inBar("chartImageView"));

    ASSERT_NO_FATAL_FAILURE(simulate(sessionId, 20, true));
    EXPECT_TRUE(waitForText(program, inBar("responseCountLabel"), "20"));
    // The live chart follows the responses.
    EXPECT_TRUE(waitFor([&] { return program.pictureDigest(inBar("chartImageView")) != empty; }, kWaitMs))
        << program.diagnostics();
    EXPECT_TRUE(program.render(byWindow(kBar), "Program-Zephyl-LiveChart"));
    ASSERT_TRUE(program.click(inBar("pollingButton")));
    ASSERT_TRUE(waitForText(program, inBar("pollingButton"), "Open"));
    // The pane stays with the closed poll's chart.
    EXPECT_EQ(barSize(program), QSize(800, 635));

    // The chart button closes the pane.
    ASSERT_TRUE(program.click(inBar("chartButton")));
    EXPECT_TRUE(waitForBarSize(program, QSize(565, 89))) << describe(barFrame(program));
    ASSERT_NO_FATAL_FAILURE(exitWithEnd(program, sessionId));
    ASSERT_TRUE(program.terminate()) << program.diagnostics();
    EXPECT_EQ(program.exitCode(), 0) << program.diagnostics();
}

// Start while signed out goes through the sign-in window first; the interactive sign-in
// then carries on into the session window and the bar.
TEST_F(ZephylProgram, StartWhileSignedOutSignsInFirstAndThenEntersZephylMode)
{
    const auto settings = OLSettingsController::sharedInstance();
    settings->softwareSettings()->setRememberMe(false);
    settings->systemSettings()->setRememberedUserData(std::nullopt);
    ProgramDriver program(QStringLiteral(BW_PROGRAM));
    ASSERT_TRUE(program.start(kStartMs)) << program.diagnostics();
    ASSERT_TRUE(waitForText(program, byName("signInButton", kDashboard), "Sign In", kStartMs)) << program.diagnostics();

    ASSERT_TRUE(program.click(byName("startZephylButton", kDashboard))) << program.diagnostics();
    ASSERT_TRUE(program.waitFor(byWindow("signInWindow"), kStartMs)) << program.diagnostics();
    // The stand-in's page signs in by itself; the presenter is not to be remembered.
    const QJsonObject no{{"window", "AlertWindow"}, {"text", "No"}};
    ASSERT_TRUE(program.waitFor(no, kStartMs)) << program.diagnostics();
    ASSERT_TRUE(program.click(no)) << program.diagnostics();
    ASSERT_TRUE(program.waitFor(byWindow(kSessionWindow), kStartMs)) << program.diagnostics();
    EXPECT_TRUE(program.find(byWindow(kDashboard)).isEmpty());
    EXPECT_TRUE(program.waitForGone(byWindow("signInWindow"), kWaitMs));

    QString sessionId;
    ASSERT_NO_FATAL_FAILURE(startSessionOnTheCourse(program, {}, &sessionId));
    EXPECT_EQ(sessionIds().size(), 1);
    EXPECT_TRUE(waitForText(program, inBar("sessionIdLabel"), "Session ID: " + sessionId));
    ASSERT_NO_FATAL_FAILURE(exitWithEnd(program, sessionId, false));
    EXPECT_EQ(text(program, byName("signInButton", kDashboard)), "Sign Out");
    ASSERT_TRUE(program.terminate()) << program.diagnostics();
    EXPECT_EQ(program.exitCode(), 0) << program.diagnostics();
}

// The system's termination signal while Zephyl mode polls asks nobody: the open poll is
// closed, the hosted session ended with its results kept, and the program exits 0.
TEST_F(ZephylProgram, TheSystemsQuitDuringZephylModeClosesThePollEndsTheSessionAndExits)
{
    ProgramDriver program(QStringLiteral(BW_PROGRAM));
    ASSERT_NO_FATAL_FAILURE(startSignedIn(program));
    QString sessionId;
    ASSERT_NO_FATAL_FAILURE(enterZephyl(program, &sessionId));
    ASSERT_TRUE(program.click(inBar("pollingButton")));
    ASSERT_TRUE(waitForOpenQuestion(sessionId, "Question 1")) << describe(session(sessionId));
    ASSERT_TRUE(waitForText(program, inBar("pollingButton"), "Close"));

    const int shownBefore = timesShown(program, kSessionWindow);
    ASSERT_EQ(::kill(pid_t(program.processId()), SIGTERM), 0);
    ASSERT_TRUE(program.waitForExit(10000)) << program.diagnostics();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.diagnostics();
    EXPECT_EQ(timesShown(program, kSessionWindow), shownBefore); // no end prompt
    EXPECT_FALSE(sessionIds().contains(sessionId)) << describe(control("GET", "polling/state"));
    EXPECT_FALSE(control("GET", "resultsSessions").value("resultsSessions").toArray().isEmpty());
}

// The bar's place: the top-right corner of the screen at first, pushed left to stay on
// the screen as it grows and flush with the edge as it shrinks, from its left edge
// again once the presenter moved it; the next session's bar opens where it was.
TEST_F(ZephylProgram, TheBarKeepsToItsScreenAndItsPlaceForTheNextSession)
{
    // The program runs on the same offscreen platform, with the same screen.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const int right = screen.x() + screen.width();
    ASSERT_GE(screen.width(), 800);
    ProgramDriver program(QStringLiteral(BW_PROGRAM));
    ASSERT_NO_FATAL_FAILURE(startSignedIn(program));
    QString sessionId;
    ASSERT_NO_FATAL_FAILURE(enterZephyl(program, &sessionId));
    const int top = screen.y();
    ASSERT_TRUE(waitForBarFrame(program, QRect(right - 565, top, 565, 89))) << describe(barFrame(program));

    // The chart pane grows the bar past the edge: it moves left, then shrinks flush.
    ASSERT_TRUE(program.click(inBar("chartButton")));
    EXPECT_TRUE(waitForBarFrame(program, QRect(right - 800, top, 800, 635))) << describe(barFrame(program));
    ASSERT_TRUE(program.click(inBar("chartButton")));
    EXPECT_TRUE(waitForBarFrame(program, QRect(right - 565, top, 565, 89))) << describe(barFrame(program));

    // Moved by the presenter (dragged by its background), it grows from its left edge
    // while it fits and shrinks to its left edge.
    ASSERT_TRUE(program.drag(byWindow(kBar), 300, 80, -120, 150)) << program.diagnostics();
    const QRect moved(right - 685, top + 150, 565, 89);
    ASSERT_TRUE(waitForBarFrame(program, moved)) << describe(barFrame(program));
    ASSERT_TRUE(program.click(inBar("collapseButton")));
    EXPECT_TRUE(waitForBarFrame(program, QRect(moved.topLeft(), QSize(250, 54)))) << describe(barFrame(program));
    ASSERT_TRUE(program.click(inBar("expandButton")));
    EXPECT_TRUE(waitForBarFrame(program, moved)) << describe(barFrame(program));

    // Nothing was polled: leaving ends the session at once, and the place is kept.
    ASSERT_NO_FATAL_FAILURE(exitWithEnd(program, sessionId, false));
    EXPECT_EQ(OLSettingsController::sharedInstance()->systemSettings()->zephylRedozivPosition(), QRectF(moved));
    ASSERT_NO_FATAL_FAILURE(enterZephyl(program, &sessionId));
    EXPECT_TRUE(waitForBarFrame(program, moved)) << describe(barFrame(program));
    ASSERT_NO_FATAL_FAILURE(exitWithEnd(program, sessionId, false));
    ASSERT_TRUE(program.terminate()) << program.diagnostics();
    EXPECT_EQ(program.exitCode(), 0) << program.diagnostics();
}

// The presenter socket lost for good asks whether to retry: Retry carries the session on
// once the service takes the presenter again; Ignore gives the session up and leaves
// Zephyl mode for the dashboard.
TEST_F(ZephylProgram, ALostConnectionIsRetriedOrGivenUpForTheDashboard)
{
    ProgramDriver program(QStringLiteral(BW_PROGRAM));
    ASSERT_NO_FATAL_FAILURE(startSignedIn(program));
    QString sessionId;
    ASSERT_NO_FATAL_FAILURE(enterZephyl(program, &sessionId));
    const QString lost = QStringLiteral("The connection for mobile responses has been lost.");
    const auto loseTheSession = [&] {
        control("POST", "polling/config", {{"refuseUpgradeStatus", 503}});
        control("POST", "polling/drop", {{"sessionId", sessionId}, {"mode", "abort"}});
    };

    loseTheSession();
    ASSERT_TRUE(program.waitFor(byText(lost, "AlertWindow"), kWaitMs)) << program.diagnostics();
    EXPECT_TRUE(program.render(byWindow("AlertWindow"), "Program-Zephyl-LostConnection"));
    control("POST", "polling/config", {{"refuseUpgradeStatus", 0}});
    ASSERT_TRUE(program.click(byText("Retry", "AlertWindow"))) << program.diagnostics();
    ASSERT_TRUE(program.waitForGone(byWindow("AlertWindow"), kWaitMs));
    ASSERT_TRUE(waitFor(
        [&] {
            return session(sessionId).value("presenterConnected").toBool()
                   && session(sessionId).value("socketsOpened").toInt() >= 2;
        },
        kWaitMs))
        << describe(session(sessionId));
    EXPECT_FALSE(program.find(byWindow(kBar)).isEmpty());
    ASSERT_TRUE(program.click(inBar("pollingButton")));
    ASSERT_TRUE(waitForOpenQuestion(sessionId, "Question 1")) << describe(session(sessionId));
    ASSERT_TRUE(waitForText(program, inBar("pollingButton"), "Close"));
    ASSERT_TRUE(program.click(inBar("pollingButton")));
    ASSERT_TRUE(waitForText(program, inBar("pollingButton"), "Open"));

    loseTheSession();
    ASSERT_TRUE(program.waitFor(byText(lost, "AlertWindow"), kWaitMs)) << program.diagnostics();
    ASSERT_TRUE(program.click(byText("Ignore", "AlertWindow"))) << program.diagnostics();
    ASSERT_TRUE(program.waitFor(byWindow(kDashboard), kWaitMs)) << program.diagnostics();
    EXPECT_TRUE(program.waitForGone(byWindow(kBar), kWaitMs));
    EXPECT_TRUE(program.find(byWindow("AlertWindow")).isEmpty());
    ASSERT_TRUE(program.terminate()) << program.diagnostics();
    EXPECT_EQ(program.exitCode(), 0) << program.diagnostics();
}

// With clickers on, the program starts its clicker helper (the stand-in, found in its
// bundle as the real helper would be): the strip shows the receivers' channels.
TEST_F(ZephylProgram, StripShowsTheClickerReceiversChannels)
{
    OLSettingsController::sharedInstance()->softwareSettings()->setSupportsClickers(true);
    const QString root = QDir::temp().filePath(QStringLiteral("clicker-bundle"));
    const QString copy = bundleWithClickerHelper(root, QStringLiteral(BW_PROGRAM), QStringLiteral(BV_CLIKRA_STANDIN));
    ASSERT_FALSE(copy.isEmpty()) << root.toStdString();
    const QString info = QDir::temp().filePath(QStringLiteral("clikra.info"));
    ProgramDriver program(copy);
    program.environment().insert("BV_CLIKRA_STANDIN_INFO", info);
    program.environment().insert("BV_CLIKRA_STANDIN_RECEIVERS", "RX-1:41,RX-2:7");
    ASSERT_NO_FATAL_FAILURE(startSignedIn(program));
    ClickerHelperControl helper;
    ASSERT_TRUE(helper.connect(info, kStartMs)) << program.diagnostics();
    QString sessionId;
    ASSERT_NO_FATAL_FAILURE(enterZephyl(program, &sessionId));

    // The receivers' channels in their order, joined by ", ".
    EXPECT_TRUE(waitForText(program, inBar("channelLabel"), "41, 7")) << program.diagnostics();
    EXPECT_TRUE(program.waitFor(byText("Channel:", kBar), kWaitMs));
    EXPECT_TRUE(waitForText(program, inBar("sessionIdLabel"), "Session ID: " + sessionId));
    EXPECT_TRUE(program.render(byWindow(kBar), "Program-Zephyl-Clickers"));

    // The helper's next status report changes the strip.
    ASSERT_TRUE(helper.command("receivers RX-3:12", kWaitMs));
    ASSERT_TRUE(helper.command("status", kWaitMs));
    EXPECT_TRUE(waitForText(program, inBar("channelLabel"), "12")) << text(program, inBar("channelLabel")).toStdString();

    // Nothing was polled: the session ends without the prompt.
    ASSERT_NO_FATAL_FAILURE(exitWithEnd(program, sessionId, false));
    ASSERT_TRUE(program.terminate()) << program.diagnostics();
    EXPECT_EQ(program.exitCode(), 0) << program.diagnostics();
}

#endif
