/*
 * Checks the simulated answers at two levels. The first two tests call makeResponse directly with
 * a question, a device id and the keys already held, and repeat the call many times because the
 * answers are drawn at random. The fixture then runs a whole poll with the service disconnected
 * and simulation allowed. It counts response notifications, so a test can tell whether answers
 * still arrive after the close.
 */
#include "PollingTestSupport.h"

#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLNumericResponseQuestion.h"

#include <QRegularExpression>

TEST(SimulatedAnswerTest, AnswersFitTheQuestionKind)
{
    auto numeric = std::make_shared<OLNumericResponseQuestion>();
    auto shortAnswer = std::make_shared<OLShortAnswerQuestion>();
    auto hotSpot = std::make_shared<OLHotSpotQuestion>();
    const QRegularExpression shortForm("^SHORT ANSWER [A-J]$");
    // One draw could miss a value outside the range by luck, so each kind is drawn 200 times.
    for (int i = 0; i < 200; ++i) {
        auto n = OLSimulatedPolling::makeResponse(numeric, "1", {});
        ASSERT_TRUE(n);
        const int value = n->response().toInt();
        EXPECT_TRUE(value >= 1 && value <= 10) << n->response().toStdString();

        auto s = OLSimulatedPolling::makeResponse(shortAnswer, "1", {});
        ASSERT_TRUE(s);
        EXPECT_TRUE(shortForm.match(s->response()).hasMatch()) << s->response().toStdString();

        auto h = OLSimulatedPolling::makeResponse(hotSpot, "1", {});
        ASSERT_TRUE(h && h->pointResponse());
        EXPECT_TRUE(h->pointResponse()->x >= 0 && h->pointResponse()->x <= 1);
        EXPECT_TRUE(h->pointResponse()->y >= 0 && h->pointResponse()->y <= 1);
    }
    // Three questions with nothing to answer: a base question of no particular kind, a null one,
    // and a choice question with zero answers. Each must give null and not an invented response.
    EXPECT_EQ(OLSimulatedPolling::makeResponse(std::make_shared<OLQuestion>(), "1", {}), nullptr);
    EXPECT_EQ(OLSimulatedPolling::makeResponse(nullptr, "1", {}), nullptr);
    EXPECT_EQ(OLSimulatedPolling::makeResponse(makeChoiceQuestion("g", 0), "1", {}), nullptr);
}

TEST(SimulatedAnswerTest, MultipleResponseKeysGrowDistinctAndDropTheOldest)
{
    // Ten answers with at most three keys held. Holding "123", a draw of 5 must give "235": the
    // new key goes last and the oldest drops out.
    auto q = makeChoiceQuestion("g", 10, 3);
    QString keys;
    std::set<QChar> seen;
    for (int i = 0; i < 300; ++i) {
        auto r = OLSimulatedPolling::makeResponse(q, "1", keys);
        if (!r)
            continue; // drew a key it already holds
        const QString text = r->response();
        ASSERT_LE(text.size(), 3);
        ASSERT_FALSE(keys.contains(text.back()));
        // A set drops repeats, so equal sizes mean that no key occurs twice.
        ASSERT_EQ(std::set<QChar>(text.begin(), text.end()).size(), std::size_t(text.size()));
        // The keys it kept are the newest of the old ones, in order.
        EXPECT_TRUE((keys + text.back()).endsWith(text));
        seen.insert(text.back());
        // The answer becomes the held keys of the next round, which is how the text grows to three
        // and then rolls over.
        keys = text;
        // The question files it as it was sent.
        q->addResponse(std::make_shared<OLResponse>("1", text));
        EXPECT_EQ(q->responses().value("1")->response(), text);
    }
    // Every keypad key turns up, the tenth answer as "0".
    EXPECT_EQ(seen.size(), 10u);
    EXPECT_TRUE(seen.count(QChar('0')));
    EXPECT_EQ(OLSimulatedPolling::keyForAnswer(10), "0");

    // The tenth answer tallies as the tenth answer.
    auto ten = makeChoiceQuestion("t", 10);
    ten->addResponse(std::make_shared<OLResponse>("x", OLSimulatedPolling::keyForAnswer(10)));
    auto results = ten->results();
    ASSERT_EQ(results->results().size(), 10);
    EXPECT_EQ(results->results()[9]->count(), 1);
}

class SimulatedPollingTest : public PollingFixture {
protected:
    void SetUp() override
    {
        PollingFixture::SetUp();
        service->connected = false;
        session->setAllowSimulated(true);
        // At a scale of 0.02, a gap of 20 to 100 ms stands for 1 to 5 seconds unscaled.
        OLClock::setScale(0.02); // answers 20 to 100 ms apart
        observers.emplace_back(OLNotificationCenter::defaultCenter().addObserver("OLMobileResponsesResponse",
                                                                                 [this](const OLNotification &) { ++posts; }));
    }
    // Atomic, so the count holds whichever thread delivers the notification.
    std::atomic<int> posts{0};
};

TEST_F(SimulatedPollingTest, ThirtyParticipantsAnswerAndStopAtTheClose)
{
    session->addQuestion(makeChoiceQuestion("g", 4));
    ASSERT_TRUE(open("g"));
    ASSERT_TRUE(waitFor([&] { return session->responseCountForCurrentlyPolledQuestion() == 30; }, 3000));
    auto copy = session->currentlyPolledQuestion();
    {
        // Polling is still open here, so the session's lock guards the list while it is walked.
        // The block releases it before the close.
        std::lock_guard lock(session->threadLock());
        for (const auto &response : copy->responses()) {
            // The size check matters: "12" would also pass the contains check below.
            EXPECT_EQ(response->response().size(), 1);
            EXPECT_TRUE(QString("1234").contains(response->response()));
            const int device = response->deviceId().toInt();
            EXPECT_TRUE(device >= 1 && device <= 30);
        }
    }
    // A connected session mid-way changes nothing: the close still stops the simulator.
    service->connected = true;
    session->closePolling();
    const int atClose = posts.load();
    // 250 ms is more than twice the longest gap of 100 ms, so a simulator still running would have
    // posted again.
    spinFor(250);
    EXPECT_EQ(posts.load(), atClose);
    EXPECT_FALSE(OLSimulatedPolling::sharedInstance()->isAnswering());
}
