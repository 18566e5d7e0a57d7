// The chart pane of the bar through whole polls against the hosted stand-in: the live
// chart, the buttons at open and close, the format reset, and marking the correct
// answer of the last polled question afterwards.
#include "ZephylChartTestSupport.h"

#include "BVAnalytics/Analytics/OLAnalyticsContainer.h"
#include "BVAnalytics/Analytics/OLAnalyticsPolledSlideInfoRecord.h"
#include "BVAnalytics/Analytics/OLAnalyticsPollingSessionRecord.h"
#include "BVAnalytics/Analytics/OLAnalyticsReporter.h"
#include "BVDataObjects/DataObjects/Answers/OLAnswer.h"
#include "BVDataObjects/DataObjects/Questions/OLShortAnswerQuestion.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "BVUI/UI/Views/OLClickableView.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXQuestion.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "Zephyl/OLChartViewController.h"
#include "Zephyl/OLRedozivContentContainerViewController.h"
#include "Zephyl/OLResultTableViewController.h"
#include "Zephyl/OLZephylPollingSession.h"
#include "Zephyl/OLZephylViewController.h"
#include "Zephyl/OLZephylWindowController.h"
#include "Zephyl/OLZephylFloatingWindow.h"

#include <QDir>
#include <QStandardPaths>

namespace {

// Runs one bar in a visible window for each test, connected to the hosted session. The bar is
// borrowed from the window controller, so its pointer is good only while the controller lives.
class ZephylChartPoll : public ZephylHostedFixture {
protected:
    void SetUp() override
    {
        // A skip or fatal failure in the base set-up ends only that function, not this one.
        // Without the check the window would be built with no session behind it.
        ZephylHostedFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(connect());
        // The settings are written before the window controller is made, so the bar starts from
        // them. Percent is the format the next poll has to return to, and the 5 points must turn
        // up in the edit sent to the gateway.
        auto settings = OLSettingsController::sharedInstance()->softwareSettings();
        settings->setZephylResultsMode(OLShowResultsType::duringPolling);
        settings->setZephylSendScreenshotToParticipants(false);
        settings->setZephylChartValueFormat(OLChartValueFormatType::percent);
        settings->setZephylCorrectPoints(5);
        OLSettingsController::sharedInstance()->systemSettings()->setZephylRedozivPosition(QRectF());
        controller = std::make_unique<OLZephylWindowController>();
        bar = controller->contentViewController();
        controller->showWindow();
        ASSERT_TRUE(waitFor([&] { return controller->window()->isVisible(); }));
    }
    void TearDown() override
    {
        // The window goes before the hosted fixture is torn down, the reverse of the set-up. From
        // here on the bar pointer must not be used.
        controller.reset();
        ZephylHostedFixture::TearDown();
    }
    // Looks the chart view up afresh on every call, because the pane can replace it. Gives null
    // when the pane is of another class or holds no chart view yet, so waits test it before using
    // it.
    OLChartViewController *chart() const
    {
        auto *pane = dynamic_cast<OLRedozivContentContainerViewController *>(bar->redozivContentContainerViewController());
        return pane ? pane->chartViewController() : nullptr;
    }
    // Pictures are drawn asynchronously: one number counts the drawings started, the other tells
    // which was applied. With 7 started and 6 applied the wait goes on, for up to ten seconds. The
    // picture is checked too, since matching numbers alone do not prove that there is one.
    bool shown()
    {
        return waitFor(
            [&] {
                return chart() && chart()->appliedSequence() == chart()->drawSequence()
                       && !chart()->chartImageView()->image().isNull();
            },
            10000);
    }

    std::unique_ptr<OLZephylWindowController> controller;
    OLZephylViewController *bar = nullptr;
};

} // namespace

TEST_F(ZephylChartPoll, LiveChartThenCorrectAnswerMarkedAfterTheClose)
{
    auto session = OLZephylPollingSession::sharedSession();
    // The same button opens and closes a poll. The press only begins the opening, so the polling
    // state is waited for before anything else is checked.
    bar->buttonClicked(bar->pollingButton());
    ASSERT_TRUE(waitFor([&] { return session->polling(); }, 10000));
    ASSERT_TRUE(waitFor([&] { return bar->chartVisible() && chart(); }, 5000));
    // Correct answers cannot be marked while the poll runs, so the button has to be hidden by now.
    EXPECT_TRUE(waitFor([&] { return !chart()->correctAnswersButton()->isVisible(); }, 3000));

    control("POST", "polling/simulate", {{"sessionId", sessionId}, {"devices", 20}, {"join", true}});
    // Waits for all twenty responses, so that the chart awaited next is not one of a half-filled
    // poll.
    ASSERT_TRUE(waitFor([&] { return session->responseCountForCurrentlyPolledQuestion() == 20; }, 15000));
    ASSERT_TRUE(shown());
    // Live charts follow the responses; the toggle changes the live chart too.
    chart()->chartFormatToggleButton()->click();
    // The set-up chose percent, so one click must give count.
    EXPECT_EQ(chart()->currentChartFormatType(), OLChartValueFormatType::count);
    ASSERT_TRUE(shown());
    // Lets the bar settle before its window is rendered. The result is not checked, as this wait
    // only steadies the picture; the chart is waited for again afterwards in case the animation
    // led to another drawing.
    waitFor([&] { return !bar->isAnimating(); }, 3000);
    ASSERT_TRUE(shown());
    zephylRender(controller->window(), "OLZephylViewController-liveChart");

    bar->buttonClicked(bar->pollingButton());
    ASSERT_TRUE(waitFor([&] { return !session->polling(); }, 10000));
    ASSERT_TRUE(waitFor([&] { return chart() && chart()->correctAnswersButton()->isVisible(); }, 5000));
    // The chart must still hold its question after the close, because the marking below works on
    // it.
    ASSERT_NE(chart()->chartQuestion(), nullptr);
    ASSERT_TRUE(shown());
    zephylRender(controller->window(), "OLZephylViewController-closedChart");

    // The gateway's record of the question just polled.
    ASSERT_TRUE(client->currentSession().has_value());
    // The client keeps its session and question after the close. Their ids are copied here and tie
    // the stored record, and later the search for its edits, to this very poll.
    ASSERT_NE(client->currentQuestion(), nullptr);
    const QString resultsSession = client->currentSession()->pollingSessionId;
    const QString questionId = client->currentQuestion()->questionId();
    QJsonArray answers;
    // Gives "Answer A" to "Answer D", none of them correct, so a correct answer found later can
    // only come from the marking below.
    for (const char *id : {"a", "b", "c", "d"})
        answers.append(QJsonObject{{"id", id}, {"text", QString("Answer ") + QChar(id[0]).toUpper()}, {"isCorrect", false}});
    // Stored before the button is pressed, so the record is already in place when editing begins.
    control("POST", "resultsSessions",
            {{"userId", "instructor-1"},
             {"id", resultsSession},
             {"name", "Zephyl"},
             {"questions", QJsonArray{QJsonObject{{"id", questionId}, {"text", "Question 1"}, {"answers", answers}}}}});

    // The first press starts the editing, which does not begin at once and is therefore waited
    // for. The second press, further down, ends it and sends the result.
    chart()->correctAnswersButton()->click();
    ASSERT_TRUE(waitFor([&] { return chart()->editMode(); }, 10000));
    ASSERT_TRUE(shown());
    // There is one area for each answer, in the order of the answers, so index 3 is the fourth
    // answer, "d".
    auto areas = chart()->multipleChoiceCorrectAnswerViewController()->areaViews();
    ASSERT_EQ(areas.size(), 4);
    // Pressing through accessibility needs no mouse position, so the test does not depend on where
    // the bar was drawn.
    areas.at(3)->accessibilityPerformPress();
    ASSERT_TRUE(shown());
    zephylRender(controller->window(), "OLZephylViewController-markingCorrect");
    chart()->correctAnswersButton()->click();
    QJsonArray edits;
    ASSERT_TRUE(waitFor(
        [&] {
            for (const QJsonValue s : control("GET", "resultsSessions").value("resultsSessions").toArray())
                if (s.toObject().value("id").toString() == resultsSession)
                    edits = s.toObject().value("edits").toArray();
            return !edits.isEmpty();
        },
        10000));
    // The first edit carries the whole question: the points from the setting made in the set-up,
    // and the fourth answer now marked correct.
    const QJsonObject sent = edits.first().toObject().value("question").toObject();
    EXPECT_EQ(sent.value("points").toDouble(), 5);
    EXPECT_TRUE(sent.value("answers").toArray().at(3).toObject().value("isCorrect").toBool());
    // The question held by the chart must change as well, not only the gateway's record.
    auto polled = std::dynamic_pointer_cast<OLMultipleChoiceQuestion>(chart()->chartQuestion());
    ASSERT_NE(polled, nullptr);
    EXPECT_TRUE(polled->answer(3)->correct());

    // The next poll: the picture goes, the format returns to the setting, no button.
    bar->buttonClicked(bar->pollingButton());
    ASSERT_TRUE(waitFor([&] { return session->polling(); }, 10000));
    EXPECT_TRUE(waitFor([&] { return !chart()->correctAnswersButton()->isVisible(); }, 3000));
    // The earlier toggle left the chart at count. A new poll starts from the setting, which the
    // toggle did not change.
    EXPECT_EQ(chart()->currentChartFormatType(), OLChartValueFormatType::percent);
    EXPECT_FALSE(chart()->editMode());
    // Closes the poll again, so the shared session is not left polling when the test ends.
    bar->buttonClicked(bar->pollingButton());
    ASSERT_TRUE(waitFor([&] { return !session->polling(); }, 10000));
}

// What the analytics record of a Zephyl poll holds: the poll from its open (a Zephyl
// poll, in the polling session), its end from the close hooks with paging available for
// a long short-answer table, paging used counted for every page button (Previous on page
// 1 too), and the chart-generation time only of charts drawn after polling.
TEST_F(ZephylChartPoll, AnalyticsRecordTheZephylPollItsCloseThePagingAndTheChartAfterIt)
{
    // The reporter is shared by the whole process, so the present one is kept and put back in the
    // last line.
    const auto previous = OLAnalyticsReporter::sharedReporter();
    auto reporter = std::make_shared<OLAnalyticsReporter>();
    reporter->setPath(QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                          .filePath(QStringLiteral("Analytics-ZephylPoll")));
    // Installed before any poll opens, so that the bar writes its records into this reporter's
    // container, which the test can read.
    OLAnalyticsReporter::setSharedReporter(reporter);
    reporter->startPollingSession(); // as the dashboard does when Zephyl mode opens
    const auto container = reporter->currentAnalyticsContainer();
    ASSERT_EQ(container->pollingSessions().size(), 1);

    auto session = OLZephylPollingSession::sharedSession();
    // A short-answer question is shown as a table with pages, which the paging checks need. It is
    // handed to the bar directly instead of being made by a press of the polling button.
    auto question = std::make_shared<OLShortAnswerQuestion>();
    question->setText(QStringLiteral("Question 1"));
    bar->openPollingForQuestion(question);
    ASSERT_TRUE(waitFor([&] { return session->polling(); }, 10000));
    // Recorded by the bar's polling-opened step.
    ASSERT_TRUE(waitFor([&] { return container->polledSlides().size() == 1; }, 5000));
    // The record is held from here on, and the later checks read what the close and the page
    // buttons write into it.
    const auto record = container->polledSlides().first();
    EXPECT_EQ(record->questionId(), question->guid());
    EXPECT_EQ(record->bvSessionId(), std::optional<QString>(container->pollingSessions().first()->bvSessionId()));
    EXPECT_FALSE(record->pollingEndTime().has_value());
    // Three states are told apart: -1 while no paging has been recorded as available, 0 once it is
    // available but unused, and above that the number of presses.
    EXPECT_EQ(record->pagingUsed(), -1);

    control("POST", "polling/simulate",
            {{"sessionId", sessionId},
             {"devices", 120},
             {"join", true},
             {"kind", "text"},
             {"texts", QJsonArray{"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta", "iota", "kappa",
                                  "lambda", "mu"}},
             {"seed", 7}});
    ASSERT_TRUE(waitFor([&] { return session->responseCountForCurrentlyPolledQuestion() == 120; }, 15000));

    // The close hooks end the record; twelve rows, more than a page: paging available.
    bar->buttonClicked(bar->pollingButton());
    ASSERT_TRUE(waitFor([&] { return !session->polling(); }, 10000));
    // The end time is waited for separately, since the close hooks may run after the session has
    // stopped polling.
    ASSERT_TRUE(waitFor([&] { return record->pollingEndTime().has_value(); }, 5000));
    EXPECT_EQ(record->pagingUsed(), 0);

    // Every press of a page button counts, Previous on page 1 included.
    ASSERT_TRUE(waitFor([&] { return chart() && chart()->resultTableViewController(); }, 5000));
    OLResultTableViewController *table = chart()->resultTableViewController();
    // Previous is enabled even on the first page, which is what lets a press there be counted.
    ASSERT_TRUE(waitFor([&] { return table->previousButton()->isEnabled(); }, 5000));
    // The handler is called directly and counts before it returns, so no wait is needed: 0 becomes
    // 1 here, and Next makes it 2.
    table->buttonClicked(table->previousButton());
    EXPECT_EQ(record->pagingUsed(), 1);
    table->buttonClicked(table->nextButton());
    EXPECT_EQ(record->pagingUsed(), 2);

    // A multiple-choice poll: its live charts leave the chart-generation time alone, a
    // chart drawn after polling reports its time.
    ASSERT_TRUE(waitFor([&] { return bar->pollingButton()->isEnabled(); }, 5000));
    bar->buttonClicked(bar->pollingButton());
    // A second record shows that the new poll has opened. It is the last in the list, and the
    // first one must keep its end time.
    ASSERT_TRUE(waitFor([&] { return container->polledSlides().size() == 2; }, 10000));
    const auto chartRecord = container->polledSlides().last();
    EXPECT_TRUE(record->pollingEndTime().has_value());
    EXPECT_EQ(chartRecord->pagingUsed(), -1);
    // A value that serves as a marker: if it is still there after the live chart has been shown,
    // drawing during the poll did not write the time.
    chartRecord->setChartGenerationTime(12345);
    control("POST", "polling/simulate", {{"sessionId", sessionId}, {"devices", 20}, {"join", true}});
    ASSERT_TRUE(waitFor([&] { return session->responseCountForCurrentlyPolledQuestion() == 20; }, 15000));
    ASSERT_TRUE(shown());
    EXPECT_EQ(chartRecord->chartGenerationTime(), 12345);
    bar->buttonClicked(bar->pollingButton());
    // Both conditions are needed, because the chart only reports its time once the poll is over
    // and its record has ended.
    ASSERT_TRUE(waitFor([&] { return !session->polling() && chartRecord->pollingEndTime().has_value(); }, 10000));
    EXPECT_EQ(chartRecord->pagingUsed(), -1); // no paging for multiple choice
    ASSERT_TRUE(shown());
    // No real duration is negative, so any other value proves that the toggle's drawing reported
    // its time. The chart drawn at the close was waited for just above, so that it cannot be the
    // one to overwrite the marker.
    chartRecord->setChartGenerationTime(-7);
    chart()->chartFormatToggleButton()->click();
    ASSERT_TRUE(waitFor([&] { return chartRecord->chartGenerationTime() != -7; }, 10000));
    EXPECT_GE(chartRecord->chartGenerationTime(), 0);
    OLAnalyticsReporter::setSharedReporter(previous);
}

