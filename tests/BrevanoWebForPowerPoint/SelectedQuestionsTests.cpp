// The task pane's selection model: common values over mixed selections, and the macros
// each setter sends to the PowerPoint stand-in, per question and in order.

#include "HostedAddInFixture.h"
#include "PowerPointStandinSupport.h"
#include "TaskPaneTestSupport.h"
#include "WindowRender.h"

#include "DataObjects/Polling/OLResultSlideData.h"
#include "PowerPointSetup/OLAddInMacro.h"
#include "PowerPointSetup/OLPowerPointProxy.h"
#include "TaskPane/OLAddResultSlideWindowController.h"
#include "TaskPane/OLQuestionPushQueue.h"
#include "TaskPane/OLSelectedQuestions.h"
#include "TaskPane/OLSelectedQuestionsSource.h"

#include "BVCharts/Charts/OLChartGenerator.h"
#include "BVCharts/WordCloud/OLWordCloudGenerator.h"
#include "BVDataObjects/DataObjects/Answers/OLAnswer.h"
#include "BVDataObjects/DataObjects/Charts/OLChartColors.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLNumericResponseQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLShortAnswerQuestion.h"
#include "BVDataObjects/Extensions/OLString.h"
#include "BVDataObjects/Utilities/OLGlobalPaths.h"
#include "platform/OLConfiguration.h"
#include "platform/OLNotificationCenter.h"
#include "platform/OLQueue.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonDocument>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <cmath>
#include <mutex>


// The model here is built without a PowerPoint proxy, so these are pure reads and writes on the
// questions. A common value is the one that the questions which count for that property agree on,
// and nullopt once they differ. Which questions count changes from property to property.
TEST(SelectedQuestionsModel, CommonValuesOverMixedSelections)
{
    auto mc = multipleChoice(1);
    auto sa = shortAnswer(2);
    auto wc = shortAnswer(3, true);
    auto hs = hotSpot(4);
    auto nr = numeric(5);

    // One multiple-choice and one short-answer question.
    mc->setUseBulletsOnChart(true);
    // The model keeps no copy of the values: both questions start out not anonymous and give
    // false, then changing one question directly makes the same model answer nullopt.
    auto model = selectionOf({mc, sa});
    EXPECT_TRUE(model->multipleTypesSelected());
    EXPECT_EQ(model->anonymous(), std::optional<bool>(false));
    sa->setAnonymous(true);
    EXPECT_EQ(model->anonymous(), std::nullopt);
    EXPECT_TRUE(model->showPoints());
    // The short-answer question has no say in the bullets, so the multiple-choice question's true
    // is the common value although two kinds are selected.
    EXPECT_EQ(model->useBulletsOnChart(), std::optional<bool>(true));
    EXPECT_EQ(model->keywords(), QString());
    EXPECT_FALSE(model->showKeywords());

    // Points that are not a number equal nothing, not even themselves.
    mc->setCorrectPoints(std::nan(""));
    // NaN compares unequal to itself, so two questions both holding NaN have no common points,
    // while the same pair agrees again as soon as both hold 2.5.
    sa->setCorrectPoints(std::nan(""));
    EXPECT_EQ(model->correctPoints(), std::nullopt);
    mc->setCorrectPoints(2.5);
    sa->setCorrectPoints(2.5);
    EXPECT_EQ(model->correctPoints(), std::optional<double>(2.5));

    // Value formats skip word clouds and hot spots; colour types skip hot spots only.
    auto cloudAndSpot = selectionOf({wc, hs});
    // Both questions are skipped for value formats, which leaves nothing to read a common value
    // from. The write that follows must skip them too, so neither question may end up with count.
    EXPECT_EQ(cloudAndSpot->chartValueFormat(), std::nullopt);
    cloudAndSpot->setChartValueFormat(OLChartValueFormatType::count);
    EXPECT_NE(wc->chartValueFormat(), OLChartValueFormatType::count);
    EXPECT_NE(hs->chartValueFormat(), OLChartValueFormatType::count);
    // The two types differ on purpose: were the hot spot counted, the mixed selection would give
    // nullopt instead of the multiple-choice question's defined.
    hs->chartColors()->setColorType(OLChartColorType::scheme);
    mc->chartColors()->setColorType(OLChartColorType::defined);
    EXPECT_EQ(selectionOf({hs, mc})->chartColorType(), std::optional(OLChartColorType::defined));
    EXPECT_TRUE(selectionOf({hs, mc})->showDefinedColors());
    EXPECT_FALSE(selectionOf({hs})->chartColorsVisible());
    EXPECT_FALSE(selectionOf({hs, wc})->chartValuesVisible());

    // Chart types come from the multiple-choice questions that have a chart.
    auto noChart = multipleChoice(6, OLResultsChartType::unknown);
    auto pie = multipleChoice(7, OLResultsChartType::pie);
    // The question without a chart is left out when the common type is read, but it still makes
    // hasChart false: that one needs every selected question to have a chart.
    EXPECT_EQ(selectionOf({noChart, pie})->chartType(), std::optional(OLResultsChartType::pie));
    EXPECT_FALSE(selectionOf({noChart, pie})->hasChart());

    // Numeric scoring is shown only for a lone numeric-response question.
    EXPECT_TRUE(selectionOf({nr})->showNumericResponseScoring());
    EXPECT_EQ(selectionOf({nr})->minValue(), 10);
    // A second question beside the numeric one takes the bounds away: the minimum falls back to 0,
    // not to the 10 that the numeric question still holds.
    EXPECT_EQ(selectionOf({nr, mc})->minValue(), 0);
    EXPECT_EQ(selectionOf({nr, mc})->numericScoringMethod(), std::nullopt);

    // An empty selection.
    auto empty = selectionOf({});
    // With no question to object, the chart checks come out true for an empty selection, while
    // showPoints needs at least one question and stays false. The colours still come as ten
    // positions, all without a value.
    EXPECT_FALSE(empty->multipleTypesSelected());
    EXPECT_FALSE(empty->showPoints());
    EXPECT_TRUE(empty->hasChart());
    EXPECT_TRUE(empty->chartColorsVisible());
    EXPECT_TRUE(empty->chartValuesVisible());
    EXPECT_EQ(empty->definedColors(), QList<std::optional<QColor>>(10, std::nullopt));
    EXPECT_EQ(empty->correctPoints(), std::nullopt);
}

// Ten positions are compared one by one, so a difference at one of them leaves the other nine with
// a common colour.
TEST(SelectedQuestionsModel, DefinedColorsArePerPositionAndSkipOtherLengths)
{
    auto a = multipleChoice(1);
    auto b = multipleChoice(2);
    auto c = multipleChoice(3);
    a->chartColors()->setDefinedColors(tenColors());
    QList<QColor> other = tenColors();
    other[3] = QColor(Qt::red);
    b->chartColors()->setDefinedColors(other);
    // Eight colours instead of ten keep this question out of the comparison, so its green at
    // position 0 does not spoil the common colour there.
    c->chartColors()->setDefinedColors(tenColors().mid(0, 8));
    c->chartColors()->definedColors()[0] = QColor(Qt::green);

    auto model = selectionOf({a, b, c});
    const QList<std::optional<QColor>> colors = model->definedColors();
    ASSERT_EQ(colors.size(), 10);
    for (int j = 0; j < 10; ++j)
        EXPECT_EQ(colors[j].has_value(), j != 3) << j;
    // Position 0 still has the colour of the first two questions, although the third holds green.
    EXPECT_EQ(colors[0], std::optional(tenColors()[0]));

    // Written back, position 3 stays as each question had it.
    model->setDefinedColors(colors);
    // The nullopt at position 3 means "leave as it is", so the red one keeps its red when the
    // mixed list is written back.
    EXPECT_EQ(b->chartColors()->definedColors()[3], QColor(Qt::red));
    // A list of another length is skipped when reading but not when writing: green at position 0
    // is replaced, and positions 8 and 9 are not added, so the list keeps its own length.
    EXPECT_EQ(c->chartColors()->definedColors()[0], tenColors()[0]);
    EXPECT_EQ(c->chartColors()->definedColors().size(), 8);
}

TEST(SelectedQuestionsModel, KeywordsAreTrimmedAndEmptyPiecesDropped)
{
    auto sa = shortAnswer(1);
    auto wc = shortAnswer(2, true);
    auto mc = multipleChoice(3);
    // Cut at the semicolons this gives four pieces: "  a \n", blanks, "b" and an empty end. After
    // trimming, two are empty and drop out, leaving a and b. The multiple-choice question in the
    // selection does not stop the others from being written.
    selectionOf({sa, wc, mc})->setKeywords(QStringLiteral("  a \n;   ;b;"));
    EXPECT_EQ(sa->keywords(), (QStringList{"a", "b"}));
    EXPECT_EQ(wc->keywords(), (QStringList{"a", "b"}));
    EXPECT_EQ(selectionOf({wc})->keywords(), QStringLiteral("a;b"));
}

TEST(SelectedQuestionsModel, BoundsAreClampedAndRefusedValuesWriteNothing)
{
    auto nr = numeric(1);
    auto model = selectionOf({nr});
    // A minimum above the maximum takes the maximum up with it, so both become 50. The other way
    // round, a maximum of 5 under a minimum of 10 takes the minimum down, and both become 5. The
    // bounds stay in order either way.
    model->setMinValue(50);
    EXPECT_EQ(std::pair(nr->minValue(), nr->maxValue()), std::pair(50.0, 50.0));
    nr->setMinValue(10);
    nr->setMaxValue(20);
    model->setMaxValue(5);
    EXPECT_EQ(std::pair(nr->minValue(), nr->maxValue()), std::pair(5.0, 5.0));
    // Infinity and NaN are refused rather than clamped. The correct value also shows that moving
    // the bounds leaves it alone: it is still 15 while both bounds are at 5.
    model->setCorrectValue(INFINITY);
    model->setMinValue(std::nan(""));
    EXPECT_EQ(nr->correctValue(), 15);
    EXPECT_EQ(nr->minValue(), 5);

    struct Case {
        double points;
        std::optional<double> stored;
    };
    // The rows share one model and depend on their order: NaN is refused, so the last row finds
    // the 7.5 written by the row before it. The others are clamped to 0 to 10000.
    for (const Case &c : {Case{12345, 10000}, Case{-3, 0}, Case{7.5, 7.5}, Case{std::nan(""), 7.5}}) {
        model->setCorrectPoints(c.points);
        EXPECT_EQ(model->correctPoints(), c.stored) << c.points;
    }
    // Countdown times are clamped to 1 to 999, so 0 and -5 both store 1, and 1000 stores 999.
    for (const auto &[typed, stored] : QList<std::pair<qint64, qint64>>{{0, 1}, {1000, 999}, {-5, 1}, {45, 45}}) {
        model->setCountdownTime(typed);
        EXPECT_EQ(model->countdownTime(), std::optional<qint64>(stored)) << typed;
    }

    // The wrong shape of selection changes nothing.
    auto mc = multipleChoice(2);
    // Index 3 is refused without a trace, while index 1 on the same question is taken. With a
    // second question selected, even that correct answer reads as false, since answers belong to a
    // lone multiple-choice question.
    selectionOf({mc})->setCorrectAnswer(3, true);
    EXPECT_FALSE(selectionOf({mc})->answerCorrect(3));
    selectionOf({mc})->setCorrectAnswer(1, true);
    EXPECT_TRUE(selectionOf({mc})->answerCorrect(1));
    EXPECT_FALSE(selectionOf({mc, nr})->answerCorrect(1));
}

class SelectedQuestionsPushTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        usePowerPointBundle();
        OLConfiguration::set(OLGlobalPaths::kPowerPointHomeKey, testRoot() + QStringLiteral("/Library"));
        OLChartGenerator::sharedGenerator()->load(OLGlobalPaths::powerPoint2016ChartsDirectory());
        m_powerPoint = startPowerPoint();
        ASSERT_TRUE(m_powerPoint->isRunning()) << m_powerPoint->output().toStdString();
        m_control = StandinControl(*m_powerPoint);
        ASSERT_TRUE(m_listener.isListening());
        // Points the add-in's channel at this fixture's listener, which must already be listening
        // because its port goes into the macro.
        ASSERT_TRUE(OLPowerPointProxy::sharedProxy()->runMacro(OLAddInMacro::setUseSocket(true, m_listener.tcpPort())));
        // The source is shared by the whole process, so TearDown has to take this table out again
        // before the next test.
        OLSelectedQuestionsSource::setSharedSource(m_table);
    }
    void TearDown() override
    {
        waitForPushes();
        OLSelectedQuestionsSource::setSharedSource(nullptr);
    }

    void deckWith(const QList<std::shared_ptr<OLQuestion>> &questions)
    {
        QJsonArray slides;
        for (const auto &q : questions)
            slides.append(QJsonObject{{QStringLiteral("guid"), q->guid()}, {QStringLiteral("type"), toRawValue(q->slideType())}});
        ASSERT_TRUE(m_control.post(QStringLiteral("deck"), {{QStringLiteral("slides"), slides}}).value(QStringLiteral("ok")).toBool());
        ASSERT_TRUE(m_control.send("POST", QStringLiteral("log/clear")).ok());
    }
    static void waitForPushes()
    {
        // The wait fails the test after 30 seconds but does not stop it, so a log read afterwards
        // may be incomplete.
        EXPECT_TRUE(waitFor([] { return OLQuestionPushQueue::sharedQueue()->pending() == 0; }, 30000));
    }
    // The macros sent since the last clear, each as "<macro> <first parameter>".
    QStringList sent()
    {
        // Setters return before their macros have run, so reading the log without this wait would
        // miss the latest ones.
        waitForPushes();
        QStringList result;
        for (const QJsonValue &entry : scriptLog(m_control)) {
            // A macro that failed is still logged, with an error entry; without this check it
            // would pass for one that worked.
            EXPECT_FALSE(entry.toObject().contains(QStringLiteral("error")))
                << QJsonDocument(entry.toObject()).toJson().toStdString();
            const QStringList parameters = entry[QStringLiteral("parameters")].toVariant().toStringList();
            // A macro without parameters gives an empty string here instead of an index out of
            // range.
            result << entry[QStringLiteral("macro")].toString() + QLatin1Char(' ') + parameters.value(0);
        }
        // Reading empties the log, so each call returns what was sent since the one before, and a
        // second call with no edit in between returns an empty list.
        EXPECT_TRUE(m_control.send("POST", QStringLiteral("log/clear")).ok());
        return result;
    }
    // Gives the whole entries and leaves the log as it is, for tests that look at later parameters
    // or at the position of a macro among the others.
    QJsonArray log()
    {
        waitForPushes();
        return scriptLog(m_control);
    }

    std::shared_ptr<OLPowerPointProxyProtocol> proxy() { return OLPowerPointProxy::sharedProxy(); }

    // Members are destroyed in reverse order, so the listener declared here outlives the process
    // that connects to it.
    AddInMessageListener m_listener;
    std::unique_ptr<StandinProcess> m_powerPoint;
    StandinControl m_control;
    std::shared_ptr<ResultSlideTable> m_table = std::make_shared<ResultSlideTable>();
};

// One question of each kind is selected, and the expected lists follow the selection order. A
// question that a setter does not concern is missing from the list, and for the others all macros
// of one question come before those of the next.
TEST_F(SelectedQuestionsPushTest, EachSetterSendsItsMacrosPerQuestionInOrder)
{
    auto mc = multipleChoice(1);
    auto sa = shortAnswer(2);
    auto wc = shortAnswer(3, true);
    auto nr = numeric(4);
    auto hs = hotSpot(5);
    // Colouring by correctness must not cause a redraw here: with several questions selected, the
    // scoring case below still sends the numeric question's XML alone. The test of lone questions
    // shows the redraw.
    mc->chartColors()->setColorType(OLChartColorType::correctIncorrect);
    nr->chartColors()->setColorType(OLChartColorType::correctIncorrect);
    wc->chartColors()->setColorType(OLChartColorType::defined);
    const QList<std::shared_ptr<OLQuestion>> all{mc, sa, wc, nr, hs};
    deckWith(all);
    auto model = selectionOf(all, proxy());

    // The log holds the guids in the form that wire() gives, so the expected macros are built from
    // that and not from the question's own guid.
    const QString m = wire(mc->guid()), s = wire(sa->guid()), w = wire(wc->guid()), n = wire(nr->guid()), h = wire(hs->guid());
    auto uqd = [](const QString &g) { return QStringLiteral("UpdateQuestionXML ") + g; };
    auto chart = [](const QString &g) { return QStringLiteral("AddChart ") + g; };
    auto type = [](const QString &g) { return QStringLiteral("UpdateChartType ") + g; };
    auto cloud = [](const QString &g) { return QStringLiteral("AddWordCloudImageToSlidesWithGUID ") + g; };

    struct Case {
        const char *what;
        std::function<void()> edit;
        QStringList macros;
    };
    // The cases share one model and build on each other, so their order matters. Within a question
    // the order of macros is part of the expectation: switching the countdown on sends the XML
    // before the timer, changing its time sends the timer first, and chart edits send the XML
    // last.
    const QList<Case> cases{
        {"anonymous", [&] { model->setAnonymous(true); }, {uqd(m), uqd(s), uqd(w), uqd(n), uqd(h)}},
        {"points", [&] { model->setCorrectPoints(3); }, {uqd(m), uqd(s), uqd(w), uqd(n), uqd(h)}},
        {"countdown on",
         [&] { model->setHasCountdownTimer(true); },
         {uqd(m), "AddCountdownTimer " + m, uqd(s), "AddCountdownTimer " + s, uqd(w), "AddCountdownTimer " + w, uqd(n),
          "AddCountdownTimer " + n, uqd(h), "AddCountdownTimer " + h}},
        {"countdown time",
         [&] { model->setCountdownTime(30); },
         {"AddCountdownTimer " + m, uqd(m), "AddCountdownTimer " + s, uqd(s), "AddCountdownTimer " + w, uqd(w),
          "AddCountdownTimer " + n, uqd(n), "AddCountdownTimer " + h, uqd(h)}},
        {"show results", [&] { model->setShowResults(OLShowResultsType::hide); }, {uqd(m), uqd(s), uqd(w), uqd(n), uqd(h)}},
        // No word cloud, no hot spot; the word cloud redraws as a cloud.
        {"value format",
         [&] { model->setChartValueFormat(OLChartValueFormatType::count); },
         {chart(m), type(m), uqd(m), chart(s), type(s), uqd(s), chart(n), type(n), uqd(n)}},
        {"colour type",
         [&] { model->setChartColorType(OLChartColorType::scheme); },
         {chart(m), type(m), uqd(m), chart(s), type(s), uqd(s), cloud(w), type(w), uqd(w), chart(n), type(n), uqd(n)}},
        {"bullets", [&] { model->setUseBulletsOnChart(true); }, {chart(m), type(m), uqd(m)}},
        {"indicators", [&] { model->setCorrectAnswerIndicators(true); }, {uqd(m), "AddCorrectAnswerIndicatorToSlide " + m}},
        {"multiple responses", [&] { model->setMultipleResponses(true); }, {uqd(m)}},
        {"case sensitive", [&] { model->setCaseSensitive(true); }, {uqd(s)}},
        {"word-cloud case sensitive", [&] { model->setWordCloudCaseSensitive(true); }, {uqd(w)}},
        {"scoring", [&] { model->setNumericScoringMethod(OLNumericScoringMethod::value); }, {uqd(n)}},
        {"keywords", [&] { model->setKeywords(QStringLiteral("neon")); }, {uqd(s), uqd(w)}},
        // Refused values send nothing.
        {"no value", [&] { model->setAnonymous(std::nullopt); model->setCorrectPoints(std::nan("")); }, {}},
    };
    for (const Case &c : cases) {
        c.edit();
        EXPECT_EQ(sent(), c.macros) << c.what;
    }

    // The colour type is scheme now: a defined label colour pushes XML only.
    model->setDefinedLabelColor(QColor(Qt::blue));
    // All five are expected, hot spot and word cloud included, although the colour type setter
    // skips the hot spot.
    EXPECT_EQ(sent(), (QStringList{uqd(m), uqd(s), uqd(w), uqd(n), uqd(h)}));
}

TEST_F(SelectedQuestionsPushTest, LoneQuestionsRefreshTheirChartOnlyWhenColouredByCorrectness)
{
    auto nr = numeric(1);
    auto mc = multipleChoice(2);
    deckWith({nr, mc});
    const QString n = wire(nr->guid()), m = wire(mc->guid());
    auto numericModel = selectionOf({nr}, proxy());
    // The question is not yet coloured by correctness, so the new minimum reaches the slide as XML
    // alone. The maximum set further down does the same work after the colour type has changed,
    // and then brings a chart redraw with it.
    numericModel->setMinValue(12);
    EXPECT_EQ(sent(), QStringList{"UpdateQuestionXML " + n});
    nr->chartColors()->setColorType(OLChartColorType::correctIncorrect);
    numericModel->setMaxValue(30);
    // The XML goes before the redraw here, the reverse of the chart setters' order.
    EXPECT_EQ(sent(), (QStringList{"UpdateQuestionXML " + n, "AddChart " + n, "UpdateChartType " + n}));

    mc->chartColors()->setColorType(OLChartColorType::correctIncorrect);
    mc->setCorrectAnswerIndicators(true);
    auto mcModel = selectionOf({mc}, proxy());
    // An index that the model refuses must not send anything either, even with indicators on and
    // colouring by correctness. Index 0 is taken and brings the XML, the indicator and the redraw.
    mcModel->setCorrectAnswer(3, true);
    EXPECT_EQ(sent(), QStringList{});
    mcModel->setCorrectAnswer(0, true);
    EXPECT_EQ(sent(), (QStringList{"UpdateQuestionXML " + m, "AddCorrectAnswerIndicatorToSlide " + m, "AddChart " + m,
                                   "UpdateChartType " + m}));

    // Defined colours push only the questions they change.
    auto other = multipleChoice(3);
    deckWith({mc, other});
    mc->chartColors()->setDefinedColors(tenColors());
    other->chartColors()->setDefinedColors(tenColors());
    other->chartColors()->definedColors()[3] = QColor(Qt::red);
    QList<std::optional<QColor>> colors(10, std::nullopt);
    // Position 3 is the one colour written, and the second question is already red there. It would
    // be given what it has, so only the first question is pushed.
    colors[3] = QColor(Qt::red);
    selectionOf({mc, other}, proxy())->setDefinedColors(colors);
    EXPECT_EQ(sent(), QStringList{"UpdateQuestionXML " + m});

    // One chart: addChart sends no question XML; two questions: nothing.
    selectionOf({mc, other}, proxy())->addChart();
    EXPECT_EQ(sent(), QStringList{});
    // The chart the presenter's setting names: vertical bars here, whatever an earlier test left.
    OLSettingsController::sharedInstance()->softwareSettings()->setChartType(OLResultsChartType::vertical);
    selectionOf({other}, proxy())->addChart();
    // Adding a chart sends no UpdateChartType, unlike the setters that redraw one.
    EXPECT_EQ(sent(), QStringList{"AddChart " + wire(other->guid())});
}

// The position is reset when exactly one of the old and new types is horizontal. Vertical to
// horizontal and horizontal to pie give True; vertical to pie gives False. Pie to pie also gives
// False, but still sends its macros.
TEST_F(SelectedQuestionsPushTest, ChartTypeChangesResetThePositionOnlyAcrossHorizontal)
{
    struct Case {
        OLResultsChartType from, to;
        const char *reset;
    };
    const QList<Case> cases{{OLResultsChartType::vertical, OLResultsChartType::horizontal, "True"},
                            {OLResultsChartType::horizontal, OLResultsChartType::pie, "True"},
                            {OLResultsChartType::vertical, OLResultsChartType::pie, "False"},
                            {OLResultsChartType::pie, OLResultsChartType::pie, "False"}};
    for (const Case &c : cases) {
        auto q = multipleChoice(1, c.from);
        auto noChart = multipleChoice(2, OLResultsChartType::unknown);
        deckWith({q, noChart});
        // The question without a chart comes first in the selection, so the first logged macro
        // belonging to the other one shows that it was passed over, not merely handled later.
        selectionOf({noChart, q}, proxy())->setChartType(c.to);
        const QJsonArray entries = log();
        // Stops here when macros are missing, because the checks below index into the log.
        ASSERT_GE(entries.size(), 3) << toRawValue(c.to).toStdString();
        EXPECT_EQ(entries[0][QStringLiteral("macro")].toString(), QStringLiteral("AddChart"));
        // The reset flag travels as text in the ninth parameter of AddChart; a shorter list would
        // give an empty string and fail the comparison.
        EXPECT_EQ(entries[0][QStringLiteral("parameters")].toVariant().toStringList().value(8), QString::fromLatin1(c.reset));
        for (const QJsonValue &e : entries)
            EXPECT_EQ(e[QStringLiteral("parameters")].toVariant().toStringList().value(0), wire(q->guid()));
        EXPECT_EQ(noChart->chartType(), OLResultsChartType::unknown);
        EXPECT_EQ(q->chartType(), c.to);
    }
}

// The same call does two things: with a result slide on record it removes the slide, and without
// one it opens the insert dialog. The test calls it twice to go through both.
TEST_F(SelectedQuestionsPushTest, ResultSlideRemovalReachesPowerPointThenTheDialogOpens)
{
    auto mc = multipleChoice(1);
    deckWith({mc});
    m_table->addResultSlide(OLResultSlideData{mc->guid()});
    auto model = selectionOf({mc}, proxy());
    int dialogs = 0;
    // Stands in for the modal dialog, which would otherwise block the test until someone closed
    // it.
    model->setResultSlideDialogRunner([&](const std::shared_ptr<OLMultipleChoiceQuestion> &q) {
        EXPECT_EQ(q, mc);
        ++dialogs;
    });
    int updates = 0;
    // The handler holds a reference to the counter, so the guard is declared after it and is
    // destroyed first.
    OLObserverGuard observer(
        OLNotificationCenter::defaultCenter().addObserver(kUpdateTaskPaneNotification, [&](const OLNotification &) { ++updates; }));

    EXPECT_TRUE(model->selectedQuestionHasResultSlide());
    model->updateResultSlide();
    // This also waits for the queue, so the record and the notification are looked at after the
    // removal has run.
    EXPECT_EQ(sent(), QStringList{"DeleteResultSlides " + wire(mc->guid())});
    EXPECT_FALSE(model->selectedQuestionHasResultSlide());
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(dialogs, 0);
    model->updateResultSlide();
    EXPECT_EQ(dialogs, 1);
    // Opening the dialog sends nothing by itself; macros come from its insert button.
    EXPECT_EQ(sent(), QStringList{});
}

TEST_F(SelectedQuestionsPushTest, TheInsertDialogRecordsTheSlideThenHasPowerPointInsertAndDrawIt)
{
    auto mc = multipleChoice(1);
    deckWith({mc});
    auto model = selectionOf({mc}, proxy());
    // The presenter's hand on the modal dialog: pick a chart type, then press a button.
    auto pressWhenShown = [](int chartIndex, const char *button) {
        // The dialog blocks inside updateResultSlide, so the press must be scheduled beforehand
        // and runs from the dialog's own event loop. The values are captured by copy because the
        // helper has returned by then.
        QTimer::singleShot(0, [=] {
            // Found by name: another window that is still closing may be the active modal one.
            auto shownDialog = [] {
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (w->objectName() == QLatin1String("addResultSlideWindow") && w->isVisible())
                        return w;
                return static_cast<QWidget *>(nullptr);
            };
            ASSERT_TRUE(waitFor([&] { return shownDialog() != nullptr; }));
            QWidget *dialog = shownDialog();
            // Either way of being modal will do, whether set on the dialog itself or through its
            // window modality.
            EXPECT_TRUE(dialog->isModal() || dialog->windowModality() != Qt::NonModal);
            auto *chartType = dialog->findChild<QComboBox *>(QStringLiteral("chartTypePopUpButton"));
            auto *hide = dialog->findChild<QCheckBox *>(QStringLiteral("hideResultsCheckBox"));
            auto *press = dialog->findChild<QPushButton *>(QString::fromLatin1(button));
            ASSERT_TRUE(chartType && hide && press);
            chartType->setCurrentIndex(chartIndex);
            hide->setChecked(true);
            dialog->adjustSize();
            renderWindow(dialog, QStringLiteral("OLAddResultSlideWindowController"));
            press->click();
        });
    };

    // Cancel: no record, no macro.
    pressWhenShown(2, "cancelButton");
    // Returns once the dialog has closed, so the table can be checked straight away.
    model->updateResultSlide();
    EXPECT_TRUE(m_table->m_resultSlides.isEmpty());
    EXPECT_EQ(sent(), QStringList{});

    // Insert with a pie chart, hiding the results on the polling slide.
    pressWhenShown(2, "insertButton");
    model->updateResultSlide();
    ASSERT_TRUE(m_table->m_resultSlides.contains(mc->guid())); // filed before any macro ran
    EXPECT_EQ(m_table->m_resultSlides.value(mc->guid()).chartType, OLResultsChartType::pie);
    const QString m = wire(mc->guid());
    // The slide must exist before its chart can be drawn, so the insertion leads. The XML at the
    // end carries the hidden results of the polling slide, which is why the test with the box off
    // expects two macros.
    EXPECT_EQ(sent(), (QStringList{"InsertResultSlide " + m, "UpdateResultSlideChart " + m, "UpdateQuestionXML " + m}));
    EXPECT_EQ(mc->showResults(), OLShowResultsType::hide);
    EXPECT_TRUE(model->selectedQuestionHasResultSlide());
}

// The chart type is taken from the tag of the chosen item and not from its position. Tags 1 and 2
// name doughnut and pie; 0 and the unknown 7 both end as vertical bars.
TEST_F(SelectedQuestionsPushTest, TheResultSlidesChartTypeFollowsTheTagOfTheChosenItem)
{
    struct Case {
        int tag;
        OLResultsChartType chartType;
    };
    const Case cases[] = {{1, OLResultsChartType::doughnut},
                          {2, OLResultsChartType::pie},
                          {0, OLResultsChartType::vertical},
                          {7, OLResultsChartType::vertical}};
    // Results left shown on the polling slide, as the setting already says.
    auto settings = OLSettingsController::sharedInstance()->softwareSettings();
    ASSERT_TRUE(settings);
    // The settings are shared with the other tests, so the old value is kept and put back at the
    // end.
    const bool hideSetting = settings->resultSlideHidePollingSlideResults();
    settings->setResultSlideHidePollingSlideResults(false);
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tag);
        // A new number in each round gives a question of its own, so the table check cannot be met
        // by a record from an earlier round.
        auto mc = multipleChoice(++n);
        deckWith({mc});
        OLAddResultSlideWindowController dialog(proxy());
        // An item of another tag, as a layout of other items might carry.
        dialog.chartTypePopUpButton()->addItem(QStringLiteral("Other"), 7);
        dialog.setQuestion(mc);
        dialog.loadSettings();
        dialog.chartTypePopUpButton()->selectItem(c.tag);
        // Makes sure the item was really selected; otherwise a tag that was not found could pass
        // as vertical bars.
        ASSERT_EQ(dialog.chartTypePopUpButton()->selectedTag(), std::optional(c.tag));
        dialog.hideResultsCheckBox()->setChecked(false);
        dialog.buttonClicked(dialog.insertButton());
        ASSERT_TRUE(m_table->m_resultSlides.contains(mc->guid()));
        EXPECT_EQ(m_table->m_resultSlides.value(mc->guid()).chartType, c.chartType);
        const QString m = wire(mc->guid());
        EXPECT_EQ(sent(), (QStringList{"InsertResultSlide " + m, "UpdateResultSlideChart " + m}));
    }
    settings->setResultSlideHidePollingSlideResults(hideSetting);
}

// Holds the queue to show the order: the insertion and the chart must have run before the setting
// is saved and the polling slide's results are hidden. If they happened at the click, a failed
// insertion would leave the results hidden with no slide to show them.
TEST_F(SelectedQuestionsPushTest, TheResultSlideIsInsertedAndDrawnBeforeTheChoiceIsSavedAndTheResultsHidden)
{
    auto settings = OLSettingsController::sharedInstance()->softwareSettings();
    ASSERT_TRUE(settings);
    const bool hideSetting = settings->resultSlideHidePollingSlideResults();
    settings->setResultSlideHidePollingSlideResults(false);
    auto mc = multipleChoice(1);
    mc->setShowResults(OLShowResultsType::duringPolling);
    deckWith({mc});
    OLAddResultSlideWindowController dialog(proxy());
    dialog.setQuestion(mc);
    dialog.loadSettings();
    {
        // Pushes stay queued for as long as this object lives; the end of the block lets them run.
        HeldPushQueue held;
        dialog.hideResultsCheckBox()->setChecked(true);
        dialog.buttonClicked(dialog.insertButton());
        // PowerPoint has not inserted the slide yet: the choice and the polling slide wait.
        waitFor([] { return false; }, 200);
        // The box was on at the click and the setting was off, so a choice saved too early would
        // show here.
        EXPECT_FALSE(settings->resultSlideHidePollingSlideResults());
        EXPECT_EQ(mc->showResults(), OLShowResultsType::duringPolling);
    }
    const QString m = wire(mc->guid());
    EXPECT_EQ(sent(), (QStringList{"InsertResultSlide " + m, "UpdateResultSlideChart " + m, "UpdateQuestionXML " + m}));
    EXPECT_TRUE(settings->resultSlideHidePollingSlideResults());
    EXPECT_EQ(mc->showResults(), OLShowResultsType::hide);
    // Hiding also turns off the plain yes-or-no form of the setting, which must agree with the
    // enum.
    EXPECT_FALSE(mc->showResultsValue());
    settings->setResultSlideHidePollingSlideResults(hideSetting);
}

// A refresh reads the questions back from the slides, so one that overtook queued edits would read
// the old state. It is requested from another thread while the edits are held, and has to wait for
// them.
TEST_F(SelectedQuestionsPushTest, ARefreshReadsTheSlidesOnlyAfterTheEditsQueuedBeforeIt)
{
    QList<std::shared_ptr<OLQuestion>> questions;
    for (int i = 0; i < 8; ++i)
        questions.append(multipleChoice(10 + i));
    deckWith(questions);
    auto model = selectionOf(questions, proxy());
    // Set from another thread, hence atomic. It is shared so that it still exists if the
    // background work finishes after the test has given up waiting.
    auto refreshed = std::make_shared<std::atomic<bool>>(false);
    {
        HeldPushQueue held;
        model->setAnonymous(true);
        // The add-in's answer to a refresh request comes in on the socket's queue.
        OLQueue::global()->async([refreshed, proxy = proxy()] {
            proxy->refreshSlides(QStringLiteral("OLToolbarRefresh"));
            refreshed->store(true);
        });
        // The condition is never met, so this simply runs the event loop for 300 ms, time enough
        // for a refresh that does not wait to give itself away.
        waitFor([] { return false; }, 300);
        EXPECT_FALSE(refreshed->load());
    }
    ASSERT_TRUE(waitFor([&] { return refreshed->load(); }, 30000));
    QStringList macros;
    for (const QJsonValue &entry : log())
        macros << entry[QStringLiteral("macro")].toString();
    EXPECT_EQ(macros.count(QStringLiteral("UpdateQuestionXML")), 8) << macros.join(' ').toStdString();
    // Positions count from 0, so eight edits take 0 to 7 and the first refresh must stand at 8.
    // Any smaller index means that it overtook an edit.
    EXPECT_EQ(macros.indexOf(QStringLiteral("RefreshSlides")), 8) << macros.join(' ').toStdString();
}

// The insert dialog with an instructor signed in on the hosted stand-in: the hide-results
// choice becomes the preference, and is uploaded, only when it differs from it.
class ResultSlideHideSettingTest : public HostedAddInFixture {
protected:
    void SetUp() override
    {
        HostedAddInFixture::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so without this
        // check the set-up would carry on with a half-made host.
        if (HasFatalFailure())
            return;
        usePowerPointBundle();
        m_powerPoint = startPowerPoint();
        ASSERT_TRUE(m_powerPoint->isRunning()) << m_powerPoint->output().toStdString();
        m_control = StandinControl(*m_powerPoint);
        ASSERT_TRUE(m_listener.isListening());
        ASSERT_TRUE(OLPowerPointProxy::sharedProxy()->runMacro(OLAddInMacro::setUseSocket(true, m_listener.tcpPort())));
        OLSelectedQuestionsSource::setSharedSource(m_table);
        ASSERT_NO_FATAL_FAILURE(signIn());
    }
    void TearDown() override
    {
        // Emptied before the base class takes the host down, because a finished insertion may
        // still save the setting and upload it.
        EXPECT_TRUE(waitFor([] { return OLQuestionPushQueue::sharedQueue()->pending() == 0; }, 30000));
        OLSelectedQuestionsSource::setSharedSource(nullptr);
        HostedAddInFixture::TearDown();
    }
    // Counts the POST requests to the user settings; requests of other methods to the same path
    // add 0. The host's log is read through the base class's control, while m_control belongs to
    // PowerPoint.
    qsizetype uploads() const
    {
        qsizetype n = 0;
        for (const QJsonValue &r : control.requests(QStringLiteral("api"), QStringLiteral("userSettings/*")))
            n += r[QStringLiteral("method")].toString() == QLatin1String("POST");
        return n;
    }

    AddInMessageListener m_listener;
    std::unique_ptr<StandinProcess> m_powerPoint;
    StandinControl m_control;
    std::shared_ptr<ResultSlideTable> m_table = std::make_shared<ResultSlideTable>();
};

// The expected number of uploads is a running total over all rows, so an upload too many in one
// row also upsets the rows after it.
TEST_F(ResultSlideHideSettingTest, TheChoiceIsSavedOnlyWhenItDiffersFromTheSetting)
{
    auto settings = OLSettingsController::sharedInstance()->softwareSettings();
    settings->setResultSlideHidePollingSlideResults(true);
    struct Case {
        bool setting, boxOn;
        qsizetype uploadsAfter;
    };
    // Unchanged choices come first and last, so an upload they sent would show in the count.
    const QList<Case> cases{{true, true, 0}, {true, false, 1}, {false, false, 1}, {false, true, 2}, {true, true, 2}};
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(n);
        auto mc = multipleChoice(++n);
        mc->setShowResults(OLShowResultsType::duringPolling);
        ASSERT_EQ(settings->resultSlideHidePollingSlideResults(), c.setting);
        OLAddResultSlideWindowController dialog(OLPowerPointProxy::sharedProxy());
        dialog.setQuestion(mc);
        dialog.loadSettings();
        // The box must open showing the stored preference, or an untouched dialog would count as a
        // change.
        EXPECT_EQ(dialog.hideResultsCheckBox()->isChecked(), c.setting);
        dialog.hideResultsCheckBox()->setChecked(c.boxOn);
        dialog.buttonClicked(dialog.insertButton());
        // Saved once PowerPoint has the slide and its chart.
        ASSERT_TRUE(waitFor([] { return OLQuestionPushQueue::sharedQueue()->pending() == 0; }, 30000));
        EXPECT_EQ(settings->resultSlideHidePollingSlideResults(), c.boxOn);
        // Off leaves the polling slide's results as they were.
        EXPECT_EQ(mc->showResults(), c.boxOn ? OLShowResultsType::hide : OLShowResultsType::duringPolling);
        // Waiting for at least the expected number gives a slow upload time to arrive, and the
        // exact comparison after it catches one too many.
        ASSERT_TRUE(waitFor([&] { return uploads() >= c.uploadsAfter; }, 10000));
        EXPECT_EQ(uploads(), c.uploadsAfter);
    }
    // The last row expects no new upload, so its wait ends at once. This pause gives an unwanted
    // late one the chance to be counted.
    spinFor(300);
    EXPECT_EQ(uploads(), 2);
}
