// Slide data applied to the polling session's table, with a proxy that records what the
// session asks of PowerPoint instead of running macros.

#include "DataObjects/Polling/OLPowerPointResultSlideMessage.h"
#include "DataObjects/Polling/OLSlideData.h"
#include "Polling/OLPowerPointPollingSession.h"
#include "PowerPointSetup/OLPowerPointNotifications.h"
#include "PowerPointSetup/OLPowerPointProxyProtocol.h"

#include "BVDataObjects/DataObjects/Answers/OLAnswer.h"
#include "BVDataObjects/DataObjects/Charts/OLChartColors.h"
#include "BVDataObjects/DataObjects/QuestionLists/OLQuestionList.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLShortAnswerQuestion.h"
#include "BVDataObjects/DataObjects/Results/OLResult.h"
#include "BVDataObjects/DataObjects/Results/OLResults.h"
#include "BVDataObjects/Extensions/OLString.h"
#include "BVSettings/Settings/DataObjects/OLSoftwareSettings.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVSettings/Settings/SettingStorageObjects/OLMemorySettingStorage.h"
#include "BVSettings/Settings/ViewControllers/OLSettingsNotifications.h"
#include "BVAlert/Alerts/OLAlertHandler.h"
#include "BVAlert/Alerts/OLAlertWindow.h"
#include "BVAlert/Alerts/OLAlertWindowController.h"
#include "platform/OLPreferences.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <mutex>

namespace {

const QString kGuid = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");

class RecordingProxy : public OLPowerPointProxyProtocol {
public:
    QStringList calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    bool runMacro(const OLAddInMacro &) override { return note("runMacro"); }
    void getCurrentSlideInfo(const QString &action) override { note("getCurrentSlideInfo " + action); }
    void getPresentationInfo(const QString &) override {}
    void refreshSlides(const QString &) override {}
    void requestThemeColors(const QString &) override {}
    void updateQuestionData(const std::shared_ptr<OLQuestion> &) override { note("updateQuestionData"); }
    void updateChartType(const std::shared_ptr<OLQuestion> &) override { note("updateChartType"); }
    void updateShapeVisibility(const std::shared_ptr<OLQuestion> &, bool, bool, bool, bool) override {}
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
    qint64 updateWordCloud(const std::shared_ptr<OLQuestion> &, bool) override { return note("updateWordCloud"); }
    void addInitialChart(const std::shared_ptr<OLQuestion> &, bool) override {}
    qint64 updateChart(const std::shared_ptr<OLQuestion> &, const std::shared_ptr<OLResults> &, double, qint64,
                       const std::function<void()> &beforeMacro) override
    {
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

private:
    bool note(const QString &call)
    {
        std::lock_guard lock(m_mutex);
        m_calls << call;
        return true;
    }
    mutable std::mutex m_mutex;
    QStringList m_calls;
};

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

class SlideDataTest : public ::testing::Test {
protected:
    std::shared_ptr<OLMultipleChoiceQuestion> apply(const OLSlideData &data)
    {
        session->update(data);
        return std::dynamic_pointer_cast<OLMultipleChoiceQuestion>(session->question(data.guid));
    }
    void endRefresh(const QString &action = QStringLiteral("OLToolbarRefresh"))
    {
        OLNotificationCenter::defaultCenter().post(kNotificationRefreshFinished, action);
    }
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
    const Case cases[] = {
        {"three of five", "a\nB\nc", {"a", "B", "c"}},
        {"twelve lines keep ten", twelve.join('\n'), ten},
        {"empty text leaves one empty answer", "", {""}},
    };
    for (const Case &c : cases) {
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
    OLSlideData data = multipleChoiceSlide("a\nb\nc\nd\ne", 3);
    data.chartType = OLResultsChartTypeTag::distributedPie;
    data.chartColorType = QStringLiteral("DEFINED");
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
    EXPECT_EQ(apply(data), q);
    EXPECT_EQ(q->chartType(), OLResultsChartType::resultsOnly);
    EXPECT_TRUE(q->hasCountdownTimer());
    EXPECT_EQ(q->countdownTime(), 30);
    std::lock_guard lock(session->threadLock());
    EXPECT_EQ(session->questions().size(), 1);
}

// Whatever a slide's text says (a short exclamation such as a pass phrase would be, a
// setting's name or value), reading it into a question writes no preference.
TEST_F(SlideDataTest, NoTextOnASlideChangesTheUsersSettings)
{
    const auto controller = OLSettingsController::sharedInstance();
    controller->setSettingsGroup(OLPreferences::sharedDomain());
    controller->registerDefaults();
    const auto settings = controller->softwareSettings();
    ASSERT_TRUE(settings);
    const auto preferences = OLPreferences::shared();
    const quint64 generation = preferences->generation();
    const QStringList stored = preferences->storedKeys();
    const OLCAIType style = settings->caiType();
    const QStringList texts{QStringLiteral("Show me the blinks!"), QStringLiteral("MAKE THE BOX BLINK!"),
                            QStringLiteral("BLINKING_RECTANGLE"), QStringLiteral("caiType=BLINKING_RECTANGLE")};
    for (qsizetype i = 0; i < texts.size(); ++i) {
        OLSlideData data = multipleChoiceSlide("a\nb");
        data.guid = QStringLiteral("%1f8fad5b-d9cb-469f-a165-70867728950e").arg(i);
        data.questionText = texts[i];
        const auto q = apply(data);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->text(), texts[i]);
    }
    endRefresh();
    EXPECT_EQ(settings->caiType(), style);
    EXPECT_EQ(preferences->generation(), generation);
    EXPECT_EQ(preferences->storedKeys(), stored);
}

TEST_F(SlideDataTest, TheRefreshEndWritesBackAndRedrawsOnlyChangedCharts)
{
    apply(multipleChoiceSlide("a\nb\nc\nd\ne")); // nothing changed
    OLSlideData other = multipleChoiceSlide("x\ny");
    other.guid = QStringLiteral("1f8fad5b-d9cb-469f-a165-70867728950e");
    apply(other); // answers changed
    endRefresh();
    EXPECT_EQ(proxy->calls(), (QStringList{"updateQuestionData", "updateQuestionData", "updateChart"}));

    // Before a slide show: written back, no chart, and the queued chart is dropped.
    apply(other);
    other.answerText = QStringLiteral("z");
    apply(other);
    endRefresh(QStringLiteral("OLStartSlideShowRefreshAction"));
    endRefresh();
    EXPECT_EQ(proxy->calls().mid(3), (QStringList{"updateQuestionData", "updateQuestionData"}));
}

TEST_F(SlideDataTest, UnknownSlideTypesAndPictureSlidesFileNoQuestion)
{
    for (const char *type : {"WordCloudSlide", "PowerPoint", "Unknown", "MultiChoiceResultSlide", "Nonsense"}) {
        OLSlideData data = multipleChoiceSlide("a");
        data.slideType = QString::fromLatin1(type);
        session->update(data);
        EXPECT_EQ(session->question(kGuid), nullptr) << type;
    }
    OLSlideData picture = multipleChoiceSlide("a");
    picture.guid = QStringLiteral("2f8fad5b-d9cb-469f-a165-70867728950e");
    picture.pictureSlide = true;
    session->update(picture);
    EXPECT_EQ(session->question(picture.guid), nullptr);
    // Broken XML files nothing either.
    OLSlideData broken = multipleChoiceSlide("a");
    broken.guid = QStringLiteral("3f8fad5b-d9cb-469f-a165-70867728950e");
    broken.questionXML = QStringLiteral("<questionlist><multiplechoice");
    session->update(broken);
    EXPECT_EQ(session->question(broken.guid), nullptr);
}

TEST_F(SlideDataTest, ResultSlidesKeepTheFirstEntryAndNeverTakeALiveOneForAnOrphan)
{
    apply(multipleChoiceSlide("a\nb"));
    OLPowerPointResultSlideMessage message;
    message.resultSlideData = {{kGuid.toUpper(), OLResultsChartTypeTag::pie, OLResultsChartType::vertical},
                               {kGuid, OLResultsChartTypeTag::doughnut, OLResultsChartType::vertical}};
    // The add-in's list in lower case: the same slide, not an orphan.
    message.allSlideGuids = {OLString::unhyphenatedUUIDRepresentation(kGuid).toLower()};
    OLNotificationCenter::defaultCenter().post(kNotificationResultSlideGUIDs, message);
    ASSERT_TRUE(session->resultSlide(kGuid).has_value());
    EXPECT_EQ(session->resultSlide(kGuid)->chartType, OLResultsChartType::pie);
    spinFor(50); // an orphan alert would be on the main queue now
    EXPECT_EQ(proxy->calls(), QStringList{"updateResultSlideChart"});
}

TEST_F(SlideDataTest, ApplyToAllSetsEveryQuestionAndAsksForTheSlideAgain)
{
    const auto q = apply(multipleChoiceSlide("a\nb"));
    auto cloud = std::make_shared<OLShortAnswerQuestion>();
    cloud->setGuid(QStringLiteral("cloud"));
    cloud->setWordCloud(true);
    session->addQuestion(cloud);
    auto storage = std::make_shared<OLMemorySettingStorage>();
    storage->setString(QStringLiteral("HIDE"), kResultsDisplayKey);
    storage->setString(QStringLiteral("COUNT"), kChartValueFormatKey);
    storage->setString(QStringLiteral("PIE"), kDefaultChartTypeKey);
    OLNotificationCenter::defaultCenter().post(kNotificationApplyAllPowerPointSlideAndChartSettings,
                                               std::make_shared<OLSoftwareSettings>(storage));
    EXPECT_EQ(q->chartType(), OLResultsChartType::pie);
    EXPECT_EQ(q->numberFormatTag(), OLNumberFormatTag::count);
    EXPECT_FALSE(q->showResultsValue());
    EXPECT_NE(cloud->chartType(), OLResultsChartType::pie); // a word cloud keeps its picture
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
        std::atomic<int> offered{0};
        OLObserverGuard guard(OLNotificationCenter::defaultCenter().addObserver(
            kNotificationShowResultNavigation, [&](const OLNotification &) { ++offered; }));
        session->closePollingWithResponsesHandler(question);
        EXPECT_EQ(session->pagingAvailable(), c.pages) << c.name;
        // Offered only once the close has put its own first page on the slide.
        EXPECT_EQ(offered.load(), 0) << c.name;
        session->closePollingResultHandler(question, true);
        EXPECT_EQ(offered.load(), c.pages ? 1 : 0) << c.name;
    }
    EXPECT_EQ(proxy->calls().count("updateResultsIndex 0"), 3);
    // A word cloud neither pages nor moves its table.
    auto cloud = std::make_shared<OLShortAnswerQuestion>();
    cloud->setWordCloud(true);
    session->closePollingWithResponsesHandler(cloud);
    EXPECT_EQ(proxy->calls().count("updateResultsIndex 0"), 3);
}

TEST_F(SlideDataTest, OrphanedResultSlidesAreDeletedOnlyWhenThePresenterSaysYes)
{
    OLPowerPointResultSlideMessage message;
    for (const char *guid : {"1f8fad5b-d9cb-469f-a165-70867728950e", "2f8fad5b-d9cb-469f-a165-70867728950e",
                             "3f8fad5b-d9cb-469f-a165-70867728950e"})
        message.resultSlideData.append({QString::fromLatin1(guid), OLResultsChartTypeTag::vertical, OLResultsChartType::vertical});
    message.allSlideGuids = {OLString::unhyphenatedUUIDRepresentation(kGuid)};
    QStringList shown;
    bool sayYes = false;
    QTimer answerer;
    answerer.setInterval(5);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        const auto alert = OLAlertHandler::currentController();
        if (!alert || !alert->window() || !alert->window()->isVisible())
            return;
        shown << alert->messageLabel()->text();
        (sayYes ? alert->button1() : alert->button2())->click();
    });
    answerer.start();

    OLNotificationCenter::defaultCenter().post(kNotificationResultSlideGUIDs, message);
    ASSERT_TRUE(waitFor([&] { return shown.size() == 1; }, 10000));
    EXPECT_EQ(shown[0], "There are 3 slide(s) dependent on slide(s) that have been deleted. These slide(s) will not work "
                        "without the deleted slide(s). Would you like to remove them?");
    spinFor(100);
    EXPECT_TRUE(proxy->calls().filter("deleteResultSlides").isEmpty());

    // The next report asks again; "Yes" deletes the three.
    sayYes = true;
    OLNotificationCenter::defaultCenter().post(kNotificationResultSlideGUIDs, message);
    ASSERT_TRUE(waitFor([&] { return !proxy->calls().filter("deleteResultSlides").isEmpty(); }, 10000));
    EXPECT_EQ(proxy->calls().filter("deleteResultSlides"),
              QStringList{"deleteResultSlides 1f8fad5b-d9cb-469f-a165-70867728950e|2f8fad5b-d9cb-469f-a165-70867728950e|"
                          "3f8fad5b-d9cb-469f-a165-70867728950e"});
}

} // namespace
