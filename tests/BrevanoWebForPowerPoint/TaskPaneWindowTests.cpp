// The task pane window following the PowerPoint stand-in's selection (message 7): which
// page and sections it shows, what typing does, and its renders.

#include "PowerPointStandinSupport.h"
#include "TaskPaneTestSupport.h"
#include "WindowRender.h"

#include "PowerPointSetup/OLAddInMacro.h"
#include "PowerPointSetup/OLPowerPointMessenger.h"
#include "PowerPointSetup/OLPowerPointMonitor.h"
#include "PowerPointSetup/OLPowerPointProxy.h"
#include "PowerPointSetup/OLPowerPointSocketServer.h"
#include "TaskPane/OLDefinedColorsWindowController.h"
#include "BVUI/UI/Buttons/OLColorWell.h"
#include "TaskPane/OLQuestionPushQueue.h"
#include "TaskPane/OLQuestionTaskPaneViewController.h"
#include "TaskPane/OLTaskPaneValueParser.h"
#include "TaskPane/OLTaskPaneWindowController.h"

#include "BVCharts/Charts/OLChartGenerator.h"
#include "BVDataObjects/DataObjects/Charts/OLChartColors.h"
#include "BVDataObjects/Utilities/OLGlobalPaths.h"
#include "platform/OLConfiguration.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <cmath>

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
    EXPECT_EQ(countdown(QStringLiteral("99999999999999999999999")), std::optional<qint64>(999));
    EXPECT_EQ(countdown(QStringLiteral("-99999999999999999999999")), std::optional<qint64>(1));
    EXPECT_EQ(countdown(QStringLiteral("4.5")), std::nullopt);
    EXPECT_EQ(countdown(QStringLiteral("")), std::nullopt);
    EXPECT_EQ(numericValue(QStringLiteral("12.125")), std::optional(12.125));
    EXPECT_EQ(numericValue(QStringLiteral("x")), std::nullopt);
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
        auto server = OLPowerPointMessenger::sharedMessenger()->socketServer();
        ASSERT_TRUE(server->startServer(0));
        ASSERT_TRUE(OLPowerPointProxy::sharedProxy()->runMacro(OLAddInMacro::setUseSocket(true, server->listeningPort())));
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
        ASSERT_TRUE(m_control.post(QStringLiteral("deck"), {{QStringLiteral("slides"), slides}}).value(QStringLiteral("ok")).toBool());
        m_table->m_questions = questions;
    }
    // The presenter selects slides in PowerPoint; the add-in reports them. (The requests
    // for those reports are left out of macros().)
    void select(const QStringList &guids)
    {
        auto before = m_window->selectedQuestions();
        ASSERT_TRUE(m_control.post(QStringLiteral("selection"), {{QStringLiteral("guids"), QJsonArray::fromStringList(guids)}})
                        .value(QStringLiteral("ok"))
                        .toBool());
        // The add-in answers with message 7, as when the pane asks on becoming key.
        ASSERT_TRUE(OLPowerPointProxy::sharedProxy()->runMacro(OLAddInMacro::sendSelectedSlides()));
        ASSERT_TRUE(waitFor([&] {
            return m_window->selectedQuestions() != before || (guids.size() == 1 && guids[0] == kOrdinarySlide &&
                                                               !m_window->showsQuestionPage());
        }, 10000));
        // The page refreshes in a later turn of the main queue.
        waitFor([] { return false; }, 50);
    }
    template <typename T>
    T *child(const char *name) const
    {
        T *w = m_window->findChild<T *>(QString::fromLatin1(name));
        EXPECT_TRUE(w) << name;
        return w;
    }
    bool shown(const char *name) const
    {
        auto *w = child<QWidget>(name);
        return w && w->isVisibleTo(m_window.get());
    }
    QString text(const char *name) const { return child<QLabel>(name)->text(); }
    void type(const char *field, const QString &text)
    {
        auto *edit = child<QLineEdit>(field);
        edit->setText(text);
        edit->setModified(true);
    }
    QStringList macros()
    {
        EXPECT_TRUE(waitFor([] { return OLQuestionPushQueue::sharedQueue()->pending() == 0; }, 30000));
        QStringList result;
        for (const QJsonValue &e : scriptLog(m_control))
            if (!e[QStringLiteral("macro")].toString().startsWith(QLatin1String("Send")))
                result << e[QStringLiteral("macro")].toString() + QLatin1Char(' ') +
                          e[QStringLiteral("parameters")].toVariant().toStringList().value(0);
        EXPECT_TRUE(m_control.send("POST", QStringLiteral("log/clear")).ok());
        return result;
    }

    const QString kOrdinarySlide = QStringLiteral("40000000-0000-0000-0000-000000000001");
    std::unique_ptr<StandinProcess> m_powerPoint;
    StandinControl m_control;
    std::shared_ptr<ResultSlideTable> m_table = std::make_shared<ResultSlideTable>();
    std::unique_ptr<OLTaskPaneWindowController> m_window;
};

TEST_F(TaskPaneWindowTest, SelectionReportsShowThePageAndSectionsOfTheSelection)
{
    auto mc = multipleChoice(1);
    auto sa = shortAnswer(2);
    auto nr = numeric(3);
    mc->setCorrect(0, true);
    sa->setKeywords({QStringLiteral("neon"), QStringLiteral("argon")});
    deckWith({mc, sa, nr});
    EXPECT_FALSE(m_window->showsQuestionPage());
    renderWindow(m_window.get(), QStringLiteral("OLTaskPaneWindowController-empty"));

    // One question slide among ordinary ones: a model of that one question.
    select({kOrdinarySlide, mc->guid()});
    ASSERT_TRUE(m_window->showsQuestionPage());
    EXPECT_EQ(m_window->selectedQuestions()->count(), 1);
    EXPECT_EQ(text("headerLabel"), QStringLiteral("Multiple Choice"));
    EXPECT_TRUE(shown("multipleChoiceContainer"));
    EXPECT_TRUE(shown("correctAnswer3CorrectCheckbox"));
    EXPECT_FALSE(shown("correctAnswer4CorrectCheckbox"));
    EXPECT_TRUE(child<QCheckBox>("correctAnswer1CorrectCheckbox")->isChecked());
    EXPECT_FALSE(shown("keywordsContainer"));
    EXPECT_FALSE(shown("numericResponseContainer"));
    EXPECT_FALSE(shown("multipleChoiceSettingsLabel"));
    EXPECT_EQ(child<QPushButton>("resultSlideButton")->text(), QStringLiteral("Add Result Slide"));
    renderWindow(m_window.get(), QStringLiteral("OLTaskPaneWindowController-multipleChoice"));

    // Two kinds: the scoring heading and one heading per kind with its count.
    select({mc->guid(), sa->guid()});
    EXPECT_EQ(text("headerLabel"), QStringLiteral("Multiple Slide Settings"));
    EXPECT_TRUE(shown("otherSettingsContainer"));
    EXPECT_EQ(text("multipleChoiceSettingsLabel"), QStringLiteral("Multiple Choice (1 Slide)"));
    EXPECT_EQ(text("shortAnswerSettingsLabel"), QStringLiteral("Short Answer (1 Slide)"));
    EXPECT_FALSE(shown("wordCloudSettingsLabel"));
    EXPECT_FALSE(shown("numericResponseSettingsLabel"));
    EXPECT_FALSE(shown("hotSpotSettingsLabel"));
    EXPECT_FALSE(shown("keywordsContainer"));
    EXPECT_TRUE(shown("caseSensitiveCheckbox"));
    renderWindow(m_window.get(), QStringLiteral("OLTaskPaneWindowController-mixed"));

    // A lone short-answer question shows its keywords.
    select({sa->guid()});
    EXPECT_EQ(text("headerLabel"), QStringLiteral("Short Answer"));
    EXPECT_EQ(child<QLineEdit>("keywordTextField")->text(), QStringLiteral("neon;argon"));
    renderWindow(m_window.get(), QStringLiteral("OLTaskPaneWindowController-shortAnswer"));

    select({nr->guid()});
    EXPECT_TRUE(shown("numericResponseContainer"));
    EXPECT_EQ(child<QLineEdit>("minimumValueTextField")->text(), QStringLiteral("10"));
    renderWindow(m_window.get(), QStringLiteral("OLTaskPaneWindowController-numericResponse"));

    // Nothing that is a question: the empty page, and the add-in is asked about the deck.
    macros();
    select({kOrdinarySlide});
    EXPECT_FALSE(m_window->showsQuestionPage());
    EXPECT_EQ(m_window->selectedQuestions(), nullptr);
    EXPECT_EQ(macros(), QStringList{"GetPresentationInfo taskPanePresentationCheck"});
}

TEST_F(TaskPaneWindowTest, TypedValuesAreClampedAndAnEditInProgressGoesToTheOldSelection)
{
    auto a = multipleChoice(1);
    auto b = multipleChoice(2);
    auto nr = numeric(3);
    a->setCorrectPoints(1);
    b->setCorrectPoints(2);
    deckWith({a, b, nr});
    select({a->guid(), b->guid()});
    EXPECT_EQ(child<QLineEdit>("correctPointValueTextField")->text(), QString()); // they differ
    macros();

    type("correctPointValueTextField", QStringLiteral("12345"));
    emit child<QLineEdit>("correctPointValueTextField")->editingFinished();
    EXPECT_EQ(a->correctPoints(), 10000);
    EXPECT_EQ(b->correctPoints(), 10000);
    EXPECT_EQ(child<QLineEdit>("correctPointValueTextField")->text(), QStringLiteral("10000"));
    EXPECT_EQ(macros(), (QStringList{"UpdateQuestionXML " + wire(a->guid()), "UpdateQuestionXML " + wire(b->guid())}));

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
    select({nr->guid()});
    EXPECT_EQ(a->correctPoints(), 7);
    EXPECT_EQ(b->correctPoints(), 7);
    EXPECT_NE(nr->correctPoints(), 7);

    // A minimum above the maximum moves the maximum with it.
    type("minimumValueTextField", QStringLiteral("50"));
    emit child<QLineEdit>("minimumValueTextField")->editingFinished();
    EXPECT_EQ(std::pair(nr->minValue(), nr->maxValue()), std::pair(50.0, 50.0));
    EXPECT_EQ(child<QLineEdit>("maximumValueTextField")->text(), QStringLiteral("50"));
}

TEST_F(TaskPaneWindowTest, HiddenDuringASlideShowAndRaisedOnlyWhileVisible)
{
    EXPECT_TRUE(m_window->isVisible());
    OLNotificationCenter::defaultCenter().post(OLPowerPointProxy::kSlideShowStartedNotification);
    ASSERT_TRUE(waitFor([&] { return !m_window->isVisible(); }));
    OLNotificationCenter::defaultCenter().post(kNotificationPowerPointDidBecomeActive);
    waitFor([] { return false; }, 100);
    EXPECT_FALSE(m_window->isVisible());
    // The add-in reports the end of the show (message 5).
    m_control.post(QStringLiteral("show/start"), {{QStringLiteral("slide"), 1}});
    m_control.post(QStringLiteral("show/end"), {});
    ASSERT_TRUE(waitFor([&] { return m_window->isVisible(); }, 10000));
}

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
    ASSERT_TRUE(waitFor([&] { return shown("pushProgress"); }, 5000));
    renderWindow(m_window.get(), QStringLiteral("OLTaskPaneWindowController-updatingSlides"));
    ASSERT_TRUE(waitFor([&] { return OLQuestionPushQueue::sharedQueue()->pending() == 0 && !shown("pushProgress"); }, 30000));
    const QStringList sent = macros();
    EXPECT_EQ(sent.filter(QStringLiteral("UpdateQuestionXML")).size(), 40) << sent.join(QLatin1Char('\n')).toStdString();
}

// The presenter picks a colour in the well's colour panel.
void pick(OLColorWell *well, const QColor &color)
{
    QTimer::singleShot(0, [color] {
        ASSERT_TRUE(waitFor([] { return qobject_cast<QColorDialog *>(QApplication::activeModalWidget()) != nullptr; }));
        auto *panel = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
        panel->setCurrentColor(color);
        panel->accept();
    });
    well->click();
}

TEST(DefinedColorsWindow, UntouchedMixedColoursGoBackAsNoneAndCloseAppliesNothing)
{
    QList<std::optional<QColor>> colors;
    for (const QColor &c : tenColors())
        colors.append(c);
    colors[2] = std::nullopt;
    QList<std::optional<QColor>> applied;
    std::optional<QColor> appliedLabel = QColor(Qt::black);
    int calls = 0;
    auto handler = [&](const QList<std::optional<QColor>> &c, const std::optional<QColor> &label) {
        applied = c;
        appliedLabel = label;
        ++calls;
    };

    OLDefinedColorsWindowController dialog;
    dialog.setDefinedColors(colors, std::nullopt, handler);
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
    EXPECT_EQ(applied[2], std::optional(QColor(Qt::red)));

    pick(dialog.chartColor(0), Qt::green);
    dialog.closeButton()->click();
    EXPECT_EQ(calls, 2);

    // Fewer than ten: the wells stay as they were and the list takes no tenth colour.
    const QList<std::optional<QColor>> short8 = colors.mid(0, 8);
    dialog.setDefinedColors(short8, QColor(Qt::blue), handler);
    EXPECT_EQ(dialog.chartColor(0)->color(), QColor(Qt::green));
    pick(dialog.chartColor(9), Qt::red);
    dialog.buttonClicked(dialog.applyButton());
    EXPECT_EQ(applied, short8);
    EXPECT_EQ(appliedLabel, std::optional(QColor(Qt::blue)));
}
