// Zephyl polls on the real mobile-response client against the hosted stand-in.
#include "ZephylTestSupport.h"

#include "BVDataObjects/DataObjects/Questions/OLNumericResponseQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLShortAnswerQuestion.h"
#include "BVDataObjects/DataObjects/Results/OLResult.h"
#include "BVDataObjects/DataObjects/Results/OLResults.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "Zephyl/OLQuestionGenerator.h"
#include "Zephyl/OLZephylPollingSession.h"
#include "platform/OLClock.h"
#include "platform/OLNotificationCenter.h"

#include <QJsonDocument>
#include <QWidget>

namespace {

// Adds the two steps the poll tests share. Both work on process-wide or hosted state: open()
// drives the shared polling session, and reviewKinds() reads the hosted session whose id connect()
// stored, so connect() has to come first.
class ZephylPolling : public ZephylHostedFixture {
protected:
    void TearDown() override
    {
        ZephylHostedFixture::TearDown();
        // The scale is static and would carry over into the next test. It goes back to 1.0 last,
        // so the base class still waits for the poll to close under the scale the test chose.
        OLClock::setScale(1.0);
    }
    // Opens and waits for the completion: 1 success, 2 failure, 0 none.
    int open(const std::shared_ptr<OLQuestion> &q)
    {
        auto session = OLZephylPollingSession::sharedSession();
        session->addQuestion(q);
        // Zero is kept for "no answer yet", so the wait ends on a failure as soon as it does on a
        // success, and a timeout shows up as 0 in a failed ASSERT_EQ(open(q), 1).
        std::atomic<int> done{0};
        session->openPolling(q->guid(), [&](bool ok, const std::optional<OLError> &) { done = ok ? 1 : 2; });
        waitFor([&] { return done.load() != 0; }, 10000);
        return done.load();
    }
    QStringList reviewKinds()
    {
        QStringList kinds;
        for (const QJsonValue r : sessionState().value("reviews").toArray())
            kinds << r.toObject().value("kind").toString();
        return kinds;
    }
};

// Makes n separate blank results. The paging cases depend on how many rows there are, not on what
// they hold; n = 0 gives an empty table, not a null one.
std::shared_ptr<OLResults> rowsOf(int n)
{
    auto results = std::make_shared<OLResults>();
    for (int i = 0; i < n; ++i)
        results->results().append(std::make_shared<OLResult>());
    return results;
}

} // namespace

TEST_F(ZephylPolling, OpenWithoutAHostedSessionFailsAtOnce)
{
    // SetUp() installed a shared client; taking it away leaves the open without a hosted service.
    OLMobileResponsesWebService::setSharedInstance(nullptr);
    auto session = OLZephylPollingSession::sharedSession();
    EXPECT_FALSE(session->allowSimulated());
    auto q = OLQuestionGenerator::multipleChoiceQueston(4, false);
    session->addQuestion(q);
    // A plain int without waitFor() is deliberate: a completion delivered later would leave calls
    // at 0 and fail the first check.
    int calls = 0;
    bool success = true;
    session->openPolling(q->guid(), [&](bool ok, const std::optional<OLError> &) {
        ++calls;
        success = ok;
    });
    EXPECT_EQ(calls, 1); // on the calling thread, before the call returns
    EXPECT_FALSE(success);
    EXPECT_FALSE(session->polling());
}

TEST_F(ZephylPolling, PagingIsAvailableOnlyForTablesLongerThanAPage)
{
    auto shortAnswer = [](int rows) {
        auto q = std::make_shared<OLShortAnswerQuestion>();
        q->setDisplayResults(rowsOf(rows));
        return std::shared_ptr<OLQuestion>(q);
    };
    auto wordCloud = std::make_shared<OLShortAnswerQuestion>();
    wordCloud->setWordCloud(true);
    wordCloud->setDisplayResults(rowsOf(50));
    auto numeric = std::make_shared<OLNumericResponseQuestion>();
    // The limit is read from the numeric question itself, so the case stays one row over the page
    // even if the page size changes.
    numeric->setDisplayResults(rowsOf(int(numeric->maxResultsPerPage()) + 1));
    auto choice = OLQuestionGenerator::multipleChoiceQueston(10, false);
    choice->setDisplayResults(rowsOf(10));
    // An empty table is enough to ask for the page size, which the two short answer cases below
    // then straddle.
    const qint64 page = shortAnswer(0)->maxResultsPerPage();
    struct Case {
        const char *name;
        std::shared_ptr<OLQuestion> question;
        bool paging;
    };
    // The two short answer rows pin the boundary: exactly page rows must not page, page + 1 must.
    // The last entry requires a null question to be answered with false.
    const Case cases[] = {
        {"short answer, one row over a page", shortAnswer(int(page) + 1), true},
        {"short answer, one page", shortAnswer(int(page)), false},
        {"word cloud", wordCloud, false},
        {"numeric, one row over", numeric, true},
        {"multiple choice", choice, false},
        {"none", nullptr, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OLZephylPollingSession::pagingAvailable(c.question), c.paging) << c.name;
}

TEST_F(ZephylPolling, LiveChartsArePostedAndTheChartSettingDecidesWhatReachesDevices)
{
    OLClock::setScale(0.2);
    ASSERT_TRUE(connect());
    auto session = OLZephylPollingSession::sharedSession();
    std::atomic<int> liveCharts{0};
    // The pointer form of any_cast yields null for another type instead of throwing, so only
    // notifications that carry a question are counted. The guard is declared after liveCharts and
    // is therefore destroyed before the counter its lambda refers to.
    OLObserverGuard observer(
        OLNotificationCenter::defaultCenter().addObserver(kNotificationUpdateLiveChart, [&](const OLNotification &n) {
            if (std::any_cast<std::shared_ptr<OLQuestion>>(&n.object))
                ++liveCharts;
        }));
    // Both passes run in the same hosted session, so the second one has to be kept apart from what
    // the first left behind: reviews by offset, devices by prefix, charts by resetting the
    // counter.
    for (bool send : {true, false}) {
        SCOPED_TRACE(send);
        OLSettingsController::sharedInstance()->softwareSettings()->setZephylSendChartsToParticipants(send);
        auto q = OLQuestionGenerator::multipleChoiceQueston(4, false);
        q->setCorrect(0, true);
        // Taken before the poll opens. If the first pass left one review, the second starts with 1
        // here and mid(1) below skips that entry.
        const int reviewsBefore = int(reviewKinds().size());
        ASSERT_EQ(open(q), 1);
        control("POST", "polling/simulate", {{"sessionId", sessionId}, {"devices", 20}, {"devicePrefix", send ? "a-" : "b-"}});
        // Closing waits for all 20 answers, because the question is expected to hold exactly 20
        // afterwards.
        ASSERT_TRUE(waitFor([&] { return session->responseCountForCurrentlyPolledQuestion() == 20; }, 10000));
        ASSERT_TRUE(waitFor([&] { return liveCharts.load() > 0; }, 10000));
        session->closePolling();
        // closePolling() may return while the poll is still closing, so the results are read only
        // once polling() is false.
        ASSERT_TRUE(waitFor([&] { return !session->polling(); }, 10000));
        EXPECT_EQ(q->responseCount(), 20);
        ASSERT_NE(session->lastPolledQuestion(), nullptr);
        const QStringList reviews = reviewKinds().mid(reviewsBefore);
        if (send)
            EXPECT_TRUE(reviews.contains("reviewResults")) << reviews.join(",").toStdString();
        else
            EXPECT_TRUE(reviews.isEmpty()) << reviews.join(",").toStdString();
        // Without the reset, the second pass would meet its liveCharts wait with the first pass's
        // count.
        liveCharts = 0;
    }
}

TEST_F(ZephylPolling, ScreenshotIsUploadedAndShownInTheQuestionHtml)
{
    ASSERT_TRUE(connect());
    QWidget window;
    window.resize(200, 80);
    window.show();
    auto q = OLQuestionGenerator::multipleChoiceQueston(4, false);
    std::atomic<int> calls{0};
    OLQuestionGenerator::addScreenshotToQuestion(q, &window, [&] { ++calls; });
    ASSERT_TRUE(waitFor([&] { return calls.load() > 0; }, 10000));
    // The wait above ends at the first callback; these extra 50 ms give a second one time to
    // arrive, so the check for exactly 1 means something.
    spinFor(50);
    EXPECT_EQ(calls.load(), 1);
    const QJsonArray files = uploads();
    ASSERT_EQ(files.size(), 1);
    const QString fileId = files.first().toObject().value("fileId").toString();
    EXPECT_TRUE(q->html().startsWith("<p><img src=\"http://127.0.0.1:")) << q->html().toStdString();
    EXPECT_TRUE(q->html().endsWith("/files/" + fileId + "\"/></p>")) << q->html().toStdString();

    // The open carries the picture to the devices.
    ASSERT_EQ(open(q), 1);
    // The whole question is searched as text, so the check does not depend on which field carries
    // the html.
    const QJsonObject question = sessionState().value("question").toObject();
    EXPECT_TRUE(QJsonDocument(question).toJson().contains(fileId.toUtf8()));
}

TEST_F(ZephylPolling, AFailedUploadLeavesTheHtmlAndStillCompletesOnce)
{
    // Both services answer with status 500, so the upload fails whichever of them it turns to
    // first. The faults come after SetUp(), whose sign-in still needs working replies.
    control("POST", "faults", {{"service", "api"}, {"path", "*"}, {"kind", "status"}, {"status", 500}, {"count", -1}});
    control("POST", "faults", {{"service", "files"}, {"path", "*"}, {"kind", "status"}, {"status", 500}, {"count", -1}});
    QWidget window;
    window.resize(200, 80);
    window.show();
    auto q = OLQuestionGenerator::multipleChoiceQueston(4, false);
    std::atomic<int> calls{0};
    OLQuestionGenerator::addScreenshotToQuestion(q, &window, [&] { ++calls; });
    ASSERT_TRUE(waitFor([&] { return calls.load() > 0; }, 15000));
    spinFor(50);
    EXPECT_EQ(calls.load(), 1);
    EXPECT_TRUE(q->html().isEmpty() || !q->html().contains("<img")) << q->html().toStdString();
}
