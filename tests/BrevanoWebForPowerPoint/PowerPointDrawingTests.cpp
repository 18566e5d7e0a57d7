// The proxy's drawing operations against the PowerPoint stand-in: the macros each sends,
// in order and with their parameters, and the pictures they hand over by path.

#include "PowerPointStandinSupport.h"

#include "DataObjects/Polling/OLResultSlideData.h"
#include "PowerPointSetup/OLAddInMacro.h"
#include "PowerPointSetup/OLPowerPointProxy.h"

#include "BVAnalytics/Analytics/OLAnalyticsReporter.h"
#include "BVCharts/Charts/OLChartGenerator.h"
#include "BVCharts/Charts/OLHotSpotPlotGenerator.h"
#include "BVCharts/WordCloud/OLWordCloudGenerator.h"
#include "BVDataObjects/DataObjects/Answers/OLAnswer.h"
#include "BVDataObjects/DataObjects/Charts/OLHorizontalChartData.h"
#include "BVDataObjects/DataObjects/QuestionLists/OLQuestionList.h"
#include "BVDataObjects/DataObjects/QuestionOptions/OLNumericResponseQuestionOptions.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotAreas.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotGroup.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotQuestion.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotRectangleShape.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLNumericResponseQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLShortAnswerQuestion.h"
#include "BVDataObjects/DataObjects/Responses/OLPoint.h"
#include "BVDataObjects/DataObjects/Responses/OLResponse.h"
#include "BVDataObjects/DataObjects/Results/OLResults.h"
#include "BVDataObjects/Extensions/OLImage.h"
#include "BVDataObjects/Extensions/OLString.h"
#include "BVDataObjects/FileSystem/OLFileSystem.h"
#include "BVDataObjects/Utilities/OLGlobalPaths.h"
#include "platform/OLClock.h"
#include "platform/OLConfiguration.h"
#include "platform/OLQueue.h"
#include "platform/OLRunLoopThread.h"
#include "support/RecordingLogger.h"

#include "BVAlert/Alerts/OLAlertHandler.h"
#include "BVAlert/Alerts/OLAlertWindow.h"
#include "BVAlert/Alerts/OLAlertWindowController.h"
#include "BVUI/UI/Buttons/OLButton.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>

#include <atomic>
#include <functional>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The macros carry a question's GUID without hyphens, so a hyphenated test GUID has to pass
// through here before it can equal a logged parameter.
QString wire(const QString &guid) { return OLString::unhyphenatedUUIDRepresentation(guid); }

// What the chart generator was asked to draw: the kind set at the moment of drawing, the
// row names and the size asked for. It can also make a drawing take clock time.
class RecordingChartGenerator : public OLChartGenerator {
public:
    // One entry for each call of the recording chartFile below. The values are copied before the
    // picture is drawn, so a later change of the shared kind cannot alter what was recorded.
    struct Drawing {
        QString guid;
        OLChartType kind;
        QStringList names;
        // The scale exactly as the caller gave it; the result-slide test expects 0.0 here, the
        // live charts their largest count.
        double maxValue;
        QSizeF size;
        // Pictures are drawn on the one drawing thread, whoever asks for them.
        bool onDrawingThread;
    };
    using OLChartGenerator::chartFile;
    // Leaves room between setting the kind and drawing, where another thread could step in.
    void setChartType(OLChartType type) override
    {
        // The kind is stored before the pause. A second thread that gets in during the 2 ms
        // replaces it, and the first would then draw the wrong kind unless setting and drawing are
        // kept together.
        OLChartGenerator::setChartType(type);
        if (m_pauseAfterKind)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Notes the request, moves the clock if asked to, then lets the real generator draw. The tests
    // can therefore check both what was asked for and the picture that reached PowerPoint.
    OLChartFileData chartFile(const std::shared_ptr<OLResults> &results, const std::shared_ptr<OLQuestion> &question,
                              bool useBullets, OLChartValueFormatType chartValueFormat, double maxValue,
                              const QSizeF &overriddenSize, bool includeCorrectImage) override
    {
        // The kind is read from the generator, not from the question, because the generator's
        // value is what the picture will be drawn with. A null question is recorded with an empty
        // GUID, and null results leave the names empty.
        Drawing drawing{question ? question->guid() : QString(), chartType(), {}, maxValue, overriddenSize,
                        OLImage::drawingThread()->isCurrent()};
        if (results)
            for (const auto &row : results->results())
                drawing.names << row->name();
        {
            // The lock covers only the list. The drawing further down runs outside it, so this
            // mutex does not put drawings in order and cannot hide a race over the kind.
            std::lock_guard lock(m_mutex);
            m_drawings.append(drawing);
        }
        // Moves the test clock on without sleeping. It happens inside the drawing call, so a
        // caller that times the drawing sees at least this many seconds.
        if (m_drawingSeconds > 0)
            OLClock::advance(m_drawingSeconds);
        return OLChartGenerator::chartFile(results, question, useBullets, chartValueFormat, maxValue, overriddenSize,
                                           includeCorrectImage);
    }
    // Hands back a copy made under the lock, so a test can walk the list while other threads are
    // still drawing.
    QList<Drawing> drawings() const
    {
        std::lock_guard lock(m_mutex);
        return m_drawings;
    }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_drawings.clear();
    }
    // Seconds added to the clock for each drawing; 0 adds none. It is a plain double outside the
    // mutex, so change it only while no drawing is running.
    double m_drawingSeconds = 0;
    // Atomic because the test's thread sets it while the threads that set the kind read it.
    std::atomic<bool> m_pauseAfterKind{false};

private:
    // Mutable so that the const drawings() can take it.
    mutable std::mutex m_mutex;
    QList<Drawing> m_drawings;
};

// The word-cloud counterpart of the recording chart generator: real pictures, with optional clock
// time added and a count of calls made on a wrong thread.
class SlowWordCloudGenerator : public OLWordCloudGenerator {
public:
    QImage generateWordCloud(const std::shared_ptr<OLResults> &results, const std::shared_ptr<OLQuestion> &question,
                             const QSizeF &size) override
    {
        // Counted here and checked by the test afterwards, since this runs on whichever thread
        // asked for the picture.
        if (!OLImage::drawingThread()->isCurrent())
            ++m_offDrawingThread;
        if (m_drawingSeconds > 0)
            OLClock::advance(m_drawingSeconds);
        return OLWordCloudGenerator::generateWordCloud(results, question, size);
    }
    double m_drawingSeconds = 0;
    std::atomic<int> m_offDrawingThread{0};
};

// Builds results whose response count is the sum of the rows, in the order given. For example 14,
// 6, 3 and 1 give a response count of 24 and a largest count of 14. With firstCorrect set, only
// the first row is marked correct.
std::shared_ptr<OLResults> resultsOf(const QList<std::pair<QString, qint64>> &rows, bool firstCorrect = false)
{
    auto results = std::make_shared<OLResults>();
    qint64 total = 0;
    for (const auto &[name, count] : rows) {
        // The list is still empty while the arguments for the first row are worked out, and no
        // longer so for later rows; that is how only the first becomes correct.
        results->results().append(std::make_shared<OLResult>(name, count, firstCorrect && results->results().isEmpty()));
        total += count;
    }
    results->setResponseCount(total);
    return results;
}

// A question with four answers, of which the first, Jupiter, is correct. The chart type is the
// part the tests vary, since it decides which macros are sent.
std::shared_ptr<OLMultipleChoiceQuestion> multipleChoice(const QString &guid, OLResultsChartType chartType)
{
    auto q = std::make_shared<OLMultipleChoiceQuestion>();
    q->setGuid(guid);
    q->setText(QStringLiteral("Which planet is largest?"));
    for (const char *text : {"Jupiter", "Saturn", "Neptune", "Earth"})
        q->addAnswer(std::make_shared<OLAnswer>(QString::fromLatin1(text)));
    q->setCorrect(0, true);
    q->setChartType(chartType);
    return q;
}

// Short answers and word clouds share one question class; the flag alone tells them apart, and
// with it the macros sent and the insert counter used.
std::shared_ptr<OLShortAnswerQuestion> shortAnswer(const QString &guid, bool wordCloud = false)
{
    auto q = std::make_shared<OLShortAnswerQuestion>();
    q->setGuid(guid);
    q->setText(wordCloud ? QStringLiteral("One word for today?") : QStringLiteral("Name a noble gas"));
    q->setWordCloud(wordCloud);
    return q;
}

// The limits and the correct value are set whatever the method, so one builder serves range, value
// and unscored questions. Passing std::nullopt leaves the question unscored, and its table then
// has no scoring lines.
std::shared_ptr<OLNumericResponseQuestion> numeric(const QString &guid, std::optional<OLNumericScoringMethod> method)
{
    auto q = std::make_shared<OLNumericResponseQuestion>();
    q->setGuid(guid);
    q->setText(QStringLiteral("How many moons has Mars?"));
    q->setNumericScoringMethod(method);
    q->setMinValue(1.5);
    q->setMaxValue(2.25);
    q->setCorrectValue(2);
    return q;
}

// A hot-spot question with one correct rectangle and five responses. Only the image's size is
// real; the plot takes its own size from it.
std::shared_ptr<OLHotSpotQuestion> hotSpot(const QString &guid, const QSizeF &size)
{
    auto q = std::make_shared<OLHotSpotQuestion>();
    q->setGuid(guid);
    q->setText(QStringLiteral("Where is Lyon?"));
    q->image()->setPath(QStringLiteral("/nowhere/map.png")); // never opened by the plot
    q->image()->setSize(size);
    auto group = std::make_shared<OLHotSpotGroup>();
    group->setValueType(OLAnswerValueType::correct);
    auto shape = std::make_shared<OLHotSpotRectangleShape>();
    // The rectangle spans 0.55 to 0.7 across and 0.5 to 0.7 down, on the same scale as the
    // responses. Three of the five points fall inside it: (0.6, 0.6), (0.62, 0.55) and (0.66,
    // 0.65).
    shape->setLeft(0.55);
    shape->setTop(0.5);
    shape->setRight(0.7);
    shape->setBottom(0.7);
    group->shapes().append(shape);
    q->hotSpotAreas()->groups().append(group);
    int device = 0;
    // The counter goes up after use, so the five responses come from five different devices, d0 to
    // d4.
    for (const QPointF &p : {QPointF(0.6, 0.6), QPointF(0.62, 0.55), QPointF(0.2, 0.3), QPointF(0.8, 0.9), QPointF(0.66, 0.65)})
        q->addResponse(std::make_shared<OLResponse>(QStringLiteral("d%1").arg(device++), OLPoint(p.x(), p.y())));
    return q;
}

// Keeps the log's order and its repeats, so comparing with a list checks the order and the number
// of macros at once. An entry without a macro name would appear as an empty string.
QStringList names(const QJsonArray &log)
{
    QStringList result;
    for (const QJsonValue &entry : log)
        result << entry[QStringLiteral("macro")].toString();
    return result;
}

// A missing field gives an empty list, so tests either check the size first or read with value(),
// which yields an empty string past the end.
QStringList parameters(const QJsonValue &entry) { return entry[QStringLiteral("parameters")].toVariant().toStringList(); }
// The same reading of the separate "decoded" field, which the table tests use to compare the texts
// in readable form.
QStringList decoded(const QJsonValue &entry) { return entry[QStringLiteral("decoded")].toVariant().toStringList(); }

class PowerPointDrawingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OLLogger::setSharedLogger(m_logger);
        usePowerPointBundle();
        // Set before the charts directory is asked for on the next line. Some tests delete that
        // folder and put a file in its place, so it has to lie in the test's own tree.
        OLConfiguration::set(OLGlobalPaths::kPowerPointHomeKey, testRoot() + QStringLiteral("/Library"));
        m_chartsFolder = OLGlobalPaths::powerPoint2016ChartsDirectory();
        // The proxy draws through the shared generator, so installing the recording one here is
        // what makes its requests visible to the tests.
        OLChartGenerator::setSharedGenerator(m_charts);
        OLWordCloudGenerator::setSharedGenerator(m_wordClouds);
        m_charts->load(m_chartsFolder);
        // The theme the add-in reports at launch: Office's default accents, black labels.
        proxy().setChartColors({QColor(0x44, 0x72, 0xC4), QColor(0xED, 0x7D, 0x31), QColor(0xA5, 0xA5, 0xA5),
                                QColor(0xFF, 0xC0, 0x00), QColor(0x5B, 0x9B, 0xD5), QColor(0x70, 0xAD, 0x47)});
        proxy().setLabelColor(QColor(0x26, 0x26, 0x26));
        OLHotSpotPlotGenerator::sharedGenerator()->load(m_chartsFolder);

        m_powerPoint = startPowerPoint();
        // Checked before the control object is made from the process; the process output is shown
        // because it is the best clue to a failed start.
        ASSERT_TRUE(m_powerPoint->isRunning()) << m_powerPoint->output().toStdString();
        m_control = StandinControl(*m_powerPoint);
        // The listener must have its port before the macro below can pass that port to the add-in.
        ASSERT_TRUE(m_listener.isListening());
        ASSERT_TRUE(proxy().runMacro(OLAddInMacro::setUseSocket(true, m_listener.tcpPort())));
    }

    // One proxy serves all tests in the process; colours, flags and remembered failures stay with
    // it from one test to the next.
    OLPowerPointProxy &proxy() { return *OLPowerPointProxy::sharedProxy(); }

    // A deck holding a slide for each question.
    void deckWith(const QList<std::shared_ptr<OLQuestion>> &questions, const QJsonArray &resultSlides = {})
    {
        // Only the GUID and the slide type go into the deck. The question's text and answers stay
        // in the test, so a very long question can still be given a slide.
        QJsonArray slides;
        for (const auto &q : questions)
            slides.append(QJsonObject{{QStringLiteral("guid"), q->guid()}, {QStringLiteral("type"), toRawValue(q->slideType())}});
        // A failed ASSERT in a helper leaves only the helper; the calling test carries on, with
        // the failure recorded.
        ASSERT_TRUE(m_control
                        .post(QStringLiteral("deck"),
                              {{QStringLiteral("slides"), slides}, {QStringLiteral("resultSlides"), resultSlides}})
                        .value(QStringLiteral("ok"))
                        .toBool());
        // Lets a test start from an empty log, so the first entry it reads comes from its own
        // operation.
        clearLog();
    }
    void clearLog()
    {
        ASSERT_TRUE(m_control.send("POST", QStringLiteral("log/clear")).ok());
        m_charts->clear();
    }
    // The log, every entry without an error and every picture a PNG that decoded.
    QJsonArray checkedLog()
    {
        const QJsonArray log = scriptLog(m_control);
        // EXPECT and not ASSERT, because this function returns a value and ASSERT can only be used
        // where nothing is returned.
        for (const QJsonValue &entry : log) {
            EXPECT_FALSE(entry.toObject().contains(QStringLiteral("error")))
                << QJsonDocument(entry.toObject()).toJson().toStdString();
            // Macros such as AddSlide hand over no picture and have no such field, so only the
            // entries that have one are checked.
            if (entry.toObject().contains(QStringLiteral("picture"))) {
                EXPECT_TRUE(entry[QStringLiteral("picture")][QStringLiteral("ok")].toBool());
            }
        }
        return log;
    }
    QSize pictureSize(const QJsonValue &entry)
    {
        const QJsonValue picture = entry[QStringLiteral("picture")];
        return {picture[QStringLiteral("width")].toInt(), picture[QStringLiteral("height")].toInt()};
    }
    // Keeps a copy of a drawn picture among the test renders.
    static void keepRender(const QString &picturePath, const QString &name)
    {
        const QString folder = QStringLiteral(BV_TEST_OUTPUT_DIR "/drawing");
        ASSERT_TRUE(QDir().mkpath(folder));
        // QFile::copy refuses to write over an existing file, so the render of an earlier run has
        // to go first.
        QFile::remove(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(QFile::copy(picturePath, folder + QLatin1Char('/') + name)) << picturePath.toStdString();
    }

    std::shared_ptr<RecordingLogger> m_logger = std::make_shared<RecordingLogger>();
    std::shared_ptr<RecordingChartGenerator> m_charts = std::make_shared<RecordingChartGenerator>();
    std::shared_ptr<SlowWordCloudGenerator> m_wordClouds = std::make_shared<SlowWordCloudGenerator>();
    QString m_chartsFolder;
    AddInMessageListener m_listener;
    std::unique_ptr<StandinProcess> m_powerPoint;
    StandinControl m_control;
};

TEST_F(PowerPointDrawingTest, InsertSlideSendsTheSlideThenItsPictureTablesAndCountdownByKind)
{
    // The deck starts without slides, because insertSlide is what adds them here.
    deckWith({});
    struct Case {
        const char *what;
        std::shared_ptr<OLQuestion> question;
        bool addChart;
        QStringList macros;
    };
    // Changes the question it is given and returns the same one, so it can be wrapped round a
    // builder inside the table.
    auto withCountdown = [](std::shared_ptr<OLQuestion> q) {
        q->options()->setHasCountdownTimer(true);
        q->options()->setCountdownTime(45);
        return q;
    };
    // Kept in a variable of its own because its chart type and its stored slide are examined again
    // after the loop.
    auto pieShortAnswer = shortAnswer(QStringLiteral("20000000-0000-0000-0000-000000000002"));
    pieShortAnswer->setChartType(OLResultsChartType::pie);
    // Each row gives the full macro list in the order expected. The slide comes first since the
    // rest is added to it, then the picture or labels, then tables, then the countdown. A row with
    // addChart false loses only the chart: the short answer still gets its tables.
    const QList<Case> cases{
        {"vertical",
         multipleChoice(QStringLiteral("10000000-0000-0000-0000-000000000001"), OLResultsChartType::vertical),
         true,
         {"AddSlide", "AddChart"}},
        {"horizontal",
         multipleChoice(QStringLiteral("10000000-0000-0000-0000-000000000002"), OLResultsChartType::horizontal),
         true,
         {"AddSlide", "AddChart", "ReAlignHorizontalChartForSlide"}},
        {"results only",
         multipleChoice(QStringLiteral("10000000-0000-0000-0000-000000000003"), OLResultsChartType::resultsOnly),
         true,
         {"AddSlide", "AddResponsesOnly"}},
        {"unknown",
         multipleChoice(QStringLiteral("10000000-0000-0000-0000-000000000004"), OLResultsChartType::unknown),
         true,
         {"AddSlide"}},
        {"no chart",
         withCountdown(multipleChoice(QStringLiteral("10000000-0000-0000-0000-000000000005"), OLResultsChartType::pie)),
         false,
         {"AddSlide", "AddCountdownTimer"}},
        {"short answer without chart",
         withCountdown(shortAnswer(QStringLiteral("20000000-0000-0000-0000-000000000001"))),
         false,
         {"AddSlide", "AddTables", "AddCountdownTimer"}},
        {"short answer", pieShortAnswer, true, {"AddSlide", "AddChart", "AddTables"}},
        {"numeric",
         numeric(QStringLiteral("30000000-0000-0000-0000-000000000001"), OLNumericScoringMethod::value),
         true,
         {"AddSlide", "AddChart", "AddTables"}},
        {"word cloud",
         shortAnswer(QStringLiteral("40000000-0000-0000-0000-000000000001"), true),
         true,
         {"AddSlide", "AddWordCloudImageToSlidesWithGUID"}},
    };
    // A new reporter starts with no counts, and it must be the shared one before the first insert,
    // or the totals checked at the end would be short.
    auto reporter = std::make_shared<OLAnalyticsReporter>();
    OLAnalyticsReporter::setSharedReporter(reporter);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clearLog();
        proxy().insertSlide(c.question, c.addChart);
        const QJsonArray log = checkedLog();
        EXPECT_EQ(names(log), c.macros);
        // AddSlide carries the GUID as its second parameter and the other macros as their first,
        // hence index 1 or 0.
        for (const QJsonValue &entry : log)
            EXPECT_EQ(parameters(entry).value(entry[QStringLiteral("macro")] == QStringLiteral("AddSlide") ? 1 : 0),
                      wire(c.question->guid()));
    }

    // A short-answer question becomes a vertical chart before its slide is written, and
    // its chart is a cylinder of ranks beside the table.
    EXPECT_EQ(pieShortAnswer->chartType(), OLResultsChartType::vertical);
    const QJsonArray state = m_control.get(QStringLiteral("state"))[QStringLiteral("slides")].toArray();
    QString storedXml;
    for (const QJsonValue &slide : state)
        if (OLString::unhyphenatedUUIDRepresentation(slide[QStringLiteral("guid")].toString()) == wire(pieShortAnswer->guid()))
            storedXml = slide[QStringLiteral("questionXml")].toString();
    // Reads the question back from the XML on the slide. The in-memory check above could pass even
    // if the type had been changed only after the slide was written.
    const auto stored = OLXMLObject::fromXmlString<OLQuestionList>(storedXml);
    ASSERT_TRUE(stored && stored->questions().size() == 1) << storedXml.toStdString();
    EXPECT_EQ(stored->questions()[0]->chartType(), OLResultsChartType::vertical);

    // A new horizontal question gets an empty layout of its own.
    const auto horizontal = std::dynamic_pointer_cast<OLMultipleChoiceQuestion>(cases[1].question);
    ASSERT_TRUE(horizontal->horizontalChartData());
    EXPECT_EQ(horizontal->horizontalChartData()->size(), QSizeF(710, 357));

    // Every inserted question counts by its kind; a hot spot does not count.
    const QJsonArray document = QJsonDocument::fromJson(reporter->documentData()).array();
    const QJsonObject software = document[0][QStringLiteral("records")][0].toObject();
    // The five are vertical, horizontal, results only, unknown and no chart: an insert counts even
    // when no chart is drawn.
    EXPECT_EQ(software[QStringLiteral("multiple_choice_inserts")].toInt(), 5);
    // The two without the word-cloud flag. The word cloud has the same class but is counted on its
    // own two lines below.
    EXPECT_EQ(software[QStringLiteral("short_answer_inserts")].toInt(), 2);
    EXPECT_EQ(software[QStringLiteral("numeric_response_inserts")].toInt(), 1);
    EXPECT_EQ(software[QStringLiteral("word_cloud_inserts")].toInt(), 1);
    // Takes the reporter out again so that later tests do not add to it.
    OLAnalyticsReporter::setSharedReporter(nullptr);
}

TEST_F(PowerPointDrawingTest, EachChartTypeDrawsItsKindAndSendsItsCode)
{
    EXPECT_EQ(OLPowerPointProxy::chartKind(OLResultsChartType::pie), OLChartType::pie);
    EXPECT_EQ(OLPowerPointProxy::chartKind(OLResultsChartType::doughnut), OLChartType::doughnut);
    EXPECT_EQ(OLPowerPointProxy::chartKind(OLResultsChartType::horizontal), OLChartType::horizontal);
    // These three have no kind of their own and fall back to the cylinder.
    for (auto type : {OLResultsChartType::vertical, OLResultsChartType::resultsOnly, OLResultsChartType::unknown})
        EXPECT_EQ(OLPowerPointProxy::chartKind(type), OLChartType::cylinder);

    // The code is the text expected as the macro's fourth parameter, and it goes with the
    // question's chart type, not with the order of the rows.
    const struct {
        OLResultsChartType type;
        OLChartType kind;
        const char *code;
        const char *render;
    } cases[] = {
        {OLResultsChartType::vertical, OLChartType::cylinder, "0", "vertical.png"},
        {OLResultsChartType::pie, OLChartType::pie, "3", "pie.png"},
        {OLResultsChartType::doughnut, OLChartType::doughnut, "5", "doughnut.png"},
        {OLResultsChartType::horizontal, OLChartType::horizontal, "1", "horizontal.png"},
    };
    // One question serves all rows, with only its chart type changed between passes. It has no
    // horizontal layout yet, which is what makes the horizontal row re-align.
    auto q = multipleChoice(QStringLiteral("10000000-0000-0000-0000-0000000000aa"), OLResultsChartType::vertical);
    deckWith({q});
    // The largest count is 14, and that is the scale each live chart below must be drawn with.
    const auto results = resultsOf({{"Jupiter", 14}, {"Saturn", 6}, {"Neptune", 3}, {"Earth", 1}}, true);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        clearLog();
        q->setChartType(c.type);
        proxy().updateChart(q, results, results->maxValue(), 1);
        const QJsonArray log = checkedLog();
        // Stops here on an empty log, since the lines below read its first entry.
        ASSERT_FALSE(log.isEmpty());
        const QStringList p = parameters(log[0]);
        // The picture's path differs from run to run, so p.value(2) is compared with itself; the
        // file is checked through its size further down. The closing "False" says that the chart's
        // position is not reset.
        EXPECT_EQ(
            p, (QStringList{wire(q->guid()), "MULTIPLE_CHOICE", p.value(2), c.code, OLAddInMacro::numberFormat(*q),
                            OLAddInMacro::bullets(*q), OLAddInMacro::colorType(*q), OLAddInMacro::definedColors(*q), "False"}));
        // No layout known yet: the live chart re-aligns after a horizontal one.
        EXPECT_EQ(names(log).mid(1),
                  c.type == OLResultsChartType::horizontal ? QStringList{"ReAlignHorizontalChartForSlide"} : QStringList{});
        ASSERT_EQ(m_charts->drawings().size(), 1);
        EXPECT_EQ(m_charts->drawings()[0].kind, c.kind);
        EXPECT_EQ(m_charts->drawings()[0].maxValue, results->maxValue());
        // The rows stay in the order of the results, and all four fit on a multiple-choice page.
        EXPECT_EQ(m_charts->drawings()[0].names, (QStringList{"Jupiter", "Saturn", "Neptune", "Earth"}));
        // Every chart but a horizontal one (which follows its slide's layout) has the default size.
        const QSize expected =
            c.type == OLResultsChartType::horizontal ? QSize(710, 357) : m_charts->defaultChartImageSize().toSize();
        EXPECT_EQ(pictureSize(log[0]), expected);
        keepRender(p.value(2), QString::fromLatin1(c.render));
    }

    // With its layout known, a horizontal chart is not re-aligned.
    q->setChartType(OLResultsChartType::horizontal);
    // Even an empty layout object counts as known; it is the presence of one that stops the
    // re-alignment.
    q->setHorizontalChartData(std::make_shared<OLHorizontalChartData>());
    clearLog();
    proxy().updateChart(q, results, 0.0, 1);
    EXPECT_EQ(names(checkedLog()), QStringList{"AddChart"});

    // The initial chart re-aligns a horizontal one only when its position is reset.
    clearLog();
    proxy().addInitialChart(q, true);
    const QJsonArray log = checkedLog();
    EXPECT_EQ(names(log), (QStringList{"AddChart", "ReAlignHorizontalChartForSlide"}));
    // The ninth parameter repeats the flag given to addInitialChart, where a live chart sends
    // "False".
    EXPECT_EQ(parameters(log[0]).value(8), QStringLiteral("True"));
    clearLog();
    proxy().addInitialChart(q, false);
    EXPECT_EQ(names(checkedLog()), QStringList{"AddChart"});
}

TEST_F(PowerPointDrawingTest, ChartsDrawnOnSeveralThreadsAtOnceKeepTheirOwnKind)
{
    // Live charts come from the engine's thread while the task pane redraws on the main one;
    // the generator's kind is shared, so each chart must be drawn with the kind it set.
    const auto pie = multipleChoice(QStringLiteral("10000000-0000-0000-0000-0000000000f1"), OLResultsChartType::pie);
    const auto bars = multipleChoice(QStringLiteral("10000000-0000-0000-0000-0000000000f2"), OLResultsChartType::vertical);
    const auto ring = multipleChoice(QStringLiteral("10000000-0000-0000-0000-0000000000f3"), OLResultsChartType::doughnut);
    deckWith({pie, bars, ring});
    const auto results = resultsOf({{"Jupiter", 3}, {"Saturn", 2}});
    // Widens the gap between setting the kind and drawing to 2 ms, so threads that are not kept
    // apart would almost surely mix their kinds.
    m_charts->m_pauseAfterKind = true; // on the drawing threads only
    std::vector<std::thread> threads;
    // The question is captured by value because the loop variable changes with each pass. The rest
    // is captured by reference, which holds because the threads are joined before those variables
    // go away.
    for (const auto &q : {pie, bars, ring})
        threads.emplace_back([&, q] {
            for (int i = 0; i < 8; ++i)
                proxy().updateChart(q, results, results->maxValue(), 1);
        });
    // All threads must have ended before the drawings are counted, or some could still be missing.
    for (auto &thread : threads)
        thread.join();

    const QList<RecordingChartGenerator::Drawing> drawings = m_charts->drawings();
    // Three threads with eight charts each make 24.
    ASSERT_EQ(drawings.size(), 24);
    for (const auto &drawing : drawings) {
        // The threads interleave in no fixed order, so the expected kind is found from each
        // drawing's GUID and not from its place in the list.
        const OLChartType expected = drawing.guid == pie->guid()    ? OLChartType::pie
                                     : drawing.guid == ring->guid() ? OLChartType::doughnut
                                                                    : OLChartType::cylinder;
        EXPECT_EQ(drawing.kind, expected) << drawing.guid.toStdString();
        EXPECT_TRUE(drawing.onDrawingThread);
    }
    // Each drawing also led to one macro, with a picture that opened.
    EXPECT_EQ(checkedLog().size(), 24);
}

TEST_F(PowerPointDrawingTest, UnknownAndResultsOnlyChartsAreHandledWithoutAPicture)
{
    auto q = multipleChoice(QStringLiteral("10000000-0000-0000-0000-0000000000bb"), OLResultsChartType::unknown);
    deckWith({q});

    // A live chart of unknown type sends nothing; the initial chart is drawn all the same.
    EXPECT_EQ(proxy().updateChart(q, resultsOf({{"Jupiter", 2}}), 0.0, 1), 0);
    // The return value of 0 above means that no time was spent drawing; the empty log shows that
    // no macro went out either.
    EXPECT_TRUE(checkedLog().isEmpty());
    proxy().addInitialChart(q, true);
    QJsonArray log = checkedLog();
    ASSERT_EQ(names(log), QStringList{"AddChart"});
    // An unknown type is sent with the same code as a vertical chart, in line with its falling
    // back to the cylinder.
    EXPECT_EQ(parameters(log[0]).value(3), QStringLiteral("0"));
    EXPECT_EQ(parameters(log[0]).value(8), QStringLiteral("True"));

    // Results only: the value labels, one a line, and no drawing.
    q->setChartType(OLResultsChartType::resultsOnly);
    // With the count format the labels are plain numbers, so 3 and 1 responses become the text
    // "3\n1" expected below.
    q->options()->setChartValueFormat(OLChartValueFormatType::count);
    clearLog();
    EXPECT_EQ(proxy().updateChart(q, resultsOf({{"Jupiter", 3}, {"Saturn", 1}}), 0.0, 1), 0);
    log = checkedLog();
    ASSERT_EQ(names(log), QStringList{"AddResponsesOnly"});
    EXPECT_EQ(parameters(log[0]),
              (QStringList{wire(q->guid()), "3\n1", "9", OLAddInMacro::numberFormat(*q), OLAddInMacro::bullets(*q),
                           OLAddInMacro::colorType(*q), OLAddInMacro::definedColors(*q)}));
    // The generator was not called at all, which the missing picture in the log alone would not
    // prove.
    EXPECT_TRUE(m_charts->drawings().isEmpty());

    // Responses only keeps to ten rows, whatever the page size, and marks the question.
    auto many = multipleChoice(QStringLiteral("10000000-0000-0000-0000-0000000000cc"), OLResultsChartType::pie);
    deckWith({many});
    QList<std::pair<QString, qint64>> rows;
    // Counts fall from 25 to 1, so each label shows which row it came from: the first ten rows
    // give 25 down to 16.
    for (int i = 0; i < 25; ++i)
        rows.append({QStringLiteral("row %1").arg(i), 25 - i});
    many->options()->setChartValueFormat(OLChartValueFormatType::count);
    // Called directly while the question is still a pie, so the change of type checked below can
    // only come from this call.
    proxy().addResponsesOnly(many, resultsOf(rows));
    log = checkedLog();
    ASSERT_EQ(names(log), QStringList{"AddResponsesOnly"});
    EXPECT_EQ(parameters(log[0]).value(1).split(QLatin1Char('\n')),
              (QStringList{"25", "24", "23", "22", "21", "20", "19", "18", "17", "16"}));
    EXPECT_EQ(many->chartType(), OLResultsChartType::resultsOnly);
}

TEST_F(PowerPointDrawingTest, ShortAnswerPagesAreRankedInTheChartAndTheTable)
{
    auto q = shortAnswer(QStringLiteral("20000000-0000-0000-0000-0000000000aa"));
    q->setChartType(OLResultsChartType::pie); // ranked rows are always a cylinder chart
    deckWith({q});
    // Seven rows, one more than a short-answer page holds, so that the cut to six shows in the
    // chart.
    const auto page =
        resultsOf({{"argon", 9}, {"neon", 7}, {"xenon", 5}, {"helium", 4}, {"radon", 3}, {"krypton", 2}, {"oxygen", 1}});

    // The last argument is the rank of the page's first row. Starting at 11, six rows are named 11
    // to 16 and oxygen is left out.
    proxy().updateChart(q, page, page->maxValue(), 11);
    QJsonArray log = checkedLog();
    ASSERT_EQ(names(log), QStringList{"AddChart"});
    ASSERT_EQ(m_charts->drawings().size(), 1);
    EXPECT_EQ(m_charts->drawings()[0].kind, OLChartType::cylinder);
    // Six rows a page for short answers, named by rank from the page's first.
    EXPECT_EQ(m_charts->drawings()[0].names, (QStringList{"11", "12", "13", "14", "15", "16"}));
    keepRender(parameters(log[0]).value(2), QStringLiteral("short-answer-ranks.png"));

    clearLog();
    // The chart is given all seven rows and cuts them itself; for the table the test passes a page
    // already trimmed to six.
    proxy().updateTable(q, page->trimmed(6), 11, false);
    log = checkedLog();
    ASSERT_EQ(names(log), QStringList{"UpdateSlideTable"});
    // Ranks and answers travel as two texts with the same separator, so they pair up by position.
    // The last six values are the two scoring lines, each as text, start and label length; with
    // scoring off they are empty, -1 and -1.
    EXPECT_EQ(decoded(log[0]),
              (QStringList{wire(q->guid()), "11|##|12|##|13|##|14|##|15|##|16",
                           "argon|##|neon|##|xenon|##|helium|##|radon|##|krypton", "", "-1", "-1", "", "-1", "-1"}));

    // The initial chart ranks from 1.
    clearLog();
    proxy().addInitialChart(q, false);
    ASSERT_EQ(m_charts->drawings().size(), 1);
    EXPECT_EQ(m_charts->drawings()[0].kind, OLChartType::cylinder);
    ASSERT_FALSE(m_charts->drawings()[0].names.isEmpty());
    EXPECT_EQ(m_charts->drawings()[0].names.first(), QStringLiteral("1"));
}

TEST_F(PowerPointDrawingTest, TableLinesFollowTheQuestionsScoring)
{
    // "beta" is a keyword and "delta" is not, so one response is correct. Joined, the keywords
    // take 18 characters and are shortened; the question below has exactly 14 and stays whole.
    auto keywords = shortAnswer(QStringLiteral("20000000-0000-0000-0000-0000000000b1"));
    keywords->setKeywords({QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma")});
    keywords->addResponse(QStringLiteral("d1"), QStringLiteral("beta"));
    keywords->addResponse(QStringLiteral("d2"), QStringLiteral("delta"));
    auto fourteen = shortAnswer(QStringLiteral("20000000-0000-0000-0000-0000000000b2"));
    fourteen->setKeywords({QStringLiteral("abcdef"), QStringLiteral("ghijkl")}); // "abcdef, ghijkl": 14 characters
    // With limits of 1.5 and 2.25, the response 2 is in range and 7 is not, which gives "Correct
    // Ranges: 1".
    auto range = numeric(QStringLiteral("30000000-0000-0000-0000-0000000000b3"), OLNumericScoringMethod::range);
    range->addResponse(QStringLiteral("d1"), QStringLiteral("2"));
    range->addResponse(QStringLiteral("d2"), QStringLiteral("7"));
    auto value = numeric(QStringLiteral("30000000-0000-0000-0000-0000000000b4"), OLNumericScoringMethod::value);
    value->addResponse(QStringLiteral("d1"), QStringLiteral("2"));
    auto unscored = numeric(QStringLiteral("30000000-0000-0000-0000-0000000000b5"), std::nullopt);
    deckWith({keywords, fourteen, range, value, unscored});

    // The label length counts up to and including the colon: "Keywords:" is 9, "Correct Response:"
    // 17, "Range:" 6 and "Correct Value:" 14. An empty line has -1.
    const struct {
        std::shared_ptr<OLQuestion> question;
        bool showCorrect;
        QStringList lines; // line 1, its label length, line 2, its label length
    } cases[] = {
        {keywords, true, {"Keywords: alpha, beta,...", "9", "Correct Response: 1", "17"}},
        {fourteen, true, {"Keywords: abcdef, ghijkl", "9", "Correct Response: 0", "17"}},
        {range, true, {"Range: 1.5 to 2.25", "6", "Correct Ranges: 1", "15"}},
        {value, true, {"Value: 2", "6", "Correct Value: 1", "14"}},
        {unscored, true, {"", "-1", "", "-1"}},
        {keywords, false, {"", "-1", "", "-1"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lines.join(QLatin1Char('/')).toStdString());
        clearLog();
        // The results passed in hold only a row named "2", which is no keyword. The correct counts
        // expected therefore come from the question's own responses, not from this page.
        proxy().updateTable(c.question, resultsOf({{"2", 1}}), 1, c.showCorrect);
        const QJsonArray log = checkedLog();
        ASSERT_EQ(log.size(), 1);
        const QStringList d = decoded(log[0]);
        // The checks below need all nine values: the GUID, ranks, answers and twice three for the
        // scoring lines.
        ASSERT_EQ(d.size(), 9);
        // A line that is present has its label at position 0. Both lines are present or absent
        // together in these cases, so one start value serves both.
        const QString start = c.lines[0].isEmpty() ? QStringLiteral("-1") : QStringLiteral("0");
        EXPECT_EQ(d.mid(3), (QStringList{c.lines[0], start, c.lines[1], c.lines[2], start, c.lines[3]}));
    }

    // Each text decides on its own separator: an empty first answer leaves no separator.
    clearLog();
    // Traced: the first answer adds nothing, and "beta" needs no separator because the text is
    // still empty. The second empty answer adds only a separator, and "gamma" adds another before
    // itself.
    proxy().updateTable(keywords, resultsOf({{"", 3}, {"beta", 2}, {"", 1}, {"gamma", 1}}), 1, false);
    const QStringList d = decoded(checkedLog()[0]);
    // The ranks are never empty, so they keep all three separators.
    EXPECT_EQ(d.value(1), QStringLiteral("1|##|2|##|3|##|4"));
    EXPECT_EQ(d.value(2), QStringLiteral("beta|##||##|gamma"));
}

TEST_F(PowerPointDrawingTest, WordCloudsAreWholePicturesUnderNamesNothingHasYet)
{
    auto q = shortAnswer(QStringLiteral("40000000-0000-0000-0000-0000000000aa"), true);
    // The first 20 responses run through all eight words and the last 20 only through the first
    // three. That makes curious and happy 10 each, tired 9, ready 3 and the other four 2, so the
    // cloud has clearly different sizes.
    for (int i = 0; i < 40; ++i)
        q->addResponse(QStringLiteral("d%1").arg(i), QStringList{"curious", "tired", "happy", "ready", "focused", "calm",
                                                                 "excited", "sleepy"}[i % (i < 20 ? 8 : 3)]);
    deckWith({q});

    // From several threads at once, as live pictures and the presenter's pages may come.
    constexpr int kThreads = 6;
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&] { proxy().updateWordCloud(q, false); });
    for (auto &thread : threads)
        thread.join();

    const QJsonArray log = checkedLog();
    // One macro for each request; none is dropped or merged when several arrive together.
    ASSERT_EQ(log.size(), kThreads);
    // Fourteen digits, then a number from 0 to 999 without leading zeros, then an underscore and a
    // number if the name was taken. WordCloud20261227080000123_1.png is one such name.
    static const QRegularExpression documented(QStringLiteral("^WordCloud\\d{14}(0|[1-9]\\d{0,2})(_\\d+)?\\.png$"));
    // A set holds a repeated path once, so its size falls below the thread count if two requests
    // shared a file.
    QSet<QString> paths;
    for (const QJsonValue &entry : log) {
        const QStringList p = parameters(entry);
        ASSERT_EQ(p.size(), 4);
        EXPECT_EQ(p[0], wire(q->guid()));
        EXPECT_EQ(QFileInfo(p[1]).absolutePath(), QDir(m_chartsFolder).filePath(QStringLiteral("WordCloudImages")));
        EXPECT_TRUE(documented.match(QFileInfo(p[1]).fileName()).hasMatch()) << p[1].toStdString();
        EXPECT_EQ(p.mid(2), (QStringList{OLAddInMacro::colorType(*q), OLAddInMacro::definedColors(*q)}));
        EXPECT_EQ(pictureSize(entry), QSize(2048, 1024));
        paths.insert(p[1]);
    }
    EXPECT_EQ(paths.size(), kThreads);
    EXPECT_EQ(m_wordClouds->m_offDrawingThread.load(), 0);
    // Nothing but the pictures is left in the folder.
    EXPECT_EQ(QDir(m_chartsFolder + QStringLiteral("/WordCloudImages")).entryList(QDir::Files | QDir::Hidden).size(), kThreads);
    keepRender(*paths.begin(), QStringLiteral("word-cloud.png"));

    // A name already taken is never written over: the picture goes to the next free one.
    const QString folder = testRoot() + QStringLiteral("/clash");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile taken(folder + QStringLiteral("/WordCloud20261227080000123.png"));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    // Text that is no picture, so any writing over it would show when the file is read back.
    taken.write("in use");
    taken.close();
    // Takes the second name as well. The search must go past the plain name and _1, and _2 is the
    // first one free.
    QFile::copy(folder + QStringLiteral("/WordCloud20261227080000123.png"),
                folder + QStringLiteral("/WordCloud20261227080000123_1.png"));
    const QString temporary = folder + QStringLiteral("/.picture.tmp");
    ASSERT_TRUE(writePng(temporary));
    OLFileSystem files;
    EXPECT_EQ(OLPowerPointProxy::moveToNewName(files, temporary, folder, QStringLiteral("WordCloud20261227080000123")),
              folder + QStringLiteral("/WordCloud20261227080000123_2.png"));
    ASSERT_TRUE(taken.open(QIODevice::ReadOnly));
    EXPECT_EQ(taken.readAll(), QByteArray("in use"));
    // The picture was moved and not copied, so nothing is left under the temporary name.
    EXPECT_FALSE(QFileInfo::exists(temporary));
    EXPECT_FALSE(QImage(folder + QStringLiteral("/WordCloud20261227080000123_2.png")).isNull());
}

TEST_F(PowerPointDrawingTest, WordCloudsStartFromInitialResultsOnlyWhenAsked)
{
    auto q = shortAnswer(QStringLiteral("40000000-0000-0000-0000-0000000000bb"), true);
    deckWith({q});
    // Only a drawing time that is not negative is asked for: an empty question may be drawn in
    // less than a millisecond.
    EXPECT_GE(proxy().updateWordCloud(q, true), 0);
    EXPECT_GE(proxy().updateWordCloud(q, false), 0);
    EXPECT_EQ(names(checkedLog()), (QStringList{"AddWordCloudImageToSlidesWithGUID", "AddWordCloudImageToSlidesWithGUID"}));

    // A word cloud of unknown chart type is not drawn.
    q->setChartType(OLResultsChartType::unknown);
    clearLog();
    // Even with initial results asked for, the unknown type wins and no time is reported.
    EXPECT_EQ(proxy().updateWordCloud(q, true), 0);
    EXPECT_TRUE(checkedLog().isEmpty());

    // Without a folder for them, the picture cannot be written and nothing is sent.
    q->setChartType(OLResultsChartType::vertical);
    QFile blocker(m_chartsFolder + QStringLiteral("/WordCloudImages"));
    // The folder has to go before the file can be opened under the same path. With a plain file
    // there, the folder cannot be made and no picture can be written below it.
    QDir(m_chartsFolder + QStringLiteral("/WordCloudImages")).removeRecursively();
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    clearLog();
    // In place before the failing call, as a picture that cannot be written may raise an alert.
    AlertAnswerer alerts;
    proxy().updateWordCloud(q, true);
    EXPECT_TRUE(scriptLog(m_control).isEmpty()); // no macro names a picture that is not there
    EXPECT_TRUE(m_logger->find(QStringLiteral("The word-cloud folder")));
    // The folder can be made again for the tests that follow in this process; a picture
    // written ends the failure that was told.
    EXPECT_TRUE(blocker.remove());
    // This call must succeed: it makes the folder again and clears the failure that the shared
    // proxy would otherwise remember.
    proxy().updateWordCloud(q, true);
}

TEST_F(PowerPointDrawingTest, TheDrawingTimeIsTheGeneratorsOwnInWholeMilliseconds)
{
    auto cloud = shortAnswer(QStringLiteral("40000000-0000-0000-0000-0000000000cc"), true);
    auto chart = multipleChoice(QStringLiteral("10000000-0000-0000-0000-0000000000dd"), OLResultsChartType::pie);
    deckWith({cloud, chart});
    // Two different times, so a mix-up of the two generators would show: 1.5 s must come back as
    // at least 1500 and 2.25 s as at least 2250.
    m_wordClouds->m_drawingSeconds = 1.5;
    m_charts->m_drawingSeconds = 2.25;
    const qint64 cloudTime = proxy().updateWordCloud(cloud, true);
    const qint64 chartTime = proxy().updateChart(chart, resultsOf({{"Jupiter", 1}}), 0.0, 1);
    // The clock moved by the set time inside each drawing; the macros' own time is not counted.
    EXPECT_GE(cloudTime, 1500);
    // The clock also runs by itself while the real picture is drawn; the 20 s allowance keeps a
    // slow machine from failing the test.
    EXPECT_LT(cloudTime, 1500 + 20000);
    EXPECT_GE(chartTime, 2250);
    EXPECT_LT(chartTime, 2250 + 20000);
    m_wordClouds->m_drawingSeconds = 0;
    m_charts->m_drawingSeconds = 0;
    // With no time added the result drops below the word cloud's 1500, so the earlier values did
    // come from the clock moved inside the drawing.
    EXPECT_LT(proxy().updateChart(chart, resultsOf({{"Jupiter", 1}}), 0.0, 1), 1500);
}

TEST_F(PowerPointDrawingTest, TheWaitForABusyDrawingThreadIsNoDrawingTime)
{
    auto cloud = shortAnswer(QStringLiteral("40000000-0000-0000-0000-0000000000ce"), true);
    auto chart = multipleChoice(QStringLiteral("10000000-0000-0000-0000-0000000000de"), OLResultsChartType::vertical);
    deckWith({cloud, chart});
    const struct Case {
        const char *what;
        std::function<qint64()> draw;
    } cases[] = {
        {"chart", [&] { return proxy().updateChart(chart, resultsOf({{"Jupiter", 1}}), 0.0, 1); }},
        {"word cloud", [&] { return proxy().updateWordCloud(cloud, true); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Another picture holds the drawing thread, and the clock moves on by 40 s while
        // the drawing asked for here waits its turn.
        auto release = std::make_shared<std::atomic<bool>>(false);
        // Occupies the drawing thread until the flag is set. The flag is shared by pointer, so it
        // stays valid for this task even if the test leaves early.
        OLImage::drawingThread()->post([release] {
            while (!release->load())
                std::this_thread::yield();
            // The clock moves while this task still holds the thread, so the 40 s fall wholly
            // within the other drawing's wait.
            OLClock::advance(40.0);
        });
        auto asked = std::make_shared<std::atomic<bool>>(false);
        // -1 stands for not finished, since 0 is a possible drawing time.
        auto drawn = std::make_shared<std::atomic<qint64>>(-1);
        // The draw call blocks until its picture is done, so it runs on another queue; on the
        // test's own thread the release below would never be reached.
        OLQueue::global()->async([draw = c.draw, asked, drawn] {
            asked->store(true);
            drawn->store(draw());
        });
        ASSERT_TRUE(waitFor([asked] { return asked->load(); }));
        // The condition is never true, so this is simply a pause of 200 ms. The flag is set just
        // before the draw call, which still needs a moment to join the wait.
        waitFor([] { return false; }, 200); // the drawing has surely started waiting
        release->store(true);
        ASSERT_TRUE(waitFor([drawn] { return drawn->load() >= 0; }, 30000));
        // Had the wait been counted, the time would be at least 40000.
        EXPECT_LT(drawn->load(), 40000);
    }
}

TEST_F(PowerPointDrawingTest, ResultSlideChartsAreWideUnrankedAndWaitForTheShowToStart)
{
    auto q = shortAnswer(QStringLiteral("20000000-0000-0000-0000-0000000000dd"));
    // The same question has both its own slide and a result slide, and only the result slide's
    // macro may appear below.
    deckWith({q}, QJsonArray{QJsonObject{{QStringLiteral("guid"), q->guid()}}});
    // The record asks for a pie while the question keeps its own type, so the kind drawn shows
    // which of the two was followed.
    OLResultSlideData record{q->guid(), OLResultsChartTypeTag::vertical, OLResultsChartType::pie};
    const auto page =
        resultsOf({{"argon", 9}, {"neon", 7}, {"xenon", 5}, {"helium", 4}, {"radon", 3}, {"krypton", 2}, {"oxygen", 1}});

    proxy().updateResultSlideChart(q, record, page);
    QJsonArray log = checkedLog();
    ASSERT_EQ(names(log), QStringList{"UpdateResultSlideChart"});
    const QStringList p = parameters(log[0]);
    // The second parameter is the chart code, 3 for the pie as in the live charts. The path is
    // again compared with itself and judged by the picture's size.
    EXPECT_EQ(p, (QStringList{wire(q->guid()), "3", p.value(2), "0", OLAddInMacro::numberFormat(*q), OLAddInMacro::colorType(*q),
                              OLAddInMacro::definedColors(*q)}));
    EXPECT_EQ(pictureSize(log[0]), QSize(2048, 880));
    ASSERT_EQ(m_charts->drawings().size(), 1);
    // The record's chart type, not the question's; the answers' own names, one page of them.
    EXPECT_EQ(m_charts->drawings()[0].kind, OLChartType::pie);
    // Seven rows are cut to the six of a short-answer page, but they keep their names where the
    // live chart would show ranks.
    EXPECT_EQ(m_charts->drawings()[0].names, (QStringList{"argon", "neon", "xenon", "helium", "radon", "krypton"}));
    EXPECT_EQ(m_charts->drawings()[0].maxValue, 0.0);
    keepRender(p.value(2), QStringLiteral("result-slide-chart.png"));

    // Without results the slide shows the initial chart.
    clearLog();
    record.chartType = OLResultsChartType::vertical;
    // Null results are allowed here and still lead to a drawing and a macro.
    proxy().updateResultSlideChart(q, record, nullptr);
    log = checkedLog();
    ASSERT_EQ(names(log), QStringList{"UpdateResultSlideChart"});
    EXPECT_EQ(parameters(log[0]).value(1), QStringLiteral("0"));
    ASSERT_EQ(m_charts->drawings().size(), 1);
    EXPECT_EQ(m_charts->drawings()[0].kind, OLChartType::cylinder);

    // Nothing while a slide show is starting, and nothing for a results-only slide.
    clearLog();
    proxy().setSlideShowStarting(true);
    proxy().updateResultSlideChart(q, record, page);
    // Cleared before the next call, so that the results-only record is what stops it, and because
    // the flag lives in the shared proxy.
    proxy().setSlideShowStarting(false);
    record.chartType = OLResultsChartType::resultsOnly;
    proxy().updateResultSlideChart(q, record, page);
    // One check covers both calls, as neither may leave an entry.
    EXPECT_TRUE(scriptLog(m_control).isEmpty());
    EXPECT_TRUE(m_charts->drawings().isEmpty());
}

TEST_F(PowerPointDrawingTest, HotSpotSlidesTakeOnlyValidatedImagesAndPlotsHaveTheImagesSize)
{
    auto q = hotSpot(QStringLiteral("50000000-0000-0000-0000-0000000000aa"), QSizeF(640, 400));
    deckWith({});

    // A picture that the validator accepts goes to PowerPoint by its path.
    const QString image = testRoot() + QStringLiteral("/map.jpg");
    // A real JPEG with the size given to the question, since the image's content is examined
    // before its path is passed on.
    QImage map(640, 400, QImage::Format_RGB32);
    map.fill(QColor(210, 225, 200));
    ASSERT_TRUE(map.save(image, "JPEG"));
    proxy().insertHotSpotSlide(q, image);
    QJsonArray log = checkedLog();
    ASSERT_EQ(names(log), QStringList{"AddHotSpotSlide"});
    const QStringList p = parameters(log[0]);
    EXPECT_EQ(p.value(0), QStringLiteral("HotSpot"));
    EXPECT_EQ(p.value(1), wire(q->guid()));
    // The path goes over unchanged as the sixth parameter; PowerPoint is given the original file.
    EXPECT_EQ(p.value(5), image);

    // Anything else named as the image is not handed over.
    const QString notAnImage = testRoot() + QStringLiteral("/secrets.png");
    // Plain text under a .png name: the ending alone must not be enough to be accepted.
    QFile secrets(notAnImage);
    ASSERT_TRUE(secrets.open(QIODevice::WriteOnly));
    secrets.write("password=hunter2\n");
    secrets.close();
    // Three ways to fail: a file that is no picture, a file that does not exist, and a folder.
    for (const QString &path : {notAnImage, testRoot() + QStringLiteral("/missing.png"), testRoot()}) {
        clearLog();
        // Emptied for each path, so the message found below belongs to this attempt and not to the
        // one before.
        m_logger->clear();
        proxy().insertHotSpotSlide(q, path);
        EXPECT_TRUE(scriptLog(m_control).isEmpty()) << path.toStdString();
        EXPECT_TRUE(m_logger->find(QStringLiteral("Hot-spot slide not inserted"))) << path.toStdString();
    }

    // The plot is drawn at the question's image size; the image file is not opened.
    clearLog();
    proxy().addHotSpotPlotImage(q, true, true);
    log = checkedLog();
    ASSERT_EQ(names(log), QStringList{"AddHotSpotPlotImage"});
    EXPECT_EQ(parameters(log[0]).value(0), wire(q->guid()));
    EXPECT_TRUE(parameters(log[0]).value(1).endsWith(QStringLiteral("_HotSpotPlot.png")));
    // Plots lie directly in the charts folder, while word clouds have a subfolder of their own.
    EXPECT_EQ(QFileInfo(parameters(log[0]).value(1)).absolutePath(), QDir(m_chartsFolder).absolutePath());
    EXPECT_EQ(pictureSize(log[0]), QSize(640, 400));
    keepRender(parameters(log[0]).value(1), QStringLiteral("hot-spot-plot.png"));

    // Other kinds have no plot.
    clearLog();
    // Called with a multiple-choice question, the operation ends without a macro and without an
    // error entry.
    proxy().addHotSpotPlotImage(multipleChoice(QStringLiteral("10000000-0000-0000-0000-0000000000ee"), OLResultsChartType::pie),
                                true, true);
    EXPECT_TRUE(checkedLog().isEmpty());
}

} // namespace

// With the charts folder unusable (here a file stands in its place, as a full disk
// refuses the write), no picture macro names a file that is not there: the macro is
// skipped and logged, and the results stay with the question.
TEST_F(PowerPointDrawingTest, PicturesThatCannotBeSavedAreNotSentAndTheResultsStay)
{
    auto chart = multipleChoice(QStringLiteral("10000000-0000-0000-0000-0000000000cc"), OLResultsChartType::vertical);
    chart->setText(QStringLiteral("Which planet is largest?"));
    auto cloud = shortAnswer(QStringLiteral("40000000-0000-0000-0000-0000000000cc"), true);
    cloud->addResponse(QStringLiteral("d1"), QStringLiteral("curious"));
    deckWith({chart, cloud});
    const auto results = resultsOf({{"Jupiter", 14}, {"Saturn", 6}}, true);
    // Drawn once while there is room, so no earlier failure is still being told.
    proxy().updateChart(chart, results, 0, 1);
    EXPECT_EQ(names(checkedLog()), QStringList{"AddChart"});
    clearLog();
    // A question without results counts as 0 here and again after the failures, so the comparison
    // works in both cases.
    const auto kept = chart->results() ? chart->results()->results().size() : 0;

    // The folder must be gone before a file can take its name; after that nothing can be created
    // below that path.
    ASSERT_TRUE(QDir(m_chartsFolder).removeRecursively());
    QFile blocker(m_chartsFolder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("not a folder");
    blocker.close();

    AlertAnswerer alerts;
    // The three ways a picture is made for a slide. They run one after another, and the checks
    // after the loop look at all of them together.
    const struct {
        const char *what;
        std::function<void()> draw;
    } pictures[] = {
        {"a live chart", [&] { proxy().updateChart(chart, results, 0, 1); }},
        {"the initial chart", [&] { proxy().addInitialChart(chart, false); }},
        {"a word cloud", [&] { proxy().updateWordCloud(cloud, true); }},
    };
    for (const auto &picture : pictures) {
        SCOPED_TRACE(picture.what);
        picture.draw();
    }
    EXPECT_TRUE(scriptLog(m_control).isEmpty()) << QJsonDocument(scriptLog(m_control)).toJson().toStdString();
    // The messages are joined and searched as one text, so it does not matter which of the three
    // failures wrote it.
    EXPECT_TRUE(m_logger->texts().join('\n').contains(QStringLiteral("was not written"))) << m_logger->texts().join('\n').toStdString();
    EXPECT_EQ(chart->results() ? chart->results()->results().size() : 0, kept);

    // Room again: the next picture goes, and a later failure is told anew.
    ASSERT_TRUE(QFile::remove(m_chartsFolder));
    ASSERT_TRUE(QDir().mkpath(m_chartsFolder));
    proxy().updateChart(chart, results, 0, 1);
    EXPECT_EQ(names(checkedLog()), QStringList{"AddChart"});
    clearLog();
    // The second failure follows a success, so it starts from the state in which a failure has not
    // been told yet.
    ASSERT_TRUE(QDir(m_chartsFolder).removeRecursively());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    proxy().updateChart(chart, results, 0, 1);
    EXPECT_TRUE(scriptLog(m_control).isEmpty());
    // The folder is back for the tests that follow in this process.
    EXPECT_TRUE(QFile::remove(m_chartsFolder));
    EXPECT_TRUE(QDir().mkpath(m_chartsFolder));
    // A last successful drawing, so the shared proxy does not carry the failure into the next
    // test.
    proxy().updateChart(chart, results, 0, 1);
}

// A question too long for one argument to the script runner is not lost in a log line:
// the presenter is told which slide could not be updated.
TEST_F(PowerPointDrawingTest, AQuestionTooLongForTheScriptRunnerNamesItsSlideToThePresenter)
{
    auto q = multipleChoice(QStringLiteral("10000000-0000-0000-0000-0000000000dd"), OLResultsChartType::vertical);
    QString text = QStringLiteral("Tell us & <everything> \"you\" know. ");
    // The text doubles each time: its 35 characters become 35840 after ten rounds and are then cut
    // to 30000. The ampersands and angle brackets take still more room once they are written as
    // XML.
    while (text.size() < 30000)
        text += text;
    q->setText(text.left(30000));
    // The deck is given only the GUID and type, so the long text first travels with the update
    // below.
    deckWith({q});
    AlertAnswerer alerts;
    proxy().updateQuestionData(q);
    // The alert need not be up when the update returns, so the test waits up to 10 s for it.
    ASSERT_TRUE(waitFor([&] { return !alerts.shown().isEmpty(); }, 10000));
    // The slide is named by the start of its question, with the special characters as typed and
    // not in their XML form.
    EXPECT_TRUE(alerts.shown().first().contains(QStringLiteral("Tell us & <everything>")))
        << alerts.shown().first().toStdString();
    // The macro is held back whole; no shortened question reaches the slide.
    EXPECT_TRUE(scriptLog(m_control).isEmpty());
    EXPECT_TRUE(m_logger->find(QStringLiteral("UpdateQuestionXML not sent"))) << m_logger->texts().join('\n').toStdString();
}
