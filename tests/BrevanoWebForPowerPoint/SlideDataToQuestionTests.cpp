// Slide data applied to the polling session's table, with a proxy that records what the
// session asks of PowerPoint instead of running macros.

#include "Alerts/OLProgressDisplayProtocol.h"
#include "BrevanoConversion/OLWebAddinBetaConverter.h"
#include "DataObjects/BrevanoConversion/OLWebAddInBetaSlideData.h"
#include "DataObjects/Polling/OLPowerPointResultSlideMessage.h"
#include "DataObjects/Polling/OLSlideData.h"
#include "Polling/OLPowerPointPollingSession.h"
#include "PowerPointSetup/OLPowerPointNotifications.h"
#include "PowerPointSetup/OLAddInMacro.h"
#include "PowerPointSetup/OLPowerPointProxyProtocol.h"

#include "BVAnalytics/Analytics/OLAnalyticsContainer.h"
#include "BVAnalytics/Analytics/OLAnalyticsPolledSlideInfoRecord.h"
#include "BVAnalytics/Analytics/OLAnalyticsReporter.h"
#include "BVDataObjects/DataObjects/Answers/OLAnswer.h"
#include "BVDataObjects/DataObjects/Charts/OLChartColors.h"
#include "BVDataObjects/DataObjects/QuestionLists/OLQuestionList.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLNumericResponseQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLShortAnswerQuestion.h"
#include "BVDataObjects/DataObjects/Results/OLResult.h"
#include "BVDataObjects/DataObjects/Results/OLResults.h"
#include "BVDataObjects/DataObjects/Shapes/OLShapePosition.h"
#include "BVDataObjects/Extensions/OLString.h"
#include "BVDataObjects/Utilities/OLJsonWriter.h"
#include "BVSettings/Settings/DataObjects/OLSoftwareSettings.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVSettings/Settings/SettingStorageObjects/OLMemorySettingStorage.h"
#include "BVSettings/Settings/ViewControllers/OLSettingsNotifications.h"
#include "BVAlert/Alerts/OLAlertHandler.h"
#include "BVAlert/Alerts/OLAlertWindow.h"
#include "BVAlert/Alerts/OLAlertWindowController.h"
#include "platform/OLConfiguration.h"
#include "platform/OLPreferences.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTimer>
#include <QUuid>
#include <QWidget>

#include <gtest/gtest.h>

#include <mutex>

namespace {

// Hyphenated and in lower case. Tests that need further slides vary the start of it, and the
// result slide test feeds the same value in upper case and without hyphens to check that both
// still name this slide.
const QString kGuid = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");

// The overrides that call note leave an entry in calls(). Those with an empty body leave none, so
// a comparison with an exact list proves nothing about them. Give an override an entry here and
// the lists expected by the tests may have to grow with it.
class RecordingProxy : public OLPowerPointProxyProtocol {
public:
    // Returns a copy made under the lock, so a test can search or compare it while another thread
    // may still be adding entries.
    QStringList calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    // Reports success and records that a macro ran, but not which one. Tests can therefore count
    // macros, not tell them apart.
    bool runMacro(const OLAddInMacro &) override { return note("runMacro"); }
    void getCurrentSlideInfo(const QString &action) override { note("getCurrentSlideInfo " + action); }
    void getPresentationInfo(const QString &) override {}
    void refreshSlides(const QString &) override {}
    void requestThemeColors(const QString &) override {}
    void updateQuestionData(const std::shared_ptr<OLQuestion> &) override { note("updateQuestionData"); }
    void updateChartType(const std::shared_ptr<OLQuestion> &) override { note("updateChartType"); }
    void updateShapeVisibility(const std::shared_ptr<OLQuestion> &, bool, bool, bool, bool) override {}
    // The index becomes part of the entry, so a test can tell a return to the first page,
    // "updateResultsIndex 0", from a move to another one.
    void updateResultsIndex(const std::shared_ptr<OLQuestion> &, qint64 index) override
    {
        note("updateResultsIndex " + QString::number(index));
    }
    void updateCountdownTimer(const std::shared_ptr<OLQuestion> &) override { note("updateCountdownTimer"); }
    void sendCountdownTime(qint64) override {}
    void updateCorrectAnswerIndicators(const std::shared_ptr<OLQuestion> &) override { note("updateCorrectAnswerIndicators"); }
    void advanceSlide(bool, bool) override {}
    void goToSlide(qint64) override {}
    void addTable(const std::shared_ptr<OLQuestion> &) override {}
    void reAlignHorizontalChart(const std::shared_ptr<OLQuestion> &) override { note("reAlignHorizontalChart"); }
    void insertResultSlide(const std::shared_ptr<OLQuestion> &) override {}
    // The GUIDs are joined in the order in which they were passed, so an expected entry also fixes
    // their order.
    void deleteResultSlides(const QStringList &guids) override { note("deleteResultSlides " + guids.join('|')); }
    void clearCurrentLegacySlideTable() override {}
    void resetAnimationTimeline() override {}
    void showHidePresentation() override {}
    void insertHotSpotArea(const std::shared_ptr<OLQuestion> &) override {}
    void clearHotSpotAreas(const std::shared_ptr<OLQuestion> &) override {}
    void startBWABetaConversion() override {}
    QRectF getPresentationBounds() override { return {}; }
    void insertSlide(const std::shared_ptr<OLQuestion> &, bool) override {}
    void insertHotSpotSlide(const std::shared_ptr<OLQuestion> &, const QString &) override {}
    // The true from note converts to 1, which stands as the drawing time in milliseconds.
    // ResultsProxy replaces this where a test has to recognise the time.
    qint64 updateWordCloud(const std::shared_ptr<OLQuestion> &, bool) override { return note("updateWordCloud"); }
    void addInitialChart(const std::shared_ptr<OLQuestion> &, bool) override {}
    qint64 updateChart(const std::shared_ptr<OLQuestion> &, const std::shared_ptr<OLResults> &, double, qint64,
                       const std::function<void()> &beforeMacro) override
    {
        // The callback may be empty. It runs ahead of the note, so whatever it records comes
        // before "updateChart" in the list, as its name asks.
        if (beforeMacro)
            beforeMacro();
        return note("updateChart");
    }
    void addResponsesOnly(const std::shared_ptr<OLQuestion> &, const std::shared_ptr<OLResults> &) override {}
    void updateTable(const std::shared_ptr<OLQuestion> &, const std::shared_ptr<OLResults> &, qint64, bool) override {}
    void updateResultSlideChart(const std::shared_ptr<OLQuestion> &, const OLResultSlideData &,
                                const std::shared_ptr<OLResults> &) override
    {
        note("updateResultSlideChart");
    }
    void addHotSpotPlotImage(const std::shared_ptr<OLQuestion> &, bool, bool) override {}

protected:
    // Returns true without exception, so that overrides with a bool or qint64 result can record
    // and answer in one statement.
    bool note(const QString &call)
    {
        std::lock_guard lock(m_mutex);
        m_calls << call;
        return true;
    }
    // Mutable because calls() is const and still has to lock.
    mutable std::mutex m_mutex;
    QStringList m_calls;
};

// The question as the slide stores it: a list with one multiple-choice question and the answers a
// to e. The answer text of a slide is separate from this, so a test can make the two agree or
// differ.
QString fiveAnswerXml(qint64 responseLimit = 1)
{
    auto q = std::make_shared<OLMultipleChoiceQuestion>();
    for (const char *text : {"a", "b", "c", "d", "e"})
        q->addAnswer(std::make_shared<OLAnswer>(QString::fromLatin1(text)));
    q->setResponseLimit(responseLimit);
    q->setShowResultsValue(true);
    OLQuestionList list;
    list.questions().append(q);
    return list.xmlString();
}

// The stored XML holds five answers whatever answerText says. Passing "a\nb\nc\nd\ne" gives a
// slide that matches its question; any other text makes the session change the answers.
OLSlideData multipleChoiceSlide(const QString &answerText, qint64 responseLimit = 1)
{
    OLSlideData data;
    data.slideType = QStringLiteral("MultiChoiceSlide");
    data.guid = kGuid;
    data.questionText = QStringLiteral("Q");
    data.answerText = answerText;
    data.questionXML = fiveAnswerXml(responseLimit);
    return data;
}

// GoogleTest builds a new fixture for each test, so every test starts with an empty call list and
// a session without questions. The loops that reuse a GUID replace the session themselves.
class SlideDataTest : public ::testing::Test {
protected:
    // Runs the session's update and then looks the question up by GUID. Null has two possible
    // causes: no question was filed, or the filed one is not multiple choice.
    std::shared_ptr<OLMultipleChoiceQuestion> apply(const OLSlideData &data)
    {
        session->update(data);
        return std::dynamic_pointer_cast<OLMultipleChoiceQuestion>(session->question(data.guid));
    }
    // The session does its write-back and drawing when this notification arrives, not in update.
    // The action matters: with OLStartSlideShowRefreshAction the data is written back without
    // redrawing charts.
    void endRefresh(const QString &action = QStringLiteral("OLToolbarRefresh"))
    {
        OLNotificationCenter::defaultCenter().post(kNotificationRefreshFinished, action);
    }
    // Declared before the session because members are initialised in this order and the session's
    // initialiser uses the proxy.
    std::shared_ptr<RecordingProxy> proxy = std::make_shared<RecordingProxy>();
    std::shared_ptr<OLPowerPointPollingSession> session = std::make_shared<OLPowerPointPollingSession>(proxy);
};

TEST_F(SlideDataTest, AnswerLinesReplaceAddAndRemoveAnswers)
{
    struct Case {
        const char *name;
        QString answerText;
        QStringList expected;
    };
    QStringList twelve, ten;
    for (int i = 0; i < 12; ++i)
        twelve << QString::number(i);
    ten = twelve.mid(0, 10);
    // All cases start from the five stored answers. Three lines replace the second text and remove
    // two answers; of twelve lines "0" to "11" the last two are dropped; an empty text still
    // counts as one line, so one answer with an empty text remains.
    const Case cases[] = {
        {"three of five", "a\nB\nc", {"a", "B", "c"}},
        {"twelve lines keep ten", twelve.join('\n'), ten},
        {"empty text leaves one empty answer", "", {""}},
    };
    for (const Case &c : cases) {
        // The cases share one GUID. A new session makes each of them a first arrival instead of an
        // update of the question left by the case before.
        session = std::make_shared<OLPowerPointPollingSession>(proxy);
        const auto q = apply(multipleChoiceSlide(c.answerText));
        ASSERT_NE(q, nullptr) << c.name;
        QStringList texts;
        for (const auto &answer : q->allAnswers())
            texts << answer->text();
        EXPECT_EQ(texts, c.expected) << c.name;
    }
}

TEST_F(SlideDataTest, SettingsOfTheSlideAreApplied)
{
    // The text equals the stored answers, so what changes below comes from the other settings. The
    // limit of 3 is given to see it move to the five answers.
    OLSlideData data = multipleChoiceSlide("a\nb\nc\nd\ne", 3);
    data.chartType = OLResultsChartTypeTag::distributedPie;
    data.chartColorType = QStringLiteral("DEFINED");
    // Zero means no countdown at all, not a timer that ends at once; 30 further down switches the
    // timer on.
    data.countdownTime = 0;
    data.liveCharting = true;
    data.chartLabelFormat = OLLabelFormatTag::answerText;
    const auto q = apply(data);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->chartType(), OLResultsChartType::pie);
    EXPECT_EQ(q->chartColors()->colorType(), OLChartColorType::scheme); // defined without colours
    EXPECT_FALSE(q->hasCountdownTimer());
    EXPECT_EQ(q->showResults(), OLShowResultsType::duringPolling);
    EXPECT_EQ(q->responseLimit(), 5); // a multiple-response limit follows the answers
    EXPECT_FALSE(q->useBulletsOnChart());

    // The same slide again: the question is updated in place, not filed twice.
    data.chartType = OLResultsChartTypeTag::offset;
    data.countdownTime = 30;
    // Compares pointers: the second update has to return the very object of the first, so that
    // others holding the question see the new values.
    EXPECT_EQ(apply(data), q);
    EXPECT_EQ(q->chartType(), OLResultsChartType::resultsOnly);
    EXPECT_TRUE(q->hasCountdownTimer());
    EXPECT_EQ(q->countdownTime(), 30);
    // The table of questions is shared with the session's other work, so its lock is held while
    // the size is read.
    std::lock_guard lock(session->threadLock());
    EXPECT_EQ(session->questions().size(), 1);
}

// Only a question text that is the pass phrase, in any case, switches the indicator style
// to the blinking rectangle (and saves it); any other text writes no preference.
TEST_F(SlideDataTest, OnlyThePassPhraseSwitchesTheIndicatorStyle)
{
    const auto controller = OLSettingsController::sharedInstance();
    // The settings are shared by the whole process. The group and the defaults have to be in place
    // before softwareSettings is read below.
    controller->setSettingsGroup(OLPreferences::sharedDomain());
    controller->registerDefaults();
    const auto settings = controller->softwareSettings();
    ASSERT_TRUE(settings);
    const auto preferences = OLPreferences::shared();
    // Remembered because a style that was merely a default must not be left behind as a stored
    // value when the test ends.
    const bool wasStored = preferences->hasStoredValue(kCorrectAnswerIndicatorKey);
    const OLCAIType style = settings->caiType();
    settings->setCaiType(OLCAIType::checkmark);
    // "Set boxes to blink!" has 19 characters. The near misses below are chosen around this
    // length.
    EXPECT_EQ(OLPowerPointPollingSession::indicatorStylePassPhrase().size(), 19);
    int slide = 0;
    // A failed ASSERT_NE returns from this lambda, not from the test, so the loops carry on and
    // the restoring lines at the end are still reached.
    const auto questionText = [&](const QString &text) {
        OLSlideData data = multipleChoiceSlide("a\nb");
        // The counter gives each text a slide of its own, so the text arrives with a new question
        // and not as a change to an earlier one.
        data.guid = QStringLiteral("%1f8fad5b-d9cb-469f-a165-70867728950e").arg(slide++, 2, 10, QLatin1Char('0'));
        data.questionText = text;
        const auto q = apply(data);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->text(), text);
    };

    // Taken after the setCaiType above, so that a write made by the preparation is not counted
    // against the texts that follow.
    const quint64 generation = preferences->generation();
    const QStringList stored = preferences->storedKeys();
    // The first text also has 19 characters, so length alone is not enough. The next ones are one
    // character short, one too long, and shifted by a leading space; then come the stored name of
    // the style, that name with its key, and a null text.
    for (const QString &text : {QStringLiteral("Show me the blinks!"), QStringLiteral("Set boxes to blink"),
                                QStringLiteral("Set boxes to blink!!"), QStringLiteral(" Set boxes to blink!"),
                                QStringLiteral("BLINKING_RECTANGLE"), QStringLiteral("caiType=BLINKING_RECTANGLE"), QString()})
        questionText(text);
    // Ends the refresh before comparing, so that work the session puts off until then is covered
    // as well.
    endRefresh();
    EXPECT_EQ(settings->caiType(), OLCAIType::checkmark);
    // The style alone would not reveal a write of the same value. The generation and the list of
    // keys are compared to show that nothing was written.
    EXPECT_EQ(preferences->generation(), generation);
    EXPECT_EQ(preferences->storedKeys(), stored);

    // A configured phrase replaces the built-in one and does not add to it: in the last case the
    // built-in text arrives while another phrase is set, and the style stays at the checkmark.
    const struct Case {
        QString configured; // the setting's value; empty: the built-in phrase
        QString text;
        OLCAIType expected;
    } cases[] = {
        {QString(), QStringLiteral("SET BOXES TO BLINK!"), OLCAIType::blinkingRectangle},
        {QString(), QStringLiteral("set boxes to blink!"), OLCAIType::blinkingRectangle},
        {QStringLiteral("Blink, little boxes!"), QStringLiteral("blink, LITTLE boxes!"), OLCAIType::blinkingRectangle},
        {QStringLiteral("Blink, little boxes!"), QStringLiteral("Set boxes to blink!"), OLCAIType::checkmark},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // The case before may have left the blinking rectangle, which would let this one pass
        // without doing anything.
        settings->setCaiType(OLCAIType::checkmark);
        // An empty entry leaves the key unset instead of storing an empty phrase, because the
        // built-in phrase is what those cases are about.
        if (!c.configured.isEmpty())
            OLConfiguration::set(OLPowerPointPollingSession::kIndicatorStylePassPhraseKey, c.configured);
        questionText(c.text);
        // Removed straight after use, so the phrase reaches neither the next case nor a later
        // test.
        OLConfiguration::unset(OLPowerPointPollingSession::kIndicatorStylePassPhraseKey);
        EXPECT_EQ(settings->caiType(), c.expected);
    }

    // The style is put back first and the key removed second. The other way round, setting the
    // style could store the key again.
    settings->setCaiType(style);
    if (!wasStored)
        preferences->remove(kCorrectAnswerIndicatorKey);
}

TEST_F(SlideDataTest, EdgesOfTheSlideToQuestionRules)
{
    // A single-answer limit stays 1 whatever the answers; from 2 up it follows them.
    const struct Limit {
        qint64 given;
        QString answers;
        // Limit 2 with three answers rises to 3. Limit 4 with one answer falls to 2 and no
        // further, because a limit of 1 would turn the question into a single-answer one.
        qint64 expected;
    } limits[] = {{1, "a\nb\nc", 1}, {1, "a", 1}, {2, "a\nb\nc", 3}, {4, "a", 2}};
    for (const Limit &c : limits) {
        // Without a new session the second case would update the question of the first, whose
        // limit has already been adjusted.
        session = std::make_shared<OLPowerPointPollingSession>(proxy);
        const auto q = apply(multipleChoiceSlide(c.answers, c.given));
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->responseLimit(), c.expected) << c.given << " " << c.answers.toStdString();
    }

    // A multiple-choice slide whose question list holds another kind of question files nothing.
    session = std::make_shared<OLPowerPointPollingSession>(proxy);
    OLSlideData wrongKind = multipleChoiceSlide("a\nb");
    OLQuestionList list;
    list.questions().append(std::make_shared<OLShortAnswerQuestion>());
    // Everything else still describes a multiple-choice slide; the kind of question inside the XML
    // is the one thing that does not fit.
    wrongKind.questionXML = list.xmlString();
    EXPECT_EQ(apply(wrongKind), nullptr);
    // The null above could also come from the cast in apply. Asking the session directly shows
    // that the table holds no question of any kind for this slide.
    EXPECT_EQ(session->question(wrongKind.guid), nullptr);

    // A horizontal chart whose answer shape moved is re-aligned at the refresh's end, after
    // its write-back; one that did not move is not.
    session = std::make_shared<OLPowerPointPollingSession>(proxy);
    OLSlideData horizontal = multipleChoiceSlide("a\nb");
    horizontal.chartType = OLResultsChartTypeTag::horizontal;
    // Four numbers separated by "|!!|". The first report has no earlier position to be compared
    // with, so it must not count as a move.
    horizontal.answerShapePosition = OLShapePosition::withPowerPointString(QStringLiteral("10|!!|20|!!|300|!!|200"));
    ASSERT_NE(apply(horizontal), nullptr);
    endRefresh();
    // Marks the end of the calls so far; mid(first) then looks at what the second report added and
    // nothing older.
    const qsizetype first = proxy->calls().size();
    EXPECT_FALSE(proxy->calls().contains("reAlignHorizontalChart"));
    // The same numbers in a new object. The session has to compare the positions by value, since a
    // comparison of pointers would see a move here.
    horizontal.answerShapePosition = OLShapePosition::withPowerPointString(QStringLiteral("10|!!|20|!!|300|!!|200"));
    apply(horizontal);
    endRefresh();
    EXPECT_FALSE(proxy->calls().mid(first).contains("reAlignHorizontalChart"));
    const qsizetype second = proxy->calls().size();
    // The first number goes from 10 to 40 and the other three stay, so a change in one of them is
    // enough to re-align.
    horizontal.answerShapePosition = OLShapePosition::withPowerPointString(QStringLiteral("40|!!|20|!!|300|!!|200"));
    apply(horizontal);
    // Ending with the slide show action keeps chart drawing out of the list. It also shows that
    // the re-alignment is carried out before a show, where redrawing is not.
    endRefresh(QStringLiteral("OLStartSlideShowRefreshAction"));
    EXPECT_EQ(proxy->calls().mid(second), (QStringList{"updateQuestionData", "reAlignHorizontalChart"}));
}

TEST_F(SlideDataTest, TheRefreshEndWritesBackAndRedrawsOnlyChangedCharts)
{
    // The five lines equal the stored answers, so this slide is written back at the end but its
    // chart is left alone.
    apply(multipleChoiceSlide("a\nb\nc\nd\ne")); // nothing changed
    OLSlideData other = multipleChoiceSlide("x\ny");
    other.guid = QStringLiteral("1f8fad5b-d9cb-469f-a165-70867728950e");
    apply(other); // answers changed
    endRefresh();
    // Both write-backs come first and the single chart, that of the x and y slide, comes after
    // them.
    EXPECT_EQ(proxy->calls(), (QStringList{"updateQuestionData", "updateQuestionData", "updateChart"}));

    // Before a slide show: written back, no chart, and the queued chart is dropped.
    apply(other);
    // One line in place of two changes the answers, which would redraw the chart at an ordinary
    // end of refresh.
    other.answerText = QStringLiteral("z");
    apply(other);
    endRefresh(QStringLiteral("OLStartSlideShowRefreshAction"));
    // A second, ordinary end. If the chart were merely postponed by the slide show, it would be
    // drawn here.
    endRefresh();
    // Skips the three calls of the first refresh checked above. What remains is write-backs with
    // no "updateChart" among them.
    EXPECT_EQ(proxy->calls().mid(3), (QStringList{"updateQuestionData", "updateQuestionData"}));
}

TEST_F(SlideDataTest, UnknownSlideTypesAndPictureSlidesFileNoQuestion)
{
    // The rest of the slide is a valid multiple-choice slide, so the type is the sole reason for
    // refusing it. The GUID can be reused because none of these is filed.
    for (const char *type : {"WordCloudSlide", "PowerPoint", "Unknown", "MultiChoiceResultSlide", "Nonsense"}) {
        OLSlideData data = multipleChoiceSlide("a");
        data.slideType = QString::fromLatin1(type);
        session->update(data);
        EXPECT_EQ(session->question(kGuid), nullptr) << type;
    }
    OLSlideData picture = multipleChoiceSlide("a");
    picture.guid = QStringLiteral("2f8fad5b-d9cb-469f-a165-70867728950e");
    // The type stays a multiple-choice one. The flag by itself has to be enough to keep the slide
    // out of the table.
    picture.pictureSlide = true;
    session->update(picture);
    EXPECT_EQ(session->question(picture.guid), nullptr);
    // Broken XML files nothing either.
    OLSlideData broken = multipleChoiceSlide("a");
    broken.guid = QStringLiteral("3f8fad5b-d9cb-469f-a165-70867728950e");
    // Cut off inside a tag, so reading the list fails and there is no question to file. The update
    // has to end quietly, without throwing.
    broken.questionXML = QStringLiteral("<questionlist><multiplechoice");
    session->update(broken);
    EXPECT_EQ(session->question(broken.guid), nullptr);
}

TEST_F(SlideDataTest, ResultSlidesKeepTheFirstEntryAndNeverTakeALiveOneForAnOrphan)
{
    apply(multipleChoiceSlide("a\nb"));
    OLPowerPointResultSlideMessage message;
    // Two entries for one slide that differ in case, so the second is a duplicate and is ignored.
    // Both carry vertical as their third value; the pie expected below can therefore come only
    // from the tag of the first entry.
    message.resultSlideData = {{kGuid.toUpper(), OLResultsChartTypeTag::pie, OLResultsChartType::vertical},
                               {kGuid, OLResultsChartTypeTag::doughnut, OLResultsChartType::vertical}};
    // The add-in's list in lower case: the same slide, not an orphan.
    message.allSlideGuids = {OLString::unhyphenatedUUIDRepresentation(kGuid).toLower()};
    OLNotificationCenter::defaultCenter().post(kNotificationResultSlideGUIDs, message);
    // Looked up with the lower-case GUID although the entry that was kept came in upper case.
    ASSERT_TRUE(session->resultSlide(kGuid).has_value());
    EXPECT_EQ(session->resultSlide(kGuid)->chartType, OLResultsChartType::pie);
    spinFor(50); // an orphan alert would be on the main queue now
    // One drawing call for two entries: the duplicate is not drawn either.
    EXPECT_EQ(proxy->calls(), QStringList{"updateResultSlideChart"});
}

TEST_F(SlideDataTest, ApplyToAllSetsEveryQuestionAndAsksForTheSlideAgain)
{
    const auto q = apply(multipleChoiceSlide("a\nb"));
    auto cloud = std::make_shared<OLShortAnswerQuestion>();
    cloud->setGuid(QStringLiteral("cloud"));
    cloud->setWordCloud(true);
    // Added after the multiple-choice question, so the expected list below has the calls for the
    // chart question first and those for the word cloud second.
    session->addQuestion(cloud);
    // The settings to apply live in memory and are handed over with the notification, so the
    // stored settings of the user are not touched.
    auto storage = std::make_shared<OLMemorySettingStorage>();
    storage->setString(QStringLiteral("HIDE"), kResultsDisplayKey);
    storage->setString(QStringLiteral("COUNT"), kChartValueFormatKey);
    storage->setString(QStringLiteral("PIE"), kDefaultChartTypeKey);
    OLNotificationCenter::defaultCenter().post(kNotificationApplyAllPowerPointSlideAndChartSettings,
                                               std::make_shared<OLSoftwareSettings>(storage));
    EXPECT_EQ(q->chartType(), OLResultsChartType::pie);
    EXPECT_EQ(q->numberFormatTag(), OLNumberFormatTag::count);
    // HIDE in the results display setting reaches the question as a false here.
    EXPECT_FALSE(q->showResultsValue());
    EXPECT_NE(cloud->chartType(), OLResultsChartType::pie); // a word cloud keeps its picture
    // The first four calls belong to the chart question, the next two to the word cloud, which
    // gets neither a chart nor a chart type. The current slide is asked for once, after both, not
    // once per question.
    EXPECT_EQ(proxy->calls(), (QStringList{"updateChart", "updateChartType", "updateCorrectAnswerIndicators",
                                           "updateQuestionData", "updateCorrectAnswerIndicators", "updateQuestionData",
                                           "getCurrentSlideInfo applyAll"}));
}

TEST_F(SlideDataTest, ClosedResultsPageOnlyWhenTheyNeedASecondPage)
{
    struct Case {
        const char *name;
        int rows;
        OLShowResultsType showResults;
        bool pages;
    };
    // A page holds six rows: the seventh needs a second page, six do not. Hidden results offer no
    // paging however many rows there are.
    const Case cases[] = {{"seven rows", 7, OLShowResultsType::afterPolling, true},
                          {"six rows", 6, OLShowResultsType::afterPolling, false},
                          {"seven hidden rows", 7, OLShowResultsType::hide, false}};
    for (const Case &c : cases) {
        auto question = std::make_shared<OLShortAnswerQuestion>();
        question->setGuid(QStringLiteral("sa"));
        question->setShowResults(c.showResults);
        auto results = std::make_shared<OLResults>();
        for (int i = 0; i < c.rows; ++i)
            results->results().append(std::make_shared<OLResult>(QString::number(i), 1, false));
        question->setDisplayResults(results);
        // Atomic because the observer may be called on a thread other than the one that reads the
        // count.
        std::atomic<int> offered{0};
        // Declared after the counter and so destroyed before it at the end of each pass. The
        // observer is gone by the time the counter it refers to is.
        OLObserverGuard guard(OLNotificationCenter::defaultCenter().addObserver(
            kNotificationShowResultNavigation, [&](const OLNotification &) { ++offered; }));
        // The two handlers run in this order when a poll closes. The first decides whether there
        // is paging and resets the index, the second draws and then posts the offer.
        session->closePollingWithResponsesHandler(question);
        EXPECT_EQ(session->pagingAvailable(), c.pages) << c.name;
        // Offered only once the close has put its own first page on the slide.
        EXPECT_EQ(offered.load(), 0) << c.name;
        session->closePollingResultHandler(question, true);
        EXPECT_EQ(offered.load(), c.pages ? 1 : 0) << c.name;
    }
    // One reset per case, the hidden one included: the index goes back to the first page even when
    // no page can be turned.
    EXPECT_EQ(proxy->calls().count("updateResultsIndex 0"), 3);
    // A word cloud neither pages nor moves its table.
    auto cloud = std::make_shared<OLShortAnswerQuestion>();
    cloud->setWordCloud(true);
    session->closePollingWithResponsesHandler(cloud);
    // Still three, so closing the word cloud added no reset.
    EXPECT_EQ(proxy->calls().count("updateResultsIndex 0"), 3);
}

TEST_F(SlideDataTest, OrphanedResultSlidesAreDeletedOnlyWhenThePresenterSaysYes)
{
    OLPowerPointResultSlideMessage message;
    for (const char *guid : {"1f8fad5b-d9cb-469f-a165-70867728950e", "2f8fad5b-d9cb-469f-a165-70867728950e",
                             "3f8fad5b-d9cb-469f-a165-70867728950e"})
        message.resultSlideData.append({QString::fromLatin1(guid), OLResultsChartTypeTag::vertical, OLResultsChartType::vertical});
    // Lists a single slide, and none of the three result slides belongs to it. That makes all
    // three orphans.
    message.allSlideGuids = {OLString::unhyphenatedUUIDRepresentation(kGuid)};
    QStringList shown;
    bool sayYes = false;
    // The alert appears while the event loop runs, when the test cannot act by itself. The timer
    // looks for it every 5 milliseconds and clicks in its place. It is declared after the
    // variables its lambda refers to, so it is destroyed before them.
    QTimer answerer;
    answerer.setInterval(5);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        const auto alert = OLAlertHandler::currentController();
        // There may be no alert yet, or one whose window is not on screen. Both are left for the
        // next tick.
        if (!alert || !alert->window() || !alert->window()->isVisible())
            return;
        shown << alert->messageLabel()->text();
        (sayYes ? alert->button1() : alert->button2())->click();
    });
    answerer.start();

    // The program's own session, made by an earlier test of this process, may ask as well.
    OLNotificationCenter::defaultCenter().post(kNotificationResultSlideGUIDs, message);
    // Waits for at least one alert and does not count them, since more than one session may ask.
    ASSERT_TRUE(waitFor([&] { return !shown.isEmpty(); }, 10000));
    EXPECT_EQ(shown[0], "There are 3 slide(s) dependent on slide(s) that have been deleted. These slide(s) will not work "
                        "without the deleted slide(s). Would you like to remove them?");
    // Gives a deletion that should not happen the time to arrive; checking at once would pass even
    // if it were merely late.
    spinFor(100);
    EXPECT_TRUE(proxy->calls().filter("deleteResultSlides").isEmpty());

    // The next report asks again; "Yes" deletes the three.
    sayYes = true;
    OLNotificationCenter::defaultCenter().post(kNotificationResultSlideGUIDs, message);
    ASSERT_TRUE(waitFor([&] { return !proxy->calls().filter("deleteResultSlides").isEmpty(); }, 10000));
    // One call with all three GUIDs in the order of the message, not one call per slide.
    EXPECT_EQ(proxy->calls().filter("deleteResultSlides"),
              QStringList{"deleteResultSlides 1f8fad5b-d9cb-469f-a165-70867728950e|2f8fad5b-d9cb-469f-a165-70867728950e|"
                          "3f8fad5b-d9cb-469f-a165-70867728950e"});
}

// The drawing calls of a conversion too, AddTables with the GUID as it goes to the add-in.
class ConversionProxy : public RecordingProxy {
public:
    void addTable(const std::shared_ptr<OLQuestion> &q) override
    {
        // Builds the real macro to read the GUID from its first parameter, which shows the form
        // that leaves the program. value(0) yields an empty string if there are no parameters, so
        // the comparison fails instead of the process.
        note("addTable " + OLAddInMacro::addTables(*q).parameters.value(0));
    }
    void addInitialChart(const std::shared_ptr<OLQuestion> &, bool) override { note("addInitialChart"); }
    void addResponsesOnly(const std::shared_ptr<OLQuestion> &, const std::shared_ptr<OLResults> &) override
    {
        note("addResponsesOnly");
    }
};

class RecordingProgress : public OLProgressDisplayProtocol {
public:
    // Refuses to run anything. The tests start the conversion themselves with a run number of
    // their choice, and what matters is the number that comes back through hideModalProgress.
    OLModalProgressResult showModalProgress(const QString &, std::function<void(OLModalProgressRun)>, double) override
    {
        return OLModalProgressResult::refused;
    }
    OLModalProgressRun currentModalProgress() const override { return 0; }
    void hideModalProgress(OLModalProgressRun run) override { hidden.push_back(run); }
    void restartModalProgressTimeout(OLModalProgressRun) override {}
    std::vector<OLModalProgressRun> hidden;
};

TEST(BetaConversion, EachSlideIsRewrittenAndDrawnAsItsKindAndOptionsSay)
{
    // The add-in's form, in upper case without hyphens. The question must carry
    // a1b2c3d4-e5f6-0718-293a-4b5c6d7e8f90, while addTable must send this form again.
    const QString guid = QStringLiteral("A1B2C3D4E5F60718293A4B5C6D7E8F90");
    // Built by a lambda called on the spot. A failed write gives an empty string, and the checks
    // on the converted question then report it.
    const QString json = [] {
        auto q = std::make_shared<OLMultipleChoiceQuestion>();
        for (const char *text : {"a", "b", "c", "d", "e"})
            q->addAnswer(std::make_shared<OLAnswer>(QString::fromLatin1(text)));
        return OLJsonWriter::writeString(q->toJson()).value_or(QString());
    }();
    const QString shortJson = OLJsonWriter::writeString(std::make_shared<OLShortAnswerQuestion>()->toJson()).value_or(QString());
    const QString numericJson =
        OLJsonWriter::writeString(std::make_shared<OLNumericResponseQuestion>()->toJson()).value_or(QString());
    QStringList twelve;
    for (int i = 0; i < 12; ++i)
        twelve << QStringLiteral("line %1").arg(i);
    // COUNT and HIDE give whole counts and no shown value. PERCENT gives one decimal, and so do
    // options without a format. The vertical short answer gets an initial chart, the numeric pie
    // just its responses, and both a table. Answer lines follow the same limits as on ordinary
    // slides: twelve become ten, and empty text leaves one empty answer.
    const struct Case {
        const char *name;
        QString pollingType, questionJson, optionsJson, answerText, chartType;
        QStringList calls;
        QStringList answers; // multiple choice only
        OLNumberFormatTag numberFormat;
        bool showResultsValue;
    } cases[] = {
        {"short answer, vertical", "SHORT_ANSWER", shortJson, R"({"chartValueFormat":"COUNT","showResults":"HIDE"})", "",
         "VERTICAL", {"updateQuestionData", "addInitialChart", "addTable " + guid}, {}, OLNumberFormatTag::count, false},
        {"numeric, pie", "NUMERIC_RESPONSE", numericJson, R"({"chartValueFormat":"PERCENT","showResults":"DURING_POLLING"})",
         "", "PIE", {"updateQuestionData", "addResponsesOnly", "addTable " + guid}, {}, OLNumberFormatTag::oneDecimal, true},
        {"multiple choice with countdown and indicators", "MULTIPLE_CHOICE", json,
         R"({"useCorrectAnswerIndicators":true,"useCountdownTimer":true,"countdownTime":30,"showResults":"AFTER_POLLING"})",
         "x\ny\nz", "VERTICAL",
         {"updateQuestionData", "updateCountdownTimer", "updateCorrectAnswerIndicators", "addInitialChart"}, {"x", "y", "z"},
         OLNumberFormatTag::oneDecimal, true},
        {"multiple choice, empty answer text", "MULTIPLE_CHOICE", json, "{}", "", "VERTICAL",
         {"updateQuestionData", "addInitialChart"}, {""}, OLNumberFormatTag::oneDecimal, true},
        {"multiple choice, twelve lines", "MULTIPLE_CHOICE", json, "{}", twelve.join('\n'), "VERTICAL",
         {"updateQuestionData", "addInitialChart"}, twelve.mid(0, 10), OLNumberFormatTag::oneDecimal, true},
        {"word cloud", "WORDCLOUD", shortJson, "{}", "", "VERTICAL", {"updateQuestionData", "updateWordCloud"}, {},
         OLNumberFormatTag::oneDecimal, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share a GUID, so each has its own proxy, session and converter; no question or
        // call carries over.
        auto proxy = std::make_shared<ConversionProxy>();
        auto session = std::make_shared<OLPowerPointPollingSession>(proxy);
        // Declared before the converter, which gets a plain pointer to it, so it outlives the
        // converter.
        RecordingProgress progress;
        OLWebAddinBetaConverter converter(proxy, &progress, session);
        // The number identifies the progress window of this run and has to come back unchanged
        // when the window is hidden.
        converter.startConversion(5);
        OLWebAddInBetaSlideData data;
        data.guid = guid;
        data.questionJson = c.questionJson;
        data.optionsJson = c.optionsJson;
        data.questionText = QStringLiteral("Q");
        data.answerText = c.answerText;
        data.pollingType = c.pollingType;
        data.chartType = c.chartType;
        converter.processSlideData(data);
        ASSERT_EQ(converter.convertedSlides().size(), 1);
        const auto question = converter.convertedSlides().front();
        EXPECT_EQ(question->guid(), OLString::hyphenatedUUIDRepresentation(guid).toLower());
        // The same object is in the session's table, so later updates from the slide reach the
        // converted question.
        EXPECT_EQ(session->question(question->guid()), question);
        // The calls are compared after this, because the request for the current slide belongs to
        // the end of the conversion and must come once, last.
        converter.completeConversion();
        EXPECT_EQ(proxy->calls(), c.calls + QStringList{"getCurrentSlideInfo slideConversion"});
        EXPECT_EQ(question->numberFormatTag(), c.numberFormat);
        EXPECT_EQ(question->showResultsValue(), c.showResultsValue);
        // Other kinds of question have no answer list to compare, so their cases skip this.
        if (const auto mc = std::dynamic_pointer_cast<OLMultipleChoiceQuestion>(question)) {
            QStringList texts;
            for (const auto &answer : mc->allAnswers())
                texts << answer->text();
            EXPECT_EQ(texts, c.answers);
        }
        // The window is hidden through the event loop and not within completeConversion, hence the
        // wait.
        ASSERT_TRUE(waitFor([&] { return !progress.hidden.empty(); }));
        EXPECT_EQ(progress.hidden, std::vector<OLModalProgressRun>{5});
    }

    // The end of the beta slides without any beta slide: only the slide is asked for again,
    // and the progress window goes.
    auto proxy = std::make_shared<ConversionProxy>();
    RecordingProgress progress;
    OLWebAddinBetaConverter converter(proxy, &progress, std::make_shared<OLPowerPointPollingSession>(proxy));
    converter.startConversion(9);
    // Here the notification ends the conversion, where the cases above called completeConversion
    // directly. This covers the way in which the converter listens for the end.
    OLNotificationCenter::defaultCenter().post(kNotificationBetaAddInSlideDataFinished);
    EXPECT_TRUE(converter.convertedSlides().isEmpty());
    EXPECT_EQ(proxy->calls(), QStringList{"getCurrentSlideInfo slideConversion"});
    ASSERT_TRUE(waitFor([&] { return !progress.hidden.empty(); }));
    EXPECT_EQ(progress.hidden, std::vector<OLModalProgressRun>{9});
}

// The closing and live drawing calls of a poll, with fixed drawing times.
class ResultsProxy : public RecordingProxy {
public:
    // Two different times, neither of them the 1 that the base class returns, so the analytics
    // show which drawing call a time came from.
    static constexpr qint64 kChartMilliseconds = 37;
    static constexpr qint64 kWordCloudMilliseconds = 41;
    void addHotSpotPlotImage(const std::shared_ptr<OLQuestion> &, bool showCorrectIncorrect, bool includeAreas) override
    {
        // A bool is formatted as 0 or 1, so "addHotSpotPlotImage 0 1" means no correct marks but
        // with areas.
        note(QStringLiteral("addHotSpotPlotImage %1 %2").arg(showCorrectIncorrect).arg(includeAreas));
    }
    qint64 updateChart(const std::shared_ptr<OLQuestion> &, const std::shared_ptr<OLResults> &, double, qint64,
                       const std::function<void()> &beforeMacro) override
    {
        if (beforeMacro)
            beforeMacro();
        note("updateChart");
        return kChartMilliseconds;
    }
    qint64 updateWordCloud(const std::shared_ptr<OLQuestion> &, bool) override
    {
        note("updateWordCloud");
        return kWordCloudMilliseconds;
    }
    void updateTable(const std::shared_ptr<OLQuestion> &, const std::shared_ptr<OLResults> &, qint64, bool) override
    {
        note("updateTable");
    }
};

// The counts fall from count to 1: rowsOf(3) gives 3, 2 and 1 for "answer 0" to "answer 2". No row
// is empty and no two are equal, so their order is definite.
std::shared_ptr<OLResults> rowsOf(int count)
{
    auto results = std::make_shared<OLResults>();
    for (int i = 0; i < count; ++i)
        results->results().append(std::make_shared<OLResult>(QStringLiteral("answer %1").arg(i), count - i, false));
    return results;
}

TEST(ResultsOnSlides, TheCloseDrawsByKindAndHandsPagingAndDrawingTimeToTheAnalytics)
{
    const auto previous = OLAnalyticsReporter::sharedReporter();
    const auto reporter = std::make_shared<OLAnalyticsReporter>();
    // Puts a new reporter in place of the one shared by the process, so the records read below
    // come from this test.
    OLAnalyticsReporter::setSharedReporter(reporter);
    // The destructor puts the old reporter back even when a failed ASSERT leaves the test early.
    struct Restore {
        std::shared_ptr<OLAnalyticsReporter> previous;
        ~Restore() { OLAnalyticsReporter::setSharedReporter(previous); }
    } restore{previous};

    auto hotSpot = std::make_shared<OLHotSpotQuestion>();
    auto hidden = std::make_shared<OLMultipleChoiceQuestion>();
    hidden->setShowResults(OLShowResultsType::hide);
    auto choice = std::make_shared<OLMultipleChoiceQuestion>();
    auto cloud = std::make_shared<OLShortAnswerQuestion>();
    cloud->setWordCloud(true);
    auto manyAnswers = std::make_shared<OLShortAnswerQuestion>();
    // Well over the six rows of a page, so paging is offered; the three rows of the next question
    // stay within one.
    manyAnswers->setDisplayResults(rowsOf(25));
    auto fewAnswers = std::make_shared<OLShortAnswerQuestion>();
    fewAnswers->setDisplayResults(rowsOf(3));
    auto hiddenMany = std::make_shared<OLShortAnswerQuestion>();
    hiddenMany->setDisplayResults(rowsOf(25));
    hiddenMany->setShowResults(OLShowResultsType::hide);
    // The time is that of the chart or word cloud call and stays 0 where neither is made, as with
    // the hot spot. Paging has three states: -1 as noted, 0 for offered but not yet used, and
    // higher values for use.
    const struct Case {
        const char *name;
        std::shared_ptr<OLQuestion> question;
        QStringList calls; // after the close's updateShapeVisibility
        qint64 generationTime;
        qint64 pagingUsed; // -1: no paging offered
    } cases[] = {
        {"hot spot: the final plot with its areas, no correct marks", hotSpot, {"addHotSpotPlotImage 0 1"}, 0, -1},
        {"hidden results draw nothing", hidden, {}, 0, -1},
        {"chart", choice, {"updateChart"}, ResultsProxy::kChartMilliseconds, -1},
        {"word cloud", cloud, {"updateWordCloud"}, ResultsProxy::kWordCloudMilliseconds, -1},
        {"a second page of answers", manyAnswers, {"updateResultsIndex 0", "updateChart", "updateTable"},
         ResultsProxy::kChartMilliseconds, 0},
        {"one page of answers", fewAnswers, {"updateResultsIndex 0", "updateChart", "updateTable"},
         ResultsProxy::kChartMilliseconds, -1},
        {"hidden answers offer no paging", hiddenMany, {"updateResultsIndex 0"}, 0, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto proxy = std::make_shared<ResultsProxy>();
        auto session = std::make_shared<OLPowerPointPollingSession>(proxy);
        // Each case gets a new GUID, so its polling record cannot be mistaken for that of another
        // case.
        c.question->setGuid(QUuid::createUuid().toString(QUuid::WithoutBraces));
        session->addQuestion(c.question);
        // Has to come before the close: it opens the record into which the close writes the paging
        // and the drawing time.
        reporter->startPolling(*c.question);
        session->closePollingWithResponsesHandler(c.question);
        session->closePollingResultHandler(c.question, false);
        // The close's visibility macro goes through runMacro, once; the other calls are the drawing.
        QStringList calls = proxy->calls();
        // removeAll returns how many entries it took out, so this checks the count and clears the
        // list for the next comparison in one step.
        EXPECT_EQ(calls.removeAll(QStringLiteral("runMacro")), 1);
        EXPECT_EQ(calls, c.calls);
        const auto &slides = reporter->currentAnalyticsContainer()->polledSlides();
        // Must hold before last() is used, which requires a list with at least one entry. The
        // reporter is shared by all cases, so the last record is the one of this case.
        ASSERT_FALSE(slides.isEmpty());
        EXPECT_EQ(slides.last()->chartGenerationTime(), c.generationTime);
        EXPECT_EQ(slides.last()->pagingUsed(), c.pagingUsed);
    }

    // A live hot-spot plot has neither correct marks nor areas.
    auto proxy = std::make_shared<ResultsProxy>();
    auto session = std::make_shared<OLPowerPointPollingSession>(proxy);
    session->addQuestion(hotSpot);
    {
        // The live handler is called with the session's lock held. The braces release it before
        // the wait below, so that slide updates needing the lock can finish.
        std::lock_guard lock(session->threadLock());
        session->updateLiveChartHandler(hotSpot);
    }
    // The live plot is drawn in the background; without the wait the list could still be empty.
    session->waitForSlideUpdates();
    EXPECT_EQ(proxy->calls(), QStringList{"addHotSpotPlotImage 0 0"});
}

} // namespace
