/*
 * Tests the countdown of a polling session and the timer thread class by itself. The session's
 * timers really run, on a clock scaled so that a countdown second takes a fraction of a real one.
 * A test opens a poll, then starts, pauses, adjusts or closes it, and compares the seconds the
 * session reported with the events in the shared log. Results of a direct call are checked at
 * once, while those of a running timer are awaited with waitFor.
 */
#include "PollingTestSupport.h"

#include <QScopeGuard>

#include <set>

namespace {
// Countdown seconds last 50 ms here.
constexpr double kScale = 0.05;
} // namespace

class CountdownTest : public PollingFixture {
protected:
    void SetUp() override
    {
        // The base fixture has to come first, because session and log used below are its members.
        PollingFixture::SetUp();
        OLClock::setScale(kScale);
        delegate = std::make_shared<RecordingDelegate>(log);
        session->setCountdownDelegate(delegate);
    }
    // With 0 the poll opens without a countdown, and the test starts one itself. EXPECT is used
    // because ASSERT cannot return from a function with a result.
    std::shared_ptr<OLMultipleChoiceQuestion> openPoll(qint64 countdown = 0)
    {
        auto q = makeChoiceQuestion("g", 4);
        if (countdown > 0) {
            q->setHasCountdownTimer(true);
            q->setCountdownTime(countdown);
        }
        session->addQuestion(q);
        EXPECT_TRUE(open("g"));
        return q;
    }
    std::shared_ptr<RecordingDelegate> delegate;
};

TEST_F(CountdownTest, RunsDownReportingEachSecondAndClosesOnce)
{
    // Ten countdown seconds take about half a real second, well within the 5000 ms wait.
    openPoll(10);
    EXPECT_TRUE(session->countdownTimerRunning());
    ASSERT_FALSE(session->reports().empty());
    EXPECT_EQ(session->reports().front(), 10);
    ASSERT_TRUE(waitFor([&] { return log->count("posted.closed") == 1; }, 5000));
    // Three more countdown seconds, in which a second close would show up.
    spinFor(150);
    EXPECT_EQ(log->count("posted.closed"), 1);
    EXPECT_EQ(log->count("delegate.started"), 1);
    EXPECT_EQ(log->count("delegate.stopped"), 1);
    EXPECT_FALSE(session->polling());
    EXPECT_FALSE(session->countdownTimerRunning());
    EXPECT_EQ(session->runningTimerCount(), 0);

    const auto reports = session->reports();
    // The set sorts the values and drops repeats, so the checks do not depend on how often a
    // second was reported.
    const std::set<qint64> values(reports.begin(), reports.end());
    EXPECT_TRUE(values.count(0));
    // Of the eleven values from 10 to 0, six are enough, because a busy machine may skip some.
    EXPECT_GE(values.size(), 6u); // most seconds were seen on the way down
    EXPECT_EQ(*values.rbegin(), 10);
}

TEST_F(CountdownTest, PausedCountdownKeepsItsSecondsAndAdjustsWithinBounds)
{
    OLClock::setScale(0.5); // room to pause before the first second passes
    openPoll();
    session->startCountdownTimer(7);
    session->playPauseCountdownTimer();
    EXPECT_FALSE(session->countdownTimerRunning());
    const qint64 paused = session->getCountdownTimeRemaining();
    EXPECT_EQ(paused, 7);
    spinFor(1200); // over two countdown seconds
    EXPECT_EQ(session->getCountdownTimeRemaining(), paused);

    // Each call takes five seconds: 7 becomes 2, and 2 becomes 0 rather than -3.
    session->subtractCountdownTime();
    session->subtractCountdownTime();
    EXPECT_EQ(session->getCountdownTimeRemaining(), 0);
    EXPECT_FALSE(session->countdownTimerRunning());
    const auto reports = session->reports();
    ASSERT_GE(reports.size(), 2u);
    EXPECT_EQ(reports[reports.size() - 2], 2);
    EXPECT_EQ(reports.back(), 0);
    EXPECT_EQ(log->count("hook.adjustCountdown"), 2);
    // Reaching zero while paused leaves the poll open; the same step on a running countdown closes
    // it.
    EXPECT_TRUE(session->polling());

    // Play with nothing left closes the poll.
    session->playPauseCountdownTimer();
    EXPECT_EQ(log->count("posted.closed"), 1);
}

TEST_F(CountdownTest, ResumeStartsFromTheKeptSeconds)
{
    openPoll();
    session->startCountdownTimer(40);
    session->playPauseCountdownTimer();
    // Read back instead of assumed to be 40, since a second of 50 ms may pass before the pause.
    const qint64 kept = session->getCountdownTimeRemaining();
    session->playPauseCountdownTimer();
    EXPECT_TRUE(session->countdownTimerRunning());
    EXPECT_EQ(session->reports().back(), kept);
}

TEST_F(CountdownTest, SubtractingPastZeroWhileRunningClosesAtOnce)
{
    openPoll();
    session->startCountdownTimer(3);
    // 3 less five stops at 0 and closes the poll within this call, so the checks need no wait.
    session->subtractCountdownTime();
    EXPECT_EQ(log->count("posted.closed"), 1);
    EXPECT_FALSE(session->polling());
    EXPECT_EQ(session->runningTimerCount(), 0);
}

TEST_F(CountdownTest, SecondsStayWithinOneAndTheMaximum)
{
    struct Case {
        qint64 start;
        // Negative values stand for subtractions.
        int adds;
        qint64 expected;
    };
    // A start value is brought into 1 to 999: 5000 gives 999, while 0 and -3 give 1. An addition
    // to 997 stops at 999. Only a subtraction gets to 0, as from 2.
    const Case cases[] = {
        {997, 1, 999}, {999, 1, 999}, {5000, 0, 999}, {0, 0, 1}, {-3, 0, 1}, {2, -1, 0},
    };
    openPoll();
    for (const Case &c : cases) {
        // The same poll serves all cases; each start replaces the paused countdown of the case
        // before.
        session->startCountdownTimer(c.start);
        session->playPauseCountdownTimer(); // pause, so that adjustments keep it paused
        for (int i = 0; i < c.adds; ++i)
            session->addCountdownTime();
        for (int i = 0; i > c.adds; --i)
            session->subtractCountdownTime();
        EXPECT_EQ(session->getCountdownTimeRemaining(), c.expected) << "start " << c.start;
        EXPECT_FALSE(session->countdownTimerRunning());
    }
    EXPECT_TRUE(session->polling());
}

TEST_F(CountdownTest, AddedCountdownStartsOnlyForThePolledQuestion)
{
    auto withCountdown = makeChoiceQuestion("c", 3);
    withCountdown->setHasCountdownTimer(true);
    withCountdown->setCountdownTime(30);
    auto other = makeChoiceQuestion("o", 3);
    session->addQuestion(withCountdown);
    session->addQuestion(other);
    auto polled = openPoll();
    // Drops the events of opening, so that the log shows only what addCountdownTimer causes.
    log->clear();

    // An unknown question is ignored, and "c" keeps its 30 because it already has a countdown. "o"
    // takes the 20, but nothing starts as it is not being polled.
    session->addCountdownTimer("missing", 20);
    session->addCountdownTimer("c", 20);
    EXPECT_EQ(withCountdown->countdownTime(), 30);
    session->addCountdownTimer("o", 20);
    EXPECT_TRUE(other->hasCountdownTimer());
    EXPECT_EQ(other->countdownTime(), 20);
    EXPECT_TRUE(log->events().isEmpty());
    EXPECT_FALSE(session->countdownTimerRunning());

    session->addCountdownTimer("g", 100000);
    EXPECT_EQ(polled->countdownTime(), 999);
    // The order counts: the addition is posted before the delegate hears that the countdown
    // started.
    EXPECT_EQ(log->events(), (QStringList{"posted.countdownAdded", "delegate.started"}));
    EXPECT_TRUE(session->countdownTimerRunning());
    EXPECT_EQ(session->reports().back(), 999);
    // The polled copy keeps the options it was opened with.
    EXPECT_FALSE(session->hasCountdownTimer());
    // The question in the session's list did receive the timer, unlike the polled copy.
    EXPECT_TRUE(session->questionHasCountdownTimer("g"));
}

TEST_F(CountdownTest, CloseStopsEveryTimerAndTheNextPollStartsClean)
{
    session->liveResults = true;
    openPoll(600);
    session->startCountdownTimer(500); // replaces the first countdown
    // One timer for live results and one for the countdown; the replaced countdown of 600 no
    // longer counts.
    EXPECT_EQ(session->runningTimerCount(), 2);
    session->closePolling();
    EXPECT_EQ(session->runningTimerCount(), 0);
    EXPECT_EQ(session->getCountdownTimeRemaining(), 0);

    const auto reportsAtClose = session->reports().size();
    spinFor(150); // three countdown seconds: a stray timer would report
    EXPECT_EQ(session->reports().size(), reportsAtClose);

    session->liveResults = false;
    ASSERT_TRUE(open("g"));
    EXPECT_EQ(session->runningTimerCount(), 1); // the question's own countdown only
}

TEST(PollingTimerThreadTest, RestartEndsTheEarlierTimer)
{
    // The ticks count into shared counters and reach the timer through a shared pointer:
    // a test that ends early (a failed ASSERT) while the timer still ticks leaves nothing
    // dangling behind.
    auto first = std::make_shared<std::atomic<int>>(0);
    auto second = std::make_shared<std::atomic<int>>(0);
    auto timer = std::make_shared<OLPollingTimerThread>();
    const auto stopTimer = qScopeGuard([timer] { timer->stopAndWait(); });
    timer->start("test", 0.005, [first] { ++*first; });
    ASSERT_TRUE(waitFor([&] { return first->load() > 2; }));
    timer->start("test", 0.005, [second] { ++*second; });
    const int firstAtRestart = first->load();
    ASSERT_TRUE(waitFor([&] { return second->load() > 5; }));
    EXPECT_LE(first->load(), firstAtRestart + 1); // at most one tick already under way
    // Once this returns no tick is running any more, so the count read next is final.
    timer->stopAndWait();
    const int secondAtStop = second->load();
    spinFor(50);
    EXPECT_EQ(second->load(), secondAtStop);
    EXPECT_FALSE(timer->isRunning());

    // A tick may stop its own timer.
    auto self = std::make_shared<std::atomic<int>>(0);
    // A shared pointer in the tick would have the timer own itself through its callback and never
    // be freed.
    std::weak_ptr<OLPollingTimerThread> weakTimer = timer;
    timer->start("test", 0.005, [self, weakTimer] {
        ++*self;
        // The tick runs on the timer's own thread, where stopAndWait() would wait for itself.
        if (auto t = weakTimer.lock())
            t->stopFromTick();
    });
    ASSERT_TRUE(waitFor([&] { return !timer->isRunning(); }));
    spinFor(50);
    EXPECT_EQ(self->load(), 1);
}
