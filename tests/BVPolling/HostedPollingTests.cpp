// Whole polls through the real mobile-response client against the hosted stand-in.
#include "PollingTestSupport.h"

#include "BVDataObjects/Account/OLAccountInfo.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotImage.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLNumericResponseQuestion.h"
#include "BVDataObjects/DataObjects/Results/OLResults.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "BVWebService/WebServices/Regions/OLRegion.h"
#include "BVWebService/WebServices/Regions/OLServerURLs.h"
#include "platform/OLCookieStore.h"
#include "support/StandinValues.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The real services, with a capture that works on the offscreen platform.
class CapturingService : public OLPollingService {
public:
    // Gives a white image of the requested size in place of a screen capture; the rest of the
    // service is inherited unchanged.
    std::optional<QImage> captureScreenRect(const QRect &rect) override
    {
        QImage image(rect.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        return image;
    }
};

class HostedPollingTest : public PollingFixture {
protected:
    void SetUp() override
    {
        PollingFixture::SetUp();
        OLPollingService::setSharedService(nullptr); // the real client, over the stand-in
        ASSERT_TRUE(m_standin.isRunning()) << m_standin.output().toStdString();
        // The cookie store is shared by the whole process, so it is emptied before the sign-in
        // below puts this test's cookie into it.
        OLCookieStore::shared().deleteAllCookies();
        OLServerURLs::setCurrentRegion(standinRegion(m_control));
        ASSERT_TRUE(m_control.signInAndStoreCookie());
        client = OLMobileResponsesWebService::create(m_standin.baseUrl("polling"));
        OLMobileResponsesWebService::setSharedInstance(client);

        // The callback holds a copy, and copies share one result: what it sets is what wait()
        // sees. A callback that comes late still finds that result alive.
        Outcome<bool> authenticated;
        client->authenticate([authenticated](bool ok) { authenticated.set(ok); });
        ASSERT_TRUE(authenticated.wait());
        ASSERT_TRUE(authenticated.get());
        Outcome<OLPXCreateSessionResult> created;
        client->createSession("E-1", std::nullopt, [created](OLPXCreateSessionResult r) { created.set(r); });
        ASSERT_TRUE(created.wait());
        ASSERT_EQ(created.get(), OLPXCreateSessionResult::success);
        ASSERT_TRUE(client->isConnected());
    }
    void TearDown() override
    {
        // The base fixture ends first, while the client is still in place and connected.
        PollingFixture::TearDown();
        // TearDown also runs when an ASSERT in SetUp failed, so the client may not exist yet.
        if (client && client->atmosphereService())
            client->atmosphereService()->disconnect();
        // The shared instance, the region and the cookies would otherwise pass on to the next test
        // in this process.
        OLMobileResponsesWebService::setSharedInstance(nullptr);
        OLServerURLs::setCurrentRegion(nullptr);
        OLCookieStore::shared().deleteAllCookies();
    }

    QJsonObject control(const QByteArray &method, const QString &path, const QJsonObject &body = {})
    {
        return m_control.call(method, path, body);
    }
    QJsonObject sessionState()
    {
        for (const QJsonValue s : control("GET", "polling/state").value("sessions").toArray())
            if (s.toObject().value("id").toString() == "E-1")
                return s.toObject();
        return {};
    }
    // The list grows over the whole test, so callers compare its size with an earlier one or look
    // at the last entry.
    QStringList closeKinds()
    {
        QStringList kinds;
        for (const QJsonValue c : sessionState().value("closes").toArray())
            kinds << c.toObject().value("kind").toString();
        return kinds;
    }
    QStringList reviewKinds()
    {
        QStringList kinds;
        for (const QJsonValue c : sessionState().value("reviews").toArray())
            kinds << c.toObject().value("kind").toString();
        return kinds;
    }

    StandinProcess m_standin{QStringLiteral(BV_HOSTED_STANDIN)};
    StandinControl m_control{m_standin};
    std::shared_ptr<OLMobileResponsesWebService> client;
};

} // namespace

TEST_F(HostedPollingTest, EachKindIsAnsweredTalliedAndClosedWithReview)
{
    OLClock::setScale(0.2); // quicker live-results intervals and queue-clear waits
    session->liveResults = true;
    session->sendChart = true;
    struct Case {
        const char *name;
        std::shared_ptr<OLQuestion> question;
        QJsonObject simulate;
        QStringList reviews; // what reaches the devices after the close
    };
    auto choice = makeChoiceQuestion("mc", 4);
    choice->setCorrect(1, true);
    choice->setCorrectAnswerIndicators(true);
    auto text = makeShortAnswerQuestion("sa");
    text->setKeywords({"alpha"});
    const QString imagePath = QDir(testRoot()).filePath("spot.jpg");
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    // The question refers to its picture by path, so a real file has to be there before the poll
    // opens.
    ASSERT_TRUE(picture.save(imagePath, "JPG"));
    auto hotSpot = std::make_shared<OLHotSpotQuestion>();
    hotSpot->setGuid("hs");
    // Without a countdown, only closePolling() ends the poll.
    hotSpot->setHasCountdownTimer(false);
    auto image = std::make_shared<OLHotSpotImage>();
    image->setPath(imagePath);
    image->setSize(QSizeF(40, 30));
    hotSpot->setImage(image);
    auto numeric = std::make_shared<OLNumericResponseQuestion>();
    numeric->setGuid("nr");
    numeric->setHasCountdownTimer(false);
    const Case cases[] = {
        {"multiple choice",
         choice,
         {{"kind", "multipleChoice"}, {"choices", QJsonArray{"1", "2", "3", "4"}}},
         {"reviewResults", "reviewCorrectAnswer"}},
        {"short answer", text, {{"kind", "text"}, {"texts", QJsonArray{"alpha", "beta"}}}, {"reviewCorrectAnswer"}},
        // No correct answer: the client sends nothing to the devices.
        {"numeric", numeric, {{"kind", "numeric"}, {"min", 1}, {"max", 9}}, {}},
        {"hot spot", hotSpot, {{"kind", "hotspot"}}, {}},
    };
    constexpr int kParticipants = 25;
    for (const Case &c : cases) {
        session->addQuestion(c.question);
        // The counter runs on across the cases, so a redraw counts only if it goes beyond this
        // value.
        const int redrawsBefore = session->liveChartCalls.load();
        ASSERT_TRUE(open(c.question->guid())) << c.name;
        ASSERT_TRUE(waitFor([&] { return !sessionState().value("question").isNull(); })) << c.name;

        QJsonObject simulate = c.simulate;
        simulate.insert("devices", kParticipants);
        // Gives each case its own device names; "short answer" becomes "short-answer-".
        simulate.insert("devicePrefix", QString(c.name).replace(' ', '-') + "-");
        control("POST", "polling/simulate", simulate);
        ASSERT_TRUE(waitFor([&] { return session->responseCountForCurrentlyPolledQuestion() == kParticipants; }, 10000))
            << c.name << " got " << session->responseCountForCurrentlyPolledQuestion();
        ASSERT_TRUE(waitFor([&] { return session->liveChartCalls.load() > redrawsBefore; }, 5000)) << c.name;

        const int closesBefore = int(closeKinds().size());
        const int reviewsBefore = int(reviewKinds().size());
        session->closePolling();
        // With the real client the close goes through the server, so the end of polling has to be
        // awaited.
        ASSERT_TRUE(waitFor([&] { return !session->polling(); }, 10000)) << c.name;
        EXPECT_EQ(c.question->responseCount(), kParticipants) << c.name;
        ASSERT_NE(c.question->displayResults(), nullptr) << c.name;
        if (c.question != hotSpot) { // a plot, not rows
            qint64 counted = 0;
            for (const auto &row : c.question->displayResults()->results())
                counted += row->count();
            // The sum only has to reach 25, so an answer that counts in more than one row does not
            // fail the check.
            EXPECT_GE(counted, kParticipants) << c.name;
        }
        const QStringList closes = closeKinds();
        ASSERT_EQ(closes.size(), closesBefore + 1) << c.name;
        // A poll with answers is closed for review, unlike the empty poll in the next test.
        EXPECT_TRUE(closes.last().contains("review", Qt::CaseInsensitive)) << closes.last().toStdString();
        // Looks only at this case's reviews, in order. The multiple choice round leaves two, so
        // the short answer round compares from index 2 on.
        EXPECT_EQ(reviewKinds().mid(reviewsBefore), c.reviews) << c.name;
    }
    EXPECT_EQ(log->count("posted.closed"), 4);
}

TEST_F(HostedPollingTest, CountdownClosesAnEmptyPollWithoutReview)
{
    // The three countdown seconds then last about 0.6 real seconds.
    OLClock::setScale(0.2);
    auto q = makeChoiceQuestion("cd", 4);
    q->setHasCountdownTimer(true);
    q->setCountdownTime(3);
    session->addQuestion(q);
    ASSERT_TRUE(open("cd"));
    ASSERT_TRUE(waitFor([&] { return log->count("posted.closed") == 1; }, 10000));
    // A poll that got no answers is not remembered as the last polled question.
    EXPECT_EQ(session->lastPolledQuestion(), nullptr);
    const QStringList closes = closeKinds();
    ASSERT_EQ(closes.size(), 1);
    EXPECT_FALSE(closes.first().contains("review", Qt::CaseInsensitive)) << closes.first().toStdString();
    const auto reports = session->reports();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front(), 3);
}

TEST_F(HostedPollingTest, InformationSlidesReachTheDevicesAndCloseBeforeTheNextQuestion)
{
    OLClock::setScale(0.2);
    // Replaces the plain service that SetUp selected, because an information slide needs a picture
    // of the screen.
    OLPollingService::setSharedService(std::make_shared<CapturingService>());
    for (int i = 0; i < 2; ++i) {
        Outcome<bool> done;
        session->openInfoSlidePolling(QRect(0, 0, 320, 200), [done](bool ok, const std::optional<OLError> &) { done.set(ok); });
        ASSERT_TRUE(done.wait());
        ASSERT_TRUE(done.get()) << "slide " << i;
        const QJsonObject question = sessionState().value("question").toObject();
        EXPECT_EQ(question.value("type").toString(), "INFO_SLIDE");
        EXPECT_TRUE(question.value("html").toString().startsWith("<p><img src=\"")) << i;
    }
    // Opening the second slide closed the first, and the second is still open, so two slides make
    // one close.
    EXPECT_EQ(closeKinds().size(), 1); // the first slide, before the second
    // An open slide does not count as a running poll.
    EXPECT_FALSE(session->polling());

    session->addQuestion(makeChoiceQuestion("after", 4));
    ASSERT_TRUE(open("after"));
    // Opening the question closed the second slide as well, which adds the second close.
    EXPECT_EQ(closeKinds().size(), 2);
    EXPECT_EQ(sessionState().value("question").toObject().value("type").toString(), "MULTIPLE_CHOICE");
}
