// The chart pane: placeholder, chart view, pictures drawn off the main thread, the
// count/percent toggle and the read-only correct answers.
#include "ZephylChartTestSupport.h"

#include "support/MarkupText.h"

#include "BVCharts/Charts/OLChartGenerator.h"
#include "BVCharts/WordCloud/OLWordCloudGenerator.h"
#include "BVDataObjects/DataObjects/Answers/OLAnswer.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "Zephyl/CorrectAnswers/OLCorrectAnswerContainerViewController.h"
#include "Zephyl/CorrectAnswers/OLCorrectAnswerControlContainerViewController.h"
#include "Zephyl/CorrectAnswers/OLHotspotCorrectAnswerControlsViewController.h"
#include "Zephyl/CorrectAnswers/OLCorrectAnswerTexts.h"
#include "DataObjects/OLZephylQuestionDefaults.h"
#include "Zephyl/OLChartViewController.h"
#include "Zephyl/OLNoResultsViewController.h"
#include "Zephyl/OLRedozivContentContainerViewController.h"
#include "Zephyl/OLResultTableViewController.h"
#include "Zephyl/OLZephylPollingSession.h"

#include <QSet>
#include <QTableWidget>
#include <QThread>
#include <QToolTip>
#include <QVBoxLayout>

#include <mutex>

namespace {

// The shared chart generator, noting the threads it draws on.
class ThreadNotingChartGenerator : public OLChartGenerator {
public:
    OLChartImageData chartImageData(const std::shared_ptr<OLResults> &results, const std::shared_ptr<OLQuestion> &question,
                                    bool useBullets, OLChartValueFormatType format, double maxValue, const QSizeF &size,
                                    bool includeCorrectImage) override
    {
        {
            // The lock covers only the notes, not the pause or the drawing. Held for longer, it
            // would itself keep drawings apart and hide an overlap.
            std::lock_guard lock(mutex);
            threads.insert(QThread::currentThread());
            ++drawings;
        }
        // Slow enough that drawings asked for meanwhile would overlap on a pool.
        QThread::msleep(20);
        // The real picture is still drawn, so waiting for the chart works as with the ordinary
        // generator.
        return OLChartGenerator::chartImageData(results, question, useBullets, format, maxValue, size, includeCorrectImage);
    }
    // Guards the two fields below, which the drawing thread writes and the test reads.
    std::mutex mutex;
    QSet<QThread *> threads;
    int drawings = 0;
};

// Shows the chart pane alone in a plain window, without a bar or a hosted session. The tests hand
// it questions directly.
class ZephylChartView : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears the shared state first, so that the pane is not built on what an earlier test
        // left behind.
        resetZephylState();
        window = std::make_unique<QWidget>();
        window->resize(900, 640);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // The window is the parent and deletes the pane with itself, so the raw pointer is good
        // only until the tear-down.
        container = new OLRedozivContentContainerViewController(window.get());
        layout->addWidget(container);
        window->show();
        waitFor([&] { return window->isVisible(); });
    }
    void TearDown() override { window.reset(); }

    // Null while the placeholder is shown, so tests that switch back to it must not keep an older
    // chart pointer.
    OLChartViewController *chart() const { return container->chartViewController(); }
    // Waits for the drawing started last to be shown.
    bool drawn()
    {
        // Equal numbers mean that no drawing is still on its way. The picture is checked as well,
        // because it can be missing even then, for example after the chart was cleared.
        return waitFor(
            [&] {
                return chart() && chart()->appliedSequence() == chart()->drawSequence()
                       && !chart()->chartImageView()->image().isNull();
            },
            10000);
    }

    std::unique_ptr<QWidget> window;
    OLRedozivContentContainerViewController *container = nullptr;
};

} // namespace

// Follows the pane from the placeholder to a chart, on to another kind of question, back to the
// placeholder and to a chart again.
TEST_F(ZephylChartView, StartsWithThePlaceholderAndMakesOneChartViewForLaterQuestions)
{
    ASSERT_NE(container->noResultsViewController(), nullptr);
    EXPECT_EQ(chart(), nullptr);
    zephylRender(window.get(), "OLNoResultsViewController");

    container->showChart(ZephylChartQuestions::multipleChoice());
    ASSERT_NE(chart(), nullptr);
    OLChartViewController *first = chart();
    ASSERT_TRUE(drawn());
    EXPECT_EQ(chart()->chartImageView()->image().size(), QSize(1592, 972));
    EXPECT_FALSE(chart()->resultTableContainerView()->isVisible());
    EXPECT_TRUE(chart()->chartFormatToggleButton()->isVisible());
    EXPECT_TRUE(chart()->correctAnswersButton()->isVisible());
    zephylRender(window.get(), "OLChartViewController-multipleChoice");

    container->showChart(ZephylChartQuestions::wordCloud());
    // The same view is reused for the next question, so its controls have to be shown or hidden
    // anew for each kind.
    EXPECT_EQ(chart(), first);
    ASSERT_TRUE(drawn());
    // A word cloud is a picture without the toggle.
    EXPECT_TRUE(chart()->chartImageView()->isVisible());
    EXPECT_FALSE(chart()->chartFormatToggleButton()->isVisible());
    zephylRender(window.get(), "OLChartViewController-wordCloud");

    // Going back to the placeholder drops the chart view. For the next one only its presence is
    // checked, since a new object could happen to get the old address.
    container->showNoResultsView();
    EXPECT_EQ(chart(), nullptr);
    container->showChart(ZephylChartQuestions::multipleChoice());
    EXPECT_NE(chart(), nullptr);
}

TEST_F(ZephylChartView, UnknownKindRemovesThePictureAndKeepsTheRest)
{
    container->showChart(ZephylChartQuestions::multipleChoice());
    ASSERT_TRUE(drawn());
    // Kept to show that a question of unknown kind takes away the picture but does not replace the
    // question held by the chart.
    auto previous = chart()->chartQuestion();
    auto unknown = std::make_shared<OLQuestion>();
    unknown->setType(OLQuestionType::unknown);
    container->showChart(unknown);
    EXPECT_TRUE(chart()->chartImageView()->image().isNull());
    EXPECT_EQ(chart()->chartQuestion(), previous);
    EXPECT_TRUE(chart()->chartFormatToggleButton()->isVisible());
    // A drawing that was still running when the picture went never brings it back.
    chart()->updateImage(previous);
    // Clears while the drawing just asked for may still be running, so its result arrives for a
    // picture that is gone.
    chart()->clearChart();
    // Nothing is expected to happen, so there is no condition to wait for. The fixed time lets the
    // late drawing finish and be dropped.
    spinFor(1500);
    EXPECT_TRUE(chart()->chartImageView()->image().isNull());
}

// Applies the results by hand in the wrong order, which needs no threads and gives the same
// outcome on every run.
TEST_F(ZephylChartView, AnOlderDrawingNeverReplacesANewerOne)
{
    container->showChart(ZephylChartQuestions::multipleChoice());
    ASSERT_TRUE(drawn());
    QImage newer(10, 10, QImage::Format_ARGB32);
    newer.fill(Qt::red);
    QImage older(20, 20, QImage::Format_ARGB32);
    older.fill(Qt::blue);
    // With a base of 1, drawing 3 is applied first and drawing 2 comes after it and must be
    // refused. The two pictures differ in size, so the size tells which one is shown.
    const quint64 base = chart()->drawSequence();
    chart()->applyDrawing(OLChartDrawing{base + 2, newer, {}, {}}, OLQuestionType::multipleChoice);
    chart()->applyDrawing(OLChartDrawing{base + 1, older, {}, {}}, OLQuestionType::multipleChoice);
    EXPECT_EQ(chart()->chartImageView()->image().size(), QSize(10, 10));
}

TEST_F(ZephylChartView, DrawsFromACopySoResponsesArrivingLaterWaitForTheNextDrawing)
{
    // A single vote makes any mixing visible: answer 1 has 100 percent now, but would fall to 1 in
    // 51, about 2 percent, if the fifty late responses were counted.
    auto q = ZephylChartQuestions::multipleChoice({1, 0, 0, 0});
    container->showChart(q);
    const bool bullets = OLSettingsController::sharedInstance()->softwareSettings()->zephylUseBulletsOnChart();
    // Drawn at once on the test's own thread, from a copy and with the pane's bullets and format.
    // This gives the bar positions expected for one vote, and it must run before the late
    // responses are added.
    const QList<QRectF> before =
        OLChartViewController::draw(q->copy(), false, false, bullets, chart()->currentChartFormatType()).answerLocations;
    ASSERT_EQ(before.size(), 4);
    // Responses that the engine adds after the snapshot do not reach this drawing.
    for (int i = 0; i < 50; ++i)
        q->addResponse(QStringLiteral("late-%1").arg(i), QStringLiteral("2"));
    ASSERT_TRUE(drawn());
    // Equal positions show that the pane's drawing used the responses as they were when it was
    // asked for.
    EXPECT_EQ(chart()->multipleChoiceCorrectAnswerViewController()->answerLocations(), before);
}

TEST_F(ZephylChartView, ToggleSwitchesTheFormatForChartAndTableAndANewViewStartsFromTheSetting)
{
    OLSettingsController::sharedInstance()->softwareSettings()->setZephylChartValueFormat(OLChartValueFormatType::percent);
    container->showChart(ZephylChartQuestions::numeric());
    ASSERT_NE(chart(), nullptr);
    // A numeric question is shown as a table instead of a picture, so there is no drawing to wait
    // for in this part.
    EXPECT_TRUE(chart()->resultTableContainerView()->isVisible());
    EXPECT_FALSE(chart()->chartImageView()->isVisible());
    auto *table = chart()->resultTableViewController();
    EXPECT_EQ(table->countPercentColumnTitle(), "Percent");
    zephylRender(window.get(), "OLChartViewController-numericTable");
    chart()->chartFormatToggleButton()->click();
    // The one toggle changes the format of the chart view and of its table together; the column
    // title follows at once.
    EXPECT_EQ(chart()->currentChartFormatType(), OLChartValueFormatType::count);
    EXPECT_EQ(table->currentChartFormatType(), OLChartValueFormatType::count);
    EXPECT_EQ(table->tableView()->horizontalHeaderItem(2)->text(), "Count");
    zephylRender(window.get(), "OLChartViewController-numericTableCount");
    // The toggle is not stored.
    EXPECT_EQ(OLSettingsController::sharedInstance()->softwareSettings()->zephylChartValueFormat(),
              OLChartValueFormatType::percent);
    // Removes the chart view, so the next question gets a new one, which reads the setting and not
    // the toggled format.
    container->showNoResultsView();
    container->showChart(ZephylChartQuestions::multipleChoice());
    EXPECT_EQ(chart()->currentChartFormatType(), OLChartValueFormatType::percent);
}

TEST_F(ZephylChartView, HotSpotOverlayTakesTheSizeOfThePictureAsShown)
{
    auto q = ZephylChartQuestions::hotSpot(QSize(600, 400), true);
    container->showChart(q);
    ASSERT_TRUE(drawn());
    EXPECT_EQ(chart()->chartImageView()->image().size(), QSize(600, 400));
    EXPECT_FALSE(chart()->chartFormatToggleButton()->isVisible());
    // The picture keeps its proportions, so it covers only part of its view. The overlay must have
    // exactly this rectangle, or the correct areas would lie beside the spots they mark.
    const QRect shown = chart()->chartImageView()->imageRect();
    EXPECT_EQ(chart()->hotspotCorrectAnswerContainerView()->geometry(), shown);
    // Makes sure the picture does not fill the view. If it did, an overlay as large as the view
    // would pass the check above too.
    EXPECT_NE(shown.size(), chart()->chartImageView()->size());
    zephylRender(window.get(), "OLChartViewController-hotSpot");
}

TEST_F(ZephylChartView, ChartsAreDrawnInTheZephylColoursAsInTheProgram)
{
    // Calls the drawing function directly, so the colours are read from the picture itself and not
    // from its scaled copy on screen.
    const auto drawing =
        OLChartViewController::draw(ZephylChartQuestions::multipleChoice(), false, false, false, OLChartValueFormatType::percent);
    ASSERT_EQ(drawing.answerLocations.size(), 4);
    const QList<QColor> zephyl = OLZephylQuestionDefaults().definedColors();
    for (int i = 0; i < 4; ++i) {
        const QRectF bar = drawing.answerLocations[i];
        // Answer positions count upwards from the bottom edge, picture rows downwards from the
        // top. In a picture 972 high, a bar centre at 300 is read from row 671.
        const QColor seen = drawing.image.pixelColor(int(bar.center().x()), drawing.image.height() - 1 - int(bar.center().y()));
        // Grey and black have no hue, so the saturation is checked before the hue is compared. The
        // hue may differ by 12 degrees.
        EXPECT_GT(seen.hsvSaturationF(), 0.25) << "bar " << i << " is coloured, not black or grey";
        EXPECT_NEAR(seen.hsvHue(), zephyl[i].hsvHue(), 12) << "bar " << i;
    }
}

TEST_F(ZephylChartView, TheHotSpotPictureStaysInPlaceWhenEditingBegins)
{
    auto q = ZephylChartQuestions::hotSpot(QSize(600, 400), true);
    container->showChart(q);
    ASSERT_TRUE(drawn());
    // Lets the layout settle, so that the position taken next is the final one.
    spinFor(30);
    // Measured in window coordinates, so both a move of the view and a move of the picture inside
    // it would show.
    const QPoint before = chart()->chartImageView()->mapTo(window.get(), chart()->chartImageView()->imageRect().topLeft());
    chart()->setEditMode(true);
    spinFor(30);
    ASSERT_TRUE(chart()->correctAnswerControlsViewController()->isVisible());
    const QPoint editing = chart()->chartImageView()->mapTo(window.get(), chart()->chartImageView()->imageRect().topLeft());
    EXPECT_EQ(editing, before) << "the picture does not jump";
    // "Add Hot Spot" keeps padding around its title inside its fill.
    OLButton *add = chart()->correctAnswerControlsViewController()->hotspotCorrectAnswerControlsViewController()->addHotspotButton();
    const QImage button = add->renderImage();
    // These starting values mean that nothing was found yet: without any light, opaque pixel,
    // right stays at -1 and the check after the loops stops the test.
    int left = button.width(), right = -1;
    for (int y = 0; y < button.height(); ++y)
        for (int x = 0; x < button.width(); ++x)
            if (button.pixelColor(x, y).lightness() > 200 && button.pixelColor(x, y).alpha() > 200) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(right, 0) << "a white title";
    // Both margins are counted in pixels of the rendered button. In one 120 wide with a title from
    // 14 to 105, the left margin is 14 and the right one 120 - 1 - 105 = 14.
    EXPECT_GE(left, 10);
    EXPECT_GE(button.width() - 1 - right, 10);
    // Leaving edit mode must bring the picture back to the same place too.
    chart()->setEditMode(false);
    spinFor(30);
    EXPECT_EQ(chart()->chartImageView()->mapTo(window.get(), chart()->chartImageView()->imageRect().topLeft()), before);
}

TEST_F(ZephylChartView, ReadOnlyCorrectAnswersUnderTheChartAfterPolling)
{
    auto numeric = ZephylChartQuestions::numeric();
    numeric->setNumericScoringMethod(OLNumericScoringMethod::range);
    numeric->setMinValue(1.5);
    numeric->setMaxValue(3);
    container->showChart(numeric);
    ASSERT_TRUE(chart()->correctAnswerContainerView()->isVisible());
    // The cast gives null for any other kind of view, so the check below also proves that the
    // numeric view was chosen.
    auto *shown = qobject_cast<OLNumericResponseCorrectAnswerViewController *>(
        chart()->correctAnswerContainerViewController()->shownView());
    ASSERT_NE(shown, nullptr);
    // The label writes numbers as the user's locale does, so 1.5 can read "1,5". The expected text
    // takes its decimal sign from the same place.
    const QString decimal = QLocale().decimalPoint();
    EXPECT_EQ(shown->correctAnswerLabel()->text(), "Correct Range: 1" + decimal + "5 - 3");
    zephylRender(window.get(), "OLChartViewController-numericCorrectRange");

    // The same pane goes on to a short-answer question, and its correct-answer view has to change
    // kind with it.
    auto sa = ZephylChartQuestions::shortAnswer(4);
    sa->setKeywords({"yes", "oui"});
    container->showChart(sa);
    auto *keywords =
        qobject_cast<OLKeywordCorrectAnswerViewController *>(chart()->correctAnswerContainerViewController()->shownView());
    ASSERT_NE(keywords, nullptr);
    EXPECT_EQ(keywords->correctKeywordLabel()->text(), "Correct Keyword(s): yes;oui");
    zephylRender(window.get(), "OLChartViewController-keywordCorrectAnswer");

    auto value = std::make_shared<OLNumericResponseQuestion>();
    value->setNumericScoringMethod(OLNumericScoringMethod::value);
    value->setCorrectValue(2);
    EXPECT_EQ(OLCorrectAnswerTexts::numericText(value), "Correct Value: 2");
    // With no correct value or keyword set the text is empty, without a lone title such as
    // "Correct Value:".
    EXPECT_EQ(OLCorrectAnswerTexts::numericText(std::make_shared<OLNumericResponseQuestion>()), "");
    EXPECT_EQ(OLCorrectAnswerTexts::keywordText(std::make_shared<OLShortAnswerQuestion>()), "");
}

TEST_F(ZephylChartView, MultipleChoiceAfterPollingShowsTheCorrectIndicator)
{
    // A plain green square is enough, because the test asks only whether the indicator changes the
    // picture, not how it looks.
    QImage tick(40, 40, QImage::Format_ARGB32);
    tick.fill(QColor(0, 160, 0));
    OLChartGenerator::sharedGenerator()->setCorrectIndicatorImage(tick);
    auto q = ZephylChartQuestions::multipleChoice();
    // Without a correct answer there would be nothing to indicate, and the two pictures below
    // could be equal.
    q->answer(2)->setCorrect(true);
    container->showChart(q);
    ASSERT_TRUE(drawn());
    zephylRender(window.get(), "OLChartViewController-multipleChoiceCorrect");
    // The chart of a running poll has no indicator; after polling it has one.
    const auto live = OLChartViewController::draw(q->copy(), true, false, false, OLChartValueFormatType::percent);
    // The two calls differ only in the second argument, which tells whether the poll is running,
    // so any difference between the pictures comes from it.
    const auto after = OLChartViewController::draw(q->copy(), false, false, false, OLChartValueFormatType::percent);
    // A missing picture would also differ from the other one, so this is ruled out first.
    ASSERT_FALSE(live.image.isNull());
    EXPECT_NE(live.image, after.image);
}

TEST_F(ZephylChartView, AnAnswerOfMarkupIsShownAsWrittenEverywhereWithoutAPause)
{
    const QString markup = nestedTableMarkup();
    constexpr qint64 kBoundMs = kMarkupShowBoundMs;

    // The pane drawn once before, so that only the answer's own drawing is timed.
    container->showChart(ZephylChartQuestions::shortAnswer(3));
    // Forces a first painting of the whole window, so one-time costs do not count against the
    // limits below.
    window->grab();

    auto question = std::make_shared<OLShortAnswerQuestion>();
    question->setText(QStringLiteral("Question 1"));
    question->addResponse(QStringLiteral("device-1"), markup);
    // The same markup as keyword brings it into the correct-answer label too, so one question
    // covers the table, the tool tip, the label and the word cloud.
    question->setKeywords({markup});
    container->showChart(question);
    ASSERT_NE(chart(), nullptr);
    ASSERT_TRUE(waitFor([&] { return chart()->resultTableViewController() != nullptr; }));

    // The result table's row, drawn.
    QTableWidget *table = chart()->resultTableViewController()->tableView();
    // One response makes one row, and its text is in column 1.
    QTableWidgetItem *item = table->item(0, 1);
    ASSERT_NE(item, nullptr);
    const QString shown = markup.toUpper(); // short answers are tallied in upper case
    EXPECT_EQ(item->text(), shown);
    // Grabbing paints the table before it returns, so the time measured includes the layout of the
    // text.
    EXPECT_LT(elapsedMs([&] { table->grab(); }), kBoundMs);

    // The row's tool tip, shown as the table shows it on hovering.
    EXPECT_LT(toolTipShowMs(table->viewport(), table->visualItemRect(item).center()), kBoundMs);
    // The tip must really be showing, or neither its time nor its text would mean anything.
    ASSERT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(shownToolTipText(), shown);
    // Hidden again, so the tip does not stay on screen during the rest of the test.
    QToolTip::hideText();

    // The correct-answer label under the chart.
    auto *keywords =
        qobject_cast<OLKeywordCorrectAnswerViewController *>(chart()->correctAnswerContainerViewController()->shownView());
    ASSERT_NE(keywords, nullptr);
    // By default a Qt label guesses from the text whether it is markup. Plain text rules this out,
    // so the tags are shown as characters and no nested tables are laid out.
    EXPECT_EQ(keywords->correctKeywordLabel()->textFormat(), Qt::PlainText);
    EXPECT_LT(elapsedMs([&] { keywords->correctKeywordLabel()->grab(); }), kBoundMs);

    // The word cloud, drawn as the chart pane draws it (off the main thread).
    question->setWordCloud(true);
    QImage cloud;
    // The generator is called directly on the test's thread, so the time of the drawing itself can
    // be measured.
    EXPECT_LT(elapsedMs([&] {
                  cloud = OLWordCloudGenerator::sharedGenerator()->generateWordCloud(question->results(), question,
                                                                                     QSizeF(400, 240));
              }),
              kBoundMs);
    // Returning no picture would be quick as well, so the time limit means something only together
    // with this check.
    EXPECT_FALSE(cloud.isNull());
}

TEST_F(ZephylChartView, ChartsAreDrawnOnOneThreadAndOnlyTheLatestOfABurst)
{
    // Canvases drawn on the shared pool's many threads keep memory in per-thread arenas
    // of the C library, growing through a lecture: one thread draws them all.
    auto previous = OLChartGenerator::sharedGenerator();
    // Installed before the first question is shown, so the very first drawing is noted too.
    auto generator = std::make_shared<ThreadNotingChartGenerator>();
    OLChartGenerator::setSharedGenerator(generator);
    auto question = ZephylChartQuestions::multipleChoice();
    container->showChart(question);
    ASSERT_TRUE(drawn());
    // Asks for forty drawings in a row without waiting. As each takes at least 20 ms, most
    // requests come while an earlier drawing is still running.
    for (int i = 0; i < 40; ++i) {
        question->addResponse(QStringLiteral("burst-%1").arg(i), QStringLiteral("1"));
        chart()->updateImage(question);
    }
    // The result is kept and checked only after the former generator is back, so a timeout here
    // does not leave the noting one installed for other tests.
    const bool latestShown = drawn();
    OLChartGenerator::setSharedGenerator(previous);
    ASSERT_TRUE(latestShown);
    std::lock_guard lock(generator->mutex);
    EXPECT_EQ(generator->threads.size(), 1);
    // The single drawing thread must not be the one that runs the window, or each chart would hold
    // up the interface.
    EXPECT_FALSE(generator->threads.contains(QThread::currentThread()));
    // Drawings overtaken while they waited are skipped.
    EXPECT_LT(generator->drawings, 41);
}
