// The task pane window following the PowerPoint stand-in's selection (message 7): which
// page and sections it shows, what typing does, and its renders.

#include "PowerPointStandinSupport.h"
#include "TaskPaneTestSupport.h"
#include "support/MarkupText.h"
#include "WindowRender.h"

#include "PowerPointSetup/OLAddInMacro.h"
#include "PowerPointSetup/OLPowerPointMessenger.h"
#include "PowerPointSetup/OLPowerPointMonitor.h"
#include "PowerPointSetup/OLPowerPointProxy.h"
#include "PowerPointSetup/OLPowerPointSocketServer.h"
#include "Polling/OLPowerPointPollingSession.h"
#include "TaskPane/OLConvertPresentationTaskPaneViewController.h"
#include "TaskPane/OLDefinedColorsWindowController.h"
#include "TaskPane/OLPollingSessionQuestionsSource.h"
#include "BVDataObjects/Utilities/OLJsonWriter.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "BVUI/UI/Buttons/OLCheckBox.h"
#include "BVUI/UI/Buttons/OLColorWell.h"
#include "BVUI/UI/Buttons/OLPopUpButton.h"
#include "TaskPane/OLQuestionPushQueue.h"
#include "TaskPane/OLQuestionTaskPaneViewController.h"
#include "TaskPane/OLTaskPaneValueParser.h"
#include "TaskPane/OLTaskPaneWindowController.h"

#include "BVCharts/Charts/OLChartGenerator.h"
#include "BVDataObjects/DataObjects/Charts/OLChartColors.h"
#include "BVDataObjects/Utilities/OLGlobalPaths.h"
#include "platform/OLConfiguration.h"
#include "platform/OLSemaphore.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QKeyEvent>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include <cmath>

// Points are held between 0 and 10000 and rounded to one decimal, so 2.46 reads as 2.5. Countdowns
// are whole numbers from 1 to 999. Text that is no number gives nullopt rather than a bound, which
// lets a caller tell "too large" from "unreadable".
TEST(TaskPaneValueParser, TypedValuesAreReadAndClamped)
{
    using namespace OLTaskPaneValueParser;
    EXPECT_EQ(points(QStringLiteral(" 12345 \n")), std::optional(10000.0));
    EXPECT_EQ(points(QStringLiteral("-4")), std::optional(0.0));
    EXPECT_EQ(points(QStringLiteral("2.46")), std::optional(2.5));
    EXPECT_EQ(points(QStringLiteral("")), std::nullopt);
    EXPECT_EQ(points(QStringLiteral("abc")), std::nullopt);
    EXPECT_EQ(countdown(QStringLiteral("0")), std::optional<qint64>(1));
    EXPECT_EQ(countdown(QStringLiteral(" 45 ")), std::optional<qint64>(45));
    EXPECT_EQ(countdown(QStringLiteral("+1000")), std::optional<qint64>(999));
    // More digits than a qint64 can hold still count as a number and end at the bound on the side
    // of their sign. A fraction such as 4.5, in contrast, is refused and not rounded.
    EXPECT_EQ(countdown(QStringLiteral("99999999999999999999999")), std::optional<qint64>(999));
    EXPECT_EQ(countdown(QStringLiteral("-99999999999999999999999")), std::optional<qint64>(1));
    EXPECT_EQ(countdown(QStringLiteral("4.5")), std::nullopt);
    EXPECT_EQ(countdown(QStringLiteral("")), std::nullopt);
    // Numeric values keep all their decimals, unlike points. 12.125 has an exact binary form, so
    // comparing for equality is sound.
    EXPECT_EQ(numericValue(QStringLiteral("12.125")), std::optional(12.125));
    EXPECT_EQ(numericValue(QStringLiteral("x")), std::nullopt);
}

// The presenter picks a colour in the well's colour panel.
void pick(OLColorWell *well, const QColor &color)
{
    // Queued before the click, because the click does not return until the modal panel is closed;
    // steps placed after it would come too late.
    QTimer::singleShot(0, [color] {
        // The cast matters when the well sits in a dialog that is itself modal: the active modal
        // widget is then that dialog until the colour panel opens over it.
        ASSERT_TRUE(waitFor([] { return qobject_cast<QColorDialog *>(QApplication::activeModalWidget()) != nullptr; }));
        auto *panel = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
        panel->setCurrentColor(color);
        panel->accept();
    });
    well->click();
}

class TaskPaneWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        usePowerPointBundle();
        OLConfiguration::set(OLGlobalPaths::kPowerPointHomeKey, testRoot() + QStringLiteral("/Library"));
        OLChartGenerator::sharedGenerator()->load(OLGlobalPaths::powerPoint2016ChartsDirectory());
        m_powerPoint = startPowerPoint();
        ASSERT_TRUE(m_powerPoint->isRunning()) << m_powerPoint->output().toStdString();
        m_control = StandinControl(*m_powerPoint);
        // The server must be listening before the add-in is told to use it. Port 0 lets the system
        // choose a free port, so the real one is read back with listeningPort() and passed on in
        // the macro.
        auto server = OLPowerPointMessenger::sharedMessenger()->socketServer();
        ASSERT_TRUE(server->startServer(0));
        ASSERT_TRUE(OLPowerPointProxy::sharedProxy()->runMacro(OLAddInMacro::setUseSocket(true, server->listeningPort())));
        // Set before the window is made, so that the pane's lookups find the test's table from its
        // first selection on.
        OLSelectedQuestionsSource::setSharedSource(m_table);
        m_window = std::make_unique<OLTaskPaneWindowController>();
        m_window->show();
    }
    void TearDown() override
    {
        EXPECT_TRUE(waitFor([] { return OLQuestionPushQueue::sharedQueue()->pending() == 0; }, 30000));
        m_window.reset();
        OLSelectedQuestionsSource::setSharedSource(nullptr);
    }

    void deckWith(const QList<std::shared_ptr<OLQuestion>> &questions)
    {
        QJsonArray slides;
        for (const auto &q : questions)
            slides.append(QJsonObject{{QStringLiteral("guid"), q->guid()}, {QStringLiteral("type"), toRawValue(q->slideType())}});
        slides.append(QJsonObject{{QStringLiteral("guid"), kOrdinarySlide}, {QStringLiteral("type"), QStringLiteral("PowerPointSlide")}});
        // A failed assertion leaves this helper but not the calling test, and the table then keeps
        // its former questions.
        ASSERT_TRUE(m_control.post(QStringLiteral("deck"), {{QStringLiteral("slides"), slides}}).value(QStringLiteral("ok")).toBool());
        m_table->m_questions = questions;
    }
    // The presenter selects slides in PowerPoint; the add-in reports them. (The requests
    // for those reports are left out of macros().)
    void select(const QStringList &guids)
    {
        // Remembered so that the wait below can tell that the report has been handled: a new
        // selection shows as a different value here.
        auto before = m_window->selectedQuestions();
        ASSERT_TRUE(m_control.post(QStringLiteral("selection"), {{QStringLiteral("guids"), QJsonArray::fromStringList(guids)}})
                        .value(QStringLiteral("ok"))
                        .toBool());
        // The add-in answers with message 7, as when the pane asks on becoming key.
        ASSERT_TRUE(OLPowerPointProxy::sharedProxy()->runMacro(OLAddInMacro::sendSelectedSlides()));
        // An ordinary slide by itself may change nothing, because the selection can be null before
        // and after. For that case it is enough that no question page is shown.
        ASSERT_TRUE(waitFor([&] {
            return m_window->selectedQuestions() != before || (guids.size() == 1 && guids[0] == kOrdinarySlide &&
                                                               !m_window->showsQuestionPage());
        }, 10000));
        // The page refreshes in a later turn of the main queue.
        waitFor([] { return false; }, 50);
    }
    // Controls are found by object name. Renaming one in the pane makes the lookup fail here, and
    // the message gives the name that was sought.
    template <typename T>
    T *child(const char *name) const
    {
        T *w = m_window->findChild<T *>(QString::fromLatin1(name));
        EXPECT_TRUE(w) << name;
        return w;
    }
    // Visibility is asked relative to the window, so a control inside a hidden container counts as
    // hidden, while the window's own state plays no part.
    bool shown(const char *name) const
    {
        auto *w = child<QWidget>(name);
        return w && w->isVisibleTo(m_window.get());
    }
    QString text(const char *name) const { return child<QLabel>(name)->text(); }
    // Leaves the field as if the presenter were still typing. The modified flag is set after the
    // text because setText() clears it. No editingFinished is emitted: a test does that itself, or
    // leaves it out to have an edit in progress.
    void type(const char *field, const QString &text)
    {
        auto *edit = child<QLineEdit>(field);
        edit->setText(text);
        edit->setModified(true);
    }
    // Returns what was sent since the last call, in log order, as the macro's name and first
    // parameter, for instance "AddChart" followed by the wire GUID. Clearing the log at the end
    // makes each call start a new count, so tests also call it just to discard what went before.
    // Macros whose names begin with "Send" are requests for reports and are skipped.
    QStringList macros()
    {
        // A push can be queued from a later turn of the main queue (a closing dialog, a
        // committed field): let those turns run, then wait for the queue once more.
        EXPECT_TRUE(waitFor([] { return OLQuestionPushQueue::sharedQueue()->pending() == 0; }, 30000));
        waitFor([] { return false; }, 100);
        EXPECT_TRUE(waitFor([] { return OLQuestionPushQueue::sharedQueue()->pending() == 0; }, 30000));
        QStringList result;
        for (const QJsonValue &e : scriptLog(m_control))
            if (!e[QStringLiteral("macro")].toString().startsWith(QLatin1String("Send")))
                result << e[QStringLiteral("macro")].toString() + QLatin1Char(' ') +
                          e[QStringLiteral("parameters")].toVariant().toStringList().value(0);
        // Cleared after the second wait and the reading, so no push that was still queued at the
        // call slips into the next list.
        EXPECT_TRUE(m_control.send("POST", QStringLiteral("log/clear")).ok());
        return result;
    }

    // Starts with 4 where guidOf() starts with 3, so it never equals a question's GUID.
    const QString kOrdinarySlide = QStringLiteral("40000000-0000-0000-0000-000000000001");
    std::unique_ptr<StandinProcess> m_powerPoint;
    StandinControl m_control;
    // Kept under its own type so that tests can fill the list and add result slides, while the
    // pane reaches the same object through the source interface.
    std::shared_ptr<ResultSlideTable> m_table = std::make_shared<ResultSlideTable>();
    std::unique_ptr<OLTaskPaneWindowController> m_window;
};

// All the questions go into one deck and just the selection changes, so each case also checks that
// the page drops sections left from the case before it.
TEST_F(TaskPaneWindowTest, SelectionReportsShowThePageAndSectionsOfTheSelection)
{
    auto mc = multipleChoice(1);
    auto sa = shortAnswer(2);
    auto nr = numeric(3);
    auto wc = shortAnswer(4, true);
    auto hs = hotSpot(5);
    // An unknown chart type stands for a question without a chart: the pane then offers to add one
    // and hides the chart's own settings.
    auto bare = multipleChoice(6, OLResultsChartType::unknown);
    auto bars = multipleChoice(7, OLResultsChartType::horizontal);
    auto exact = numeric(8);
    auto unscored = numeric(9);
    auto saBare = shortAnswer(10);
    mc->setCorrect(0, true);
    sa->setKeywords({QStringLiteral("neon"), QStringLiteral("argon")});
    exact->setNumericScoringMethod(OLNumericScoringMethod::value);
    // Without a scoring method the option pop-up stays, but neither the range nor the single value
    // has anything to show.
    unscored->setNumericScoringMethod(std::nullopt);
    saBare->setChartType(OLResultsChartType::unknown);
    deckWith({mc, sa, nr, wc, hs, bare, bars, exact, unscored, saBare});
    EXPECT_FALSE(m_window->showsQuestionPage());
    renderWindow(m_window.get(), QStringLiteral("OLTaskPaneWindowController-empty"));

    // A case without a name is checked but not rendered. The section lists hold what tells the
    // case apart from its neighbours; a section in neither list is not checked.
    struct Case {
        const char *name; // also the render's state, when set
        QList<std::shared_ptr<OLQuestion>> questions;
        const char *header;
        QStringList shownSections, hiddenSections;
    };
    // These are expected for every kind of question and for mixed selections too, so they are
    // added to each case's own list.
    const QStringList always{"anonymousCheckbox", "pointValueContainer", "countdownTimerCheckbox", "countdownTimeView",
                             "showResultsView"};
    // A selection of one kind shows that kind's controls directly. A mixed one shows a settings
    // container for each kind present: with a multiple choice and a short answer question, the
    // word cloud, numeric and hot spot containers stay hidden, and so do the controls that belong
    // to a single question, such as the keywords and the result slide.
    const QList<Case> cases{
        {"multipleChoice", {mc}, "Multiple Choice",
         {"chartColorsContainer", "chartValueContainer", "chartLabelsContainer", "chartTypeContainer",
          "multipleResponsesCheckbox", "correctAnswerIndicatorCheckbox", "selectCorrectAnswerLabel",
          "correctAnswer3CorrectCheckbox", "correctAnswerGroup3", "resultSlideContainer"},
         {"correctAnswer4CorrectCheckbox", "correctAnswerGroup4", "addChartContainer", "keywordContainerView",
          "scoringOptionContainerView", "hotSpotContainerView", "multipleChoiceSettingsContainer",
          "scoringSettingsContainer", "otherSettingsContainer", "definedColorContainer"}},
        {"multipleChoice-noChart", {bare}, "Multiple Choice", {"addChartContainer", "chartColorsContainer", "resultSlideContainer"},
         {"chartTypeContainer", "chartLabelsContainer", "chartValueContainer"}},
        {nullptr, {bars}, "Multiple Choice", {"chartTypeContainer"}, {"chartLabelsContainer", "addChartContainer"}},
        {"shortAnswer", {sa}, "Short Answer", {"keywordContainerView", "caseSensitiveCheckbox", "chartValueContainer"},
         {"addChartContainer", "wordCloudCaseSensitiveCheckbox", "chartTypeContainer", "resultSlideContainer"}},
        {nullptr, {saBare}, "Short Answer", {"addChartContainer"}, {"chartValueContainer"}},
        {"wordCloud", {wc}, "WordCloud", {"keywordContainerView", "wordCloudCaseSensitiveCheckbox", "chartColorsContainer"},
         {"chartValueContainer", "addChartContainer", "caseSensitiveCheckbox"}},
        {"numericResponse", {nr}, "Numeric Response", {"scoringOptionContainerView", "rangeView", "chartValueContainer"},
         {"correctValueTextField", "addChartContainer"}},
        {nullptr, {exact}, "Numeric Response", {"correctValueTextField"}, {"rangeView"}},
        {nullptr, {unscored}, "Numeric Response", {"scoringOptionContainerView"}, {"rangeView", "correctValueTextField"}},
        {"hotSpot", {hs}, "Hotspot", {"hotSpotContainerView"}, {"chartColorsContainer", "chartValueContainer"}},
        {"mixed", {mc, sa}, "Multiple Slide Settings",
         {"scoringSettingsContainer", "multipleChoiceSettingsContainer", "shortAnswerSettingsContainer",
          "otherSettingsContainer", "caseSensitiveCheckbox"},
         {"wordCloudSettingsContainer", "numericResponseSettingsContainer", "hotSpotSettingsContainer", "keywordContainerView",
          "selectCorrectAnswerLabel", "resultSlideContainer"}},
        {nullptr, {wc, hs}, "Multiple Slide Settings", {"chartColorsContainer"}, {"chartValueContainer", "hotSpotContainerView"}},
    };
    for (const Case &c : cases) {
        // With the ordinary slide first, a selection of two questions sends three GUIDs, yet the
        // count below must be 2.
        QStringList guids{kOrdinarySlide}; // an ordinary slide among them is left out
        for (const auto &q : c.questions)
            guids << q->guid();
        select(guids);
        SCOPED_TRACE(guids.join(QLatin1Char(' ')).toStdString());
        ASSERT_TRUE(m_window->showsQuestionPage());
        EXPECT_EQ(m_window->selectedQuestions()->count(), c.questions.size());
        EXPECT_EQ(text("headerLabel"), QString::fromLatin1(c.header));
        for (const QString &name : always + c.shownSections)
            EXPECT_TRUE(shown(name.toLatin1().constData())) << name.toStdString();
        for (const QString &name : c.hiddenSections)
            EXPECT_FALSE(shown(name.toLatin1().constData())) << name.toStdString();
        if (c.name)
            renderWindow(m_window.get(), QStringLiteral("OLTaskPaneWindowController-") + QString::fromLatin1(c.name));
    }

    // What the controls of the last selections showed.
    select({mc->guid()});
    // Answers count from 0 and boxes from 1, so the answer marked correct above with index 0 is
    // box 1.
    EXPECT_TRUE(child<QCheckBox>("correctAnswer1CorrectCheckbox")->isChecked());
    EXPECT_EQ(child<QPushButton>("resultSlideButton")->text(), QStringLiteral("Add Result Slide"));
    // The tag, not the position in the menu, identifies the chart type: 0 for the vertical chart
    // here and 4 for the horizontal one further down.
    EXPECT_EQ(child<OLPopUpButton>("chartTypePopUpButton")->selectedTag(), std::optional(0));
    select({mc->guid(), sa->guid()});
    // Scoring counts both selected slides, while each kind's heading counts its own, with the
    // singular for one.
    EXPECT_EQ(text("scoringSettingsLabel"), QStringLiteral("Scoring Settings (2 Slides)"));
    EXPECT_EQ(text("multipleChoiceSettingsLabel"), QStringLiteral("Multiple Choice (1 Slide)"));
    EXPECT_EQ(text("shortAnswerSettingsLabel"), QStringLiteral("Short Answer (1 Slide)"));
    select({sa->guid()});
    EXPECT_EQ(child<QPlainTextEdit>("keywordTextView")->toPlainText(), QStringLiteral("neon;argon"));
    select({nr->guid()});
    // Tag 1 goes with scoring by range, which numeric() sets. The minimum 10.0 is shown without
    // decimals.
    EXPECT_EQ(child<OLPopUpButton>("scoringOptionPopUpButton")->selectedTag(), std::optional(1));
    EXPECT_EQ(child<QLineEdit>("minimumValueTextField")->text(), QStringLiteral("10"));
    select({bars->guid()});
    EXPECT_EQ(child<OLPopUpButton>("chartTypePopUpButton")->selectedTag(), std::optional(4));

    // Nothing that is a question: the empty page, and the add-in is asked about the deck.
    macros();
    select({kOrdinarySlide});
    EXPECT_FALSE(m_window->showsQuestionPage());
    EXPECT_EQ(m_window->selectedQuestions(), nullptr);
    // The whole list is compared, so a second request or a stray push would fail as well.
    EXPECT_EQ(macros(), QStringList{"GetPresentationInfo taskPanePresentationCheck"});
}

TEST_F(TaskPaneWindowTest, TypedValuesAreClampedAndAnEditInProgressGoesToTheOldSelection)
{
    auto a = multipleChoice(1);
    auto b = multipleChoice(2);
    auto nr = numeric(3);
    // Different points make the field come up empty; equal ones would be shown as a number.
    a->setCorrectPoints(1);
    b->setCorrectPoints(2);
    deckWith({a, b, nr});
    select({a->guid(), b->guid()});
    EXPECT_EQ(child<QLineEdit>("correctPointValueTextField")->text(), QString()); // they differ
    macros();

    // 12345 is cut to 10000, written to both questions and put back into the field. Each question
    // is then sent once, in the order of the selection.
    type("correctPointValueTextField", QStringLiteral("12345"));
    emit child<QLineEdit>("correctPointValueTextField")->editingFinished();
    EXPECT_EQ(a->correctPoints(), 10000);
    EXPECT_EQ(b->correctPoints(), 10000);
    EXPECT_EQ(child<QLineEdit>("correctPointValueTextField")->text(), QStringLiteral("10000"));
    EXPECT_EQ(macros(), (QStringList{"UpdateQuestionXML " + wire(a->guid()), "UpdateQuestionXML " + wire(b->guid())}));

    // 0 lies below the smallest countdown and becomes 1, in the question as well as in the field.
    type("countdownTimeTextField", QStringLiteral("0"));
    emit child<QLineEdit>("countdownTimeTextField")->editingFinished();
    EXPECT_EQ(a->countdownTime(), 1);
    EXPECT_EQ(child<QLineEdit>("countdownTimeTextField")->text(), QStringLiteral("1"));

    // Text that cannot be read writes nothing and gives way to the value in force.
    macros();
    type("countdownTimeTextField", QStringLiteral("soon"));
    emit child<QLineEdit>("countdownTimeTextField")->editingFinished();
    EXPECT_EQ(child<QLineEdit>("countdownTimeTextField")->text(), QStringLiteral("1"));
    EXPECT_EQ(macros(), QStringList{});

    // Points typed, then PowerPoint reports a new selection before the field is left.
    type("correctPointValueTextField", QStringLiteral("7"));
    // No editingFinished was emitted, so the 7 exists only in the field when the report arrives.
    // The pane has to commit it to the old selection before it switches; committed later it would
    // land on the numeric question, or be lost.
    select({nr->guid()});
    EXPECT_EQ(a->correctPoints(), 7);
    EXPECT_EQ(b->correctPoints(), 7);
    EXPECT_NE(nr->correctPoints(), 7);

    // A minimum above the maximum moves the maximum with it.
    type("minimumValueTextField", QStringLiteral("50"));
    // The range starts as 10 to 20. Taking 50 as the minimum alone would leave it inverted, so
    // both ends become 50 and the other field is refreshed too.
    emit child<QLineEdit>("minimumValueTextField")->editingFinished();
    EXPECT_EQ(std::pair(nr->minValue(), nr->maxValue()), std::pair(50.0, 50.0));
    EXPECT_EQ(child<QLineEdit>("maximumValueTextField")->text(), QStringLiteral("50"));
}

// The questions are chosen so that a setting can be mixed, shared, or without meaning for one
// kind. The steps build on each other: each leaves the values that the next one starts from.
TEST_F(TaskPaneWindowTest, ControlsWriteTheirSettingToEverySelectedQuestion)
{
    auto a = multipleChoice(1);
    auto b = multipleChoice(2);
    auto hs = hotSpot(3);
    auto sa = shortAnswer(4);
    auto onlyCorrect = multipleChoice(5);
    // One anonymous question among three is what makes the box come up partially checked.
    a->setAnonymous(true);
    onlyCorrect->chartColors()->setColorType(OLChartColorType::correctOnly);
    deckWith({a, b, hs, sa, onlyCorrect});
    // Picks by tag, as the tests know no menu positions. setCurrentIndex() does not emit
    // activated(), which Qt keeps for the user's choice, so the signal is emitted by hand.
    auto choose = [&](const char *name, int tag) {
        auto *popUp = child<OLPopUpButton>(name);
        popUp->setCurrentIndex(popUp->findData(tag));
        emit popUp->activated(popUp->currentIndex());
    };

    // A click on a mixed box sets every question, and the box does not show off.
    select({a->guid(), b->guid(), hs->guid()});
    // The same widget is used for both clicks: the first takes it from mixed to on for all three
    // questions, the second to off for all three.
    auto *anonymous = child<OLCheckBox>("anonymousCheckbox");
    EXPECT_EQ(anonymous->checkState(), Qt::PartiallyChecked);
    anonymous->click();
    EXPECT_TRUE(a->anonymous() && b->anonymous() && hs->anonymous());
    EXPECT_EQ(anonymous->checkState(), Qt::Checked);
    EXPECT_FALSE(shown("pointValueContainer")); // nobody scores points now
    anonymous->click();
    EXPECT_FALSE(a->anonymous() || b->anonymous() || hs->anonymous());

    // Hide turns the results-shown flag off; after polling turns it on.
    choose("showResultsPopUpButton", 2);
    EXPECT_FALSE(a->showResultsValue() || b->showResultsValue() || hs->showResultsValue());
    choose("showResultsPopUpButton", 0);
    EXPECT_TRUE(a->showResultsValue() && b->showResultsValue() && hs->showResultsValue());

    // Defined colours leave the hot spot as it is; the defined-colours button appears.
    EXPECT_FALSE(shown("definedColorContainer"));
    // The hot spot is selected with the others but keeps the scheme type, while the two multiple
    // choice questions change.
    choose("chartColorPopUpButton", 1);
    EXPECT_EQ(a->chartColors()->colorType(), OLChartColorType::defined);
    EXPECT_EQ(hs->chartColors()->colorType(), OLChartColorType::scheme);
    EXPECT_TRUE(shown("definedColorContainer"));

    // The defined-colours dialog from the page: a picked colour reaches the questions that
    // have that position; the label colour the questions share stays as it was.
    a->chartColors()->setDefinedColors(tenColors());
    // With the same ten colours in both questions no position is mixed, so a change at any
    // position other than the one picked would show.
    b->chartColors()->setDefinedColors(tenColors());
    const QColor label = a->chartColors()->definedLabelColor();
    // The steps run inside the dialog's event loop, since the button's click returns only when the
    // dialog has closed. The colour panel then opens as a second modal window over it.
    QTimer::singleShot(0, [] {
        ASSERT_TRUE(waitFor([] { return QApplication::activeModalWidget() != nullptr; }));
        QWidget *dialog = QApplication::activeModalWidget();
        EXPECT_EQ(dialog->objectName(), QStringLiteral("definedColorsWindow"));
        // The wells are named from 1, so chartColor1 is position 0 of the defined colours.
        pick(dialog->findChild<OLColorWell *>(QStringLiteral("chartColor1")), Qt::red);
        dialog->findChild<QPushButton *>(QStringLiteral("applyButton"))->click();
    });
    child<QPushButton>("setDefinedColorsButton")->click(); // returns once the dialog closed
    EXPECT_EQ(a->chartColors()->definedColors()[0], QColor(Qt::red));
    EXPECT_EQ(b->chartColors()->definedColors()[0], QColor(Qt::red));
    EXPECT_EQ(a->chartColors()->definedColors()[1], tenColors()[1]);
    EXPECT_EQ(a->chartColors()->definedLabelColor(), label);
    // The page keeps no controller after the dialog has closed.
    EXPECT_EQ(m_window->questionPage()->definedColorsWindowController(), nullptr);

    // Points typed, then a pop-up: the points are committed, and sent, first.
    select({a->guid(), b->guid()});
    macros();
    // The 4 is typed but not committed. Choosing a chart type has to commit it first, so the two
    // question updates precede the first AddChart; in the other order the chart would go out
    // before the points.
    type("correctPointValueTextField", QStringLiteral("4"));
    choose("chartTypePopUpButton", 4);
    EXPECT_EQ(a->correctPoints(), 4);
    EXPECT_EQ(b->chartType(), OLResultsChartType::horizontal);
    const QStringList sent = macros();
    // Guards the indexing below. What follows the third macro is left unchecked.
    ASSERT_GE(sent.size(), 3);
    EXPECT_EQ(sent.mid(0, 2), (QStringList{"UpdateQuestionXML " + wire(a->guid()), "UpdateQuestionXML " + wire(b->guid())}));
    EXPECT_EQ(sent[2], "AddChart " + wire(a->guid()));

    // Correct-only colours show as defined, without the defined-colours button.
    select({onlyCorrect->guid()});
    // Tag 1 is shared by two colour types, defined and correct-only, so the tag alone does not
    // decide whether the button is shown.
    EXPECT_EQ(child<OLPopUpButton>("chartColorPopUpButton")->selectedTag(), std::optional(1));
    EXPECT_FALSE(shown("definedColorContainer"));

    // Keywords typed, then a check box: the keywords go first, normalised.
    select({sa->guid()});
    auto *keywords = child<QPlainTextEdit>("keywordTextView");
    // Split at the semicolons this gives "  a \n", "   ", "b" and an empty piece. Trimming them
    // and dropping the blank ones leaves a and b, which the field then shows as "a;b".
    keywords->setPlainText(QStringLiteral("  a \n;   ;b;"));
    // Text set from code does not count as the user's edit, so the flag that marks uncommitted
    // keywords is set by hand.
    keywords->document()->setModified(true);
    child<OLCheckBox>("caseSensitiveCheckbox")->click();
    EXPECT_EQ(sa->keywords(), (QStringList{"a", "b"}));
    EXPECT_TRUE(sa->caseSensitive());
    EXPECT_EQ(keywords->toPlainText(), QStringLiteral("a;b"));
}

TEST_F(TaskPaneWindowTest, TheResultSlideButtonRemovesTheSlideAndThenOffersOne)
{
    auto mc = multipleChoice(1);
    deckWith({mc});
    // Entered before the selection, because the page decides the button's title from the table
    // when it shows the question.
    m_table->addResultSlide(OLResultSlideData{mc->guid()});
    select({mc->guid()});
    auto *button = child<QPushButton>("resultSlideButton");
    EXPECT_EQ(button->text(), QStringLiteral("Remove Result Slide"));
    macros();
    button->click();
    // The title is waited for rather than read at once. The macro list then proves that one
    // removal was sent and nothing else.
    ASSERT_TRUE(waitFor([&] { return button->text() == QLatin1String("Add Result Slide"); }));
    EXPECT_EQ(macros(), QStringList{"DeleteResultSlides " + wire(mc->guid())});
}

TEST_F(TaskPaneWindowTest, AnAnswerOfMarkupIsShownAsWrittenInItsCorrectAnswerToolTip)
{
    // The whole answer is in the tool tip; one that looks like markup is shown as written.
    auto mc = multipleChoice(1);
    // Index 2 is the third answer, hence box 3 below and the "3. " in front of the tool tip's
    // text.
    mc->answer(2)->setText(nestedTableMarkup());
    deckWith({mc});
    select({mc->guid()});
    auto *box = child<QCheckBox>("correctAnswer3CorrectCheckbox");
    ASSERT_TRUE(box && box->isVisibleTo(m_window.get()));
    // Painting the box and showing its tool tip are timed separately, as either could be slowed by
    // laying the text out as nested tables.
    EXPECT_LT(elapsedMs([&] { box->grab(); }), kMarkupShowBoundMs);
    EXPECT_LT(toolTipShowMs(box, box->rect().center()), kMarkupShowBoundMs);
    ASSERT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(shownToolTipText(), QStringLiteral("3. ") + nestedTableMarkup());
    QToolTip::hideText();
}

TEST_F(TaskPaneWindowTest, ABetaPresentationIsOfferedItsConversionAndThenShowsItsQuestions)
{
    // The session the converter files into is the one the pane looks questions up in.
    auto session = OLPowerPointPollingSession::sharedSession();
    // Replaces the table that SetUp installed; TearDown unsets whichever source is in place.
    // deckWith() is not used here, since the questions have to come from the conversion.
    OLSelectedQuestionsSource::setSharedSource(std::make_shared<OLPollingSessionQuestionsSource>(session));
    const QString betaGuid = QStringLiteral("B1B2C3D4E5F60718293A4B5C6D7E8F90");
    // The beta slide carries its GUID without hyphens and in capitals. The converted question is
    // looked up as b1b2c3d4-e5f6-0718-293a-4b5c6d7e8f90.
    const QString guid = OLString::hyphenatedUUIDRepresentation(betaGuid).toLower();
    // Its JSON holds another question text and three answers, so the checks at the end can tell
    // that the converted question takes both from the slide's own text fields.
    auto beta = multipleChoice(1);
    const QString betaJson = OLJsonWriter::writeString(beta->toJson()).value_or(QString());
    const QJsonObject deck{
        {QStringLiteral("slides"),
         QJsonArray{QJsonObject{{QStringLiteral("guid"), guid}, {QStringLiteral("type"), QStringLiteral("MultiChoiceSlide")}},
                    QJsonObject{{QStringLiteral("guid"), kOrdinarySlide}, {QStringLiteral("type"), QStringLiteral("PowerPointSlide")}}}},
        {QStringLiteral("betaSlides"), QJsonArray{QJsonObject{{QStringLiteral("guid"), betaGuid},
                                                              {QStringLiteral("questionJson"), betaJson},
                                                              {QStringLiteral("questionText"), QStringLiteral("Pick one")},
                                                              {QStringLiteral("answerText"), QStringLiteral("x\ny")},
                                                              {QStringLiteral("pollingType"), QStringLiteral("MULTIPLE_CHOICE")},
                                                              {QStringLiteral("chartType"), QStringLiteral("VERTICAL")}}}},
        {QStringLiteral("presentationInfo"),
         QJsonObject{{QStringLiteral("json"), QStringLiteral(R"({"softwareVersion": 1.2, "platform": "MAC", "protocolVersion": 1})")}}}};
    ASSERT_TRUE(m_control.post(QStringLiteral("deck"), deck).value(QStringLiteral("ok")).toBool());

    // No question selected: the pane's presentation check finds the beta add-in's information.
    select({kOrdinarySlide});
    // The selection brings the request for the presentation's information, and its answer arrives
    // later, so the convert page has to be waited for.
    ASSERT_TRUE(waitFor([&] { return m_window->showsConvertPage(); }, 10000));
    EXPECT_TRUE(shown("convertButton"));
    renderWindow(m_window.get(), QStringLiteral("OLTaskPaneWindowController-convertPresentation"));

    // The presenter converts with the converted slide selected in PowerPoint.
    ASSERT_TRUE(m_control.post(QStringLiteral("selection"), {{QStringLiteral("guids"), QJsonArray{guid}}})
                    .value(QStringLiteral("ok"))
                    .toBool());
    // Discards the presentation check and anything else sent so far, so the log read below starts
    // with the conversion.
    macros();
    m_window->convertPage()->convertButton()->click(); // returns once the conversion closed the progress window
    ASSERT_TRUE(waitFor([&] { return m_window->showsQuestionPage(); }, 10000));
    waitFor([] { return false; }, 50);
    EXPECT_EQ(text("headerLabel"), QStringLiteral("Multiple Choice"));
    ASSERT_NE(session->question(guid), nullptr);
    EXPECT_EQ(session->question(guid)->text(), QStringLiteral("Pick one"));
    // The answer text "x\ny" has two lines and gives two answers: box 2 is shown and box 3 is not.
    EXPECT_TRUE(shown("correctAnswer2CorrectCheckbox"));
    EXPECT_FALSE(shown("correctAnswer3CorrectCheckbox"));
    // Reads the log directly, because macros() would leave out the Send request whose place in the
    // order matters. The log is not cleared here, so the later macros() call still sees it.
    QStringList names;
    for (const QJsonValue &e : scriptLog(m_control))
        names << e[QStringLiteral("macro")].toString();
    // (The pane, active again once the progress window closed, may ask for the selection too.)
    EXPECT_LT(names.indexOf(QStringLiteral("SendBetaAddInSlideData")), names.indexOf(QStringLiteral("UpdateQuestionXML")))
        << names.join(QLatin1Char(' ')).toStdString();
    // indexOf() gives -1 for a missing name, which would satisfy the comparison above. This makes
    // sure that the request was really sent.
    EXPECT_GE(names.indexOf(QStringLiteral("SendBetaAddInSlideData")), 0);
    EXPECT_TRUE(macros().contains("UpdateQuestionXML " + wire(guid)));
}

TEST_F(TaskPaneWindowTest, HiddenDuringASlideShowAndRaisedOnlyWhileVisible)
{
    EXPECT_TRUE(m_window->isVisible());
    OLNotificationCenter::defaultCenter().post(OLPowerPointProxy::kSlideShowStartedNotification);
    ASSERT_TRUE(waitFor([&] { return !m_window->isVisible(); }));
    OLNotificationCenter::defaultCenter().post(kNotificationPowerPointDidBecomeActive);
    // The condition never holds, so this lets events run for 100 ms. A pane wrongly raised by
    // PowerPoint becoming active would have appeared by then.
    waitFor([] { return false; }, 100);
    EXPECT_FALSE(m_window->isVisible());
    // The add-in reports the end of the show (message 5).
    m_control.post(QStringLiteral("show/start"), {{QStringLiteral("slide"), 1}});
    m_control.post(QStringLiteral("show/end"), {});
    ASSERT_TRUE(waitFor([&] { return m_window->isVisible(); }, 10000));
}

// Forty questions make the queue long enough for the progress to be seen while the updates are
// still going out.
TEST_F(TaskPaneWindowTest, ALargeSelectionShowsTheProgressOfItsPushes)
{
    QList<std::shared_ptr<OLQuestion>> questions;
    QStringList guids;
    for (int i = 0; i < 40; ++i) {
        questions.append(multipleChoice(100 + i));
        guids.append(questions.last()->guid());
    }
    deckWith(questions);
    select(guids);
    EXPECT_EQ(text("headerLabel"), QStringLiteral("Multiple Slide Settings"));
    child<QCheckBox>("anonymousCheckbox")->click();
    // The progress view comes up after the click has returned, so it is waited for, and rendered
    // before the queue runs empty.
    ASSERT_TRUE(waitFor([&] { return shown("pushProgress"); }, 5000));
    renderWindow(m_window.get(), QStringLiteral("OLTaskPaneWindowController-updatingSlides"));
    // Both conditions are needed: the queue can be empty a moment before the view is hidden.
    ASSERT_TRUE(waitFor([&] { return OLQuestionPushQueue::sharedQueue()->pending() == 0 && !shown("pushProgress"); }, 30000));
    const QStringList sent = macros();
    // Filtered by name, so that other macros in the list do not disturb the count: one update for
    // each of the 40 slides.
    EXPECT_EQ(sent.filter(QStringLiteral("UpdateQuestionXML")).size(), 40) << sent.join(QLatin1Char('\n')).toStdString();
}

// If the page switched while edits were still queued, it would show new slides before PowerPoint
// had the old ones' changes. The held queue makes that moment last long enough to look at.
TEST_F(TaskPaneWindowTest, ANewSelectionIsShownOnlyOnceTheEditsBeforeItReachedPowerPoint)
{
    QList<std::shared_ptr<OLQuestion>> questions;
    QStringList guids;
    for (int i = 0; i < 12; ++i) {
        questions.append(multipleChoice(200 + i));
        guids.append(questions.last()->guid());
    }
    auto other = numeric(300);
    deckWith(questions + QList<std::shared_ptr<OLQuestion>>{other});
    select(guids);
    macros();
    {
        // Queued ahead of the edits, so all twelve wait behind it. The end of the block releases
        // it, also when an assertion leaves the test early.
        HeldPushQueue held;
        child<QCheckBox>("anonymousCheckbox")->click();
        // select() cannot be used here: it waits for the selection to change, which must not
        // happen while the queue is held.
        ASSERT_TRUE(m_control.post(QStringLiteral("selection"), {{QStringLiteral("guids"), QJsonArray{other->guid()}}})
                        .value(QStringLiteral("ok"))
                        .toBool());
        ASSERT_TRUE(OLPowerPointProxy::sharedProxy()->runMacro(OLAddInMacro::sendSelectedSlides()));
        // The report is in; the page stays on the slides whose edits are on their way.
        waitFor([] { return false; }, 300);
        // The twelve questions are still the selection, although the report naming one other slide
        // has been sent.
        EXPECT_EQ(m_window->selectedQuestions()->count(), 12);
        EXPECT_EQ(text("headerLabel"), QStringLiteral("Multiple Slide Settings"));
    }
    ASSERT_TRUE(waitFor([&] { return m_window->selectedQuestions()->count() == 1; }, 30000));
    // Shown only after every edit reached PowerPoint.
    int updates = 0;
    // Counted from the log as it stands when the new selection first shows. macros() would wait
    // for the queue to empty and so hide an update that came too late.
    for (const QJsonValue &e : scriptLog(m_control))
        updates += e[QStringLiteral("macro")].toString() == QLatin1String("UpdateQuestionXML");
    EXPECT_EQ(updates, 12);
    waitFor([] { return false; }, 50);
    EXPECT_EQ(text("headerLabel"), QStringLiteral("Numeric Response"));
}

// drain() blocks its caller but keeps events running, which is why the timer below can watch the
// window and open the gate from inside it.
TEST_F(TaskPaneWindowTest, TheDrainReturnsOnceEveryQueuedEditReachedPowerPointShowingItsProgress)
{
    QList<std::shared_ptr<OLQuestion>> questions;
    QStringList guids;
    for (int i = 0; i < 25; ++i) {
        questions.append(multipleChoice(400 + i));
        guids.append(questions.last()->guid());
    }
    deckWith(questions);
    select(guids);
    macros();
    // Shared with the timer's closure, which needs it while the test itself is waiting in drain().
    auto held = std::make_shared<HeldPushQueue>();
    child<QCheckBox>("anonymousCheckbox")->click();
    // While the drain waits, its window shows how far the pushes are; then PowerPoint answers.
    bool windowSeen = false;
    QTimer::singleShot(0, [&windowSeen, held] {
        // The result is not used: if the window never appears, the step still goes on to the
        // release, and the missing window is reported by windowSeen.
        waitFor([] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == OLQuestionPushQueue::kDrainWindowName && w->isVisible())
                    return true;
            return false;
        }, 10000);
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == OLQuestionPushQueue::kDrainWindowName && w->isVisible()) {
                windowSeen = true;
                EXPECT_EQ(w->findChild<QLabel *>(QStringLiteral("progressText"))->text(), QStringLiteral("Saving your changes to the slides…"));
                // 25 updates and the holding job make 26.
                EXPECT_EQ(w->findChild<QProgressBar *>(QStringLiteral("progressBar"))->maximum(), 26); // the hold too
                renderWindow(w, QStringLiteral("OLQuestionPushQueue-drain"));
            }
        // Must be reached on every path, since drain() cannot return while the first job waits on
        // the gate.
        held->release();
    });
    OLQuestionPushQueue::sharedQueue()->drain();
    EXPECT_TRUE(windowSeen);
    EXPECT_EQ(OLQuestionPushQueue::sharedQueue()->pending(), 0);
    int updates = 0;
    for (const QJsonValue &e : scriptLog(m_control))
        updates += e[QStringLiteral("macro")].toString() == QLatin1String("UpdateQuestionXML");
    EXPECT_EQ(updates, 25);
    // The drain window must be gone or hidden by the time drain() returns.
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->objectName() == OLQuestionPushQueue::kDrainWindowName && w->isVisible());
}

TEST_F(TaskPaneWindowTest, TheColoursGoToTheSlidesTheDialogWasOpenedForWhenTheSelectionMoves)
{
    auto a = multipleChoice(1);
    auto b = multipleChoice(2);
    // Both questions start with the same colours, so a change that went to the wrong one cannot be
    // mistaken for its old state.
    for (const auto &q : {a, b}) {
        q->chartColors()->setColorType(OLChartColorType::defined);
        q->chartColors()->setDefinedColors(tenColors());
    }
    deckWith({a, b});
    select({a->guid()});
    macros();
    // The presenter opens the dialog on slide 1; meanwhile PowerPoint's selection moves to
    // slide 2 (the add-in reports it); then the presenter applies a colour.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(waitFor([] { return QApplication::activeModalWidget() != nullptr; }));
        QWidget *dialog = QApplication::activeModalWidget();
        // Works inside the dialog's event loop, because waiting for the report lets events run.
        // From here on the pane shows b while the open dialog still belongs to a.
        select({b->guid()});
        EXPECT_EQ(m_window->selectedQuestions()->allQuestions().value(0), b);
        pick(dialog->findChild<OLColorWell *>(QStringLiteral("chartColor2")), Qt::red);
        pick(dialog->findChild<OLColorWell *>(QStringLiteral("labelColor")), Qt::blue);
        dialog->findChild<QPushButton *>(QStringLiteral("applyButton"))->click();
    });
    child<QPushButton>("setDefinedColorsButton")->click();
    // chartColor2 is position 1. The label colour is checked as well because it is set apart from
    // the ten chart colours.
    EXPECT_EQ(a->chartColors()->definedColors()[1], QColor(Qt::red));
    EXPECT_EQ(a->chartColors()->definedLabelColor(), QColor(Qt::blue));
    EXPECT_EQ(b->chartColors()->definedColors()[1], tenColors()[1]);
    EXPECT_NE(b->chartColors()->definedLabelColor(), QColor(Qt::blue));
    // Filtering by GUID covers any kind of macro: something must have gone out for a, and nothing
    // at all for b.
    const QStringList sent = macros();
    EXPECT_FALSE(sent.filter(wire(a->guid())).isEmpty()) << sent.join(' ').toStdString();
    EXPECT_TRUE(sent.filter(wire(b->guid())).isEmpty()) << sent.join(' ').toStdString();
}

TEST_F(TaskPaneWindowTest, AfterAnInsertTheResultSlideButtonOffersTheRemoval)
{
    // An add-in that reports its events sends no new selection after the dialog: the page
    // cannot count on one (none has arrived when the click returns).
    auto mc = multipleChoice(1);
    deckWith({mc});
    select({mc->guid()});
    auto *button = child<QPushButton>("resultSlideButton");
    EXPECT_EQ(button->text(), QStringLiteral("Add Result Slide"));
    macros();
    // Queued first because the button's click returns only after the insert dialog has closed.
    QTimer::singleShot(0, [] {
        ASSERT_TRUE(waitFor([] { return QApplication::activeModalWidget() != nullptr; }));
        QApplication::activeModalWidget()->findChild<QPushButton *>(QStringLiteral("insertButton"))->click();
    });
    button->click(); // returns once the dialog closed
    // Read without waiting, so the page must have changed the title itself by the time the click
    // returned.
    EXPECT_EQ(button->text(), QStringLiteral("Remove Result Slide"));
    EXPECT_TRUE(macros().contains("InsertResultSlide " + wire(mc->guid())));
    // The next click does what the button says.
    button->click();
    EXPECT_EQ(button->text(), QStringLiteral("Add Result Slide"));
    // The insertion was taken off the log by the call before, so this list shows that the second
    // click sent a removal and no second insertion.
    EXPECT_EQ(macros(), QStringList{"DeleteResultSlides " + wire(mc->guid())});
}

// Typed key by key, as the presenter does: the field's validator sees every step.
void typeKeys(QLineEdit *field, const QString &text)
{
    // Emptied first, so that the validator judges the new text alone and not together with the old
    // value.
    field->clear();
    for (QChar c : text) {
        // The character travels as the event's text with key code 0, which is what the line edit
        // inserts. A character the validator refuses is dropped and typing goes on with the next.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
    }
    // Sent key events neither press Return nor move the focus, so the end of the edit is signalled
    // by hand.
    emit field->editingFinished();
}

// A negative number passes through steps that are no number yet, such as "-" or "-.", and the
// validator has to let these stand until the digits follow.
TEST_F(TaskPaneWindowTest, NegativeValuesAreTypedWhereTheyAreValid)
{
    struct Case {
        const char *field;
        OLNumericScoringMethod method;
        QString typed;
        double correct, min, max; // afterwards
    };
    // In the second row the new maximum -3 lies below the minimum 10, so the minimum is pulled
    // down to -3 as well. In the third row the range is not in use and keeps 10 and 20.
    const Case cases[] = {
        {"minimumValueTextField", OLNumericScoringMethod::range, QStringLiteral("-2.5"), 15, -2.5, 20},
        {"maximumValueTextField", OLNumericScoringMethod::range, QStringLiteral("-3"), 15, -3, -3},
        {"correctValueTextField", OLNumericScoringMethod::value, QStringLiteral("-.75"), -0.75, 10, 20},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        // A new number for each round keeps the three questions' GUIDs apart.
        auto nr = numeric(10 + n++);
        nr->setNumericScoringMethod(c.method);
        deckWith({nr});
        select({nr->guid()});
        macros();
        typeKeys(child<QLineEdit>(c.field), c.typed);
        // The text stays as typed: "-.75" is not rewritten to "-0.75", although the question holds
        // -0.75.
        EXPECT_EQ(child<QLineEdit>(c.field)->text(), c.typed);
        EXPECT_EQ(nr->correctValue(), c.correct);
        EXPECT_EQ(std::pair(nr->minValue(), nr->maxValue()), std::pair(c.min, c.max));
        // Exactly one update, so the single keystrokes send nothing and the commit sends once.
        EXPECT_EQ(macros(), QStringList{"UpdateQuestionXML " + wire(nr->guid())});
    }
    // Points are never negative: the sign is refused as the first keystroke.
    auto mc = multipleChoice(20);
    deckWith({mc});
    select({mc->guid()});
    typeKeys(child<QLineEdit>("correctPointValueTextField"), QStringLiteral("-4"));
    // With the sign refused the field holds "4", and 4 is stored. Had the whole "-4" reached the
    // parser, it would have been raised to 0.
    EXPECT_EQ(mc->correctPoints(), 4);
}

// An absent colour means that the questions differ at that position. It has to come back absent
// when left untouched, or applying would give all of them the white that the well merely displays.
TEST(DefinedColorsWindow, UntouchedMixedColoursGoBackAsNoneAndCloseAppliesNothing)
{
    QList<std::optional<QColor>> colors;
    for (const QColor &c : tenColors())
        colors.append(c);
    colors[2] = std::nullopt;
    QList<std::optional<QColor>> applied;
    // Starts as black so that the nullopt expected later can only come from the handler.
    std::optional<QColor> appliedLabel = QColor(Qt::black);
    int calls = 0;
    auto handler = [&](const QList<std::optional<QColor>> &c, const std::optional<QColor> &label) {
        applied = c;
        appliedLabel = label;
        ++calls;
    };

    OLDefinedColorsWindowController dialog;
    dialog.setDefinedColors(colors, std::nullopt, handler);
    // Position 2 and the label have no common colour and are displayed as white.
    EXPECT_EQ(dialog.chartColor(2)->color(), QColor(Qt::white));
    EXPECT_EQ(dialog.labelColor()->color(), QColor(Qt::white));
    dialog.window()->adjustSize();
    renderWindow(dialog.window(), QStringLiteral("OLDefinedColorsWindowController"));
    dialog.buttonClicked(dialog.applyButton());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(applied, colors);
    EXPECT_EQ(appliedLabel, std::nullopt);

    dialog.setDefinedColors(colors, std::nullopt, handler);
    pick(dialog.chartColor(2), Qt::red);
    EXPECT_EQ(dialog.chartColor(2)->color(), QColor(Qt::red));
    dialog.applyButton()->click();
    // Once picked, the position carries a real colour, while before the pick it went back as none.
    EXPECT_EQ(applied[2], std::optional(QColor(Qt::red)));

    pick(dialog.chartColor(0), Qt::green);
    dialog.closeButton()->click();
    // The count stays at the two earlier applications: closing drops the green just picked. The
    // well itself goes on showing it, which the next part relies on.
    EXPECT_EQ(calls, 2);

    // Fewer than ten: the wells stay as they were and the list takes no tenth colour.
    const QList<std::optional<QColor>> short8 = colors.mid(0, 8);
    dialog.setDefinedColors(short8, QColor(Qt::blue), handler);
    // Green is left from the pick before the close, which shows that the list of eight was not
    // loaded into the wells.
    EXPECT_EQ(dialog.chartColor(0)->color(), QColor(Qt::green));
    pick(dialog.chartColor(9), Qt::red);
    dialog.buttonClicked(dialog.applyButton());
    // The list comes back as it was given, with position 2 still absent. Neither the red picked at
    // position 9 nor the green still displayed in well 0 gets into it.
    EXPECT_EQ(applied, short8);
    EXPECT_EQ(appliedLabel, std::optional(QColor(Qt::blue)));
}
