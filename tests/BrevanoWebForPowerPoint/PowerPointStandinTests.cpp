// The add-in macros and plain scripts run through the real runner, the osascript
// stand-in and the PowerPoint stand-in, with the answers coming back over each relay.

#include "PowerPointStandinSupport.h"

#include "AddInMessageTestSupport.h"
#include "DataObjects/Polling/OLPresentationInfoWrapper.h"
#include "DataObjects/Polling/OLSlideInfo.h"
#include "PowerPointSetup/OLAddInMacro.h"
#include "PowerPointSetup/OLPowerPointMessenger.h"
#include "PowerPointSetup/OLPowerPointProxy.h"

#include "BVDataObjects/DataObjects/Answers/OLAnswer.h"
#include "BVDataObjects/DataObjects/QuestionLists/OLQuestionList.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/Extensions/OLString.h"
#include "BVPowerPoint/PowerPoint/OLPowerPointUtility.h"
#include "BVPowerPoint/PowerPoint/OLPowerPointVersionsContainer.h"
#include "platform/OLAppleScript.h"
#include "platform/OLClock.h"
#include "platform/OLConfiguration.h"
#include "support/RecordingLogger.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QProcess>
#include <QUuid>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// The same two question IDs in the forms both sides use: hyphenated lower case as question objects
// hold them, and 32 upper-case digits without hyphens as messages carry them. Each pair must stay
// in step: sent messages are compared with the kWire form, and the messenger's decoded
// notifications with the kGuid form.
const QString kGuid1 = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
const QString kGuid2 = QStringLiteral("7c9e6679-7425-40de-944b-e07fc1f90ae7");
const QString kWire1 = QStringLiteral("0F8FAD5BD9CB469FA16570867728950E");
const QString kWire2 = QStringLiteral("7C9E6679742540DE944BE07FC1F90AE7");
// Separates the fields of a message payload, so "RefreshTaskPane" and slide "2" travel as
// RefreshTaskPane|*#*|2. The selected slides' IDs are joined with it too.
const QString kSep = QStringLiteral("|*#*|");

// Builds a multiple-choice question with two fixed answers, so that tests differ only in ID and
// text. The ID decides which slide of the deck a macro works on: kGuid1 and kGuid2 name slides of
// twoSlideDeck(), while another ID is used for slides that are added.
std::shared_ptr<OLMultipleChoiceQuestion> question(const QString &guid, const QString &text)
{
    auto q = std::make_shared<OLMultipleChoiceQuestion>();
    q->setGuid(guid);
    q->setText(text);
    q->addAnswer(std::make_shared<OLAnswer>(QStringLiteral("Yes")));
    // The quotes in this answer make each macro that carries the answers pass through the quoting
    // as well.
    q->addAnswer(std::make_shared<OLAnswer>(QStringLiteral("No \"really\"")));
    return q;
}

// The deck has three slides, of which only the first two carry a question. Slide numbers start at
// 1, so the current slide 2 is the one with kGuid2 and results index 3. The expected payloads
// below are worked out from these values: the third slide shows what happens without a question,
// and the selection lists both question slides in deck order.
QJsonObject twoSlideDeck()
{
    return {{QStringLiteral("slides"), QJsonArray{QJsonObject{{QStringLiteral("guid"), kGuid1},
                                                              {QStringLiteral("type"), QStringLiteral("MultiChoiceSlide")},
                                                              {QStringLiteral("title"), QStringLiteral("First")},
                                                              {QStringLiteral("questionText"), QStringLiteral("Is it \"on\"?")}},
                                                  QJsonObject{{QStringLiteral("guid"), kGuid2},
                                                              {QStringLiteral("type"), QStringLiteral("MultiChoiceSlide")},
                                                              {QStringLiteral("resultsIndex"), 3}},
                                                  QJsonObject{{QStringLiteral("title"), QStringLiteral("No question here")}}}},
            {QStringLiteral("selection"), QJsonArray{kGuid1, kGuid2}},
            {QStringLiteral("currentSlide"), 2}};
}

// Shared ground for tests that talk to a separate PowerPoint process and catch its answers in a
// listener of their own, not in the application's messenger. Configuration, logger and the proxy
// outlive a single test, so SetUp() and TearDown() put back what a test may change in them.
class PowerPointLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An earlier test's add-in set-up leaves its PowerPoint monitor: a PowerPoint this
        // test starts would count as a restart and be set up afresh behind the test's back.
        // (Only the proxy's state: the messenger, made here, would take the message port's
        // name back from this test's listener.)
        OLPowerPointProxy::sharedProxy()->resetLinkState();
        // The recording logger is new for each test, so assertions on log lines see only what was
        // logged from here on.
        OLLogger::setSharedLogger(m_logger);
        // Read before usePowerPointBundle() points discovery elsewhere; read afterwards, the value
        // could be this test's own setting, and TearDown() would have nothing earlier to put back.
        m_bundlePaths = OLConfiguration::value(OLPowerPointVersionsContainer::kPowerPointBundlePathsKey);
        usePowerPointBundle();
    }
    // Runs while the members still exist, so m_powerPoint is not destroyed yet. It ends the
    // processes the registration launched, which m_powerPoint does not own, and then restores the
    // configuration. An invalid saved value means that the key was not set before, so it is
    // removed and not stored as an empty setting.
    void TearDown() override
    {
        // The registration may start PowerPoint itself: gone before the next test.
        EXPECT_GE(endLaunchedPowerPoints(), 0) << "a PowerPoint the registration started did not end";
        // A PowerPoint path with a line feed left behind would refuse every later test's macros.
        if (m_bundlePaths.isValid())
            OLConfiguration::set(OLPowerPointVersionsContainer::kPowerPointBundlePathsKey, m_bundlePaths);
        else
            OLConfiguration::unset(OLPowerPointVersionsContainer::kPowerPointBundlePathsKey);
        // A new utility object replaces the shared one, so that what the old one holds about this
        // test's bundle is not carried into the next test.
        OLPowerPointUtility::setSharedUtility(std::make_shared<OLPowerPointUtility>());
    }

    // PowerPoint with the two-slide deck, told to answer over the given channel.
    void startWithDeck(bool useSocket)
    {
        // The order matters: the process must run before a control can be made from it, the deck
        // must be there before macros work on slides, and the channel must be set before a macro
        // asks for an answer. The function returns void because GoogleTest's ASSERT macros leave
        // it with a plain return.
        m_powerPoint = startPowerPoint();
        ASSERT_TRUE(m_powerPoint->isRunning()) << m_powerPoint->output().toStdString();
        m_control = StandinControl(*m_powerPoint);
        ASSERT_TRUE(m_listener.isListening());
        ASSERT_TRUE(m_control.post(QStringLiteral("deck"), twoSlideDeck()).value(QStringLiteral("ok")).toBool());
        auto &proxy = *OLPowerPointProxy::sharedProxy();
        // The listener's TCP port is passed for the relay channel too; useSocket alone makes the
        // choice. This macro and the next one are entries in the script log as well, so a test
        // that reads the log by position clears it first or counts from the end.
        ASSERT_TRUE(proxy.runMacro(OLAddInMacro::setUseSocket(useSocket, m_listener.tcpPort())));
        ASSERT_TRUE(proxy.runMacro(OLAddInMacro::setPaths(QStringLiteral(BV_SLIDEWIRE_PATH), testRoot() + "/HotSpotImages")));
    }

    std::shared_ptr<RecordingLogger> m_logger = std::make_shared<RecordingLogger>();
    QVariant m_bundlePaths;
    // Made with the fixture object, hence already listening when SetUp() runs. Members are
    // destroyed in reverse order, so the PowerPoint process object below goes before the listener
    // its add-in answers to.
    AddInMessageListener m_listener;
    std::unique_ptr<StandinProcess> m_powerPoint;
    StandinControl m_control;
};

// The parameter picks the channel: false sends answers through the slidewire command line, true
// through OLSharedLib over TCP.
class PowerPointChannelTest : public PowerPointLinkTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PowerPointChannelTest, CurrentSlideInfoIsAnsweredWithSlideInfoThenTheSelection)
{
    const bool useSocket = GetParam();
    startWithDeck(useSocket);
    OLPowerPointProxy::sharedProxy()->getCurrentSlideInfo(QStringLiteral("RefreshTaskPane"));
    // One call to getCurrentSlideInfo() brings two messages, the slide information and the
    // selection, so both are awaited before the list is compared.
    ASSERT_TRUE(m_listener.waitForMessages(2)) << QJsonDocument(sentMessages(m_control)).toJson().toStdString();
    // Worked from the deck: message 1 carries the caller's action, slide 2, that slide's ID in
    // wire form, its type and its results index 3. Message 7 carries the two selected IDs. The
    // list comparison also fixes their order.
    EXPECT_EQ(m_listener.messages(),
              (QList<AddInMessage>{{1, QStringList{"RefreshTaskPane", "2", kWire2, "MultiChoiceSlide", "3"}.join(kSep)},
                                   {7, kWire1 + kSep + kWire2}}));

    // Quotes travel as they are over TCP and as "&quot;" through the relay's command line.
    m_listener.clear();
    OLPowerPointProxy::sharedProxy()->getPresentationInfo(QStringLiteral("a\"b"));
    ASSERT_TRUE(m_listener.waitForMessages(1));
    // value(0) yields a default message when the list is empty, where an index out of range would
    // not be allowed.
    const AddInMessage info = m_listener.messages().value(0);
    EXPECT_EQ(info.messageID, 8);
    EXPECT_TRUE(info.payload.startsWith(useSocket ? QStringLiteral("a\"b|*#*|") : QStringLiteral("a&quot;b|*#*|")))
        << info.payload.toStdString();
    // Tells the two runs apart at the sending side: the last message must have left over the
    // channel under test, so a silent fallback to the other one would fail here.
    const QJsonArray sent = sentMessages(m_control);
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.last()[QStringLiteral("channel")].toString(), useSocket ? QStringLiteral("socket") : QStringLiteral("relay"));
}

// Names the two runs after the relay in use, so a failure shows its channel: false becomes
// "Slidewire" and true "OLSharedLib". GoogleTest needs these names to be unique and free of blanks
// and punctuation.
INSTANTIATE_TEST_SUITE_P(BothRelays, PowerPointChannelTest, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "OLSharedLib" : "Slidewire"; });

// The same exchange into the application's own messenger, which PowerPoint reaches through
// slidewire on the message port or through OLSharedLib on the socket server.
class MessengerRelayTest : public ::testing::TestWithParam<bool> {
protected:
    // The messenger is shared by the whole process, and an earlier test's listener may have taken
    // over its message port. The port is therefore restored before each test, or the relay's
    // answers would not reach the messenger.
    void SetUp() override
    {
        OLLogger::setSharedLogger(m_logger);
        usePowerPointBundle();
        restoreMessengerPort();
    }
    // The shared messenger outlives the test, so the server that the test started has to be
    // stopped here.
    void TearDown() override { OLPowerPointMessenger::sharedMessenger()->socketServer()->stopServer(); }

    std::shared_ptr<RecordingLogger> m_logger = std::make_shared<RecordingLogger>();
};

TEST_P(MessengerRelayTest, TheAddInsAnswersBecomeDecodedNotifications)
{
    const bool useSocket = GetParam();
    const auto messenger = OLPowerPointMessenger::sharedMessenger();
    ASSERT_TRUE(messenger->messagePort());
    // Port 0 leaves the choice to the system, which avoids clashes with ports in use. The real
    // port is read back with listeningPort() and handed to PowerPoint below, so the server must be
    // started before the setUseSocket macro runs.
    ASSERT_TRUE(messenger->socketServer()->startServer(0));
    auto powerPoint = startPowerPoint();
    ASSERT_TRUE(powerPoint->isRunning()) << powerPoint->output().toStdString();
    const StandinControl control(*powerPoint);
    ASSERT_TRUE(control.post(QStringLiteral("deck"), twoSlideDeck()).value(QStringLiteral("ok")).toBool());
    auto &proxy = *OLPowerPointProxy::sharedProxy();
    ASSERT_TRUE(proxy.runMacro(OLAddInMacro::setUseSocket(useSocket, messenger->socketServer()->listeningPort())));
    ASSERT_TRUE(proxy.runMacro(OLAddInMacro::setPaths(QStringLiteral(BV_SLIDEWIRE_PATH), testRoot() + "/HotSpotImages")));

    // Created after the set-up macros and before the request, so that it records what this request
    // causes.
    NotificationRecorder recorder;
    proxy.getCurrentSlideInfo(QStringLiteral("RefreshTaskPane"));
    // Other observers of this process (a session, a window an earlier test made) may post
    // on their own as these arrive: the two awaited are looked for by name.
    ASSERT_TRUE(waitFor(
        [&] {
            const QStringList names = recorder.names();
            return names.contains(kNotificationSlideInfo) && names.contains(kNotificationSelectedSlides);
        },
        10000))
        << QJsonDocument(sentMessages(control)).toJson().toStdString() << recorder.names().join(' ').toStdString();
    // Over TCP each message has a connection of its own, so they may be handled in either order.
    std::optional<OLSlideInfo> info;
    std::optional<QStringList> selection;
    // The pointer form of any_cast gives null for another type instead of throwing, so the loop
    // can pass over unrelated notifications. The name is checked as well, since a QStringList or
    // QString may be posted under other names. When several match, the last one stays.
    for (const auto &posted : recorder.posted()) {
        if (const auto *i = std::any_cast<OLSlideInfo>(&posted.object); i && posted.name == kNotificationSlideInfo)
            info = *i;
        if (const auto *g = std::any_cast<QStringList>(&posted.object); g && posted.name == kNotificationSelectedSlides)
            selection = *g;
    }
    // The decoded form differs from the wire: kWire2 has become the hyphenated kGuid2, the text
    // "MultiChoiceSlide" an enumeration value and the text "3" a number.
    EXPECT_EQ(info, (OLSlideInfo{"RefreshTaskPane", "2", kGuid2, OLSlideType::multipleChoice, 3}));
    EXPECT_EQ(selection, (QStringList{kGuid1, kGuid2}));
    // The proxy keeps what it was told.
    EXPECT_EQ(proxy.currentSlideInfo(), info);

    // A quote in the action arrives as a quote on both channels; the refresh it starts
    // echoes it at its end. Over TCP that end can be recorded first: the proxy, observing
    // before the recorder, asks for the refresh while the information is being posted.
    recorder.clear();
    proxy.getPresentationInfo(QStringLiteral("a\"b"));
    ASSERT_TRUE(waitFor(
        [&] {
            const QStringList names = recorder.names();
            return names.contains(kNotificationRefreshFinished) && names.contains(kNotificationPresentationInfo);
        },
        10000))
        << recorder.names().join(' ').toStdString();
    // Both stay empty until a matching notification is found. An empty optional is unequal to any
    // text, so a missing notification fails the comparisons below.
    std::optional<QString> action, echoed;
    for (const auto &posted : recorder.posted()) {
        if (const auto *w = std::any_cast<OLPresentationInfoWrapper>(&posted.object))
            action = w->action;
        if (const auto *e = std::any_cast<QString>(&posted.object); e && posted.name == kNotificationRefreshFinished)
            echoed = *e;
    }
    // On the relay the action travelled as a&quot;b, as the channel test shows, so equality here
    // proves that the messenger turned it back into a quote. Over TCP it must arrive unchanged.
    EXPECT_EQ(action, QStringLiteral("a\"b"));
    EXPECT_EQ(echoed, QStringLiteral("a\"b"));
    EXPECT_EQ(sentMessages(control).last()[QStringLiteral("channel")].toString(),
              useSocket ? QStringLiteral("socket") : QStringLiteral("relay"));
    EXPECT_TRUE(m_logger->texts().filter(QStringLiteral("OLPowerPointMessenger")).isEmpty())
        << m_logger->texts().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(BothRelays, MessengerRelayTest, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "OLSharedLib" : "Slidewire"; });

// Runs the macros in one list against one PowerPoint and then compares its script log entry by
// entry. The order of the list is part of the test: later checks use positions in the log, and the
// last macros decide the final state.
TEST_F(PowerPointLinkTest, EveryMacroReachesPowerPointAsItWasWritten)
{
    startWithDeck(true);
    // An accented letter, quotes and a backslash are the characters that the script's quoting and
    // the text encoding could alter on the way.
    const auto q1 = question(kGuid1, QStringLiteral("Ça \"marche\" \\ ?"));
    const auto q2 = question(kGuid2, QStringLiteral("Second"));
    const QString chart = testRoot() + QStringLiteral("/a \"chart\".png");
    ASSERT_TRUE(writePng(chart));
    // Drops the two macros that startWithDeck() ran. Without this each entry would sit two places
    // later, and log[i] would no longer belong to macros[i].
    ASSERT_TRUE(m_control.send("POST", QStringLiteral("log/clear")).ok());

    const QList<OLAddInMacro> macros{
        OLAddInMacro::addSlide(question(QStringLiteral("11111111-2222-3333-4444-555555555555"), QStringLiteral("New"))),
        OLAddInMacro::addHotSpotSlide(question(QStringLiteral("21111111-2222-3333-4444-555555555555"), QStringLiteral("Spot")),
                                      chart),
        OLAddInMacro::addTables(*q1),
        OLAddInMacro::addChart(*q1, chart, true),
        OLAddInMacro::addResponsesOnly(*q1, QStringLiteral("50%\n50%")),
        OLAddInMacro::reAlignHorizontalChartForSlide(*q1),
        OLAddInMacro::addWordCloudImageToSlidesWithGUID(*q1, chart),
        OLAddInMacro::addHotSpotPlotImage(*q1, chart),
        OLAddInMacro::updateSlideTable(*q1, {QStringLiteral("1")}, {QStringLiteral("a\"b")}, {}, {}),
        OLAddInMacro::clearCurrentSlideTable(),
        OLAddInMacro::insertResultSlide(*q1),
        OLAddInMacro::updateResultSlideChart(kGuid1, OLResultsChartType::pie, chart, *q1),
        OLAddInMacro::updateQuestionXML(q1),
        OLAddInMacro::updateChartType(*q1),
        OLAddInMacro::updateShapeVisibility(*q1, false, false, false, false),
        OLAddInMacro::addCorrectAnswerIndicatorToSlide(*q1, QStringLiteral("1"), QStringLiteral("01")),
        OLAddInMacro::removeCorrectAnswerIndicatorFromSlide(*q1),
        OLAddInMacro::addCountdownTimer(*q1),
        OLAddInMacro::removeCountdownTimer(*q1),
        OLAddInMacro::setCountdownTime(-1),
        OLAddInMacro::updateResultsIndex(*q2, 4),
        OLAddInMacro::advanceSlide(true, false),
        OLAddInMacro::goToSlide(1),
        OLAddInMacro::sendCurrentSlideInfo(QStringLiteral("RefreshTaskPane")),
        OLAddInMacro::sendSelectedSlides(),
        OLAddInMacro::getPresentationInfo(QStringLiteral("OLToolbarRefresh")),
        OLAddInMacro::refreshSlides(QStringLiteral("OLToolbarRefresh")),
        OLAddInMacro::sendThemeColors(QStringLiteral("Initialize")),
        OLAddInMacro::convertPCSlides(),
        OLAddInMacro::sendBetaAddInSlideData(),
        OLAddInMacro::slideShowStarted(),
        OLAddInMacro::showHidePresentation(),
        OLAddInMacro::resetAnimationTimelineForCurrentSlide(),
        OLAddInMacro::addHotSpotAreaToSlide(*q1),
        OLAddInMacro::clearHotSpotAreasFromSlide(*q1),
        OLAddInMacro::setUseSocket(true, m_listener.tcpPort()),
        OLAddInMacro::setPaths(QStringLiteral("/R/slidewire.1.0.0"), QStringLiteral("/H \\ \"x\"")),
        OLAddInMacro::setShapeDescriptionText({"Answer Text", "Correct Answer Indicator", "Countdown Timer", "Question Text",
                                               "Results Chart", "Previous Responses", "Next Responses", "Rank", "Responses"}),
        OLAddInMacro::setPresentationInfo(QStringLiteral("1.0.0"), QStringLiteral("Brevano web for PowerPoint")),
        OLAddInMacro::deleteResultSlides({kGuid1}),
    };
    for (const OLAddInMacro &macro : macros)
        EXPECT_TRUE(OLPowerPointProxy::sharedProxy()->runMacro(macro)) << macro.name.toStdString();

    const QJsonArray log = scriptLog(m_control);
    // Must end the test on a mismatch, because the loop and the checks after it read the log by
    // position.
    ASSERT_EQ(log.size(), macros.size());
    for (qsizetype i = 0; i < macros.size(); ++i) {
        const QJsonObject entry = log[i].toObject();
        EXPECT_EQ(entry[QStringLiteral("macro")].toString(), macros[i].name);
        EXPECT_EQ(entry[QStringLiteral("parameters")].toVariant().toStringList(), macros[i].parameters)
            << macros[i].name.toStdString();
        // Arriving unchanged is not enough: an "error" entry means that PowerPoint took the call
        // but could not carry it out.
        EXPECT_FALSE(entry.contains(QStringLiteral("error"))) << QJsonDocument(entry).toJson().toStdString();
    }
    // The encoded texts decode to what the question holds; pictures were read as PNGs.
    EXPECT_EQ(log[10][QStringLiteral("decoded")][1].toString(), q1->text());
    EXPECT_EQ(log[3][QStringLiteral("picture")][QStringLiteral("width")].toInt(), 40);

    const QJsonObject state = m_control.get(QStringLiteral("state"));
    // The later setPaths macro has replaced the folder given in startWithDeck(), and its backslash
    // and quotes have survived the quoting.
    EXPECT_EQ(state[QStringLiteral("hotSpotImagesPath")].toString(), QStringLiteral("/H \\ \"x\""));
    EXPECT_EQ(state[QStringLiteral("shapeLabels")][8].toString(), QStringLiteral("Responses"));
    EXPECT_EQ(state[QStringLiteral("productInfo")].toArray(), (QJsonArray{"8", "1.0.0", "Brevano web for PowerPoint"}));
    // insertResultSlide added a result slide for q1, and deleteResultSlides at the end of the list
    // removed it again.
    EXPECT_TRUE(state[QStringLiteral("resultSlides")].toArray().isEmpty());
    // The deck's three slides and the two added by addSlide and addHotSpotSlide.
    EXPECT_EQ(state[QStringLiteral("slides")].toArray().size(), 5);
}

// Changes a slide through the proxy, then asks for a refresh and reads the changes back from the
// messages. This shows that PowerPoint stored the macros' data and did not merely accept the
// calls.
TEST_F(PowerPointLinkTest, ARefreshReturnsWhatTheMutatingMacrosStored)
{
    startWithDeck(true);
    auto &proxy = *OLPowerPointProxy::sharedProxy();
    const auto q1 = question(kGuid1, QStringLiteral("Changed"));
    q1->setCorrect(1, true);
    proxy.updateQuestionData(q1);
    proxy.updateResultsIndex(q1, 2);
    proxy.goToSlide(1);
    // Whatever the changes above may have sent is dropped, so the positions in the list below
    // count from the refresh.
    m_listener.clear();

    proxy.refreshSlides(QStringLiteral("OLToolbarRefresh"));
    proxy.getCurrentSlideInfo(QStringLiteral("RefreshTaskPane"));
    // Five messages are due: slide data for each of the two question slides, the end of the
    // refresh, then the slide information and the selection from getCurrentSlideInfo().
    ASSERT_TRUE(m_listener.waitForMessages(5));
    const auto messages = m_listener.messages();
    ASSERT_EQ(messages.size(), 5);
    // One slide data per question slide, then the action; the slide without a question sends none.
    EXPECT_EQ(messages[0].messageID, 2);
    EXPECT_EQ(messages[1].messageID, 2);
    EXPECT_EQ(messages[2], (AddInMessage{3, QStringLiteral("OLToolbarRefresh")}));
    const QStringList first = messages[0].payload.split(kSep);
    // Checked first because the fields are read by position: 1 is the slide's ID, 2 the encoded
    // question text on the slide and 4 the encoded question list as XML.
    ASSERT_EQ(first.size(), 22);
    EXPECT_EQ(first[1], kWire1);
    const auto stored = OLXMLObject::fromXmlString<OLQuestionList>(OLString::powerPointDecodedString(first[4]));
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->questions().size(), 1);
    // The stored ID is brought to the wire form before comparing, so the check does not depend on
    // how the XML writes its hyphens and letter case.
    EXPECT_EQ(OLString::unhyphenatedUUIDRepresentation(stored->questions()[0]->guid()), kWire1);
    EXPECT_EQ(stored->questions()[0]->text(), QStringLiteral("Changed"));
    // updateQuestionData() changed the stored question to "Changed", yet the slide's own text
    // field still has the deck's wording. The two are kept apart, and a refresh reports both.
    EXPECT_EQ(OLString::powerPointDecodedString(first[2]), QStringLiteral("Is it \"on\"?"));
    // Slide 1 comes from goToSlide(1) and results index 2 from updateResultsIndex(). Before these
    // calls the same request would have named slide 2 and index 3.
    EXPECT_EQ(messages[3], (AddInMessage{1, QStringList{"RefreshTaskPane", "1", kWire1, "MultiChoiceSlide", "2"}.join(kSep)}));
}

TEST_F(PowerPointLinkTest, PowerPointsOwnMessagesComeInTheirOrder)
{
    startWithDeck(true);
    // This second deck call names only the beta and result slides. The slides and the selection
    // set by startWithDeck() stay, as the IDs in the report further down show.
    ASSERT_TRUE(
        m_control
            .post(QStringLiteral("deck"),
                  {{QStringLiteral("betaSlides"), QJsonArray{QJsonObject{{QStringLiteral("guid"), QStringLiteral("beta-1")},
                                                                         {QStringLiteral("questionText"), QStringLiteral("Old")},
                                                                         {QStringLiteral("answerText"), QStringLiteral("a\nb")},
                                                                         {QStringLiteral("pollingType"), QStringLiteral("MC")},
                                                                         {QStringLiteral("chartType"), QStringLiteral("BAR")}}}},
                   {QStringLiteral("resultSlides"),
                    QJsonArray{QJsonObject{{QStringLiteral("guid"), kGuid1}, {QStringLiteral("chartType"), 3}}}}})
            .value(QStringLiteral("ok"))
            .toBool());
    // Each route makes PowerPoint act as if its user had done something, with no macro call from
    // the application. They are posted one after the other because the test compares the order of
    // the resulting messages.
    for (const char *route : {"events", "show/start", "show/next", "show/end", "result-slides/report"})
        ASSERT_TRUE(m_control.post(QString::fromLatin1(route), {{QStringLiteral("supported"), true}})
                        .value(QStringLiteral("ok"))
                        .toBool())
            << route;
    ASSERT_TRUE(m_control.post(QStringLiteral("send"), {{QStringLiteral("id"), 21}, {QStringLiteral("payload"), QString()}})
                    .value(QStringLiteral("ok"))
                    .toBool());
    // These two go through macros, after the routes, so their answers end the list: 4 for the
    // theme colours, then 11 and 12 for the conversion.
    OLPowerPointProxy::sharedProxy()->requestThemeColors(QStringLiteral("Initialize"));
    OLPowerPointProxy::sharedProxy()->startBWABetaConversion();
    ASSERT_TRUE(m_listener.waitForMessages(10));
    QList<qint64> ids;
    for (const AddInMessage &message : m_listener.messages())
        ids << message.messageID;
    // The numbers are compared in order of arrival, not as a set. The positions used below, such
    // as messages[3] and messages[8], rest on this list.
    EXPECT_EQ(ids, (QList<qint64>{15, 16, 19, 1, 5, 14, 21, 4, 11, 12}));
    const auto messages = m_listener.messages();
    // The show advanced from the deck's slide 2 to slide 3, which has no question. Its ID and type
    // are therefore empty and its results index is 0.
    EXPECT_EQ(messages[3].payload, QStringList({"PowerPointEvent", "3", "", "", "0"}).join(kSep));
    // The first part lists the result slides, here one with chart type 3 after the inner separator
    // |*.*|. The second part lists the question slides' IDs, each closed by a bar, the last one
    // included.
    EXPECT_EQ(messages[5].payload, kWire1 + QStringLiteral("|*.*|3|*#*|") + kWire1 + '|' + kWire2 + '|');
    EXPECT_EQ(messages[7].payload.split(kSep).size(), 12);
    EXPECT_TRUE(messages[7].payload.startsWith(QStringLiteral("Initialize|*#*|")));
    const QStringList beta = messages[8].payload.split(kSep);
    ASSERT_EQ(beta.size(), 7);
    EXPECT_EQ(beta[0], QStringLiteral("beta-1"));
    // The deck gave the answers as "a", a line feed and "b"; they come back with a carriage return
    // between them. Code that splits these answers must expect that character.
    EXPECT_EQ(OLString::powerPointDecodedString(beta[4]), QStringLiteral("a\rb"));
}

// Follows the bounds through a whole show: none before it, the given ones while it runs and none
// after it. An empty rectangle is how the proxy reports that there is no slide-show window.
TEST_F(PowerPointLinkTest, PresentationBoundsAreReadBackWhileAShowRuns)
{
    startWithDeck(true);
    auto &proxy = *OLPowerPointProxy::sharedProxy();
    EXPECT_EQ(proxy.getPresentationBounds(), QRectF()); // no slide-show window

    ASSERT_TRUE(m_control.post(QStringLiteral("deck"), {{QStringLiteral("slideShowBounds"), QJsonArray{10, 20, 1280, 720}}})
                    .value(QStringLiteral("ok"))
                    .toBool());
    EXPECT_TRUE(proxy.runSlideShowScript(false));
    QJsonObject state = m_control.get(QStringLiteral("state"));
    EXPECT_TRUE(state[QStringLiteral("slideShowRunning")].toBool());
    EXPECT_FALSE(state[QStringLiteral("presenterView")].toBool());
    // The four numbers are read as left, top, width and height. Were the last two taken as right
    // and bottom edges, the size would come out as 1270 by 700.
    EXPECT_EQ(proxy.getPresentationBounds(), QRectF(10, 20, 1280, 720));

    EXPECT_TRUE(proxy.setPresentationWindowBounds(QRectF(0, 25, 1000, 800)));
    EXPECT_TRUE(proxy.activatePowerPoint());
    EXPECT_TRUE(proxy.selectLastDocumentWindow());
    state = m_control.get(QStringLiteral("state"));
    EXPECT_EQ(state[QStringLiteral("documentWindowBounds")].toArray(), (QJsonArray{0, 25, 1000, 800}));
    // The count covers the whole test, including what the show's script did, so a further call
    // that activates PowerPoint changes this number.
    EXPECT_EQ(state[QStringLiteral("activations")].toInt(), 2);

    ASSERT_TRUE(m_control.send("POST", QStringLiteral("show/end")).ok());
    EXPECT_EQ(proxy.getPresentationBounds(), QRectF());
}

// Eight threads call the one shared proxy at the same time. Each uses an action of its own, so a
// lost, doubled or mixed-up call shows in the sorted list of answers.
TEST_F(PowerPointLinkTest, MacroCallsFromSeveralThreadsAllRunAndAreAnswered)
{
    startWithDeck(true);
    constexpr int kThreads = 8;
    std::atomic<int> succeeded{0};
    std::vector<std::thread> callers;
    // The number is captured by value since the loop goes on changing it while the threads start.
    // The counter is shared by reference and therefore atomic.
    for (int i = 0; i < kThreads; ++i)
        callers.emplace_back([&, i] {
            if (OLPowerPointProxy::sharedProxy()->runMacro(OLAddInMacro::sendCurrentSlideInfo(QStringLiteral("caller%1").arg(i))))
                ++succeeded;
        });
    // Waits with a limit of 20 seconds, which join() does not have. The outcome is only checked
    // after the joins: leaving the test with a joinable std::thread would terminate the process.
    const bool finished = waitFor([&] { return succeeded.load() == kThreads; }, 20000);
    for (std::thread &caller : callers)
        caller.join();
    ASSERT_TRUE(finished);
    // The macro is run directly, so one slide information per thread is due; the selection that
    // getCurrentSlideInfo() adds is not asked for.
    ASSERT_TRUE(m_listener.waitForMessages(kThreads));
    QStringList actions;
    for (const AddInMessage &message : m_listener.messages())
        actions << message.payload.section(kSep, 0, 0);
    // The threads finish in no fixed order, so only the set of actions is compared.
    actions.sort();
    EXPECT_EQ(actions, (QStringList{"caller0", "caller1", "caller2", "caller3", "caller4", "caller5", "caller6", "caller7"}));
}

TEST_F(PowerPointLinkTest, TheShowWindowShowsTheSlidesIndexAndTitle)
{
    startWithDeck(true);
    const QString folder = QStringLiteral(BV_TEST_OUTPUT_DIR "/windows");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The bounds are set before the show starts, and the picture's expected size of 960 by 540
    // follows from them.
    ASSERT_TRUE(m_control
                    .post(QStringLiteral("deck"),
                          {{QStringLiteral("currentSlide"), 1}, {QStringLiteral("slideShowBounds"), QJsonArray{0, 0, 960, 540}}})
                    .value(QStringLiteral("ok"))
                    .toBool());
    ASSERT_TRUE(m_control.post(QStringLiteral("show/start")).value(QStringLiteral("ok")).toBool());
    const QString path = folder + QStringLiteral("/SlideShowWindow.png");
    // PowerPoint itself writes the picture to the path. The answer is awaited before the file is
    // loaded, as QImage would otherwise be empty and have no size.
    ASSERT_TRUE(
        m_control.post(QStringLiteral("show/picture"), {{QStringLiteral("path"), path}}).value(QStringLiteral("ok")).toBool());
    const QImage picture(path);
    EXPECT_EQ(picture.size(), QSize(960, 540));
    // Without a display there is no window on screen; the state says so.
    EXPECT_FALSE(m_control.get(QStringLiteral("state"))[QStringLiteral("showWindow")].toBool());
}

TEST_F(PowerPointLinkTest, WithPowerPointNotRunningMacroCallsEndWithoutEffect)
{
    // A PowerPoint runs, but at another path: the scripts' application is not running.
    const QString other = testRoot() + QStringLiteral("/Other/Microsoft PowerPoint.app");
    ASSERT_TRUE(makePowerPointBundle(other));
    // Discovery still names the bundle from SetUp(), so the scripts address that one while this
    // process runs elsewhere. Its control then shows whether a script went to the wrong
    // PowerPoint.
    m_powerPoint = startPowerPoint(other);
    ASSERT_TRUE(m_powerPoint->isRunning()) << m_powerPoint->output().toStdString();
    m_control = StandinControl(*m_powerPoint);

    auto &proxy = *OLPowerPointProxy::sharedProxy();
    // True means that the runner carried out the script, not that a macro ran: the script's "if it
    // is running" is false here, which ends it without an error. Callers cannot tell from the
    // result whether PowerPoint was there.
    EXPECT_TRUE(proxy.runMacro(OLAddInMacro::setUseSocket(true, m_listener.tcpPort())));
    proxy.getCurrentSlideInfo(QStringLiteral("RefreshTaskPane"));
    proxy.refreshSlides(QStringLiteral("OLToolbarRefresh"));
    proxy.goToSlide(1);
    EXPECT_TRUE(proxy.activatePowerPoint());
    EXPECT_TRUE(proxy.selectLastDocumentWindow());
    EXPECT_TRUE(proxy.setPresentationWindowBounds(QRectF(0, 0, 10, 10)));
    EXPECT_EQ(proxy.getPresentationBounds(), QRectF());
    // The show's script has no "if it is running": it fails in the runner, and says so.
    EXPECT_FALSE(proxy.runSlideShowScript(true));

    EXPECT_TRUE(scriptLog(m_control).isEmpty());
    // An answer would arrive with a delay, so some time has to pass before an empty list means
    // anything.
    spinFor(200);
    EXPECT_TRUE(m_listener.messages().isEmpty());
    // The failed show script is reported through its return value alone; nothing is written to the
    // log for it.
    EXPECT_TRUE(m_logger->texts().isEmpty()) << m_logger->texts().join('\n').toStdString();
}

// Here no test code starts PowerPoint: registerAddIn() does, so the test has no process object and
// learns the control port from a file that the started process writes.
TEST_F(PowerPointLinkTest, TheRegistrationStartsPowerPointFromItsBundleWhenItIsNotRunning)
{
    const QString info = testRoot() + QStringLiteral("/powerpoint.info");
    // Set before the registration, because a process receives its environment when it is started.
    qputenv("BV_POWERPOINT_STANDIN_INFO", QFile::encodeName(info));
    qputenv("BV_POWERPOINT_STANDIN_SHARED_LIB", BV_OLSHAREDLIB_COPY);
    auto &proxy = *OLPowerPointProxy::sharedProxy();
    ASSERT_TRUE(proxy.registerAddIn(QStringLiteral("/S/Brevano/BrevanoWebAddIn.ppam"), false));
    ASSERT_TRUE(QFileInfo::exists(info));
    QFile file(info);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The port is the second word of the file's first line. value(1) gives an empty text if there
    // is no such word, and the control's requests then fail instead of the test reading past the
    // list.
    const QByteArray port = file.readLine().trimmed().split(' ').value(1);
    const StandinControl control(QStringLiteral("http://127.0.0.1:%1/").arg(QString::fromLatin1(port)));

    QJsonObject state = control.get(QStringLiteral("state"));
    EXPECT_EQ(state[QStringLiteral("addInPath")].toString(), QStringLiteral("/S/Brevano/BrevanoWebAddIn.ppam"));
    EXPECT_EQ(state[QStringLiteral("registrationForm")].toString(), QStringLiteral("launching"));

    // Once it runs, the short form loads the add-in afresh.
    ASSERT_TRUE(proxy.registerAddIn(QStringLiteral("/S/Other.ppam"), true));
    state = control.get(QStringLiteral("state"));
    EXPECT_EQ(state[QStringLiteral("registrationForm")].toString(), QStringLiteral("running"));
    EXPECT_EQ(state[QStringLiteral("addInPath")].toString(), QStringLiteral("/S/Other.ppam"));
    // Ends the launched process through its own control, as m_powerPoint does not hold it.
    // TearDown() still looks for launched ones in case the test stopped earlier.
    EXPECT_TRUE(control.send("POST", QStringLiteral("quit")).ok());
}

TEST_F(PowerPointLinkTest, PathsAreQuotedAndAPathWithALineFeedIsRefused)
{
    // A path holding quotes and backslashes reaches PowerPoint as it is.
    const QString odd = testRoot() + QStringLiteral("/a \"b\" \\c/Microsoft PowerPoint.app");
    ASSERT_TRUE(makePowerPointBundle(odd));
    usePowerPointBundle(odd);
    // Makes sure that discovery hands out the path unaltered; otherwise the macro below would test
    // a different path from the one intended.
    ASSERT_EQ(OLPowerPointProxy::powerPointPath(), odd);
    m_powerPoint = startPowerPoint(odd);
    ASSERT_TRUE(m_powerPoint->isRunning()) << m_powerPoint->output().toStdString();
    m_control = StandinControl(*m_powerPoint);
    EXPECT_TRUE(OLPowerPointProxy::sharedProxy()->runMacro(OLAddInMacro::goToSlide(1)));
    // This test does not use startWithDeck(), so no set-up macros stand in the log and the one
    // call is its only entry.
    EXPECT_EQ(scriptLog(m_control).size(), 1);

    // A line feed would end the script's line: nothing runs, and the refusal is logged.
    const QString fed =
        testRoot()
        + QStringLiteral("/x\nend tell\ndo shell script \"touch owned\"\ntell application \"y/Microsoft PowerPoint.app");
    ASSERT_TRUE(makePowerPointBundle(fed));
    usePowerPointBundle(fed);
    // The path must really be in use, line feeds included, or the refusals below would have
    // another cause.
    ASSERT_EQ(OLPowerPointProxy::powerPointPath(), fed);
    EXPECT_FALSE(OLPowerPointProxy::sharedProxy()->runMacro(OLAddInMacro::goToSlide(1)));
    EXPECT_FALSE(OLPowerPointProxy::sharedProxy()->activatePowerPoint());
    // This call has no success value to return, so its refusal shows as the same empty rectangle
    // that stands for no running show.
    EXPECT_EQ(OLPowerPointProxy::sharedProxy()->getPresentationBounds(), QRectF());
    // One line for each of the three refused calls: the macro, the activation and the bounds.
    EXPECT_EQ(m_logger->lines().size(), 3);
    EXPECT_TRUE(m_logger->texts().value(0).startsWith(QStringLiteral("OLPowerPointProxy: Refused to run the macro call")))
        << m_logger->texts().join('\n').toStdString();
    // The path spells out a complete shell command. Had it been run as part of the script, "touch"
    // would have left this file in the working directory.
    EXPECT_FALSE(QFileInfo::exists(QDir::currentPath() + QStringLiteral("/owned")));
}

TEST_F(PowerPointLinkTest, APictureMacroNamingNoPngFailsInPowerPoint)
{
    startWithDeck(true);
    // The name ends in .png but the content is plain text, so the check has to look into the file.
    // The second call below names a file that does not exist; both must lead to the same error.
    const QString notPng = testRoot() + QStringLiteral("/chart.png");
    QFile file(notPng);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    const auto q = question(kGuid1, QStringLiteral("Q"));
    // The failure stays inside PowerPoint: the caller only sees that the runner ran.
    EXPECT_TRUE(OLPowerPointProxy::sharedProxy()->runMacro(OLAddInMacro::addChart(*q, notPng, false)));
    EXPECT_TRUE(OLPowerPointProxy::sharedProxy()->runMacro(OLAddInMacro::addHotSpotPlotImage(*q, testRoot() + "/missing.png")));
    const QJsonArray log = scriptLog(m_control);
    ASSERT_GE(log.size(), 2);
    // Counted from the end, because the two macros from startWithDeck() come first in the log.
    for (const QJsonValue &entry : {log[log.size() - 2], log[log.size() - 1]}) {
        EXPECT_FALSE(entry[QStringLiteral("picture")][QStringLiteral("ok")].toBool());
        EXPECT_TRUE(entry[QStringLiteral("error")].toString().contains(QStringLiteral("not a PNG")));
    }
}

TEST(OsascriptStandinTest, OnlyTheScriptsTheApplicationWritesAreAccepted)
{
    // The blanks at the line starts and the double blank before "list" belong to the accepted
    // form. After C++ unescaping the second parameter reads "a\"b\\" in the script, which
    // AppleScript takes as a"b\. The application path does not exist, so the call is accepted and
    // has no effect.
    const QString good = QStringLiteral("tell application \"/nowhere/Microsoft PowerPoint.app\"\nif it is running then\n"
                                        " run VB macro macro name \"GoToSlide\"  list of parameters {\"1\",\"a\\\"b\\\\\"}\n"
                                        " end if\n end tell");
    struct Case {
        const char *what;
        QStringList arguments;
        int exitCode;
    } cases[] = {
        {"a macro call for a PowerPoint that is not running", {"-e", good}, 0},
        {"a line without its leading blank", {"-e", QString(good).replace(" end tell", "end tell")}, 1},
        {"a command after the call", {"-e", good + "\ndo shell script \"touch x\""}, 1},
        {"a quote left unescaped", {"-e", QString(good).replace("a\\\"b", "a\"b")}, 1},
        {"an escape AppleScript would read otherwise", {"-e", QString(good).replace("a\\\"b", "a\\nb")}, 1},
        {"an empty parameter list", {"-e", QString(good).replace("{\"1\",\"a\\\"b\\\\\"}", "{}")}, 1},
        {"no -e", {good}, 1},
    };
    // Each case differs from the accepted script or its arguments in one point, so the exit code
    // can be traced to that point: 0 for accepted, 1 for refused.
    for (const Case &c : cases) {
        QProcess osascript;
        osascript.start(QStringLiteral(BV_OSASCRIPT_STANDIN), c.arguments);
        ASSERT_TRUE(waitFor([&] { return osascript.state() == QProcess::NotRunning; }, 10000)) << c.what;
        EXPECT_EQ(osascript.exitCode(), c.exitCode) << c.what << ": " << osascript.readAllStandardError().toStdString();
    }
}

// The runner hands a script for a listening PowerPoint to it as text: the same forms are
// refused there, nothing refused reaches PowerPoint, and a text it does not pass on itself
// (outside plain ASCII) goes through the full runner to the same PowerPoint.
TEST_F(PowerPointLinkTest, TheRunnerRefusesTheSameScriptsWhenPowerPointListens)
{
    startWithDeck(true);
    // The same form as in the test above, but addressed to the running PowerPoint and with a
    // single parameter, which is what GoToSlide takes.
    const QString good = QStringLiteral("tell application \"%1\"\nif it is running then\n"
                                        " run VB macro macro name \"GoToSlide\"  list of parameters {\"a\\\"b\\\\\"}\n"
                                        " end if\n end tell")
                             .arg(QStringLiteral(BV_POWERPOINT_BUNDLE));
    const QString syntax = QStringLiteral("osascript: syntax error: ");
    struct Case {
        const char *what;
        QString script;
        int exitCode;
        QString parameter; // what PowerPoint received; empty when nothing may reach it
        QString errorStart;
    } cases[] = {
        {"a macro call", good, 0, QStringLiteral("a\"b\\"), {}},
        {"a line without its leading blank", QString(good).replace(" end tell", "end tell"), 1, {}, syntax},
        {"a command after the call", good + "\ndo shell script \"touch x\"", 1, {}, syntax},
        {"a quote left unescaped", QString(good).replace("a\\\"b", "a\"b"), 1, {}, syntax},
        {"an escape AppleScript would read otherwise", QString(good).replace("a\\\"b", "a\\nb"), 1, {}, syntax},
        {"a text outside ASCII", QString(good).replace("a\\\"b", QStringLiteral("\u00e9")), 0, QStringLiteral("\u00e9\\"), {}},
    };
    for (const Case &c : cases) {
        // Taken anew for each case, because the log already holds the set-up macros and grows with
        // every accepted script. A refused one must leave the count as it was, an accepted one
        // adds exactly one.
        const qsizetype before = scriptLog(m_control).size();
        QProcess osascript;
        osascript.start(QStringLiteral(BV_OSASCRIPT_STANDIN), {QStringLiteral("-e"), c.script});
        ASSERT_TRUE(waitFor([&] { return osascript.state() == QProcess::NotRunning; }, 10000)) << c.what;
        const QString error = QString::fromUtf8(osascript.readAllStandardError());
        EXPECT_EQ(osascript.exitCode(), c.exitCode) << c.what << ": " << error.toStdString();
        EXPECT_TRUE(error.startsWith(c.errorStart)) << c.what << ": " << error.toStdString();
        const QJsonArray log = scriptLog(m_control);
        if (c.parameter.isEmpty()) {
            EXPECT_EQ(log.size(), before) << c.what;
        } else {
            ASSERT_EQ(log.size(), before + 1) << c.what;
            // Checks the unescaped value. In the last case a\"b is replaced by é while the escaped
            // backslash after it stays, so PowerPoint receives é and one backslash.
            EXPECT_EQ(log.last()[QStringLiteral("parameters")][0].toString(), c.parameter) << c.what;
        }
    }
    // What PowerPoint refuses is told as the full runner tells it.
    QProcess refused;
    // The replacement puts "1" in front of the existing parameter, giving two. The script is well
    // formed, so it passes the syntax check and fails only in PowerPoint, which is why the text
    // says "execution error" and not "syntax error".
    refused.start(QStringLiteral(BV_OSASCRIPT_STANDIN), {QStringLiteral("-e"), QString(good).replace("{\"a", "{\"1\",\"a")});
    ASSERT_TRUE(waitFor([&] { return refused.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(refused.exitCode(), 1);
    EXPECT_EQ(refused.readAllStandardError(), "osascript: execution error: The macro \"GoToSlide\" takes 1 parameters, not 2\n");
}

class ScriptRunnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OLLogger::setSharedLogger(m_logger);
        // Saved before a test sets a runner of its own; an invalid value records that none was
        // configured.
        m_runner = OLConfiguration::value(OLAppleScript::kRunnerPathKey);
    }
    void TearDown() override
    {
        // A runner left at the hung one would hold every later script for its whole time-out.
        if (m_runner.isValid())
            OLConfiguration::set(OLAppleScript::kRunnerPathKey, m_runner);
        else
            OLConfiguration::unset(OLAppleScript::kRunnerPathKey);
        // The scale applies to the whole process, so a test that shortens the time-outs would
        // shorten them for later tests too.
        OLClock::setScale(1.0);
    }
    std::shared_ptr<RecordingLogger> m_logger = std::make_shared<RecordingLogger>();
    QVariant m_runner;
};

TEST_F(ScriptRunnerTest, AHungRunnerIsEndedAfterItsTimeOutWithoutHoldingItsCaller)
{
    const QString runner = testRoot() + QStringLiteral("/hung-osascript");
    QFile script(runner);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // With exec, the shell is replaced by sleep and the two are one process. Ending the runner
    // then ends the sleep, where a shell of its own would leave a child behind. 600 seconds is far
    // beyond each limit used here.
    script.write("#!/bin/sh\nexec sleep 600\n");
    script.close();
    // The file must be executable by its owner, or the runner would fail to start and the test
    // would see a different error.
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    OLConfiguration::set(OLAppleScript::kRunnerPathKey, runner);
    OLClock::setScale(0.02); // 30 s become 0.6 s
    // The runner inherits a mark of this run: it is found whether the time-out caught it
    // in its sleep or still starting (a runner that recorded its own ID could be ended
    // before it got that far).
    const QByteArray id = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    qputenv("BV_HUNG_RUNNER", id);
    // Removes the variable however the test is left, a failed ASSERT included, so that processes
    // started by later tests do not inherit the mark.
    struct Unset {
        ~Unset() { qunsetenv("BV_HUNG_RUNNER"); }
    } unset;

    // Called from a worker as the engine's threads call it.
    std::atomic<int> result{-1};
    std::thread caller([&] { result = OLPowerPointProxy::sharedProxy()->runScript(QStringLiteral("GoToSlide"), {"1"}) ? 1 : 0; });
    const bool returned = waitFor([&] { return result.load() >= 0; }, 10000);
    // Joined before the check, since an early return with a joinable thread would terminate the
    // process.
    caller.join();
    ASSERT_TRUE(returned);
    EXPECT_EQ(result.load(), 0);
    // The whole list is compared, with levels: the time-out must give exactly one line, logged as
    // an error and naming the runner.
    EXPECT_EQ(
        m_logger->leveledTexts(),
        QStringList{
            QStringLiteral("error OLPowerPointProxy: The script runner %1 did not finish in time and was ended").arg(runner)});
    EXPECT_EQ(processesWithEnvironment("BV_HUNG_RUNNER=" + id), QList<qint64>()) << "the hung runner is still running";
}

TEST_F(ScriptRunnerTest, AMissingRunnerIsLoggedAndReportedAsFailure)
{
    OLConfiguration::set(OLAppleScript::kRunnerPathKey, testRoot() + QStringLiteral("/no-such-osascript"));
    EXPECT_FALSE(OLPowerPointProxy::sharedProxy()->runScript(QStringLiteral("GoToSlide"), {"1"}));
    EXPECT_EQ(m_logger->texts(), QStringList{QStringLiteral("OLPowerPointProxy: The script runner %1 could not be started")
                                                 .arg(testRoot() + QStringLiteral("/no-such-osascript"))});
    // The runner gets "-e" and the script as two arguments; its output and exit code come back.
    const QString runner = testRoot() + QStringLiteral("/printing-osascript");
    QFile script(runner);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script prints its argument count and the first two arguments, then leaves with code 3.
    // Quoting "$2" keeps the line feed and quotes of the script text as they are.
    script.write("#!/bin/sh\nprintf '%s|%s|%s' \"$#\" \"$1\" \"$2\"\nexit 3\n");
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    OLConfiguration::set(OLAppleScript::kRunnerPathKey, runner);
    const OLAppleScript::Result printed = OLAppleScript::run(QStringLiteral("tell \"x\"\n end tell"));
    // exited() is true although the code is 3, so it does not stand for success; a caller has to
    // look at exitCode as well.
    EXPECT_TRUE(printed.exited());
    EXPECT_EQ(printed.exitCode, 3);
    // The leading 2 shows that the script text arrived as one argument, not split at its blanks or
    // its line feed.
    EXPECT_EQ(printed.output, QByteArray("2|-e|tell \"x\"\n end tell"));
}

} // namespace
