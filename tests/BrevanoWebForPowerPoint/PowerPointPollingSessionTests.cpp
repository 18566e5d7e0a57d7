// The PowerPoint polling session against the PowerPoint stand-in: a deck of every slide
// kind refreshed into the question table and written back, then polls on its slides
// answered by participants of the hosted stand-in and by simulated ones, with what
// PowerPoint received checked macro by macro.

#include "PowerPointStandinSupport.h"

#include "BrevanoConversion/OLWebAddinBetaConverter.h"
#include "DataObjects/Polling/OLUnsupportedFeatureHandler.h"
#include "Polling/OLPowerPointPollingSession.h"
#include "PowerPointSetup/OLAddInMacro.h"
#include "PowerPointSetup/OLPowerPointMessenger.h"
#include "PowerPointSetup/OLPowerPointNotifications.h"
#include "PowerPointSetup/OLPowerPointProxy.h"
#include "TaskPane/OLPollingSessionQuestionsSource.h"

#include "BVAnalytics/Analytics/OLAnalyticsReporter.h"
#include "BVDataObjects/DataObjects/Answers/OLAnswer.h"
#include "BVDataObjects/DataObjects/QuestionLists/OLQuestionList.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotImage.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLNumericResponseQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLShortAnswerQuestion.h"
#include "BVDataObjects/DataObjects/Results/OLResults.h"
#include "BVDataObjects/Extensions/OLString.h"
#include "BVDataObjects/Utilities/OLGlobalPaths.h"
#include "BVPolling/Polling/OLPollingService.h"
#include "BVPolling/Polling/OLSimulatedPolling.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "BVWebService/WebServices/Regions/OLServerURLs.h"
#include "BVCharts/Charts/OLChartGenerator.h"
#include "BVCharts/Charts/OLHotSpotPlotGenerator.h"
#include "BVDataObjects/Utilities/OLJsonWriter.h"
#include "platform/OLClock.h"
#include "platform/OLConfiguration.h"
#include "platform/OLCookieStore.h"
#include "support/Outcome.h"
#include "support/RecordingLogger.h"
#include "support/StandinValues.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>

namespace {

const QString kMC = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
const QString kTF = QStringLiteral("1f8fad5b-d9cb-469f-a165-70867728950e");
const QString kSA = QStringLiteral("2f8fad5b-d9cb-469f-a165-70867728950e");
const QString kNR = QStringLiteral("3f8fad5b-d9cb-469f-a165-70867728950e");
const QString kWC = QStringLiteral("4f8fad5b-d9cb-469f-a165-70867728950e");
const QString kOldWC = QStringLiteral("5f8fad5b-d9cb-469f-a165-70867728950e");
const QString kHS = QStringLiteral("6f8fad5b-d9cb-469f-a165-70867728950e");
const QString kPicture = QStringLiteral("7f8fad5b-d9cb-469f-a165-70867728950e");
const QString kResult = QStringLiteral("8f8fad5b-d9cb-469f-a165-70867728950e");
const QString kOrphanOwner = QStringLiteral("9f8fad5b-d9cb-469f-a165-70867728950e");

QString wire(const QString &guid) { return OLString::unhyphenatedUUIDRepresentation(guid); }

// A question whose slide shows its results, as the add-in writes it.
QString questionXml(const std::shared_ptr<OLQuestion> &question)
{
    question->setShowResultsValue(true);
    OLQuestionList list;
    list.questions().append(question);
    return list.xmlString();
}

std::shared_ptr<OLMultipleChoiceQuestion> choice(const QStringList &answers)
{
    auto q = std::make_shared<OLMultipleChoiceQuestion>();
    for (const QString &text : answers)
        q->addAnswer(std::make_shared<OLAnswer>(text));
    q->setCorrect(0, true);
    q->setShowResultsValue(true);
    return q;
}

QJsonObject slide(const QString &guid, const QString &type, const QString &text, const QString &xml,
                  const QJsonObject &extra = {})
{
    QJsonObject s{{"guid", guid}, {"type", type}, {"title", text}, {"questionText", text}, {"questionXml", xml},
                  {"chartType", 0},  {"numberFormat", 3}, {"labelFormat", 1}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        s.insert(it.key(), it.value());
    return s;
}

// Every kind the session knows, a slide it cannot poll, a picture slide and a result slide.
QJsonObject wholeDeck(const QString &hotSpotImage)
{
    auto hotSpot = std::make_shared<OLHotSpotQuestion>();
    auto image = std::make_shared<OLHotSpotImage>();
    image->setPath(hotSpotImage);
    image->setSize(QSizeF(40, 30));
    hotSpot->setImage(image);
    auto wordCloud = std::make_shared<OLShortAnswerQuestion>();
    return {{"slides",
             QJsonArray{
                 slide(kMC, "MultiChoiceSlide", "Largest planet?", questionXml(choice({"Jupiter", "Saturn", "Neptune", "Mars"})),
                       {{"answerText", "Jupiter\nSaturn\nEarth"}, {"liveCharting", true}, {"caiCount", 1}}),
                 slide(kTF, "TrueFalse", "The sun is a star", questionXml(choice({"True", "False"})),
                       {{"answerText", "True\nFalse"}}),
                 slide(kSA, "ShortAnswerSlide", "Name a colour", questionXml(std::make_shared<OLShortAnswerQuestion>())),
                 slide(kNR, "NumericSlide", "Pick a number", questionXml(std::make_shared<OLNumericResponseQuestion>()),
                       {{"liveCharting", true}}),
                 slide(kWC, "WordCloudSlideV2", "One word", questionXml(wordCloud), {{"liveCharting", true}}),
                 slide(kOldWC, "WordCloudSlide", "Old cloud", questionXml(std::make_shared<OLShortAnswerQuestion>())),
                 slide(kHS, "HotSpot", "Where?", questionXml(hotSpot)),
                 slide(kPicture, "PowerPoint", "A picture", QString(), {{"pictureSlide", true}}),
                 QJsonObject{{"guid", kResult}, {"type", "MultiChoiceResultSlide"}, {"title", "Results"}},
             }},
            {"resultSlides", QJsonArray{QJsonObject{{"guid", wire(kMC).toLower()}, {"chartType", 3}}}},
            {"currentSlide", 1}};
}

QStringList macroNames(const QJsonArray &log)
{
    QStringList names;
    for (const QJsonValue &entry : log)
        names << entry[QStringLiteral("macro")].toString();
    return names;
}

// Every picture handed to PowerPoint is a PNG that decodes, and no macro was refused.
void expectCleanLog(const QJsonArray &log)
{
    for (const QJsonValue &entry : log) {
        EXPECT_FALSE(entry.toObject().contains("error")) << QJsonDocument(entry.toObject()).toJson().toStdString();
        const QJsonObject picture = entry[QStringLiteral("picture")].toObject();
        if (!picture.isEmpty()) {
            EXPECT_GT(picture["width"].toInt(), 0) << QJsonDocument(entry.toObject()).toJson().toStdString();
        }
    }
}

QJsonArray entriesOf(const QJsonArray &log, const QString &macro)
{
    QJsonArray found;
    for (const QJsonValue &entry : log)
        if (entry[QStringLiteral("macro")].toString() == macro)
            found.append(entry);
    return found;
}

QJsonObject slideState(const StandinControl &control, const QString &guid)
{
    for (const QJsonValue &s : control.get("state")["slides"].toArray())
        if (s["guid"].toString().compare(wire(guid), Qt::CaseInsensitive) == 0)
            return s.toObject();
    return {};
}

class PowerPointSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OLLogger::setSharedLogger(m_logger);
        usePowerPointBundle();
        OLConfiguration::set(OLGlobalPaths::kPowerPointHomeKey, testRoot() + QStringLiteral("/Library"));
        const QString charts = OLGlobalPaths::powerPoint2016ChartsDirectory();
        ASSERT_TRUE(QDir().mkpath(charts));
        OLChartGenerator::sharedGenerator()->load(charts);
        OLHotSpotPlotGenerator::sharedGenerator()->load(charts);
        m_powerPoint = startPowerPoint();
        ASSERT_TRUE(m_powerPoint->isRunning()) << m_powerPoint->output().toStdString();
        m_control = StandinControl(*m_powerPoint);
        // The add-in answers over TCP into the application's own messenger.
        auto server = OLPowerPointMessenger::sharedMessenger()->socketServer();
        ASSERT_TRUE(server->startServer(0));
        auto &proxy = *OLPowerPointProxy::sharedProxy();
        ASSERT_TRUE(proxy.runMacro(OLAddInMacro::setUseSocket(true, server->listeningPort())));
        m_hotSpotImage = QDir(testRoot()).filePath("spot.png");
        ASSERT_TRUE(writePng(m_hotSpotImage, 40, 30));
        ASSERT_TRUE(m_control.post("deck", wholeDeck(m_hotSpotImage))["ok"].toBool());
        m_session = std::make_shared<OLPowerPointPollingSession>();
    }
    ~PowerPointSessionTest() override
    {
        // The analysis window goes on the main queue: let it go before the application.
        m_session.reset();
        spinFor(50);
    }
    void TearDown() override
    {
        if (m_session) {
            m_session->closePolling();
            waitFor([&] { return !m_session->polling(); }, 5000);
            m_session->waitForLivePictures();
        }
        OLSimulatedPolling::sharedInstance()->closePolling();
        OLPowerPointMessenger::sharedMessenger()->socketServer()->stopServer();
        OLClock::setScale(1.0);
    }

    // The toolbar's refresh: the add-in reports the presentation, the proxy starts the
    // refresh and asks for the slides; done once the add-in has echoed the action.
    void refresh(const QString &action = QStringLiteral("OLToolbarRefresh"))
    {
        m_control.send("POST", "log/clear");
        std::atomic<bool> finished{false};
        OLObserverGuard guard(OLNotificationCenter::defaultCenter().addObserver(
            kNotificationRefreshFinished, [&](const OLNotification &) { finished = true; }));
        OLPowerPointProxy::sharedProxy()->getPresentationInfo(action);
        ASSERT_TRUE(waitFor([&] { return finished.load(); }, 15000));
    }

    std::shared_ptr<OLQuestion> question(const QString &guid) { return m_session->question(guid); }

    std::shared_ptr<RecordingLogger> m_logger = std::make_shared<RecordingLogger>();
    std::unique_ptr<StandinProcess> m_powerPoint;
    StandinControl m_control;
    QString m_hotSpotImage;
    std::shared_ptr<OLPowerPointPollingSession> m_session;
};

TEST_F(PowerPointSessionTest, ARefreshFilesEachQuestionSlideAndWritesItBack)
{
    refresh();
    // The refresh end runs on the add-in's delivery thread: wait for its last macro.
    const QStringList kinds{kMC, kTF, kSA, kNR, kWC, kHS};
    ASSERT_TRUE(waitFor([&] { return entriesOf(scriptLog(m_control), "UpdateQuestionXML").size() == kinds.size(); }, 15000))
        << macroNames(scriptLog(m_control)).join(",").toStdString();
    ASSERT_TRUE(waitFor([&] { return macroNames(scriptLog(m_control)).contains("AddChart"); }, 15000));

    const auto mc = std::dynamic_pointer_cast<OLMultipleChoiceQuestion>(question(kMC));
    ASSERT_NE(mc, nullptr);
    QStringList answers;
    for (const auto &answer : mc->allAnswers())
        answers << answer->text();
    EXPECT_EQ(answers, (QStringList{"Jupiter", "Saturn", "Earth"}));
    EXPECT_EQ(mc->text(), "Largest planet?");
    EXPECT_EQ(mc->showResults(), OLShowResultsType::duringPolling);
    EXPECT_TRUE(mc->correctAnswerIndicators());
    EXPECT_NE(std::dynamic_pointer_cast<OLMultipleChoiceQuestion>(question(kTF)), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<OLNumericResponseQuestion>(question(kNR)), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<OLHotSpotQuestion>(question(kHS)), nullptr);
    const auto cloud = std::dynamic_pointer_cast<OLShortAnswerQuestion>(question(kWC));
    ASSERT_NE(cloud, nullptr);
    EXPECT_TRUE(cloud->wordCloud());
    EXPECT_FALSE(std::dynamic_pointer_cast<OLShortAnswerQuestion>(question(kSA))->wordCloud());
    // Neither the older word cloud, the picture slide nor the result slide is a question.
    EXPECT_EQ(question(kOldWC), nullptr);
    EXPECT_EQ(question(kPicture), nullptr);
    EXPECT_EQ(question(kResult), nullptr);
    {
        std::lock_guard lock(m_session->threadLock());
        EXPECT_EQ(m_session->questions().size(), kinds.size());
    }
    // No presentation information: the deck counts as made elsewhere and is examined.
    const auto handler = m_session->unsupportedFeatureHandler();
    EXPECT_GE(handler->lowImportanceMessageCount() + handler->highImportanceMessageCount(), 2);

    // Written back in slide order; only the multiple-choice chart changed (its answers).
    const QJsonArray log = scriptLog(m_control);
    expectCleanLog(log);
    // Over TCP the slides' messages may be handled in any order: each is written once.
    QStringList written, expected;
    for (const QJsonValue &update : entriesOf(log, "UpdateQuestionXML"))
        written << update["parameters"][0].toString();
    for (const QString &guid : kinds)
        expected << wire(guid);
    written.sort();
    EXPECT_EQ(written, expected);
    const QJsonArray charts = entriesOf(log, "AddChart");
    ASSERT_EQ(charts.size(), 1);
    EXPECT_EQ(charts[0]["parameters"][0].toString(), wire(kMC));
    EXPECT_LT(macroNames(log).lastIndexOf("UpdateQuestionXML"), macroNames(log).indexOf("AddChart"));
    // The slide now stores what the session holds.
    const auto stored = OLXMLObject::fromXmlString<OLQuestionList>(slideState(m_control, kMC)["questionXml"].toString());
    ASSERT_TRUE(stored && !stored->questions().isEmpty());
    EXPECT_EQ(std::dynamic_pointer_cast<OLMultipleChoiceQuestion>(stored->questions().first())->answerCount(), 3);

    // A second refresh finds nothing changed: write-back only, no chart.
    refresh();
    ASSERT_TRUE(waitFor([&] { return entriesOf(scriptLog(m_control), "UpdateQuestionXML").size() == kinds.size(); }, 15000));
    m_session->waitForLivePictures();
    EXPECT_TRUE(entriesOf(scriptLog(m_control), "AddChart").isEmpty());
}

// The task pane finds the selected slides' questions and result slides in the session's table.
TEST_F(PowerPointSessionTest, TheTaskPaneLooksTheSelectedQuestionsUpInTheTable)
{
    refresh();
    OLPollingSessionQuestionsSource source(m_session);
    const auto found = source.questions({kSA, kMC.toUpper(), QStringLiteral("af8fad5b-d9cb-469f-a165-70867728950e")});
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0], question(kSA));
    EXPECT_EQ(found[1], question(kMC));
    m_control.send("POST", "result-slides/report");
    ASSERT_TRUE(waitFor([&] { return m_session->resultSlide(kMC).has_value(); }, 10000));
    EXPECT_TRUE(source.hasResultSlide(question(kMC)));
    EXPECT_FALSE(source.hasResultSlide(question(kSA)));
    source.resultSlideRemoved(question(kMC));
    EXPECT_FALSE(m_session->hasResultSlide(question(kMC)));

    // A pane that outlives its session finds nothing.
    m_session.reset();
    EXPECT_TRUE(source.questions({kSA}).isEmpty());
}

TEST_F(PowerPointSessionTest, APresentationLastSavedHereIsNotExamined)
{
    ASSERT_TRUE(m_control.send("POST", "presentation-info",
                               QJsonDocument(QJsonObject{{"bvVersion", "1.0.0"}, {"bvFullVersion", "1.0.0"}, {"bvOS", "6"},
                                                         {"lastSaveProduct", kAppFullName}})
                                   .toJson())
                    .ok());
    refresh();
    ASSERT_TRUE(waitFor([&] { return entriesOf(scriptLog(m_control), "UpdateQuestionXML").size() == 6; }, 15000));
    EXPECT_FALSE(m_session->unsupportedFeatureHandler()->foundUnsupportedFeatures());
    EXPECT_EQ(macroNames(scriptLog(m_control)).mid(0, 2), (QStringList{"GetPresentationInfo", "RefreshSlides"}));
}

TEST_F(PowerPointSessionTest, TheSlideShowRefreshWritesBackButDrawsNoChart)
{
    refresh(QStringLiteral("OLStartSlideShowRefreshAction"));
    ASSERT_TRUE(waitFor([&] { return entriesOf(scriptLog(m_control), "UpdateQuestionXML").size() == 6; }, 15000));
    EXPECT_FALSE(macroNames(scriptLog(m_control)).contains("AddChart"));
}

TEST_F(PowerPointSessionTest, ResultSlidesAreFiledWhateverTheirCaseAndRedrawn)
{
    refresh();
    ASSERT_TRUE(waitFor([&] { return entriesOf(scriptLog(m_control), "UpdateQuestionXML").size() == 6; }, 15000));
    m_control.send("POST", "log/clear");
    // The add-in reports the result slide's owner in upper case: still the same slide.
    ASSERT_TRUE(m_control.post("deck", QJsonObject{{"resultSlides", QJsonArray{QJsonObject{{"guid", wire(kMC)}, {"chartType", 3}}}}})["ok"].toBool());
    m_control.send("POST", "result-slides/report");
    ASSERT_TRUE(waitFor([&] { return m_session->resultSlide(kMC).has_value(); }, 10000));
    EXPECT_EQ(m_session->resultSlide(kMC)->chartType, OLResultsChartType::pie);
    EXPECT_TRUE(m_session->hasResultSlide(question(kMC)));
    ASSERT_TRUE(waitFor([&] { return !entriesOf(scriptLog(m_control), "UpdateResultSlideChart").isEmpty(); }, 10000));
    spinFor(300);
    // The owner is in the deck: no orphan alert, nothing deleted.
    EXPECT_TRUE(entriesOf(scriptLog(m_control), "DeleteResultSlides").isEmpty());
    expectCleanLog(scriptLog(m_control));
}

// Participants of the hosted stand-in answer each kind on its slide.
class PowerPointHostedPollTest : public PowerPointSessionTest {
protected:
    void SetUp() override
    {
        PowerPointSessionTest::SetUp();
        ASSERT_TRUE(m_hosted.isRunning()) << m_hosted.output().toStdString();
        OLPollingService::setSharedService(nullptr);
        OLCookieStore::shared().deleteAllCookies();
        OLServerURLs::setCurrentRegion(standinRegion(m_hostedControl));
        ASSERT_TRUE(m_hostedControl.signInAndStoreCookie());
        m_client = OLMobileResponsesWebService::create(m_hosted.baseUrl("polling"));
        OLMobileResponsesWebService::setSharedInstance(m_client);
        Outcome<bool> authenticated;
        m_client->authenticate([authenticated](bool ok) { authenticated.set(ok); });
        ASSERT_TRUE(authenticated.wait());
        Outcome<OLPXCreateSessionResult> created;
        m_client->createSession("P-1", std::nullopt, [created](OLPXCreateSessionResult r) { created.set(r); });
        ASSERT_TRUE(created.wait());
        ASSERT_TRUE(m_client->isConnected());
        OLAnalyticsReporter::sharedReporter()->startPollingSession();
    }
    void TearDown() override
    {
        PowerPointSessionTest::TearDown();
        if (m_client && m_client->atmosphereService())
            m_client->atmosphereService()->disconnect();
        OLMobileResponsesWebService::setSharedInstance(nullptr);
        OLServerURLs::setCurrentRegion(nullptr);
    }
    bool open(const QString &guid)
    {
        Outcome<bool> opened;
        m_session->openPolling(guid, [opened](bool ok, const std::optional<OLError> &) { opened.set(ok); });
        return opened.wait() && opened.get();
    }
    QJsonObject polledSlideRecord(const QString &guid)
    {
        const QJsonDocument document = QJsonDocument::fromJson(OLAnalyticsReporter::sharedReporter()->documentData());
        QJsonObject found;
        std::function<void(const QJsonValue &)> walk = [&](const QJsonValue &value) {
            if (value.isObject()) {
                const QJsonObject object = value.toObject();
                if (object.value("brevano_question_id").toString() == guid)
                    found = object;
                for (const QJsonValue &child : object)
                    walk(child);
            } else if (value.isArray()) {
                for (const QJsonValue &child : value.toArray())
                    walk(child);
            }
        };
        walk(document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array()));
        return found;
    }

    StandinProcess m_hosted{QStringLiteral(BV_HOSTED_STANDIN)};
    StandinControl m_hostedControl{m_hosted};
    std::shared_ptr<OLMobileResponsesWebService> m_client;
};

TEST_F(PowerPointHostedPollTest, EachKindIsPolledOnItsSlideAndDrawnThere)
{
    refresh();
    ASSERT_TRUE(waitFor([&] { return entriesOf(scriptLog(m_control), "UpdateQuestionXML").size() == 6; }, 15000));
    ASSERT_TRUE(waitFor([&] { return !entriesOf(scriptLog(m_control), "AddChart").isEmpty(); }, 15000));
    m_session->addResultSlide({kMC, OLResultsChartTypeTag::vertical, OLResultsChartType::pie});
    OLClock::setScale(0.2);

    struct Case {
        QString guid;
        QJsonObject simulate;
        QString liveMacro; // drawn while polling; empty when results show after polling
        QString finalMacro;
    };
    const Case cases[] = {
        {kMC, {{"kind", "multipleChoice"}, {"choices", QJsonArray{"1", "2", "3"}}}, "AddChart", "AddChart"},
        {kTF, {{"kind", "multipleChoice"}, {"choices", QJsonArray{"1", "2"}}}, "", "AddChart"},
        {kSA, {{"kind", "text"}, {"texts", QJsonArray{"red", "blue", "green"}}}, "", "UpdateSlideTable"},
        {kNR, {{"kind", "numeric"}, {"min", 1}, {"max", 9}}, "UpdateSlideTable", "UpdateSlideTable"},
        {kWC, {{"kind", "text"}, {"texts", QJsonArray{"sun", "moon", "star"}}}, "AddWordCloudImageToSlidesWithGUID",
         "AddWordCloudImageToSlidesWithGUID"},
        {kHS, {{"kind", "hotspot"}}, "", "AddHotSpotPlotImage"},
    };
    constexpr int kParticipants = 12;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.guid.toStdString());
        m_control.send("POST", "log/clear");
        ASSERT_TRUE(open(c.guid));
        ASSERT_TRUE(waitFor([&] { return !m_hostedControl.get("polling/state")["sessions"][0]["question"].isNull(); }, 10000));
        QJsonObject simulate = c.simulate;
        simulate.insert("devices", kParticipants);
        simulate.insert("devicePrefix", c.guid.left(4) + "-");
        m_hostedControl.post("polling/simulate", simulate);
        ASSERT_TRUE(waitFor([&] { return m_session->responseCountForCurrentlyPolledQuestion() == kParticipants; }, 15000));
        if (!c.liveMacro.isEmpty()) {
            ASSERT_TRUE(waitFor([&] { return !entriesOf(scriptLog(m_control), c.liveMacro).isEmpty(); }, 15000));
        }
        m_session->closePolling();
        ASSERT_TRUE(waitFor([&] { return !m_session->polling(); }, 15000));
        m_session->waitForLivePictures();

        const QJsonArray log = scriptLog(m_control);
        expectCleanLog(log);
        const QStringList names = macroNames(log);
        // Shapes hidden at the opening, before anything is drawn.
        ASSERT_FALSE(names.isEmpty());
        EXPECT_EQ(names.first(), "UpdateShapeVisibility");
        EXPECT_EQ(log[0]["parameters"].toVariant().toStringList(),
                  (QStringList{wire(c.guid), "false", "false", "false", "false"}));
        if (c.liveMacro.isEmpty()) {
            EXPECT_EQ(names.count(c.finalMacro), 1) << names.join(",").toStdString();
        }
        // The close shows the shapes again before the final picture.
        const QJsonArray visibility = entriesOf(log, "UpdateShapeVisibility");
        ASSERT_EQ(visibility.size(), 2);
        const QStringList closing = visibility[1]["parameters"].toVariant().toStringList();
        EXPECT_EQ(closing.value(1), c.liveMacro.isEmpty() ? "false" : "true");
        EXPECT_EQ(closing.value(2), "true"); // answers came in
        EXPECT_GT(names.lastIndexOf(c.finalMacro), names.lastIndexOf("UpdateShapeVisibility"));
        EXPECT_EQ(entriesOf(log, c.finalMacro).last()["parameters"][0].toString(), wire(c.guid));
        if (c.guid == kMC) {
            // Its result slide is charted after the slide itself.
            EXPECT_GT(names.indexOf("UpdateResultSlideChart"), names.lastIndexOf("AddChart"));
        } else {
            EXPECT_FALSE(names.contains("UpdateResultSlideChart"));
        }
        if (c.guid == kSA || c.guid == kNR) {
            EXPECT_TRUE(names.contains("ClearCurrentSlideTable"));
            EXPECT_EQ(slideState(m_control, c.guid)["resultsIndex"].toInt(), 0);
        }
        const QJsonObject record = polledSlideRecord(c.guid);
        EXPECT_FALSE(record.isEmpty());
        EXPECT_FALSE(record.value("polling_end_time").isNull());
    }
}

TEST_F(PowerPointSessionTest, SimulatedParticipantsDrawLiveChartsOffTheEngineLock)
{
    refresh();
    ASSERT_TRUE(waitFor([&] { return entriesOf(scriptLog(m_control), "UpdateQuestionXML").size() == 6; }, 15000));
    m_session->waitForLivePictures();
    OLPollingService::setSharedService(nullptr);
    m_session->setAllowSimulated(true);
    OLClock::setScale(0.05);
    question(kMC)->setLiveResultsInterval(0.5);
    m_control.send("POST", "log/clear");
    Outcome<bool> opened;
    m_session->openPolling(kMC, [opened](bool ok, const std::optional<OLError> &) { opened.set(ok); });
    ASSERT_TRUE(opened.wait() && opened.get());
    ASSERT_TRUE(waitFor([&] { return m_session->responseCountForCurrentlyPolledQuestion() >= 20; }, 15000));
    ASSERT_TRUE(waitFor([&] { return entriesOf(scriptLog(m_control), "AddChart").size() >= 1; }, 15000));
    // While a picture is drawn and sent, the lock stays free for the intake.
    for (int i = 0; i < 20; ++i) {
        const auto start = std::chrono::steady_clock::now();
        { std::lock_guard lock(m_session->threadLock()); }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
        spinFor(20);
    }
    m_session->closePolling();
    ASSERT_TRUE(waitFor([&] { return !m_session->polling(); }, 15000));
    m_session->waitForLivePictures();
    const QJsonArray log = scriptLog(m_control);
    expectCleanLog(log);
    // The final picture is the last one on the slide.
    EXPECT_EQ(macroNames(log).last(), "AddChart") << macroNames(log).join(",").toStdString();
    EXPECT_GT(macroNames(log).lastIndexOf("AddChart"), macroNames(log).lastIndexOf("UpdateShapeVisibility"));
}

TEST_F(PowerPointSessionTest, BetaSlidesBecomeQuestionsAndAreRewritten)
{
    auto mc = choice({"a", "b", "c", "d", "e"});
    mc->setGuid(QStringLiteral("beta"));
    const QString mcJson = OLJsonWriter::writeString(mc->toJson()).value_or(QString());
    const QString wcGuid = QStringLiteral("A1B2C3D4E5F60718293A4B5C6D7E8F90");
    const QString mcGuid = QStringLiteral("B1B2C3D4E5F60718293A4B5C6D7E8F90");
    const QString shortJson =
        OLJsonWriter::writeString(std::make_shared<OLShortAnswerQuestion>()->toJson()).value_or(QString());
    ASSERT_TRUE(m_control.post("deck", QJsonObject{{"slides", QJsonArray{QJsonObject{{"guid", OLString::hyphenatedUUIDRepresentation(mcGuid)}, {"type", "MultiChoiceSlide"}},
                                                                         QJsonObject{{"guid", OLString::hyphenatedUUIDRepresentation(wcGuid)}, {"type", "WordCloudSlideV2"}}}},
                                                   {"betaSlides",
                                                    QJsonArray{QJsonObject{{"guid", mcGuid},
                                                                           {"questionJson", mcJson},
                                                                           {"questionText", "Pick"},
                                                                           {"answerText", "x\ny\nz"},
                                                                           {"pollingType", "MULTIPLE_CHOICE"},
                                                                           {"chartType", "PIE"}},
                                                               QJsonObject{{"guid", "C1B2C3D4E5F60718293A4B5C6D7E8F90"},
                                                                           {"questionJson", shortJson},
                                                                           {"pollingType", "HOTSPOT"}},
                                                               QJsonObject{{"guid", wcGuid},
                                                                           {"questionJson", shortJson},
                                                                           {"questionText", "Cloud"},
                                                                           {"pollingType", "WORDCLOUD"},
                                                                           {"chartType", "VERTICAL"}}}}})["ok"]
                    .toBool());
    OLWebAddinBetaConverter converter(nullptr, nullptr, m_session);
    m_control.send("POST", "log/clear");
    converter.startConversion();
    ASSERT_TRUE(waitFor([&] { return macroNames(scriptLog(m_control)).contains("SendSelectedSlides"); }, 15000));
    QStringList convertedGuids;
    for (const auto &q : converter.convertedSlides())
        convertedGuids << q->guid();
    ASSERT_EQ(converter.convertedSlides().size(), 2) << convertedGuids.join(",").toStdString() << m_logger->texts().join("\n").toStdString();
    const auto converted = std::dynamic_pointer_cast<OLMultipleChoiceQuestion>(
        m_session->question(OLString::hyphenatedUUIDRepresentation(mcGuid).toLower()));
    ASSERT_NE(converted, nullptr);
    EXPECT_EQ(converted->answerCount(), 3);
    // A pie from the beta add-in is drawn as responses only, and so it stays.
    EXPECT_EQ(converted->chartType(), OLResultsChartType::resultsOnly);
    EXPECT_EQ(converted->text(), "Pick");
    const QJsonArray log = scriptLog(m_control);
    expectCleanLog(log);
    const QStringList names = macroNames(log);
    EXPECT_EQ(names.first(), "SendBetaAddInSlideData");
    EXPECT_EQ(names.count("UpdateQuestionXML"), 2);
    EXPECT_TRUE(names.contains("AddResponsesOnly")); // a pie is drawn as responses only
    EXPECT_TRUE(names.contains("AddWordCloudImageToSlidesWithGUID"));
    EXPECT_FALSE(names.contains("AddTables"));
    EXPECT_EQ(entriesOf(log, "SendCurrentSlideInfo")[0].toObject()["parameters"][0].toString(), "slideConversion");
}

} // namespace
