// The PowerPoint polling session against the PowerPoint stand-in: a deck of every slide
// kind refreshed into the question table and written back, then polls on its slides
// answered by participants of the hosted stand-in and by simulated ones, with what
// PowerPoint received checked macro by macro.

#include "PowerPointStandinSupport.h"

#include "BrevanoConversion/OLWebAddinBetaConverter.h"
#include "DataObjects/Polling/OLUnsupportedFeatureHandler.h"
#include "OtherWindowControllers/OLPresentationAnalysisWindowController.h"
#include "Polling/OLPowerPointPollingSession.h"
#include "PowerPointSetup/OLAddInMacro.h"
#include "PowerPointSetup/OLPowerPointMessenger.h"
#include "PowerPointSetup/OLPowerPointNotifications.h"
#include "PowerPointSetup/OLPowerPointProxy.h"
#include "Redoziv/OLResultNavigationViewController.h"
#include "TaskPane/OLPollingSessionQuestionsSource.h"

#include "BVAnalytics/Analytics/OLAnalyticsReporter.h"
#include "BVDataObjects/DataObjects/Answers/OLAnswer.h"
#include "BVDataObjects/DataObjects/Charts/OLHorizontalChartData.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotAreas.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotGroup.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotRectangleShape.h"
#include "BVDataObjects/DataObjects/QuestionLists/OLQuestionList.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotImage.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLNumericResponseQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLShortAnswerQuestion.h"
#include "BVDataObjects/DataObjects/Results/OLResults.h"
#include "BVDataObjects/Extensions/OLString.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "BVDataObjects/Utilities/OLGlobalPaths.h"
#include "BVPolling/Polling/OLPollingService.h"
#include "BVPolling/Polling/OLSimulatedPolling.h"
#include "BVSettings/Settings/DataObjects/OLSoftwareSettings.h"
#include "BVSettings/Settings/OLSettingsController.h"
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
#include <QLabel>
#include <QTextEdit>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace {

// These ids differ only in their first character, so a short piece cut from the front still tells
// the slides apart: left(4) gives "0f8f" here and "1f8f" for the next one. The hosted test builds
// its device names that way.
const QString kMC = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
const QString kTF = QStringLiteral("1f8fad5b-d9cb-469f-a165-70867728950e");
const QString kSA = QStringLiteral("2f8fad5b-d9cb-469f-a165-70867728950e");
const QString kNR = QStringLiteral("3f8fad5b-d9cb-469f-a165-70867728950e");
const QString kWC = QStringLiteral("4f8fad5b-d9cb-469f-a165-70867728950e");
const QString kOldWC = QStringLiteral("5f8fad5b-d9cb-469f-a165-70867728950e");
const QString kHS = QStringLiteral("6f8fad5b-d9cb-469f-a165-70867728950e");
const QString kPicture = QStringLiteral("7f8fad5b-d9cb-469f-a165-70867728950e");
const QString kResult = QStringLiteral("8f8fad5b-d9cb-469f-a165-70867728950e");
// No slide in any deck here has this id. It serves for messages that name a slide without a
// question.
const QString kOrphanOwner = QStringLiteral("9f8fad5b-d9cb-469f-a165-70867728950e");
// Not part of wholeDeck(); the layout test appends a slide with this id.
const QString kHZ = QStringLiteral("bf8fad5b-d9cb-469f-a165-70867728950e");

// The id without hyphens, as it appears in macro parameters and add-in messages. The session's
// table is asked with the hyphenated form, so a test that compares with the log has to convert
// first.
QString wire(const QString &guid) { return OLString::unhyphenatedUUIDRepresentation(guid); }

// A question whose slide shows its results, as the add-in writes it.
QString questionXml(const std::shared_ptr<OLQuestion> &question)
{
    // Changes the question passed in, not a copy, so the caller's object shows its results
    // afterwards too.
    question->setShowResultsValue(true);
    OLQuestionList list;
    list.questions().append(question);
    return list.xmlString();
}

// The first answer is the correct one, so the list must not be empty.
std::shared_ptr<OLMultipleChoiceQuestion> choice(const QStringList &answers)
{
    auto q = std::make_shared<OLMultipleChoiceQuestion>();
    for (const QString &text : answers)
        q->addAnswer(std::make_shared<OLAnswer>(text));
    q->setCorrect(0, true);
    q->setShowResultsValue(true);
    return q;
}

// Builds one slide with plain defaults. Fields in extra are inserted last and replace a default of
// the same name, so {"chartType", 1} turns the 0 into 1.
QJsonObject slide(const QString &guid, const QString &type, const QString &text, const QString &xml,
                  const QJsonObject &extra = {})
{
    QJsonObject s{{"guid", guid}, {"type", type}, {"title", text}, {"questionText", text}, {"questionXml", xml},
                  {"chartType", 0},  {"numberFormat", 3}, {"labelFormat", 1}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        s.insert(it.key(), it.value());
    return s;
}

// The deck with more fields on one slide, or with one more slide.
QJsonObject withSlide(QJsonObject deck, const QJsonObject &changed)
{
    // The array and each slide taken from it are copies, so both have to be stored back after a
    // change or the deck would stay as it was.
    QJsonArray slides = deck["slides"].toArray();
    bool found = false;
    for (qsizetype i = 0; i < slides.size(); ++i) {
        QJsonObject s = slides[i].toObject();
        // Ids are compared exactly, letter case included. {"guid", kTF} with a countdown time adds
        // that field to the true/false slide, while kHZ matches nothing and is appended as a new
        // slide.
        if (s["guid"] != changed["guid"])
            continue;
        for (auto it = changed.begin(); it != changed.end(); ++it)
            s.insert(it.key(), it.value());
        slides[i] = s;
        found = true;
    }
    if (!found)
        slides.append(changed);
    deck["slides"] = slides;
    return deck;
}

// Every kind the session knows, a slide it cannot poll, a picture slide and a result slide.
QJsonObject wholeDeck(const QString &hotSpotImage)
{
    // The size matches the 40 by 30 picture that SetUp writes at this path.
    auto hotSpot = std::make_shared<OLHotSpotQuestion>();
    auto image = std::make_shared<OLHotSpotImage>();
    image->setPath(hotSpotImage);
    image->setSize(QSizeF(40, 30));
    hotSpot->setImage(image);
    auto wordCloud = std::make_shared<OLShortAnswerQuestion>();
    // Nine slides, of which six become questions. The first slide's XML holds four answers but its
    // text holds only three, Jupiter, Saturn and Earth, so a refresh has a change to find and one
    // chart to redraw. The result slide names its owner in lower case on purpose.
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

// Keeps the order of the calls, so the tests can compare positions to prove that one macro ran
// before another.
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
    // Uses EXPECT throughout, so one bad entry does not hide the ones after it. An entry without a
    // picture yields an empty object and skips the size check.
    for (const QJsonValue &entry : log) {
        EXPECT_FALSE(entry.toObject().contains("error")) << QJsonDocument(entry.toObject()).toJson().toStdString();
        const QJsonObject picture = entry[QStringLiteral("picture")].toObject();
        if (!picture.isEmpty()) {
            EXPECT_GT(picture["width"].toInt(), 0) << QJsonDocument(entry.toObject()).toJson().toStdString();
        }
    }
}

// The matching entries keep their order, so the first and last of them are the first and last call
// of that macro.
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
        resetPowerPointLink();
        OLLogger::setSharedLogger(m_logger);
        usePowerPointBundle();
        // Set before the charts directory is asked for, so that the charts are found under this
        // test's own folder.
        OLConfiguration::set(OLGlobalPaths::kPowerPointHomeKey, testRoot() + QStringLiteral("/Library"));
        const QString charts = OLGlobalPaths::powerPoint2016ChartsDirectory();
        ASSERT_TRUE(QDir().mkpath(charts));
        // Both generators are shared objects that may hold another test's folder, so each is
        // loaded again from the new one.
        OLChartGenerator::sharedGenerator()->load(charts);
        OLHotSpotPlotGenerator::sharedGenerator()->load(charts);
        m_powerPoint = startPowerPoint();
        ASSERT_TRUE(m_powerPoint->isRunning()) << m_powerPoint->output().toStdString();
        // The control is assigned only now because it needs a running process to talk to.
        m_control = StandinControl(*m_powerPoint);
        // The add-in answers over TCP into the application's own messenger.
        auto server = OLPowerPointMessenger::sharedMessenger()->socketServer();
        // Port 0 lets the system pick a free port. The server therefore has to be running before
        // the macro below can tell the add-in which port to use.
        ASSERT_TRUE(server->startServer(0));
        auto &proxy = *OLPowerPointProxy::sharedProxy();
        ASSERT_TRUE(proxy.runMacro(OLAddInMacro::setUseSocket(true, server->listeningPort())));
        m_hotSpotImage = QDir(testRoot()).filePath("spot.png");
        // Must keep the size that wholeDeck() states for the hot-spot image.
        ASSERT_TRUE(writePng(m_hotSpotImage, 40, 30));
        // The deck refers to the picture just written, so the file has to exist first.
        ASSERT_TRUE(m_control.post("deck", wholeDeck(m_hotSpotImage))["ok"].toBool());
        // The program's one session: a second one would answer every add-in message too.
        m_session = OLPowerPointPollingSession::sharedSession();
        // The shared session still holds the table of the previous test, which would make slides
        // look known and unchanged.
        m_session->forgetPresentation();
        // Simulated participants are off unless a test asks for them through
        // useSimulatedParticipants().
        m_session->setAllowSimulated(false);
    }
    ~PowerPointSessionTest() override
    {
        // The analysis window goes on the main queue: let it go before the application.
        m_session.reset();
        spinFor(50);
    }
    // Winds down from the inside out: the poll closes, its last pictures are sent, and only then
    // does the socket go away. Stopping the server earlier would cut off answers to macros still
    // on their way.
    void TearDown() override
    {
        // GoogleTest also calls TearDown when an ASSERT in SetUp has failed, and then the session
        // may not have been taken yet.
        if (m_session) {
            m_session->closePolling();
            // A limited wait without an assertion, since a poll may never have been open and
            // cleaning up has to go on in either case.
            waitFor([&] { return !m_session->polling(); }, 5000);
            m_session->waitForSlideUpdates();
        }
        OLSimulatedPolling::sharedInstance()->closePolling();
        OLPowerPointMessenger::sharedMessenger()->socketServer()->stopServer();
        // The clock scale applies to the whole program, so a fast test would otherwise speed up
        // the next one.
        OLClock::setScale(1.0);
    }

    // The toolbar's refresh: the add-in reports the presentation, the proxy starts the
    // refresh and asks for the slides; done once the add-in has echoed the action.
    void refresh(const QString &action = QStringLiteral("OLToolbarRefresh"))
    {
        // Cleared first, so that whatever the log holds afterwards was caused by this refresh.
        m_control.send("POST", "log/clear");
        std::atomic<bool> finished{false};
        // The observer is in place before the request goes out; a refresh that finished quickly
        // would otherwise be missed.
        OLObserverGuard guard(OLNotificationCenter::defaultCenter().addObserver(
            kNotificationRefreshFinished, [&](const OLNotification &) { finished = true; }));
        OLPowerPointProxy::sharedProxy()->getPresentationInfo(action);
        // An ASSERT in a helper leaves the helper and not the test that called it, so the test's
        // own checks still run after a timeout here.
        ASSERT_TRUE(waitFor([&] { return finished.load(); }, 15000));
    }

    // A refresh that has written every question slide back (slides of them).
    void refreshAndWriteBack(int slides = 6, const QString &action = QStringLiteral("OLToolbarRefresh"))
    {
        refresh(action);
        // The end of a refresh is announced before its last write-backs have reached PowerPoint,
        // so the log is polled until the count fits. The default of 6 is the number of slides in
        // wholeDeck() that become questions; a test that adds one passes 7.
        ASSERT_TRUE(waitFor([&] { return entriesOf(scriptLog(m_control), "UpdateQuestionXML").size() == slides; }, 15000))
            << macroNames(scriptLog(m_control)).join(",").toStdString();
    }
    // An add-in message as PowerPoint sends it.
    void sendFromAddIn(int id, const QString &payload)
    {
        ASSERT_TRUE(m_control.post("send", QJsonObject{{"id", id}, {"payload", payload}})["ok"].toBool());
    }
    // Polls run on simulated participants, with the engine's intervals scaled.
    void useSimulatedParticipants(double clockScale)
    {
        // Without a shared service, and with simulation allowed, the next poll draws on simulated
        // participants. The scale multiplies the engine's times: at 0.05 a second lasts 50 ms.
        OLPollingService::setSharedService(nullptr);
        m_session->setAllowSimulated(true);
        OLClock::setScale(clockScale);
    }
    bool openPoll(const QString &guid)
    {
        Outcome<bool> opened;
        // The outcome is captured by value, so the callback has something valid to write to even
        // if it comes after the wait has given up. The method returns false both for a refused
        // poll and for one that never answered.
        m_session->openPolling(guid, [opened](bool ok, const std::optional<OLError> &) { opened.set(ok); });
        return opened.wait() && opened.get();
    }
    // Null when the table has no question for this id, which several tests use to prove that a
    // slide was left out.
    std::shared_ptr<OLQuestion> question(const QString &guid) { return m_session->question(guid); }
    // The polled-slide analytics record of the question's last poll.
    QJsonObject polledSlideRecord(const QString &guid)
    {
        // Searches the whole analytics document, whatever its nesting. Each match replaces the one
        // before, so the last record met during the walk is returned, or an empty object if there
        // is none.
        const QJsonDocument document = QJsonDocument::fromJson(OLAnalyticsReporter::sharedReporter()->documentData());
        QJsonObject found;
        // A std::function, because the lambda has to call itself for the children.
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

    std::shared_ptr<RecordingLogger> m_logger = std::make_shared<RecordingLogger>();
    std::unique_ptr<StandinProcess> m_powerPoint;
    // Without a target until SetUp has started the process.
    StandinControl m_control;
    QString m_hotSpotImage;
    std::shared_ptr<OLPowerPointPollingSession> m_session;
};

TEST_F(PowerPointSessionTest, ARefreshFilesEachQuestionSlideAndWritesItBack)
{
    refresh();
    // The refresh end runs on the add-in's delivery thread: wait for its last macro.
    const QStringList kinds{kMC, kTF, kSA, kNR, kWC, kHS};
    // Six write-backs are expected, one for each id in the list above; the other three slides of
    // the deck must not add any.
    ASSERT_TRUE(waitFor([&] { return entriesOf(scriptLog(m_control), "UpdateQuestionXML").size() == kinds.size(); }, 15000))
        << macroNames(scriptLog(m_control)).join(",").toStdString();
    // The chart follows the write-backs, so reaching their full number does not mean that it has
    // been drawn yet.
    ASSERT_TRUE(waitFor([&] { return macroNames(scriptLog(m_control)).contains("AddChart"); }, 15000));

    const auto mc = std::dynamic_pointer_cast<OLMultipleChoiceQuestion>(question(kMC));
    ASSERT_NE(mc, nullptr);
    QStringList answers;
    for (const auto &answer : mc->allAnswers())
        answers << answer->text();
    // The slide's text wins over its stored XML: Neptune and Mars are gone and Earth has come in.
    EXPECT_EQ(answers, (QStringList{"Jupiter", "Saturn", "Earth"}));
    EXPECT_EQ(mc->text(), "Largest planet?");
    // The deck sets liveCharting on this slide, which is what makes the results show while the
    // poll is open.
    EXPECT_EQ(mc->showResults(), OLShowResultsType::duringPolling);
    EXPECT_TRUE(mc->correctAnswerIndicators());
    EXPECT_NE(std::dynamic_pointer_cast<OLMultipleChoiceQuestion>(question(kTF)), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<OLNumericResponseQuestion>(question(kNR)), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<OLHotSpotQuestion>(question(kHS)), nullptr);
    const auto cloud = std::dynamic_pointer_cast<OLShortAnswerQuestion>(question(kWC));
    ASSERT_NE(cloud, nullptr);
    // The deck's XML never marks this question as a word cloud, so the mark has to come from the
    // slide type. A short-answer slide uses the same class without it.
    EXPECT_TRUE(cloud->wordCloud());
    EXPECT_FALSE(std::dynamic_pointer_cast<OLShortAnswerQuestion>(question(kSA))->wordCloud());
    // Neither the older word cloud, the picture slide nor the result slide is a question.
    EXPECT_EQ(question(kOldWC), nullptr);
    EXPECT_EQ(question(kPicture), nullptr);
    EXPECT_EQ(question(kResult), nullptr);
    {
        // The delivery thread works on the same table, so it is read under the session's lock. The
        // block gives the lock back before the next calls.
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
    // The last write-back lies before the first chart, so no chart is drawn until the slides have
    // been stored.
    EXPECT_LT(macroNames(log).lastIndexOf("UpdateQuestionXML"), macroNames(log).indexOf("AddChart"));
    // The slide now stores what the session holds.
    const auto stored = OLXMLObject::fromXmlString<OLQuestionList>(slideState(m_control, kMC)["questionXml"].toString());
    // The stored XML is parsed again rather than compared as text. It had four answers when the
    // deck was loaded and must now have three.
    ASSERT_TRUE(stored && !stored->questions().isEmpty());
    EXPECT_EQ(std::dynamic_pointer_cast<OLMultipleChoiceQuestion>(stored->questions().first())->answerCount(), 3);

    // A second refresh finds nothing changed: write-back only, no chart.
    refresh();
    ASSERT_TRUE(waitFor([&] { return entriesOf(scriptLog(m_control), "UpdateQuestionXML").size() == kinds.size(); }, 15000));
    // Without this wait an empty list below could just mean that the chart had not arrived yet.
    m_session->waitForSlideUpdates();
    EXPECT_TRUE(entriesOf(scriptLog(m_control), "AddChart").isEmpty());
}

// The task pane finds the selected slides' questions and result slides in the session's table.
TEST_F(PowerPointSessionTest, TheTaskPaneLooksTheSelectedQuestionsUpInTheTable)
{
    refresh();
    OLPollingSessionQuestionsSource source(m_session);
    // The answer follows the order of the request and not that of the deck, ids match in upper
    // case too, and the unknown third id is dropped without leaving a gap. Three ids therefore
    // give two questions.
    const auto found = source.questions({kSA, kMC.toUpper(), QStringLiteral("af8fad5b-d9cb-469f-a165-70867728950e")});
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0], question(kSA));
    EXPECT_EQ(found[1], question(kMC));
    // Makes the add-in report its result slides, which a refresh alone is not relied on to do
    // here.
    m_control.send("POST", "result-slides/report");
    ASSERT_TRUE(waitFor([&] { return m_session->resultSlide(kMC).has_value(); }, 10000));
    // Filing it redraws its chart: that macro reaches this PowerPoint, not the next test's.
    ASSERT_TRUE(waitFor([&] { return !entriesOf(scriptLog(m_control), "UpdateResultSlideChart").isEmpty(); }, 10000));
    EXPECT_TRUE(source.hasResultSlide(question(kMC)));
    EXPECT_FALSE(source.hasResultSlide(question(kSA)));
    // Removal through the source has to reach the session, which is asked directly on the next
    // line.
    source.resultSlideRemoved(question(kMC));
    EXPECT_FALSE(m_session->hasResultSlide(question(kMC)));

    // A pane that outlives its session finds nothing.
    auto shortLived = std::make_shared<OLPowerPointPollingSession>();
    // Files the same question object in a second table. That session is gone again before the
    // add-in sends anything more.
    shortLived->addQuestion(question(kSA));
    OLPollingSessionQuestionsSource orphaned(shortLived);
    ASSERT_EQ(orphaned.questions({kSA}).size(), 1);
    // The source must not keep the session alive: once the last owner lets go, its lookups come
    // back empty.
    shortLived.reset();
    EXPECT_TRUE(orphaned.questions({kSA}).isEmpty());
}

// A deck made with the desktop product: its slide tags and question features, read by a
// refresh through PowerPoint, end as the analysis window's text, by importance and in order.
TEST_F(PowerPointSessionTest, TheAnalysisShowsWhatTheSlidesHoldThatCannotBePolled)
{
    // The one slide of this deck that holds a question. Its findings come from the question as
    // well as from the slide's own fields.
    auto team = choice({"Red", "Blue"});
    team->setTeam(true);
    team->setBulletStyle(2);
    const QString teamXml = questionXml(team);
    const auto guid = [](int i) { return QStringLiteral("%1f8fad5b-d9cb-469f-a165-70867728950e").arg(QChar(u'a' + i)); };
    const QJsonArray slides{
        slide(guid(0), "EssaySlide", "Essay", QString(), {{"readOnly", true}, {"hasPrompt", true}}),
        slide(guid(1), "1002", "Compare", QString()),
        slide(guid(2), "RankingDataSlide", "Ranks", QString(), {{"readOnly", true}}),
        slide(guid(3), "RankingChartSlide", "Rank chart", QString()),
        // Tag names are exact: in lower case this is a kind nobody knows.
        slide(guid(4), "multichoiceslide", "Lower", QString(), {{"hasCountdownSound", true}}),
        slide(guid(5), "2002", "Pulsaro", QString()),
        slide(guid(6), "MultiChoiceSlide", "Teams", teamXml, {{"answerText", "Red\nBlue"}, {"hasStats", true}, {"chartType", 2}}),
    };
    // The new slides replace those of wholeDeck(), and the empty list takes out its result slide.
    ASSERT_TRUE(m_control.post("deck", {{"slides", slides}, {"resultSlides", QJsonArray{}}})["ok"].toBool());
    refresh();
    const auto handler = m_session->unsupportedFeatureHandler();
    // A window an earlier refresh left open gets this refresh's findings.
    ASSERT_TRUE(waitFor([&] {
        const auto *window = handler->presentationAnalysisWindow();
        return window && window->warningTextView()->toPlainText().contains(QStringLiteral("Essay"));
    }, 15000));
    // The whole text is compared, so an extra finding fails as well as a missing one. Within each
    // importance the lines are in alphabetical order and not in slide order: the essay slide comes
    // first in the deck but second here.
    EXPECT_EQ(handler->presentationAnalysisWindow()->warningTextView()->toPlainText(),
              QStringLiteral("High Importance\n"
                             "Demographic Comparison slides are not supported.\n"
                             "Essay slides are not supported.\n"
                             "Ranking Wizard slides are not supported.\n"
                             "Some slides are of an unrecognized type.\n"
                             "Team questions are not supported.\n"
                             "Low Importance\n"
                             "Answer prompts are not supported.\n"
                             "Countdown sounds are not supported.\n"
                             "Offset charts are not supported.\n"
                             "Pulsaro slides are not supported.\n"
                             "Read only slides are not supported.\n"
                             "Statistical objects are not supported."));
    // One line each, however many slides had it.
    EXPECT_EQ(handler->count(QStringLiteral("Ranking Wizard slides are not supported.")), 2);
    // The essay slide and the ranking data slide are both read only, which makes two findings
    // behind one line.
    EXPECT_EQ(handler->count(QStringLiteral("Read only slides are not supported.")), 2);
}

TEST_F(PowerPointSessionTest, APresentationLastSavedHereIsNotExamined)
{
    // Names this product as the last to save the deck. That alone has to stop the examination,
    // since the same deck without this information yields at least two findings in the refresh
    // test.
    ASSERT_TRUE(m_control.send("POST", "presentation-info",
                               QJsonDocument(QJsonObject{{"bvVersion", "1.0.0"}, {"bvFullVersion", "1.0.0"}, {"bvOS", "6"},
                                                         {"lastSaveProduct", kAppFullName}})
                                   .toJson())
                    .ok());
    refreshAndWriteBack();
    EXPECT_FALSE(m_session->unsupportedFeatureHandler()->foundUnsupportedFeatures());
    // The presentation information has to be asked for before the slides, because it decides
    // whether they are examined.
    EXPECT_EQ(macroNames(scriptLog(m_control)).mid(0, 2), (QStringList{"GetPresentationInfo", "RefreshSlides"}));
}

TEST_F(PowerPointSessionTest, TheSlideShowRefreshWritesBackButDrawsNoChart)
{
    // The deck is the one whose changed answers lead to a chart after a toolbar refresh. Only the
    // action differs, so the missing chart is due to it.
    refreshAndWriteBack(6, QStringLiteral("OLStartSlideShowRefreshAction"));
    EXPECT_FALSE(macroNames(scriptLog(m_control)).contains("AddChart"));
}

TEST_F(PowerPointSessionTest, ResultSlidesAreFiledWhateverTheirCaseAndRedrawn)
{
    // Finishes the ordinary refresh first, so that the owner is in the table when its result slide
    // is reported.
    refreshAndWriteBack();
    // The log starts empty here, so the macros checked below belong to the report and not to the
    // refresh.
    m_control.send("POST", "log/clear");
    // The add-in reports the result slide's owner in upper case: still the same slide.
    ASSERT_TRUE(m_control.post("deck", QJsonObject{{"resultSlides", QJsonArray{QJsonObject{{"guid", wire(kMC)}, {"chartType", 3}}}}})["ok"].toBool());
    m_control.send("POST", "result-slides/report");
    ASSERT_TRUE(waitFor([&] { return m_session->resultSlide(kMC).has_value(); }, 10000));
    // The add-in's number 3 has to arrive as the pie type.
    EXPECT_EQ(m_session->resultSlide(kMC)->chartType, OLResultsChartType::pie);
    EXPECT_TRUE(m_session->hasResultSlide(question(kMC)));
    ASSERT_TRUE(waitFor([&] { return !entriesOf(scriptLog(m_control), "UpdateResultSlideChart").isEmpty(); }, 10000));
    // Leaves time for a deletion that should not come, since its absence cannot be waited for.
    spinFor(300);
    // The owner is in the deck: no orphan alert, nothing deleted.
    EXPECT_TRUE(entriesOf(scriptLog(m_control), "DeleteResultSlides").isEmpty());
    expectCleanLog(scriptLog(m_control));
}

// Participants of the hosted stand-in answer each kind on its slide.
class PowerPointHostedPollTest : public PowerPointSessionTest {
protected:
    // Builds the connection from the bottom up: the server region and the sign-in cookie come
    // first, then the client, its authentication and a session. The client must be connected
    // before a test opens a poll, or no participant could reach it.
    void SetUp() override
    {
        PowerPointSessionTest::SetUp();
        ASSERT_TRUE(m_hosted.isRunning()) << m_hosted.output().toStdString();
        // Drops a service left by an earlier test, so that the next poll does not run on its
        // participants.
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
        // The polled-slide records that the tests read belong to an analytics polling session, so
        // one is started here.
        OLAnalyticsReporter::sharedReporter()->startPollingSession();
    }
    void TearDown() override
    {
        // The base class closes the poll first, while the client can still tell the server about
        // it. Disconnecting comes after that, and the shared client and region are cleared last.
        PowerPointSessionTest::TearDown();
        if (m_client && m_client->atmosphereService())
            m_client->atmosphereService()->disconnect();
        OLMobileResponsesWebService::setSharedInstance(nullptr);
        OLServerURLs::setCurrentRegion(nullptr);
    }
    // Starts while the fixture is being constructed, before SetUp runs, and has to be declared
    // ahead of the control that is built from it.
    StandinProcess m_hosted{QStringLiteral(BV_HOSTED_STANDIN)};
    StandinControl m_hostedControl{m_hosted};
    std::shared_ptr<OLMobileResponsesWebService> m_client;
};

TEST_F(PowerPointHostedPollTest, EachKindIsPolledOnItsSlideAndDrawnThere)
{
    refreshAndWriteBack();
    // The refresh draws one chart of its own. Waiting for it keeps it out of the first case's log.
    ASSERT_TRUE(waitFor([&] { return !entriesOf(scriptLog(m_control), "AddChart").isEmpty(); }, 15000));
    // Filed by hand instead of through a report, so that closing the multiple-choice poll has a
    // result slide to redraw.
    m_session->addResultSlide({kMC, OLResultsChartTypeTag::vertical, OLResultsChartType::pie});
    OLClock::setScale(0.2);

    struct Case {
        QString guid;
        QJsonObject simulate;
        QString liveMacro; // drawn while polling; empty when results show after polling
        QString finalMacro;
    };
    // The kinds marked liveCharting in the deck have a live macro, the others an empty one. The
    // table also shows that the macro depends on the kind: charts, tables, word cloud pictures and
    // hot-spot plots each have their own.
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
        ASSERT_TRUE(openPoll(c.guid));
        // Simulated devices can only answer a question that the server already has, so its arrival
        // there is awaited first.
        ASSERT_TRUE(waitFor([&] { return !m_hostedControl.get("polling/state")["sessions"][0]["question"].isNull(); }, 10000));
        QJsonObject simulate = c.simulate;
        simulate.insert("devices", kParticipants);
        // Gives each poll its own devices, named for example "0f8f-" plus a suffix, so
        // participants are not carried over from one kind to the next.
        simulate.insert("devicePrefix", c.guid.left(4) + "-");
        m_hostedControl.post("polling/simulate", simulate);
        // Twelve devices with one answer each; the exact number also shows that none was lost or
        // counted twice.
        ASSERT_TRUE(waitFor([&] { return m_session->responseCountForCurrentlyPolledQuestion() == kParticipants; }, 15000));
        if (!c.liveMacro.isEmpty()) {
            // Has to be seen before the poll is closed. Afterwards a drawing in the log could just
            // as well be the final one.
            ASSERT_TRUE(waitFor([&] { return !entriesOf(scriptLog(m_control), c.liveMacro).isEmpty(); }, 15000));
        }
        m_session->closePolling();
        ASSERT_TRUE(waitFor([&] { return !m_session->polling(); }, 15000));
        // The poll counts as closed before its last pictures are on the slide, so the log is read
        // only after the outstanding updates.
        m_session->waitForSlideUpdates();

        const QJsonArray log = scriptLog(m_control);
        expectCleanLog(log);
        const QStringList names = macroNames(log);
        // Shapes hidden at the opening, before anything is drawn.
        ASSERT_FALSE(names.isEmpty());
        EXPECT_EQ(names.first(), "UpdateShapeVisibility");
        // The slide's id comes first, then four flags, one for each shape that can be shown or
        // hidden.
        EXPECT_EQ(log[0]["parameters"].toVariant().toStringList(),
                  (QStringList{wire(c.guid), "false", "false", "false", "false"}));
        // Without live results the slide is drawn exactly once, at the close. With them the number
        // depends on timing and is not checked.
        if (c.liveMacro.isEmpty()) {
            EXPECT_EQ(names.count(c.finalMacro), 1) << names.join(",").toStdString();
        }
        // The close shows the shapes again before the final picture.
        const QJsonArray visibility = entriesOf(log, "UpdateShapeVisibility");
        // One call at the opening and one at the close, so that nothing in between makes the
        // shapes flicker.
        ASSERT_EQ(visibility.size(), 2);
        const QStringList closing = visibility[1]["parameters"].toVariant().toStringList();
        // The first flag is true only for the kinds that showed results during the poll.
        EXPECT_EQ(closing.value(1), c.liveMacro.isEmpty() ? "false" : "true");
        EXPECT_EQ(closing.value(2), "true"); // answers came in
        // The final picture must come after the shapes are visible again.
        EXPECT_GT(names.lastIndexOf(c.finalMacro), names.lastIndexOf("UpdateShapeVisibility"));
        EXPECT_EQ(entriesOf(log, c.finalMacro).last()["parameters"][0].toString(), wire(c.guid));
        if (c.guid == kMC) {
            // Its result slide is charted after the slide itself.
            EXPECT_GT(names.indexOf("UpdateResultSlideChart"), names.lastIndexOf("AddChart"));
        } else {
            EXPECT_FALSE(names.contains("UpdateResultSlideChart"));
        }
        // These two kinds put their results in a table that is cleared first and then starts at
        // its first page, index 0.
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
    refreshAndWriteBack();
    // Pictures of the refresh must be finished before the log is cleared, or they would pass for
    // live ones.
    m_session->waitForSlideUpdates();
    useSimulatedParticipants(0.05);
    // Set on the table's question before the poll opens, because an open poll works with the
    // options it started with.
    question(kMC)->setLiveResultsInterval(0.5);
    m_control.send("POST", "log/clear");
    ASSERT_TRUE(openPoll(kMC));
    // At least 20 and not an exact number, since simulated answers keep coming while the test
    // looks.
    ASSERT_TRUE(waitFor([&] { return m_session->responseCountForCurrentlyPolledQuestion() >= 20; }, 15000));
    ASSERT_TRUE(waitFor([&] { return entriesOf(scriptLog(m_control), "AddChart").size() >= 1; }, 15000));
    // While a picture is drawn and sent, the lock stays free for the intake.
    for (int i = 0; i < 20; ++i) {
        // Takes and releases the lock twenty times with pauses of 20 ms, so the samples spread
        // over several drawings. If the lock were held while a picture is made or sent, one of
        // these waits would take as long as that work.
        const auto start = std::chrono::steady_clock::now();
        { std::lock_guard lock(m_session->threadLock()); }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
        spinFor(20);
    }
    m_session->closePolling();
    // Only a closed poll stops adding live pictures, so the checks on the last macro come after it
    // and after the updates still under way.
    ASSERT_TRUE(waitFor([&] { return !m_session->polling(); }, 15000));
    m_session->waitForSlideUpdates();
    const QJsonArray log = scriptLog(m_control);
    expectCleanLog(log);
    // The final picture is the last one on the slide.
    EXPECT_EQ(macroNames(log).last(), "AddChart") << macroNames(log).join(",").toStdString();
    EXPECT_GT(macroNames(log).lastIndexOf("AddChart"), macroNames(log).lastIndexOf("UpdateShapeVisibility"));
}

// A progress display that records the runs it is asked to hide; run 7 is showing.
class RecordingProgress : public OLProgressDisplayProtocol {
public:
    // Refuses every run, so the converter cannot get one of its own and run 7 remains the only one
    // there is.
    OLModalProgressResult showModalProgress(const QString &, std::function<void(OLModalProgressRun)>, double) override
    {
        return OLModalProgressResult::refused;
    }
    OLModalProgressRun currentModalProgress() const override { return 7; }
    void hideModalProgress(OLModalProgressRun run) override { hidden.push_back(run); }
    void restartModalProgressTimeout(OLModalProgressRun) override {}
    std::vector<OLModalProgressRun> hidden;
};

TEST_F(PowerPointSessionTest, BetaSlidesBecomeQuestionsAndAreRewritten)
{
    // Five answers in the JSON against the three in the slide's text; the text has to win, as it
    // does in a refresh.
    auto mc = choice({"a", "b", "c", "d", "e"});
    // Deliberately not the slide's id. The question is later looked up by the slide's id, so the
    // conversion has to replace this one.
    mc->setGuid(QStringLiteral("beta"));
    const QString mcJson = OLJsonWriter::writeString(mc->toJson()).value_or(QString());
    // Beta slides carry ids in upper case without hyphens. The deck needs them with hyphens, and
    // the session's table is asked in lower case.
    const QString wcGuid = QStringLiteral("A1B2C3D4E5F60718293A4B5C6D7E8F90");
    const QString mcGuid = QStringLiteral("B1B2C3D4E5F60718293A4B5C6D7E8F90");
    const QString shortJson =
        OLJsonWriter::writeString(std::make_shared<OLShortAnswerQuestion>()->toJson()).value_or(QString());
    // Three beta slides, but the one of type HOTSPOT has no counterpart among the deck's slides
    // and must not be converted, which leaves two.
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
    RecordingProgress progress;
    // Shares the fixture's session, so converted questions are filed in the same table that the
    // test reads.
    OLWebAddinBetaConverter converter(nullptr, &progress, m_session);
    m_control.send("POST", "log/clear");
    converter.startConversion();
    // Awaited as the sign that the conversion has come to its end; the checks on the log rely on
    // it.
    ASSERT_TRUE(waitFor([&] { return macroNames(scriptLog(m_control)).contains("SendSelectedSlides"); }, 15000));
    // The end hides the run that was showing when the conversion started, and only that one.
    ASSERT_TRUE(waitFor([&] { return !progress.hidden.empty(); }));
    EXPECT_EQ(progress.hidden, std::vector<OLModalProgressRun>{7});
    QStringList convertedGuids;
    for (const auto &q : converter.convertedSlides())
        convertedGuids << q->guid();
    // A failure here prints the ids and the program's log, because a skipped slide leaves no other
    // trace in the test.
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
    // One write-back for each converted slide and none for the one left out.
    EXPECT_EQ(names.count("UpdateQuestionXML"), 2);
    EXPECT_TRUE(names.contains("AddResponsesOnly")); // a pie is drawn as responses only
    EXPECT_TRUE(names.contains("AddWordCloudImageToSlidesWithGUID"));
    EXPECT_FALSE(names.contains("AddTables"));
    // The request carries the name of the action, which tells this use of the macro from others.
    EXPECT_EQ(entriesOf(log, "SendCurrentSlideInfo")[0].toObject()["parameters"][0].toString(), "slideConversion");
}

// A horizontal chart's layout as the add-in writes it: size, bar height and paddings.
QString layout(int width, int height) { return QStringLiteral("%1|!!|%2|!!|40|!!|10|!!|20").arg(width).arg(height); }

// The seconds in the order in which the slide received them, so tests can check that they never
// rise on their own.
QList<int> countdownShown(const QJsonArray &log)
{
    QList<int> shown;
    for (const QJsonValue &entry : entriesOf(log, "SetCountdownTime"))
        shown << entry["parameters"][0].toString().toInt();
    return shown;
}

// The add-in reports a horizontal chart's new layout (message 22) and a hot-spot slide's
// image size and answer areas (message 23).
TEST_F(PowerPointSessionTest, LayoutAndAreaMessagesChangeOnlyTheQuestionsTheyName)
{
    ASSERT_TRUE(m_control
                    .post("deck", withSlide(wholeDeck(m_hotSpotImage),
                                            slide(kHZ, "MultiChoiceSlide", "Across", questionXml(choice({"left", "right"})),
                                                  {{"answerText", "left\nright"},
                                                   {"chartType", 1},
                                                   {"horizontalChartData", layout(710, 357)}})))["ok"]
                    .toBool());
    // Seven slides: the six of the usual deck and the horizontal one added above.
    refreshAndWriteBack(7);
    // The refresh end draws the charts that changed: the new answers and the new horizontal one.
    ASSERT_TRUE(waitFor([&] { return entriesOf(scriptLog(m_control), "AddChart").size() == 2; }, 15000));
    const auto horizontal = question(kHZ);
    ASSERT_NE(horizontal, nullptr);
    // Messages change the layout on another thread, so it is read under the lock. A question
    // without a layout gives an invalid size, which equals none of the sizes used here.
    const auto layoutOf = [&](const std::shared_ptr<OLQuestion> &q) {
        std::lock_guard lock(m_session->threadLock());
        return q->horizontalChartData() ? q->horizontalChartData()->size() : QSizeF();
    };
    ASSERT_EQ(horizontal->chartType(), OLResultsChartType::horizontal);
    EXPECT_EQ(layoutOf(horizontal), QSizeF(710, 357));

    // A new layout is taken and the chart redrawn into it; nothing is written back.
    m_control.send("POST", "log/clear");
    // The layout part reads "800|!!|400|!!|40|!!|10|!!|20": only width and height differ from the
    // one in the deck.
    sendFromAddIn(22, wire(kHZ) + "|*#*|" + layout(800, 400));
    ASSERT_TRUE(waitFor([&] { return !scriptLog(m_control).isEmpty(); }, 10000));
    // Allows further macros to turn up, so that the comparison with a single AddChart proves there
    // was no second one and no write-back.
    spinFor(300);
    const QJsonArray log = scriptLog(m_control);
    expectCleanLog(log);
    EXPECT_EQ(macroNames(log), QStringList{"AddChart"});
    EXPECT_EQ(log[0]["parameters"][0].toString(), wire(kHZ));
    EXPECT_EQ(layoutOf(horizontal), QSizeF(800, 400));

    // The same layout again, a chart that is not horizontal, a slide without a question:
    // nothing changes and nothing reaches PowerPoint.
    m_control.send("POST", "log/clear");
    sendFromAddIn(22, wire(kHZ) + "|*#*|" + layout(800, 400));
    sendFromAddIn(22, wire(kMC) + "|*#*|" + layout(640, 300));
    sendFromAddIn(22, wire(kOrphanOwner) + "|*#*|" + layout(640, 300));
    spinFor(500);
    EXPECT_TRUE(scriptLog(m_control).isEmpty()) << macroNames(scriptLog(m_control)).join(",").toStdString();
    // The multiple-choice chart is not horizontal and must not pick up a layout sent for it.
    EXPECT_NE(layoutOf(question(kMC)), QSizeF(640, 300));
    EXPECT_EQ(question(kOrphanOwner), nullptr);

    // Areas in image units become fractions of the reported image size, each area a group
    // of correct answers; nothing is sent until the question is next written back.
    const auto hotSpot = std::dynamic_pointer_cast<OLHotSpotQuestion>(question(kHS));
    ASSERT_NE(hotSpot, nullptr);
    // Each area is left, top, width and height, and "|*!*|" separates the areas. With an 80 by 60
    // image the first runs from 8/80 = 0.1 to (8 + 16)/80 = 0.3 across and from 6/60 = 0.1 to (6 +
    // 12)/60 = 0.3 down. The second ends at 60/80 and 45/60, both 0.75.
    const QString areas = "8|*^*|6|*^*|16|*^*|12|*!*|40|*^*|30|*^*|20|*^*|15";
    sendFromAddIn(23, wire(kHS) + "|*#*|80|*!*|60|*#*|" + areas);
    // Polled while the delivery thread may be replacing the groups, hence the lock around each
    // count.
    const auto groupCount = [&] {
        std::lock_guard lock(m_session->threadLock());
        return hotSpot->hotSpotAreas()->groups().size();
    };
    ASSERT_TRUE(waitFor([&] { return groupCount() == 2; }, 10000));
    struct Fractions {
        double left, top, right, bottom;
    };
    const Fractions expected[] = {{0.1, 0.1, 0.3, 0.3}, {0.5, 0.5, 0.75, 0.75}};
    // Takes no lock itself. The caller holds it for the session's own question, while the copy
    // parsed from the slide is not shared and needs none.
    const auto expectAreas = [&](const OLHotSpotQuestion &q) {
        ASSERT_EQ(q.image()->size(), QSizeF(80, 60));
        ASSERT_EQ(q.hotSpotAreas()->groups().size(), 2);
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            const auto &group = q.hotSpotAreas()->groups()[i];
            // Areas reported by the add-in are filed as correct answers, one rectangle to a group.
            EXPECT_EQ(group->valueType(), OLAnswerValueType::correct);
            ASSERT_EQ(group->shapes().size(), 1);
            const auto shape = std::dynamic_pointer_cast<OLHotSpotRectangleShape>(group->shapes()[0]);
            ASSERT_NE(shape, nullptr);
            EXPECT_DOUBLE_EQ(shape->left(), expected[i].left);
            EXPECT_DOUBLE_EQ(shape->top(), expected[i].top);
            EXPECT_DOUBLE_EQ(shape->right(), expected[i].right);
            EXPECT_DOUBLE_EQ(shape->bottom(), expected[i].bottom);
        }
    };
    {
        std::lock_guard lock(m_session->threadLock());
        expectAreas(*hotSpot);
    }

    // A report without a usable image size cannot place its areas: the question keeps the
    // ones it has. Another kind of question takes no areas.
    sendFromAddIn(23, wire(kHS) + "|*#*|wide|*!*|60|*#*|1|*^*|1|*^*|2|*^*|2");
    // A width and height of 0 would be divided by, so this report has to be turned down like the
    // one whose width is not a number.
    sendFromAddIn(23, wire(kHS) + "|*#*|0|*!*|0|*#*|1|*^*|1|*^*|2|*^*|2");
    sendFromAddIn(23, wire(kSA) + "|*#*|80|*!*|60|*#*|" + areas);
    // The log lines are the only sign that the messages have been handled, since they are meant to
    // change nothing.
    ASSERT_TRUE(waitFor([&] { return m_logger->texts().filter("hot-spot areas").size() == 2; }, 10000))
        << m_logger->texts().join("\n").toStdString();
    spinFor(300);
    EXPECT_TRUE(scriptLog(m_control).isEmpty()) << macroNames(scriptLog(m_control)).join(",").toStdString();
    {
        std::lock_guard lock(m_session->threadLock());
        // Still the areas of the first report and its 80 by 60 size: a refused report must not
        // change one without the other.
        expectAreas(*hotSpot);
    }

    // The next write-back puts the areas and the layout into the slides.
    refreshAndWriteBack(7);
    const auto stored = OLXMLObject::fromXmlString<OLQuestionList>(slideState(m_control, kHS)["questionXml"].toString());
    ASSERT_TRUE(stored && !stored->questions().isEmpty());
    const auto storedHotSpot = std::dynamic_pointer_cast<OLHotSpotQuestion>(stored->questions().first());
    ASSERT_NE(storedHotSpot, nullptr);
    expectAreas(*storedHotSpot);
}

// A poll's countdown reaches the slide second by second, and its end closes the poll.
TEST_F(PowerPointSessionTest, TheCountdownReachesTheSlideAndItsEndClosesThePoll)
{
    // The id is already in the deck, so withSlide() adds the countdown to the true/false slide
    // instead of appending a slide.
    ASSERT_TRUE(m_control.post("deck", withSlide(wholeDeck(m_hotSpotImage), {{"guid", kTF}, {"countdownTime", 10}}))["ok"].toBool());
    refreshAndWriteBack();
    m_session->waitForSlideUpdates();
    ASSERT_TRUE(question(kTF)->hasCountdownTimer());
    // Started by hand because only the hosted fixture does so in its SetUp; the records read below
    // depend on it.
    OLAnalyticsReporter::sharedReporter()->startPollingSession();
    // A second of the countdown lasts 20 ms: reports come faster than a macro runs.
    useSimulatedParticipants(0.02);
    // Counted atomically, as the notifications may be posted from the countdown's thread.
    std::atomic<int> closed{0}, added{0};
    auto &center = OLNotificationCenter::defaultCenter();
    OLObserverGuard closedGuard(center.addObserver(kNotificationPollingClosed, [&](const OLNotification &) { ++closed; }));
    OLObserverGuard addedGuard(center.addObserver(kNotificationCountdownAdded, [&](const OLNotification &) { ++added; }));
    // What the slide shows at this moment, as opposed to the log, which lists the values it was
    // sent.
    const auto shownNow = [&] { return m_control.get("state")["countdownRemaining"].toInt(); };

    m_control.send("POST", "log/clear");
    ASSERT_TRUE(openPoll(kTF));
    // Nobody calls closePolling() here, so the poll can only end because its time has run out.
    ASSERT_TRUE(waitFor([&] { return !m_session->polling(); }, 15000));
    // The slide ends at zero: no earlier second lands after it.
    ASSERT_TRUE(waitFor([&] { return shownNow() == 0; }, 10000)) << shownNow();
    m_session->waitForSlideUpdates();
    spinFor(200);
    QJsonArray log = scriptLog(m_control);
    expectCleanLog(log);
    QList<int> shown = countdownShown(log);
    // Seconds that came faster than PowerPoint took them skip to the latest, never back.
    ASSERT_FALSE(shown.isEmpty());
    // Not necessarily 10, since the first second may already be over when PowerPoint takes the
    // value.
    EXPECT_LE(shown.first(), 10);
    EXPECT_GT(shown.first(), 0);
    EXPECT_EQ(shown.last(), 0);
    // Sorted when read from the back means never rising when read from the front, so 10, 7, 3, 0
    // passes and 10, 7, 8 does not. The lambda only turns the list into text for the failure
    // message.
    EXPECT_TRUE(std::is_sorted(shown.rbegin(), shown.rend())) << QJsonDocument(QJsonArray::fromVariantList([&] {
                                                                      QVariantList l;
                                                                      for (int v : shown)
                                                                          l << v;
                                                                      return l;
                                                                  }()))
                                                                      .toJson()
                                                                      .toStdString();
    EXPECT_EQ(closed.load(), 1);
    EXPECT_EQ(added.load(), 0);
    // The close hides the countdown with the other shapes it does not show.
    const QJsonArray visibility = entriesOf(log, "UpdateShapeVisibility");
    ASSERT_EQ(visibility.size(), 2);
    // Index 3 is the countdown's flag, counted with the slide's id at 0.
    EXPECT_EQ(visibility[1]["parameters"][3].toString(), "false");
    QJsonObject record = polledSlideRecord(kTF);
    EXPECT_EQ(record["count_down_time"].toInt(), 10);
    EXPECT_EQ(record["countdown_modified"].toInt(), 0);

    // A countdown added to a poll without one starts at once; the presenter pauses it,
    // adds and takes off time, and playing it with no time left closes the poll.
    OLClock::setScale(0.1);
    m_control.send("POST", "log/clear");
    ASSERT_TRUE(openPoll(kSA));
    m_session->addCountdownTimer(kSA, 30);
    EXPECT_EQ(added.load(), 1);
    EXPECT_TRUE(question(kSA)->hasCountdownTimer());
    EXPECT_FALSE(m_session->hasCountdownTimer()); // the polled copy keeps the options it opened with
    m_session->playPauseCountdownTimer();
    const int paused = int(m_session->getCountdownTimeRemaining());
    // Ten countdown seconds are one real second at this scale, which is ample for the calls
    // between adding and pausing.
    EXPECT_GT(paused, 20);
    m_session->addCountdownTime();
    // One step is five seconds. The clock is paused, so the sum is exact.
    ASSERT_TRUE(waitFor([&] { return shownNow() == paused + 5; }, 10000)) << shownNow();
    // Starts at 1 for the step just added. With 28 seconds at the pause the slide goes to 33 and
    // then 28, 23, 18, 13, 8, 3 and 0, which is seven steps down and 8 adjustments in all. The
    // limit of 20 only keeps the loop from running forever.
    int adjustments = 1;
    while (m_session->getCountdownTimeRemaining() > 0 && adjustments < 20) {
        m_session->subtractCountdownTime();
        ++adjustments;
    }
    EXPECT_TRUE(m_session->polling()); // at zero while paused: the presenter decides
    ASSERT_TRUE(waitFor([&] { return shownNow() == 0; }, 10000)) << shownNow();
    m_session->playPauseCountdownTimer();
    ASSERT_TRUE(waitFor([&] { return !m_session->polling(); }, 15000));
    EXPECT_EQ(closed.load(), 2);
    m_session->waitForSlideUpdates();
    spinFor(200);
    shown = countdownShown(scriptLog(m_control));
    // The first appearance of the raised value splits the list into the seconds that ran down and
    // the steps made by hand.
    const qsizetype raised = shown.indexOf(paused + 5);
    ASSERT_GE(raised, 0);
    for (int v : shown.mid(0, raised)) {
        EXPECT_LE(v, 30);
        EXPECT_GE(v, paused);
    }
    const QList<int> afterRaise = shown.mid(raised);
    EXPECT_TRUE(std::is_sorted(afterRaise.rbegin(), afterRaise.rend()));
    // After the raise each value lies a whole number of five-second steps below it. Zero is the
    // exception, because the last step stops there: from 3 it goes to 0 and not to -2.
    for (int v : afterRaise)
        EXPECT_TRUE(v == 0 || (paused + 5 - v) % 5 == 0) << v;
    EXPECT_EQ(shown.last(), 0);
    EXPECT_EQ(shownNow(), 0);
    // Counted from -1: the poll opened without a countdown.
    record = polledSlideRecord(kSA);
    // Adding the countdown itself is not counted, so the 8 adjustments of the example above are
    // recorded as 7.
    EXPECT_EQ(record["countdown_modified"].toInt(), -1 + adjustments);
}

// The toolbar's new slides: a question of each kind filed in the session's table and
// inserted through the proxy comes back from PowerPoint as that same question, and a
// later run files it anew from its slide.
TEST_F(PowerPointSessionTest, InsertedSlidesOfEachKindComeBackAsTheirQuestions)
{
    // Starts from an empty deck, so that the slides in it later are just the ones inserted here.
    ASSERT_TRUE(m_control.post("deck", QJsonObject{{"slides", QJsonArray{}}, {"resultSlides", QJsonArray{}}})["ok"].toBool());
    const QString text = QStringLiteral("Enter question text here...");
    auto mc = std::make_shared<OLMultipleChoiceQuestion>();
    for (int i = 0; i < 4; ++i)
        mc->addAnswer(std::make_shared<OLAnswer>(QStringLiteral("Enter answer text here...")));
    auto sa = std::make_shared<OLShortAnswerQuestion>();
    auto nr = std::make_shared<OLNumericResponseQuestion>();
    nr->setNumericScoringMethod(OLNumericScoringMethod::value);
    auto wc = std::make_shared<OLShortAnswerQuestion>();
    // Marked by hand, because there is no slide yet whose type could say so.
    wc->setWordCloud(true);
    auto hs = std::make_shared<OLHotSpotQuestion>();
    // The question keeps only the file's name, while the full path goes to the proxy when the
    // slide is inserted.
    hs->image()->setPath(QFileInfo(m_hotSpotImage).fileName());
    struct Case {
        std::shared_ptr<OLQuestion> question;
        QString added; // the macro and slide type that added the slide
    };
    const QList<Case> cases{{mc, "AddSlide MultiChoiceSlide"},
                            {sa, "AddSlide ShortAnswerSlide"},
                            {nr, "AddSlide NumericSlide"},
                            {wc, "AddSlide WordCloudSlideV2"},
                            {hs, "AddHotSpotSlide HotSpot"}};
    auto &proxy = *OLPowerPointProxy::sharedProxy();
    m_control.send("POST", "log/clear");
    QStringList expected;
    for (const Case &c : cases) {
        c.question->setText(text);
        c.question->setChartType(OLResultsChartType::vertical);
        // Filed before its slide exists, so that the slide finds its question when it comes back
        // from PowerPoint.
        m_session->addQuestion(c.question);
        // The hot-spot slide has a macro of its own that also takes the picture's path.
        if (c.question == hs)
            proxy.insertHotSpotSlide(hs, m_hotSpotImage);
        else
            proxy.insertSlide(c.question, true);
        expected << c.added + " " + wire(c.question->guid());
    }
    // Read without waiting: the insert calls must have run their macros by the time they return.
    const QJsonArray log = scriptLog(m_control);
    expectCleanLog(log);
    QStringList added;
    for (const QJsonValue &entry : log)
        if (entry["macro"] == "AddSlide" || entry["macro"] == "AddHotSpotSlide")
            added << entry["macro"].toString() + " " + entry["parameters"][0].toString() + " " + entry["parameters"][1].toString();
    // Compares macro, slide type and id together and in order, so a slide inserted twice or under
    // a wrong id shows up.
    EXPECT_EQ(added, expected);
    // The slide carries the question's text, the answers one a line, and the image by its path.
    const QJsonArray slidesAdded = entriesOf(log, "AddSlide");
    const QJsonArray hotSpotSlides = entriesOf(log, "AddHotSpotSlide");
    ASSERT_EQ(slidesAdded.size(), 4);
    ASSERT_EQ(hotSpotSlides.size(), 1);
    EXPECT_EQ(slidesAdded[0]["decoded"][2].toString(), text);
    EXPECT_EQ(slidesAdded[0]["decoded"][3].toString(), QStringList(4, "Enter answer text here...").join('\n'));
    EXPECT_EQ(slidesAdded[1]["decoded"][3].toString(), QString());
    EXPECT_EQ(hotSpotSlides[0]["parameters"][5].toString(), m_hotSpotImage);

    // A refresh reads the same questions back: nothing new is filed, nothing reported.
    refreshAndWriteBack(int(cases.size()));
    {
        std::lock_guard lock(m_session->threadLock());
        // As many questions as before the refresh, so the slides were recognised and not filed a
        // second time.
        EXPECT_EQ(m_session->questions().size(), cases.size());
    }
    for (const Case &c : cases)
        EXPECT_EQ(question(c.question->guid()), c.question) << c.added.toStdString();
    EXPECT_FALSE(m_session->unsupportedFeatureHandler()->foundUnsupportedFeatures());

    // The next run, with an empty table, files each kind anew from the slides it wrote.
    m_session->forgetPresentation();
    refreshAndWriteBack(int(cases.size()));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.added.toStdString());
        const auto filed = question(c.question->guid());
        ASSERT_NE(filed, nullptr);
        // Type and text are compared now, because these are new objects and the pointers can no
        // longer agree.
        EXPECT_EQ(filed->type(), c.question->type());
        EXPECT_EQ(filed->text(), text);
    }
    const auto filedChoice = std::dynamic_pointer_cast<OLMultipleChoiceQuestion>(question(mc->guid()));
    ASSERT_NE(filedChoice, nullptr);
    // Four answers with the same text have to stay four.
    EXPECT_EQ(filedChoice->answerCount(), 4);
    EXPECT_FALSE(m_session->unsupportedFeatureHandler()->foundUnsupportedFeatures());
}

// A word cloud whose slide shows its results is not reviewed on participants' devices
// when non-polling slides go to them: the poll closes plainly and then the slide itself
// is sent. Every other case closes with review and sends nothing more.
TEST_F(PowerPointHostedPollTest, AWordCloudShownOnItsSlideClosesWithoutReviewAndSendsTheSlide)
{
    refreshAndWriteBack();
    ASSERT_TRUE(waitFor([&] { return !entriesOf(scriptLog(m_control), "AddChart").isEmpty(); }, 15000));
    // Charts of the refresh are out of the way before the first poll opens on the same slides.
    m_session->waitForSlideUpdates();
    OLClock::setScale(0.2);
    const auto settings = OLSettingsController::sharedInstance()->softwareSettings();
    ASSERT_NE(settings, nullptr);
    std::mutex mutex;
    QStringList heard;
    auto &center = OLNotificationCenter::defaultCenter();
    // Returns the guard, and the observer lasts as long as that. The name is captured by value
    // because the reference to the argument ends with the call.
    const auto listen = [&](const QString &name) {
        return OLObserverGuard(center.addObserver(name, [&, name](const OLNotification &) {
            std::lock_guard lock(mutex);
            heard << name;
        }));
    };
    OLObserverGuard closedGuard = listen(kNotificationPollingClosed);
    OLObserverGuard screenshotGuard = listen(kNotificationSendResultsScreenShot);
    // Hands out a copy made under the mutex, so the comparison does not run while a notification
    // is being added.
    const auto heardSoFar = [&] {
        std::lock_guard lock(mutex);
        return heard;
    };
    // The server's own record of how each poll was closed; it keeps growing over the session.
    const auto closes = [&] { return m_hostedControl.get("polling/state")["sessions"][0]["closes"].toArray(); };

    struct Case {
        const char *what;
        QString guid;
        bool hidden;
        bool sendNonPollingSlides;
        bool reviewed;
    };
    // The first row is the exception. Each of the others changes one condition of it, the setting,
    // the visibility or the kind, and each has to bring the review back.
    const Case cases[] = {
        {"word cloud shown, slides sent", kWC, false, true, false},
        {"word cloud shown, slides not sent", kWC, false, false, true},
        {"word cloud hidden, slides sent", kWC, true, true, true},
        {"short answer, slides sent", kSA, false, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        settings->setSendNonPollingSlides(c.sendNonPollingSlides);
        const auto table = question(c.guid);
        // Remembered because the hidden case changes the table's question, which other rows use as
        // well.
        const OLShowResultsType shown = table->showResults();
        if (c.hidden)
            table->setShowResults(OLShowResultsType::hide);
        {
            // Notifications of the previous case must not count for this one.
            std::lock_guard lock(mutex);
            heard.clear();
        }
        // The list is never cleared, so only the growth by one entry is compared.
        const qsizetype closedBefore = closes().size();
        ASSERT_TRUE(openPoll(c.guid));
        ASSERT_TRUE(waitFor([&] { return !m_hostedControl.get("polling/state")["sessions"][0]["question"].isNull(); }, 10000));
        m_hostedControl.post("polling/simulate", QJsonObject{{"kind", "text"},
                                                             {"texts", QJsonArray{"sun", "moon", "sun"}},
                                                             {"devices", 3},
                                                             {"devicePrefix", QString::fromLatin1(c.what).left(12) + "-"}});
        ASSERT_TRUE(waitFor([&] { return m_session->responseCountForCurrentlyPolledQuestion() == 3; }, 15000));
        m_session->closePolling();
        // Order matters: the slide may be sent only after the poll has been closed.
        const QStringList expected = c.reviewed ? QStringList{kNotificationPollingClosed}
                                                : QStringList{kNotificationPollingClosed, kNotificationSendResultsScreenShot};
        // Accepts more notifications than expected, so that an extra one is reported by the exact
        // comparison below and does not end in a timeout.
        ASSERT_TRUE(waitFor([&] { return !m_session->polling() && heardSoFar().size() >= expected.size(); }, 15000));
        m_session->waitForSlideUpdates();
        // Gives an unwanted screenshot request time to arrive in the cases that must not send one.
        spinFor(100);
        EXPECT_EQ(heardSoFar(), expected);
        const QJsonArray after = closes();
        ASSERT_EQ(after.size(), closedBefore + 1);
        EXPECT_EQ(after.last()["kind"].toString(), c.reviewed ? "review" : "pollingClosed");
        // Puts the visibility back for the rows that follow.
        table->setShowResults(shown);
    }
}

// 25 participants give 25 different short answers: the closed poll offers paging and the
// Redoziv's paging view walks the slide through five pages of six, the last holding the
// 25th answer alone.
TEST_F(PowerPointHostedPollTest, TwentyFiveShortAnswersPageOnTheirSlideAfterTheClose)
{
    refreshAndWriteBack();
    m_session->waitForSlideUpdates();
    // What the slide holds when paging is offered: the close's first page already (a page
    // asked for before it would be overwritten by it).
    std::atomic<bool> offered{false};
    QJsonObject tableWhenOffered;
    OLObserverGuard guard(OLNotificationCenter::defaultCenter().addObserver(kNotificationShowResultNavigation, [&](const OLNotification &) {
        // Read inside the notification, so it is the slide's content at the moment of the offer.
        // The table is stored before the flag is set, and the test reads it only after it has seen
        // the flag.
        tableWhenOffered = slideState(m_control, kSA)["table"].toObject();
        offered = true;
    }));
    ASSERT_TRUE(openPoll(kSA));
    const auto session = [&] { return m_hostedControl.get("polling/state")["sessions"][0]; };
    ASSERT_TRUE(waitFor([&] { return !session()["question"].isNull(); }, 10000));
    const QString sessionId = session()["id"].toString();
    for (int i = 1; i <= 25; ++i) {
        // Padded to two digits, "answer 01" to "answer 25", so that alphabetical order is also
        // numerical order.
        const QString answer = QStringLiteral("answer %1").arg(i, 2, 10, QLatin1Char('0'));
        // An empty reply would mean that the server did not take the answer, and the count of 25
        // could then never be reached.
        ASSERT_FALSE(m_hostedControl
                         .post("polling/respond", {{"sessionId", sessionId},
                                                   {"deviceId", QStringLiteral("device-%1").arg(i)},
                                                   {"responses", QJsonArray{answer}}})
                         .isEmpty());
    }
    ASSERT_TRUE(waitFor([&] { return m_session->responseCountForCurrentlyPolledQuestion() == 25; }, 15000));
    m_session->closePolling();
    ASSERT_TRUE(waitFor([&] { return !m_session->polling() && offered.load(); }, 15000));
    m_session->waitForSlideUpdates();
    EXPECT_EQ(slideState(m_control, kSA)["resultsIndex"].toInt(), 0);
    // Nothing may have rewritten the table between the offer and the last update.
    EXPECT_EQ(tableWhenOffered, slideState(m_control, kSA)["table"].toObject());
    EXPECT_EQ(tableWhenOffered["ranks"].toVariant().toStringList(), (QStringList{"1", "2", "3", "4", "5", "6"}));

    // The slide show is on the short-answer slide (the third).
    ASSERT_TRUE(m_control.post("deck", {{"currentSlide", 3}})["ok"].toBool());
    OLResultNavigationViewController navigation(m_session);
    QWidget *view = navigation.view();
    // Finished means that no page request is outstanding and the label is on show; either one
    // alone could be seen in the middle of a page change.
    const auto idle = [&] { return !navigation.requestOutstanding() && !navigation.countLabel()->isHidden(); };
    view->show();
    ASSERT_TRUE(waitFor(idle, 15000));
    // Six to a page: 25 answers fill four pages and leave one for a fifth.
    EXPECT_EQ(navigation.countLabel()->text(), "1 of 5");
    for (int page = 2; page <= 5; ++page) {
        // Cleared for each page, so the single chart expected below belongs to this click.
        m_control.send("POST", "log/clear");
        navigation.nextButton()->click();
        ASSERT_TRUE(waitFor(idle, 15000));
        EXPECT_EQ(navigation.countLabel()->text(), QStringLiteral("%1 of 5").arg(page));
        const QJsonArray log = scriptLog(m_control);
        expectCleanLog(log);
        EXPECT_EQ(entriesOf(log, "AddChart").size(), 1);
    }
    const QJsonObject slide = slideState(m_control, kSA);
    // The index counts from 0, so the fifth page is 4.
    EXPECT_EQ(slide["resultsIndex"].toInt(), 4);
    EXPECT_EQ(slide["table"]["ranks"].toVariant().toStringList(), QStringList{"25"});
    EXPECT_EQ(slide["table"]["answers"].toVariant().toStringList(), QStringList{"ANSWER 25"}) << "short answers are tallied in capitals";
    const QJsonObject lastChart = entriesOf(scriptLog(m_control), "AddChart").first().toObject();
    // The parameter is a file path, and loading it shows that the picture is still there and
    // readable after the macro has run.
    const QImage chart(lastChart["parameters"][2].toString());
    EXPECT_FALSE(chart.isNull()) << "the last page's chart decodes";
}

} // namespace
