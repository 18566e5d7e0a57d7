// The Redoziv's result paging against the PowerPoint stand-in: every step asks the add-in
// for the slide, draws the page that follows from the index it echoes and stores the new
// index with the slide; lost and foreign echoes; the label for each kind of slide; renders.

#include "PowerPointStandinSupport.h"
#include "TaskPaneTestSupport.h"
#include "WindowRender.h"

#include "Polling/OLPowerPointPollingSession.h"
#include "PowerPointSetup/OLAddInMacro.h"
#include "PowerPointSetup/OLPowerPointMessenger.h"
#include "PowerPointSetup/OLPowerPointProxy.h"
#include "PowerPointSetup/OLPowerPointSocketServer.h"
#include "Redoziv/OLResultNavigationViewController.h"

#include "BVAnalytics/Analytics/OLAnalyticsReporter.h"
#include "BVAnalytics/Analytics/OLAnalyticsContainer.h"
#include "BVAnalytics/Analytics/OLAnalyticsPolledSlideInfoRecord.h"
#include "BVCharts/Charts/OLChartGenerator.h"
#include "BVDataObjects/DataObjects/Results/OLResults.h"
#include "BVDataObjects/Extensions/OLColor.h"
#include "BVDataObjects/Utilities/OLGlobalPaths.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "BVUI/UI/Views/OLSpinningIndicator.h"
#include "platform/OLClock.h"
#include "platform/OLConfiguration.h"
#include "support/RecordingLogger.h"
#include "support/RefusedPort.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QVBoxLayout>

#include <thread>

namespace {

// Ranked results of `rows` distinct answers, the first answered most.
std::shared_ptr<OLResults> rankedRows(int rows)
{
    auto results = std::make_shared<OLResults>();
    results->setResponseCount(400);
    for (int i = 0; i < rows; ++i)
        results->results().append(std::make_shared<OLResult>(QStringLiteral("answer %1").arg(i + 1), rows - i, false));
    return results;
}

template <typename Q>
std::shared_ptr<Q> withResults(std::shared_ptr<Q> question, int rows)
{
    question->setShowResults(OLShowResultsType::afterPolling);
    question->setDisplayResults(rankedRows(rows));
    return question;
}

QStringList strings(const QJsonValue &array) { return array.toVariant().toStringList(); }
// A column of the result table on the slide ("ranks" or "answers").
QStringList tableColumn(const QJsonObject &slide, const char *column)
{
    return strings(slide.value("table").toObject().value(QLatin1String(column)));
}

class ResultNavigationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OLLogger::setSharedLogger(m_logger);
        OLAnalyticsReporter::setSharedReporter(m_reporter);
        usePowerPointBundle();
        OLConfiguration::set(OLGlobalPaths::kPowerPointHomeKey, testRoot() + QStringLiteral("/Library"));
        const QString charts = OLGlobalPaths::powerPoint2016ChartsDirectory();
        ASSERT_TRUE(QDir().mkpath(charts));
        OLChartGenerator::sharedGenerator()->load(charts);
        m_powerPoint = startPowerPoint();
        ASSERT_TRUE(m_powerPoint->isRunning()) << m_powerPoint->output().toStdString();
        m_control = StandinControl(*m_powerPoint);
        // The add-in answers over TCP into the application's own messenger.
        auto server = OLPowerPointMessenger::sharedMessenger()->socketServer();
        ASSERT_TRUE(server->startServer(0));
        m_port = server->listeningPort();
        useChannel(m_port);
        m_nav = std::make_unique<OLResultNavigationViewController>(m_session);
    }
    void TearDown() override
    {
        m_frame.reset();
        m_nav.reset();
        OLPowerPointMessenger::sharedMessenger()->socketServer()->stopServer();
        OLClock::setScale(1.0);
        OLAnalyticsReporter::setSharedReporter(nullptr);
    }

    void useChannel(quint16 port) { ASSERT_TRUE(proxy().runMacro(OLAddInMacro::setUseSocket(true, port))); }
    static OLPowerPointProxy &proxy() { return *OLPowerPointProxy::sharedProxy(); }

    // The slide shown in PowerPoint holds this question with its page index stored.
    void showSlide(const std::shared_ptr<OLQuestion> &question, qint64 storedIndex = 0)
    {
        m_session->addQuestion(question);
        const QJsonObject slide{
            {"guid", question->guid()}, {"type", toRawValue(question->slideType())}, {"resultsIndex", storedIndex}};
        ASSERT_TRUE(m_control.post("deck", {{"slides", QJsonArray{slide}}, {"currentSlide", 1}})["ok"].toBool());
        m_control.send("POST", "log/clear");
    }
    // The view as the Redoziv shows it: on the bar's background, asking for the page.
    void showView()
    {
        m_frame = std::make_unique<QWidget>();
        m_frame->setAutoFillBackground(true);
        QPalette palette = m_frame->palette();
        palette.setColor(QPalette::Window, OLColor::customViewBackground());
        m_frame->setPalette(palette);
        auto *layout = new QVBoxLayout(m_frame.get());
        layout->setContentsMargins(4, 4, 4, 4);
        layout->addWidget(m_nav->view());
        m_frame->adjustSize();
        m_frame->move(300, 300); // away from the pointer, which would hover a button
        m_frame->show();
    }
    bool waiting() const
    {
        return m_nav->requestOutstanding() && m_nav->countLabel()->isHidden() && m_nav->progressIndicator()->isAnimating()
               && !m_nav->previousButton()->isEnabled() && !m_nav->nextButton()->isEnabled();
    }
    bool idle() const
    {
        return !m_nav->requestOutstanding() && !m_nav->countLabel()->isHidden() && !m_nav->progressIndicator()->isAnimating()
               && m_nav->previousButton()->isEnabled() && m_nav->nextButton()->isEnabled();
    }
    // Shows the view (or presses the button), waits for the answer and gives the label.
    QString answer(OLButton *button = nullptr)
    {
        m_control.send("POST", "log/clear");
        if (button)
            button->click();
        else if (!m_frame)
            showView();
        else
            m_nav->viewDidAppear();
        EXPECT_TRUE(waiting());
        EXPECT_TRUE(waitFor([&] { return idle(); }, 15000));
        return m_nav->countLabel()->text();
    }
    // Both macros of the request with this action have run (those of an earlier request
    // may still be running when its answer has come).
    bool requestSent(const QString &action) const
    {
        bool asked = false;
        for (const QJsonValue &entry : scriptLog(m_control)) {
            const QString name = entry["macro"].toString();
            if (name == "SendCurrentSlideInfo" && entry["parameters"][0].toString() == action)
                asked = true;
            else if (asked && name == "SendSelectedSlides")
                return true;
        }
        return false;
    }
    QJsonObject slideState(const QString &guid) const
    {
        for (const QJsonValue &s : m_control.get("state")["slides"].toArray())
            if (s["guid"].toString().compare(wire(guid), Qt::CaseInsensitive) == 0)
                return s.toObject();
        return {};
    }
    // The drawing macros of the last step, every picture a PNG that decodes.
    QStringList drawn() const
    {
        QStringList names;
        for (const QJsonValue &entry : scriptLog(m_control)) {
            const QString name = entry["macro"].toString();
            if (name == "SendCurrentSlideInfo" || name == "SendSelectedSlides" || name == "SetUseSocket")
                continue;
            EXPECT_FALSE(entry.toObject().contains("error")) << name.toStdString();
            if (name == "AddChart") {
                EXPECT_GT(entry["picture"]["width"].toInt(), 0) << "the chart picture decodes";
            }
            names << name;
        }
        return names;
    }
    qint64 pagingUsed() const
    {
        const auto &slides = m_reporter->currentAnalyticsContainer()->polledSlides();
        return slides.isEmpty() ? -1 : slides.last()->pagingUsed();
    }

    std::shared_ptr<RecordingLogger> m_logger = std::make_shared<RecordingLogger>();
    std::shared_ptr<OLAnalyticsReporter> m_reporter = std::make_shared<OLAnalyticsReporter>();
    std::unique_ptr<StandinProcess> m_powerPoint;
    StandinControl m_control;
    quint16 m_port = 0;
    std::shared_ptr<OLPowerPointPollingSession> m_session = std::make_shared<OLPowerPointPollingSession>();
    std::unique_ptr<OLResultNavigationViewController> m_nav;
    std::unique_ptr<QWidget> m_frame;
};

} // namespace

TEST(ResultNavigationSteps, PageCountsStepsAndLabels)
{
    using Nav = OLResultNavigationViewController;
    EXPECT_EQ(Nav::pageCount(25, 6), 5);
    EXPECT_EQ(Nav::pageCount(24, 6), 4);
    EXPECT_EQ(Nav::pageCount(15, 10), 2);
    EXPECT_EQ(Nav::pageCount(0, 6), 0);
    const struct {
        const QString &action;
        qint64 stored, pages, index;
        bool fill;
    } cases[] = {
        {Nav::kLoadAction, 3, 5, 3, false},  {Nav::kNextAction, 3, 5, 4, true},      {Nav::kNextAction, 4, 5, 4, false},
        {Nav::kNextAction, 2, 1, 0, false},  {Nav::kPreviousAction, 0, 5, 0, false}, {Nav::kPreviousAction, 4, 5, 3, true},
        {Nav::kLoadAction, -3, 5, 0, false}, {Nav::kNextAction, -1, 5, 1, true},
    };
    for (const auto &c : cases) {
        const auto step = Nav::step(c.action, c.stored, c.pages);
        EXPECT_EQ(step.index, c.index) << c.action.toStdString() << " from " << c.stored;
        EXPECT_EQ(step.fill, c.fill) << c.action.toStdString() << " from " << c.stored;
    }
    EXPECT_EQ(Nav::countLabelText(1, 5), "2 of 5");
}

// A short answer with 25 ranked answers, 6 a page: five pages, the last with the 25th alone.
TEST_F(ResultNavigationTest, TwentyFiveAnswersPageThroughFivePagesOnTheSlide)
{
    const auto question = withResults(shortAnswer(1), 25);
    showSlide(question);
    m_reporter->startPollingSession();
    m_reporter->startPolling(*question);
    m_reporter->stopPolling(true, 0);

    EXPECT_EQ(answer(), "1 of 5");
    EXPECT_TRUE(drawn().isEmpty()) << "showing the view draws nothing";
    renderWindow(m_frame.get(), QStringLiteral("OLResultNavigationViewController-page"));

    // Previous on the first page only refreshes the label; the buttons stay enabled.
    EXPECT_EQ(answer(m_nav->previousButton()), "1 of 5");
    EXPECT_TRUE(drawn().isEmpty());

    for (int page = 2; page <= 5; ++page) {
        SCOPED_TRACE(page);
        EXPECT_EQ(answer(m_nav->nextButton()), QStringLiteral("%1 of 5").arg(page));
        EXPECT_EQ(drawn(), (QStringList{"AddChart", "UpdateSlideTable", "UpdateResultsIndex"}));
        const QJsonObject slide = slideState(question->guid());
        EXPECT_EQ(slide["resultsIndex"].toInt(), page - 1);
        const int first = 6 * (page - 1) + 1;
        QStringList ranks, answers;
        for (int rank = first; rank <= std::min(25, first + 5); ++rank) {
            ranks << QString::number(rank);
            answers << QStringLiteral("answer %1").arg(rank);
        }
        EXPECT_EQ(tableColumn(slide, "ranks"), ranks);
        EXPECT_EQ(tableColumn(slide, "answers"), answers);
    }
    EXPECT_EQ(tableColumn(slideState(question->guid()), "ranks"), QStringList{"25"}) << "the last page holds the 25th alone";

    // Next on the last page draws nothing and keeps the index.
    EXPECT_EQ(answer(m_nav->nextButton()), "5 of 5");
    EXPECT_TRUE(drawn().isEmpty());
    EXPECT_EQ(slideState(question->guid())["resultsIndex"].toInt(), 4);

    EXPECT_EQ(answer(m_nav->previousButton()), "4 of 5");
    EXPECT_EQ(tableColumn(slideState(question->guid()), "ranks"), (QStringList{"19", "20", "21", "22", "23", "24"}));
    // Every press counts as paging used, also those that drew nothing.
    EXPECT_EQ(pagingUsed(), 7);

    // The Redoziv's reload asks again with the label left showing.
    m_control.send("POST", "log/clear");
    OLNotificationCenter::defaultCenter().post(kNotificationReloadResultsNavigation);
    // Its answer may come back within one turn of the loop: what PowerPoint was asked
    // shows the request, and the label never hid on the way.
    bool labelHid = false;
    ASSERT_TRUE(waitFor(
        [&] {
            labelHid = labelHid || m_nav->countLabel()->isHidden();
            return requestSent(OLResultNavigationViewController::kLoadAction);
        },
        5000));
    ASSERT_TRUE(waitFor(
        [&] {
            labelHid = labelHid || m_nav->countLabel()->isHidden();
            return idle();
        },
        15000));
    EXPECT_FALSE(labelHid);
    EXPECT_EQ(m_nav->countLabel()->text(), "4 of 5");
    EXPECT_TRUE(drawn().isEmpty());
}

// The view asks for its page when it appears in the bar, not each time the bar's window
// comes back (it is hidden around every capture of the slide).
TEST_F(ResultNavigationTest, TheBarsWindowComingBackAsksNothingTheViewAppearingAsksOnce)
{
    showSlide(withResults(shortAnswer(1), 25));
    EXPECT_EQ(answer(), "1 of 5");
    const auto loads = [&] {
        int n = 0;
        for (const QJsonValue &entry : scriptLog(m_control))
            n += entry["macro"].toString() == "SendCurrentSlideInfo"
                 && entry["parameters"][0].toString() == OLResultNavigationViewController::kLoadAction;
        return n;
    };
    m_control.send("POST", "log/clear");
    for (int capture = 0; capture < 3; ++capture) {
        m_frame->hide();
        m_frame->show();
    }
    EXPECT_FALSE(waitFor([&] { return loads() > 0 || m_nav->requestOutstanding(); }, 1500)) << loads();
    EXPECT_TRUE(idle());

    // Hidden in the bar and shown again (a new results slide): one request.
    m_nav->view()->hide();
    m_frame->hide();
    m_frame->show();
    m_nav->view()->show();
    EXPECT_TRUE(waitFor([&] { return loads() == 1 && idle(); }, 15000)) << loads();
    EXPECT_EQ(m_nav->countLabel()->text(), "1 of 5");
}

// The add-in's answer never comes: the label, spinner and buttons come back as they were.
TEST_F(ResultNavigationTest, ALostEchoTimesOutAndRestoresTheLabel)
{
    const auto question = withResults(shortAnswer(2), 25);
    showSlide(question, 2);
    ASSERT_EQ(answer(), "3 of 5");

    OLClock::setScale(0.05); // the time-out in half a second
    RefusedPort nowhere;
    useChannel(nowhere.port());
    m_control.send("POST", "log/clear");
    m_nav->nextButton()->click();
    EXPECT_TRUE(waiting());
    renderWindow(m_frame.get(), QStringLiteral("OLResultNavigationViewController-waiting"));
    ASSERT_TRUE(waitFor([&] { return requestSent("OLNextAction"); }, 10000));
    ASSERT_TRUE(waitFor([&] { return idle(); }, 10000));
    EXPECT_EQ(m_nav->countLabel()->text(), "3 of 5");
    EXPECT_TRUE(drawn().isEmpty());
    EXPECT_EQ(slideState(question->guid())["resultsIndex"].toInt(), 2);
    EXPECT_TRUE(m_logger->texts().join("\n").contains("No slide information from the add-in for OLNextAction"));

    // Its echo, arriving late, is not taken for a press.
    useChannel(m_port);
    m_control.post(
        "send", {{"id", 1},
                 {"payload", QStringList{"OLNextAction", "1", wire(question->guid()), "ShortAnswerSlide", "2"}.join("|*#*|")}});
    spinFor(500);
    EXPECT_TRUE(drawn().isEmpty());
    EXPECT_EQ(m_nav->countLabel()->text(), "3 of 5");

    // And a press afterwards works as ever.
    EXPECT_EQ(answer(m_nav->nextButton()), "4 of 5");
}

// While a press waits, the echoes of other requests are not its answer, and a report of
// another slide is not paged; a slide shown in the show blanks the label.
TEST_F(ResultNavigationTest, AnEchoForAnotherSlideOrActionIsIgnored)
{
    const auto question = withResults(numeric(3), 13);
    showSlide(question);
    ASSERT_EQ(answer(), "1 of 3");

    RefusedPort nowhere;
    const auto pressWithoutAnswer = [&] {
        useChannel(nowhere.port());
        m_control.send("POST", "log/clear");
        m_nav->nextButton()->click();
        ASSERT_TRUE(waiting());
        // The request's macros run off the main thread: the channel comes back after them.
        ASSERT_TRUE(waitFor([&] { return requestSent("OLNextAction"); }, 10000));
        useChannel(m_port);
        m_control.send("POST", "log/clear");
    };
    const auto echo = [&](const QString &action, const QString &guid) {
        m_control.post("send", {{"id", 1}, {"payload", QStringList{action, "1", wire(guid), "NumericSlide", "0"}.join("|*#*|")}});
    };
    pressWithoutAnswer();
    echo("RefreshTaskPane", question->guid());
    spinFor(500);
    EXPECT_TRUE(waiting());
    EXPECT_TRUE(drawn().isEmpty());
    echo("OLNextAction", question->guid());
    ASSERT_TRUE(waitFor([&] { return idle(); }, 15000));
    EXPECT_EQ(m_nav->countLabel()->text(), "2 of 3");
    EXPECT_EQ(slideState(question->guid())["resultsIndex"].toInt(), 1);

    echo("PowerPointEvent", guidOf(99));
    ASSERT_TRUE(waitFor([&] { return m_nav->countLabel()->text().isEmpty(); }, 5000));
    EXPECT_TRUE(idle());
    renderWindow(m_frame.get(), QStringLiteral("OLResultNavigationViewController-blank"));
    EXPECT_EQ(answer(), "2 of 3");

    // The show moved on before the add-in answered: the press is not applied there.
    pressWithoutAnswer();
    echo("OLNextAction", guidOf(99));
    ASSERT_TRUE(waitFor([&] { return idle(); }, 15000));
    EXPECT_EQ(m_nav->countLabel()->text(), "");
    EXPECT_TRUE(drawn().isEmpty());
    EXPECT_EQ(slideState(question->guid())["resultsIndex"].toInt(), 1);
}

// What the label shows, and whether a page is drawn, for each kind of slide and step.
TEST_F(ResultNavigationTest, TheLabelForEachSlideAndStep)
{
    enum Press { load, previous, next };
    auto hidden = withResults(shortAnswer(14), 25);
    hidden->setShowResults(OLShowResultsType::hide);
    auto choice = multipleChoice(15);
    choice->setDisplayResults(rankedRows(3));
    const struct {
        const char *what;
        std::shared_ptr<OLQuestion> question;
        qint64 stored;
        Press press;
        const char *label;
        QStringList ranks; // drawn on the slide; empty: nothing drawn
    } cases[] = {
        {"24 rows, Next from the last page", withResults(shortAnswer(10), 24), 3, next, "4 of 4", {}},
        {"word cloud of 15 rows, 10 a page",
         withResults(shortAnswer(11, true), 15),
         0,
         next,
         "2 of 2",
         {"11", "12", "13", "14", "15"}},
        {"one page, Next", withResults(numeric(12), 6), 0, next, "1 of 1", {}},
        {"stored index past the end, Previous", withResults(shortAnswer(13), 12), 5, previous, "5 of 2", {}},
        {"negative stored index", withResults(shortAnswer(16), 12), -2, load, "1 of 2", {}},
        {"results hidden", hidden, 0, next, "", {}},
        {"multiple choice", choice, 0, next, "", {}},
        {"no stored results", shortAnswer(17), 0, load, "", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        showSlide(c.question, c.stored);
        answer(); // the view takes up the slide, as the Redoziv's showing of it does
        OLButton *button = c.press == next ? m_nav->nextButton() : c.press == previous ? m_nav->previousButton() : nullptr;
        EXPECT_EQ(button ? answer(button) : m_nav->countLabel()->text(), QLatin1String(c.label));
        const QStringList macros = drawn();
        if (c.ranks.isEmpty()) {
            EXPECT_TRUE(macros.isEmpty()) << macros.join(",").toStdString();
        } else {
            EXPECT_EQ(macros, (QStringList{"AddChart", "UpdateSlideTable", "UpdateResultsIndex"}));
            EXPECT_EQ(tableColumn(slideState(c.question->guid()), "ranks"), c.ranks);
        }
    }
    // A slide without a question.
    ASSERT_TRUE(
        m_control
            .post("deck", {{"slides", QJsonArray{QJsonObject{{"guid", ""}, {"type", "PowerPoint"}}}}, {"currentSlide", 1}})["ok"]
            .toBool());
    EXPECT_EQ(answer(), "");
    EXPECT_EQ(answer(m_nav->nextButton()), "");
}
