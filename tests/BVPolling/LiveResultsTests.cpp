/*
 * Checks when the session calls its live chart hook: how far apart redraws lie, what makes one
 * due, and that they end with the poll. The clock is scaled so that intervals of seconds pass in
 * fractions of one, and the recording session notes the time and response count at each redraw.
 * The tests feed it through the notification center, then wait for an expected redraw or spin past
 * an interval to show that none came.
 */
#include "PollingTestSupport.h"

#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLPXClearResponse.h"

#include <thread>

namespace {
// The multiple-choice interval (2 s) is 100 ms here, the others' (5 s) 250 ms, a check 25 ms.
constexpr double kScale = 0.05;
} // namespace

class LiveResultsTest : public PollingFixture {
protected:
    void SetUp() override
    {
        PollingFixture::SetUp();
        // The base fixture's TearDown sets the scale back to 1.0.
        OLClock::setScale(kScale);
        session->liveResults = true;
    }
    int redraws() { return session->liveChartCalls.load(); }
};

TEST_F(LiveResultsTest, BusyMultipleChoicePollRedrawsNoFasterThanItsInterval)
{
    session->addQuestion(makeChoiceQuestion("g", 4));
    ASSERT_TRUE(open("g"));
    std::atomic<bool> stop{false};
    // A response every 5 ms is far quicker than the 100 ms interval, so there is fresh intake
    // whenever a redraw may happen. The answers cycle through 1 to 4.
    std::thread responder([&] {
        for (int i = 0; !stop.load(); ++i) {
            postResponse(QString::number(i), QString::number(1 + i % 4));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    ASSERT_TRUE(waitFor([&] { return redraws() >= 6; }, 5000));
    stop = true;
    responder.join();
    session->closePolling();

    std::lock_guard lock(session->mutex);
    const auto &times = session->liveChartTimes;
    const auto &counts = session->liveChartResponseCounts;
    const double interval = 2.0 * kScale;
    for (std::size_t i = 1; i < times.size(); ++i) {
        // The interval is 2.0 * 0.05 = 0.1 s, so gaps must lie from 0.098 s up to, but not
        // including, 0.4 s. The lower bound leaves 2 % for timer inaccuracy, the upper one shows
        // that redraws keep coming.
        EXPECT_GE(times[i] - times[i - 1], interval * 0.98) << "redraw " << i;
        EXPECT_LT(times[i] - times[i - 1], interval * 4) << "redraw " << i;
        EXPECT_GE(counts[i], counts[i - 1]);
    }
    EXPECT_GT(counts.back(), 0);
}

TEST_F(LiveResultsTest, NoIntakeNoRedrawExceptTheEnginesFirstCheck)
{
    session->addQuestion(makeShortAnswerQuestion("g"));
    ASSERT_TRUE(open("g"));
    ASSERT_TRUE(waitFor([&] { return redraws() == 1; }, 2000)); // stale since creation
    // Longer than the 250 ms interval, so a second redraw would have had time to come.
    spinFor(400);
    EXPECT_EQ(redraws(), 1);
    session->closePolling();

    ASSERT_TRUE(open("g"));
    spinFor(400);
    // The total is still 1: reopening does not by itself make the chart stale again.
    EXPECT_EQ(redraws(), 1);
}

TEST_F(LiveResultsTest, LateResponseOrClearedResponseRedrawsWithinACheck)
{
    session->addQuestion(makeShortAnswerQuestion("g"));
    ASSERT_TRUE(open("g"));
    ASSERT_TRUE(waitFor([&] { return redraws() == 1; }, 2000));
    spinFor(300); // past the interval

    postResponse("a", "late");
    ASSERT_TRUE(waitFor([&] { return redraws() == 2; }, 1000));
    spinFor(300);
    auto cleared = std::make_shared<OLPXClearResponse>();
    cleared->setDeviceId("a");
    OLNotificationCenter::defaultCenter().post("OLMobileResponsesResponseCleared", cleared);
    ASSERT_TRUE(waitFor([&] { return redraws() == 3; }, 1000));
    std::lock_guard lock(session->mutex);
    // Empty at the first check, one response after "a" answered, and none again after "a" was
    // cleared. A clear counts as a change just as a response does.
    EXPECT_EQ(session->liveChartResponseCounts, (std::vector<qint64>{0, 1, 0}));
}

TEST_F(LiveResultsTest, NothingRunsWithoutTheHookOrAfterTheClose)
{
    session->liveResults = false;
    session->addQuestion(makeChoiceQuestion("g", 4));
    ASSERT_TRUE(open("g"));
    // The hook is asked at the open; when it declines, no timer is started at all.
    EXPECT_EQ(session->runningTimerCount(), 0);
    postResponse("a", "1");
    spinFor(200);
    EXPECT_EQ(redraws(), 0);
    session->closePolling();

    session->liveResults = true;
    ASSERT_TRUE(open("g"));
    ASSERT_TRUE(waitFor([&] { return redraws() == 1; }, 2000));
    session->liveResults = false; // live results end at the close all the same
    session->closePolling();
    EXPECT_EQ(session->runningTimerCount(), 0);
    postResponse("b", "2");
    spinFor(300);
    EXPECT_EQ(redraws(), 1);
    // A check that comes anyway finds no poll.
    session->liveResultsTimerFired();
    EXPECT_EQ(redraws(), 1);
}
