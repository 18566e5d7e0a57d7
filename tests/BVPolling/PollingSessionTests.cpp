/*
 * Takes the polling session through its life against the fake service: the question table, opening
 * with and without a connection, intake of responses, and closing. A poll runs on a copy of the
 * table question; the copy gathers the responses, and the close writes them back if the question
 * is still in the table. The shared event log shows service calls, hooks and notifications in
 * order, so tests can compare whole sequences. Where the service answers late or closes overlap,
 * they wait for posted.closed and then check that it came once.
 */
#include "PollingTestSupport.h"

#include "BVDataObjects/DataObjects/Results/OLResults.h"
#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLPXClearResponse.h"

#include <thread>

using PollingSessionTest = PollingFixture;

TEST_F(PollingSessionTest, TableKeepsLatestByGuidAndRemovesTheEntryWithAnyObject)
{
    auto first = makeChoiceQuestion("g", 3);
    auto second = makeChoiceQuestion("g", 3);
    auto other = makeChoiceQuestion("h", 3);
    session->addQuestion(first);
    session->addQuestion(second);
    session->addQuestion(other);
    // Lookup by GUID gives the question added last, while the list keeps both objects with that
    // GUID: three questions under two GUIDs.
    EXPECT_EQ(session->question("g"), second);
    EXPECT_EQ(session->questions().size(), 3);

    session->removeQuestion(makeChoiceQuestion("h", 3)); // not this very object
    EXPECT_EQ(session->question("h"), other);

    // The object passed in is in the list but is not the one the GUID leads to. The GUID entry
    // goes all the same, so lookup finds nothing, although the second object stays in the list.
    session->removeQuestion(first);
    EXPECT_EQ(session->question("g"), nullptr);
    EXPECT_TRUE(session->questions().contains(second));
    EXPECT_FALSE(session->questions().contains(first));

    session->clearQuestions();
    EXPECT_TRUE(session->questions().isEmpty());
    EXPECT_EQ(session->question("h"), nullptr);
}

TEST_F(PollingSessionTest, ClearResultsKeepsResponses)
{
    auto q = makeChoiceQuestion("g", 3);
    q->addResponse("d1", "1");
    // Gives the question display results of its own, so that there is something for clearResults()
    // to remove.
    q->setDisplayResults(q->results());
    session->addQuestion(q);
    session->clearResults();
    EXPECT_EQ(q->displayResults(), nullptr);
    EXPECT_EQ(q->responseCount(), 1);
}

TEST_F(PollingSessionTest, OpenWithoutSessionFollowsSimulationSwitch)
{
    service->connected = false;
    session->addQuestion(makeChoiceQuestion("g", 4));

    // Not allowed: nothing happens, the poll is gone when the completion runs.
    Outcome<bool> refused; // whether the session was polling in the completion
    // Copies of an Outcome share their state, so what the lambda's copy records can be read
    // outside. The value stored is polling(), not ok.
    session->openPolling("g", [refused, session = session](bool ok, const std::optional<OLError> &error) {
        EXPECT_FALSE(ok);
        EXPECT_FALSE(error);
        refused.set(session->polling());
    });
    // Read without waiting: the refusal has to call back before openPolling() returns.
    EXPECT_EQ(refused.calls.load(), 1);
    EXPECT_FALSE(refused.get());
    EXPECT_TRUE(log->events().isEmpty());

    // Allowed: opened and announced before the completion, on the caller's thread.
    session->setAllowSimulated(true);
    Outcome<bool> opened;
    session->openPolling("g", [opened, log = log](bool ok, const std::optional<OLError> &) {
        log->add("completion");
        opened.set(ok);
    });
    EXPECT_EQ(opened.calls.load(), 1);
    EXPECT_TRUE(opened.get());
    // No service call appears in the list; a simulated poll runs the same hook and notification as
    // a connected one.
    EXPECT_EQ(log->events(), (QStringList{"hook.openSuccess", "posted.opened", "completion"}));
    EXPECT_TRUE(session->polling());
    EXPECT_TRUE(OLSimulatedPolling::sharedInstance()->isAnswering());

    session->closePolling();
    EXPECT_FALSE(OLSimulatedPolling::sharedInstance()->isAnswering());
    EXPECT_FALSE(session->polling());
}

TEST_F(PollingSessionTest, RefusedOpensChangeNothing)
{
    auto q = makeChoiceQuestion("g", 4);
    session->addQuestion(q);
    session->addQuestion(makeChoiceQuestion("h", 4));
    ASSERT_TRUE(open("g"));
    // Kept to show by pointer comparison that neither refused open replaced the running copy.
    auto copy = session->currentlyPolledQuestion();
    log->clear();

    // Unknown GUID, and a second question while one is open.
    EXPECT_FALSE(open("missing"));
    EXPECT_FALSE(open("h"));
    EXPECT_EQ(session->currentlyPolledQuestion(), copy);
    EXPECT_TRUE(log->events().isEmpty());
    const QStringList lines = logger->texts();
    EXPECT_TRUE(lines.contains("OLPollingSession: Unable to open polling, question not found with id missing"));
    // One line for each of the two refused opens.
    EXPECT_EQ(lines.size(), 2);
}

TEST_F(PollingSessionTest, FailedServiceOpenDropsTheCopyAndReportsTheError)
{
    service->openSucceeds = false;
    service->openError = OLError("Test", 7);
    session->addQuestion(makeChoiceQuestion("g", 4));
    Outcome<std::optional<OLError>> reported;
    session->openPolling("g", [reported](bool ok, const std::optional<OLError> &error) {
        EXPECT_FALSE(ok);
        reported.set(error);
    });
    ASSERT_EQ(reported.calls.load(), 1);
    ASSERT_TRUE(reported.get());
    // The service's error has to reach the caller unchanged, which the arbitrary code 7 makes
    // visible.
    EXPECT_EQ(reported.get()->code, 7);
    EXPECT_FALSE(session->polling());
    // The request was made, but neither the success hook nor the opened notification may follow
    // it.
    EXPECT_EQ(log->events(), QStringList{"service.openPolling"});
}

TEST_F(PollingSessionTest, IntakeFilesResponsesAndClearsIgnoringForeignObjects)
{
    auto q = makeChoiceQuestion("g", 4);
    // A response from before the poll, to show that the copy does not take over what the table
    // question already holds.
    q->addResponse("old", "1");
    session->addQuestion(q);
    ASSERT_TRUE(open("g"));
    EXPECT_EQ(session->responseCountForCurrentlyPolledQuestion(), 0); // the copy starts empty

    postResponse("a", "2");
    postResponse("b", "3");
    // Any object can be posted under these names, so the intake must check the type first. It gets
    // a string and no object at all here, and a number under the clear notification further down.
    OLNotificationCenter::defaultCenter().post("OLMobileResponsesResponse", QString("not a response"));
    OLNotificationCenter::defaultCenter().post("OLMobileResponsesResponse");
    auto cleared = std::make_shared<OLPXClearResponse>();
    cleared->setDeviceId("a");
    OLNotificationCenter::defaultCenter().post("OLMobileResponsesResponseCleared", cleared);
    auto never = std::make_shared<OLPXClearResponse>();
    // Clearing a device that has not answered must leave the count alone.
    never->setDeviceId("nobody");
    OLNotificationCenter::defaultCenter().post("OLMobileResponsesResponseCleared", never);
    OLNotificationCenter::defaultCenter().post("OLMobileResponsesResponseCleared", 42);

    // "a" and "b" answered and "a" was cleared, which leaves one.
    EXPECT_EQ(session->responseCountForCurrentlyPolledQuestion(), 1);
    EXPECT_TRUE(session->currentlyPolledQuestion()->responses().contains("b"));
    EXPECT_EQ(q->responseCount(), 1); // the table question is untouched until the close
}

// How a connected close goes, by whether there were responses and what the hooks answer.
struct CloseCase {
    const char *name;
    int responses;
    // Whether sendChartToParticipants() says yes, which adds the review calls to the service after
    // the close.
    bool sendChart;
    // Whether the engine moves on to the review itself; with false it hands the close to
    // reviewHandler().
    bool transition;
    // False polls a short answer question instead of a choice question.
    bool multipleChoice;
    QStringList events; // after the open
};

class PollingCloseTest : public PollingFixture, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(PollingCloseTest, HooksServiceCallsAndNotificationsInOrder)
{
    const CloseCase &c = GetParam();
    std::shared_ptr<OLQuestion> q;
    if (c.multipleChoice) {
        auto choice = makeChoiceQuestion("g", 4);
        // These two settings come out as count=1 and bullets=1 in the logged reviewResults call of
        // the ChartToDevices case.
        choice->setChartValueFormat(OLChartValueFormatType::count);
        choice->setUseBulletsOnChart(true);
        q = choice;
    } else
        q = makeShortAnswerQuestion("g");
    session->addQuestion(q);
    session->sendChart = c.sendChart;
    session->transitionToReview = c.transition;
    ASSERT_TRUE(open("g"));
    // Drops the events of the open, so that the expected lists begin with the close.
    log->clear();
    for (int i = 0; i < c.responses; ++i)
        postResponse(QString::number(i), c.multipleChoice ? "2" : "word");

    session->closePolling();
    EXPECT_EQ(log->events(), c.events);
    EXPECT_FALSE(session->polling());
    // Without responses there is nothing to write back: the table question gets no display results
    // and no last polled question is kept.
    if (c.responses > 0) {
        EXPECT_EQ(q->responseCount(), c.responses);
        ASSERT_NE(q->displayResults(), nullptr);
        EXPECT_NE(session->lastPolledQuestion(), nullptr);
    } else {
        EXPECT_EQ(q->displayResults(), nullptr);
        EXPECT_EQ(session->lastPolledQuestion(), nullptr);
    }
}

// Without responses the plain closePolling is used and the true switches have no effect.
// ChartToDevices logs rows=4 because a choice question has a row for each of its four answers,
// even though both responses chose the second. A short answer question gets the correct answer
// review but no results. In SubclassReview the review hook takes the place of the service calls.
// The case names become part of the test names, so they must be unique and consist of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, PollingCloseTest,
    ::testing::Values(
        CloseCase{"NoResponses", 0, true, true, true, {"service.closePolling", "hook.closeResult 0", "posted.closed"}},
        CloseCase{"BaseHooks",
                  2,
                  false,
                  true,
                  true,
                  {"service.closePollingWithReview", "hook.closeWithResponses", "hook.closeResult 1", "posted.closed"}},
        CloseCase{"ChartToDevices",
                  2,
                  true,
                  true,
                  true,
                  {"service.closePollingWithReview", "service.reviewResults rows=4 count=1 bullets=1 colors=1",
                   "service.reviewCorrectAnswer", "hook.closeWithResponses", "hook.closeResult 1", "posted.closed"}},
        CloseCase{"CorrectAnswerOnly",
                  1,
                  true,
                  true,
                  false,
                  {"service.closePollingWithReview", "service.reviewCorrectAnswer", "hook.closeWithResponses",
                   "hook.closeResult 1", "posted.closed"}},
        CloseCase{"SubclassReview",
                  1,
                  true,
                  false,
                  true,
                  {"hook.review", "hook.closeWithResponses", "hook.closeResult 1", "posted.closed"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PollingSessionTest, CloseWithoutSessionSkipsTheServiceAndNoPollPostsNothing)
{
    // With no poll open a close is a no-op: no hook runs and nothing is posted.
    session->closePolling();
    EXPECT_TRUE(log->events().isEmpty());

    session->addQuestion(makeChoiceQuestion("g", 4));
    ASSERT_TRUE(open("g"));
    postResponse("a", "1");
    service->connected = false; // the session ended during the poll
    log->clear();
    session->closePolling();
    // The responses taken in before the connection was lost still go through the usual hooks; only
    // the service calls drop out.
    EXPECT_EQ(log->events(), (QStringList{"hook.closeWithResponses", "hook.closeResult 1", "posted.closed"}));
}

TEST_F(PollingSessionTest, ReviewCompletionRunsTheFinishOnce)
{
    session->addQuestion(makeChoiceQuestion("g", 4));
    session->transitionToReview = false;
    // The review hook will call its completion three times. The rest of the close hangs on that
    // completion, so it has to run for the first call and ignore the others.
    session->reviewCompletionCalls = 3;
    ASSERT_TRUE(open("g"));
    postResponse("a", "1");
    session->closePolling();
    EXPECT_EQ(log->count("posted.closed"), 1);
    EXPECT_EQ(log->count("hook.closeResult 1"), 1);
    // The review hook is handed the polled copy, the same object that is kept as the last polled
    // question.
    EXPECT_EQ(session->reviewedQuestion, session->lastPolledQuestion());

    // The guard was released once: the next poll opens and closes normally.
    ASSERT_TRUE(open("g"));
    session->reviewCompletionCalls = 1;
    session->closePolling();
    EXPECT_EQ(log->count("posted.closed"), 2);
}

TEST_F(PollingSessionTest, ConcurrentClosesGiveOneClose)
{
    // Delayed answers keep the first close unfinished while the other threads ask for theirs.
    service->async = true;
    session->addQuestion(makeChoiceQuestion("g", 4));
    ASSERT_TRUE(open("g"));
    postResponse("a", "1");
    log->clear();

    std::vector<std::thread> closers;
    // Whichever thread comes first starts the close; the other three must find it under way and
    // return without doing anything.
    for (int i = 0; i < 4; ++i)
        closers.emplace_back([&] { session->closePolling(); });
    for (auto &t : closers)
        t.join();
    session->closePolling(); // while the service still works on the first one
    ASSERT_TRUE(waitFor([&] { return log->count("posted.closed") == 1; }));
    // Well over the fake service's 30 ms delay, so the traces of a second close would be in the
    // log by now.
    spinFor(100);
    EXPECT_EQ(log->count("posted.closed"), 1);
    EXPECT_EQ(log->count("service.closePollingWithReview"), 1);
    EXPECT_EQ(log->count("hook.closeResult 1"), 1);
    EXPECT_EQ(log->count("hook.closeWithResponses"), 1);
}

TEST_F(PollingSessionTest, WriteBackKeepsAtMostOneHundredRows)
{
    // A short answer question gives a row for each different word, so 150 different words exceed
    // the limit. A choice question would have no more rows than answers.
    auto q = makeShortAnswerQuestion("g");
    session->addQuestion(q);
    ASSERT_TRUE(open("g"));
    for (int i = 0; i < 150; ++i)
        postResponse(QString::number(i), QStringLiteral("word%1").arg(i));
    session->closePolling();
    // Only the result rows are cut; all 150 responses are written back.
    EXPECT_EQ(q->responseCount(), 150);
    ASSERT_NE(q->displayResults(), nullptr);
    EXPECT_EQ(q->displayResults()->results().size(), OLPollingSession::kResultRowsKept);
    // The polled copy keeps its own responses.
    EXPECT_EQ(session->lastPolledQuestion()->responseCount(), 150);
}

TEST_F(PollingSessionTest, RemovedTableQuestionGetsNoWriteBack)
{
    auto q = makeChoiceQuestion("g", 4);
    session->addQuestion(q);
    ASSERT_TRUE(open("g"));
    postResponse("a", "1");
    // Removing the table question does not end the poll, which goes on with its own copy.
    session->removeQuestion(q);
    log->clear();
    session->closePolling();
    // hook.closeWithResponses is missing because there is no table question to write to. The
    // result hook and the notification still come, as the copy holds the response.
    EXPECT_EQ(log->events(), (QStringList{"service.closePollingWithReview", "hook.closeResult 1", "posted.closed"}));
    EXPECT_EQ(q->responseCount(), 0);
    EXPECT_NE(session->lastPolledQuestion(), nullptr);
}

TEST_F(PollingSessionTest, PolledCopyVanishingDuringCloseOnlyPostsTheEnd)
{
    service->async = true;
    session->addQuestion(makeChoiceQuestion("g", 4));
    session->sendChart = true;
    ASSERT_TRUE(open("g"));
    postResponse("a", "1");
    log->clear();
    session->closePolling();
    // closePolling() has returned while the service's answer is still about 30 ms away. Dropping
    // the copy now means the rest of the close finds no question when that answer arrives.
    session->clearPolledQuestions();
    ASSERT_TRUE(waitFor([&] { return log->count("posted.closed") == 1; }));
    // Although sendChart is on, no review call and no hook follows, as these need the question.
    // The notification must still come so that listeners learn of the end.
    EXPECT_EQ(log->events(), (QStringList{"service.closePollingWithReview", "posted.closed"}));
    EXPECT_EQ(session->lastPolledQuestion(), nullptr);
    // The guard is free again.
    ASSERT_TRUE(open("g"));
}

TEST_F(PollingSessionTest, OpenAfterAsyncServiceOpenRunsHooksOnceInOrder)
{
    service->async = true;
    auto q = makeChoiceQuestion("g", 4);
    // Results left from an earlier poll; opening has to clear them from the table question.
    q->setDisplayResults(q->results());
    session->addQuestion(q);
    ASSERT_TRUE(open("g"));
    EXPECT_EQ(q->displayResults(), nullptr);
    // The hook and the notification wait for the service's delayed answer, and the hook comes
    // first.
    EXPECT_EQ(log->events(), (QStringList{"service.openPolling", "hook.openSuccess", "posted.opened"}));
}
