// Correct-answer editing of the last polled question through the gateway's results
// session on the hosted stand-in: the fetch, each kind's edits, the PUT bodies and
// routes, and the alerts of a failed fetch or edit.
#include "ZephylChartTestSupport.h"

#include "BVDataObjects/DataObjects/Answers/OLAnswer.h"
#include "BVDataObjects/DataObjects/Charts/OLChartColors.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "BVUI/UI/Views/OLClickableView.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXQuestion.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXSession.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "Zephyl/CorrectAnswers/OLCorrectAnswerControlContainerViewController.h"
#include "Zephyl/OLChartViewController.h"
#include "Zephyl/OLRedozivContentContainerViewController.h"

#include <QJsonDocument>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// This ID ties the parts of a test together: it is set on the client, stored by seed(), expected
// in the request routes and used to find the recorded edits.
const QString kResultsSession = QStringLiteral("RS-1");
const QString kQuestionId = QStringLiteral("Q-1");

// Runs the real chart against the hosted service. A test stores a question with seed(), enters
// edit mode through the chart's button, changes something in the editors, leaves edit mode and
// then reads back what arrived with edits() and apiRequests(). Fetches and edits are asynchronous,
// so their results are waited for, not read straight after a click.
class ZephylCorrectAnswersHosted : public ZephylHostedFixture {
protected:
    void SetUp() override
    {
        ZephylHostedFixture::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone. Without this
        // check the code below would go on with a client that may not have been set up.
        if (IsSkipped() || HasFatalFailure())
            return;
        OLPXSession session;
        session.sessionId = QStringLiteral("Z-1");
        // Of the two session IDs this is the one the requests are addressed to, as the routes
        // checked in the tests show.
        session.pollingSessionId = kResultsSession;
        client->setCurrentSession(session);
        auto current = std::make_shared<OLPXQuestion>();
        current->setQuestionId(kQuestionId);
        client->setCurrentQuestion(current);
        // These points are expected again in the edits that set a correct answer. The settings
        // object is shared, so the value is set anew for each test.
        OLSettingsController::sharedInstance()->softwareSettings()->setZephylCorrectPoints(10);

        window = std::make_unique<QWidget>();
        window->resize(900, 640);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        container = new OLRedozivContentContainerViewController(window.get());
        layout->addWidget(container);
        window->show();
        waitFor([&] { return window->isVisible(); });
    }
    void TearDown() override
    {
        // The window takes the container and its chart with it, before the base class takes down
        // what they work with. This also runs after a SetUp that returned early, when the pointer
        // is still null and reset() does nothing.
        window.reset();
        ZephylHostedFixture::TearDown();
    }

    // The question ID is put in here, so the stored record matches the client's current question
    // whatever the caller passes. A failed assertion leaves just this function, so callers wrap it
    // in ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void seed(const QJsonObject &question)
    {
        QJsonObject stored = question;
        stored.insert("id", kQuestionId);
        const QJsonObject reply =
            control("POST", "resultsSessions",
                    {{"userId", "instructor-1"}, {"id", kResultsSession}, {"name", "Zephyl"}, {"questions", QJsonArray{stored}}});
        ASSERT_EQ(reply.value("id").toString(), kResultsSession);
    }
    // Asks the service anew on each call, so it can be polled inside waitFor. An unknown session
    // gives an empty array, just like a session without edits, so the session has to be seeded
    // first.
    QJsonArray edits()
    {
        for (const QJsonValue s : control("GET", "resultsSessions").value("resultsSessions").toArray())
            if (s.toObject().value("id").toString() == kResultsSession)
                return s.toObject().value("edits").toArray();
        return {};
    }
    // Returns the requests logged for the path so far, without the query in the match: the fetch
    // is found by its bare path although its target carries a questionId.
    QJsonArray apiRequests(const QString &path)
    {
        return control("GET", "requests?service=api&path=" + path).value("requests").toArray();
    }
    OLChartViewController *chart() const { return container->chartViewController(); }
    // Equal sequence numbers mean that the newest drawing asked for is the one on screen, not an
    // earlier one that arrived late. The image check covers the time before the first drawing,
    // when there is nothing to show yet.
    bool drawn()
    {
        return waitFor(
            [&] { return chart()->appliedSequence() == chart()->drawSequence() && !chart()->chartImageView()->image().isNull(); },
            10000);
    }
    // Shows the question, clicks the correct-answers button and waits for edit mode.
    bool startEditing(const std::shared_ptr<OLQuestion> &question)
    {
        container->showChart(question);
        if (!chart())
            return false;
        chart()->correctAnswersButton()->click();
        return waitFor([&] { return chart()->editMode(); }, 10000);
    }
    // Edit mode has to end within the click itself, while the edit reaches the service later and
    // is waited for. The number is the total since seeding, not the edits added by this call, so a
    // second edit is awaited with 2.
    bool leaveEditing(int expectedEdits)
    {
        chart()->correctAnswersButton()->click();
        if (chart()->editMode())
            return false;
        return waitFor([&] { return edits().size() == expectedEdits; }, 10000);
    }

    std::unique_ptr<QWidget> window;
    OLRedozivContentContainerViewController *container = nullptr;
};

// Builds a record whose answers have the IDs a0, a1 and so on, the texts Answer A, Answer B and so
// on, and none marked correct, so a correct mark in a later edit must come from the test's own
// clicks.
QJsonObject answersRecord(int count)
{
    QJsonArray answers;
    for (int i = 0; i < count; ++i)
        answers.append(QJsonObject{{"id", QStringLiteral("a%1").arg(i)},
                                   {"text", QStringLiteral("Answer %1").arg(QChar('A' + i))},
                                   {"isCorrect", false}});
    return {{"text", "Question 1"}, {"answers", answers}};
}

} // namespace

TEST_F(ZephylCorrectAnswersHosted, MultipleChoiceFetchClicksOnBarsAndThePut)
{
    ASSERT_NO_FATAL_FAILURE(seed(answersRecord(4)));
    auto q = ZephylChartQuestions::multipleChoice();
    ASSERT_TRUE(startEditing(q));
    ASSERT_TRUE(chart()->lastResultsQuestion().has_value());
    EXPECT_EQ(chart()->lastResultsQuestion()->questionId, kQuestionId);
    // The fetch: the question's list filtered by its ID, version 17.
    const QJsonArray gets = apiRequests("results/sessions/" + kResultsSession + "/questions");
    ASSERT_EQ(gets.size(), 1);
    EXPECT_EQ(gets.first().toObject().value("target").toString(),
              "/results/sessions/" + kResultsSession + "/questions?questionId=" + kQuestionId);
    // While editing, the chart's colours are switched to this type; after leaving, the test
    // expects a different one.
    EXPECT_EQ(q->chartColors()->colorType(), OLChartColorType::correctOnly);
    EXPECT_TRUE(chart()->multipleChoiceCorrectAnswerContainerView()->isVisible());
    ASSERT_TRUE(drawn());
    auto areas = chart()->multipleChoiceCorrectAnswerViewController()->areaViews();
    ASSERT_EQ(areas.size(), 4);
    zephylRender(window.get(), "OLChartViewController-editMultipleChoice");

    // B once; C twice (back as it was): the record is still sent, with points.
    areas.at(1)->accessibilityPerformPress();
    ASSERT_TRUE(drawn());
    // The areas are asked for again after each redraw, so the test does not depend on the earlier
    // widgets outliving it.
    chart()->multipleChoiceCorrectAnswerViewController()->areaViews().at(2)->accessibilityPerformPress();
    ASSERT_TRUE(drawn());
    chart()->multipleChoiceCorrectAnswerViewController()->areaViews().at(2)->accessibilityPerformPress();
    ASSERT_TRUE(drawn());
    EXPECT_TRUE(q->answer(1)->correct());
    EXPECT_FALSE(q->answer(2)->correct());
    zephylRender(window.get(), "OLChartViewController-editMultipleChoiceMarked");

    ASSERT_TRUE(leaveEditing(1));
    const QJsonObject edit = edits().first().toObject();
    EXPECT_EQ(edit.value("kind").toString(), "multipleChoice");
    const QJsonObject sent = edit.value("question").toObject();
    EXPECT_EQ(sent.value("points").toDouble(), 10);
    const QJsonArray answers = sent.value("answers").toArray();
    ASSERT_EQ(answers.size(), 4);
    // The whole list is sent, not just the changed answer: B alone is true, and C, switched on and
    // off again, is back to false.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(answers.at(i).toObject().value("isCorrect").toBool(), i == 1) << i;
    const QJsonArray puts = apiRequests("results/sessions/" + kResultsSession + "/questions/multipleChoice/" + kQuestionId);
    ASSERT_EQ(puts.size(), 1);
    EXPECT_EQ(puts.first().toObject().value("method").toString(), "PUT");
    bool version16 = false;
    // Each header is a pair of name and value, and HTTP header names are compared without regard
    // to case. The edit uses another version of the interface than the fetch, so the two must not
    // share one setting.
    for (const QJsonValue h : puts.first().toObject().value("headers").toArray())
        version16 = version16
                    || (h.toArray().at(0).toString().compare("Api-Version", Qt::CaseInsensitive) == 0
                        && h.toArray().at(1).toString() == "16");
    EXPECT_TRUE(version16);
    // After editing the chart shows correct and incorrect bars.
    EXPECT_EQ(q->chartColors()->colorType(), OLChartColorType::correctIncorrect);
    EXPECT_FALSE(chart()->multipleChoiceCorrectAnswerContainerView()->isVisible());
    // Leaving again without a change sends nothing.
    ASSERT_TRUE(startEditing(q));
    // leaveEditing(1) would succeed at once here, because one edit is already recorded. Clicking
    // directly and waiting half a second gives an unwanted request time to arrive before the
    // count.
    chart()->correctAnswersButton()->click();
    spinFor(500);
    EXPECT_EQ(edits().size(), 1);
}

TEST_F(ZephylCorrectAnswersHosted, AFailedFetchAlertsAndLeavesTheButtonOff)
{
    ASSERT_NO_FATAL_FAILURE(seed(answersRecord(4)));
    control("POST", "faults",
            {{"service", "api"}, {"path", "results/sessions/*"}, {"method", "GET"}, {"kind", "status"}, {"status", 500}});
    // Created before the click, so that it is in place when the alert comes up.
    AlertResponder alerts;
    container->showChart(ZephylChartQuestions::multipleChoice());
    chart()->correctAnswersButton()->click();
    ASSERT_TRUE(waitFor([&] { return !alerts.messages().isEmpty(); }, 10000));
    EXPECT_EQ(alerts.messages(), QStringList{"Error retrieving last polled question"});
    EXPECT_FALSE(chart()->editMode());
    EXPECT_FALSE(chart()->correctAnswersButton()->isChecked());
    // If this stayed set, later clicks would be ignored as if a fetch were still running, and the
    // second attempt below could not start.
    EXPECT_FALSE(chart()->fetching());
    // No question of that ID in the list is a failure too.
    ASSERT_NO_FATAL_FAILURE(seed(answersRecord(4)));
    control("DELETE", "faults");
    // Stores the session again under the same ID, this time without questions. With the fault
    // removed the request itself succeeds, so the second alert can come just from the question not
    // being found.
    control("POST", "resultsSessions", {{"userId", "instructor-1"}, {"id", kResultsSession}, {"name", "Zephyl"}});
    chart()->correctAnswersButton()->click();
    ASSERT_TRUE(waitFor([&] { return alerts.messages().size() == 2; }, 10000));
    EXPECT_FALSE(chart()->editMode());
}

TEST_F(ZephylCorrectAnswersHosted, ClicksWhileAFetchRunsAreIgnored)
{
    ASSERT_NO_FATAL_FAILURE(seed(answersRecord(4)));
    // The delay keeps the fetch open long enough for the next clicks to fall inside it; the
    // assertion on fetching() makes sure that they do.
    control("POST", "faults",
            {{"service", "api"}, {"path", "results/sessions/*"}, {"method", "GET"}, {"kind", "delay"}, {"delayMs", 800}});
    container->showChart(ZephylChartQuestions::multipleChoice());
    chart()->correctAnswersButton()->click();
    ASSERT_TRUE(chart()->fetching());
    chart()->correctAnswersButton()->click();
    chart()->correctAnswersButton()->click();
    EXPECT_TRUE(chart()->correctAnswersButton()->isChecked());
    ASSERT_TRUE(waitFor([&] { return chart()->editMode(); }, 10000));
    // Gives a second fetch, had one been queued by the extra clicks, time to appear in the log
    // before it is counted.
    spinFor(300);
    EXPECT_EQ(apiRequests("results/sessions/" + kResultsSession + "/questions").size(), 1);
    EXPECT_TRUE(chart()->editMode());
}

TEST_F(ZephylCorrectAnswersHosted, AFailedEditAlertsAfterTheEditorsAreHidden)
{
    ASSERT_NO_FATAL_FAILURE(seed(answersRecord(4)));
    auto q = ZephylChartQuestions::multipleChoice();
    ASSERT_TRUE(startEditing(q));
    ASSERT_TRUE(drawn());
    // Set after edit mode was reached and limited to PUT, so the fetch has already worked and just
    // the sending of the edit fails.
    control("POST", "faults",
            {{"service", "api"}, {"path", "results/sessions/*"}, {"method", "PUT"}, {"kind", "status"}, {"status", 503}});
    // Marks the first answer through the chart's own handler, without pressing an area, so there
    // is a change to send.
    chart()->answerClicked(0);
    AlertResponder alerts;
    chart()->correctAnswersButton()->click();
    // Checked before waiting: the editors close at the click and do not wait for the service's
    // answer, so the failure can be told to the user only afterwards.
    EXPECT_FALSE(chart()->editMode());
    ASSERT_TRUE(waitFor([&] { return !alerts.messages().isEmpty(); }, 10000));
    EXPECT_EQ(alerts.messages(), QStringList{"Error setting correct answer"});
    // The change stays in the shown question.
    EXPECT_TRUE(q->answer(0)->correct());
    EXPECT_TRUE(edits().isEmpty());
}

TEST_F(ZephylCorrectAnswersHosted, NumericRangeOfEqualEndsIsSentAsAValue)
{
    ASSERT_NO_FATAL_FAILURE(seed({{"text", "Question 1"}}));
    auto q = ZephylChartQuestions::numeric();
    ASSERT_TRUE(startEditing(q));
    auto *controls = chart()->correctAnswerControlsViewController()->numericResponseCorrectAnswerControlsViewController();
    ASSERT_NE(controls, nullptr);
    EXPECT_TRUE(chart()->correctAnswerControlsContainerView()->isVisible());
    // The range segment is chosen before the fields are filled, since the segment decides which
    // fields the end of editing reads.
    controls->segmentedControlChanged(1);
    controls->minTextField()->setText("2");
    controls->maxTextField()->setText("2");
    controls->controlTextDidEndEditing(controls->maxTextField());
    zephylRender(window.get(), "OLChartViewController-editNumeric");
    ASSERT_TRUE(leaveEditing(1));
    EXPECT_EQ(q->numericScoringMethod(), OLNumericScoringMethod::value);
    EXPECT_EQ(q->correctValue(), 2);
    const QJsonObject edit = edits().first().toObject();
    EXPECT_EQ(edit.value("kind").toString(), "numeric");
    const QJsonObject sent = edit.value("question").toObject();
    EXPECT_EQ(sent.value("points").toDouble(), 10);
    // A single value travels as a range with equal ends, so the same two keys are present for both
    // scoring methods. The objects are compared as a whole, so an extra key would fail too.
    EXPECT_EQ(sent.value("correctValue").toObject(), (QJsonObject{{"min", 2}, {"max", 2}}));
    // The read-only line follows.
    EXPECT_TRUE(chart()->correctAnswerContainerView()->isVisible());

    // A range typed and left unsaved is sent when editing ends; a range that is no
    // number is never sent as 0.
    ASSERT_TRUE(startEditing(q));
    // The controls taken in the first round are used again, so showing the same question once more
    // must keep this controller in place.
    controls->segmentedControlChanged(1);
    controls->minTextField()->setText("1" + QLocale().decimalPoint() + "5");
    controls->maxTextField()->setText("3");
    controls->controlTextDidEndEditing(controls->maxTextField());
    ASSERT_TRUE(leaveEditing(2));
    // Edits are recorded in order of arrival, so index 1 is the one just sent. The text was typed
    // with the locale's decimal sign, but the number sent is a plain 1.5.
    EXPECT_EQ(edits().at(1).toObject().value("question").toObject().value("correctValue").toObject(),
              (QJsonObject{{"min", 1.5}, {"max", 3}}));
    zephylRender(window.get(), "OLChartViewController-numericAfterEdit");
}

TEST_F(ZephylCorrectAnswersHosted, KeywordsKeepTheWholeListAndAnUnchangedFieldSendsNothing)
{
    ASSERT_NO_FATAL_FAILURE(seed({{"text", "Question 1"}, {"keywords", QJsonArray{"Paris", "Lyon"}}, {"points", 10}}));
    auto q = ZephylChartQuestions::shortAnswer(3);
    // The shown question is given the same keywords as the stored record, so an untouched field
    // has nothing to send.
    q->setKeywords({"Paris", "Lyon"});
    ASSERT_TRUE(startEditing(q));
    auto *controls = chart()->correctAnswerControlsViewController()->keywordCorrectAnswerControlsViewController();
    ASSERT_NE(controls, nullptr);
    EXPECT_EQ(controls->keywordTextField()->text(), "Paris; Lyon");
    zephylRender(window.get(), "OLChartViewController-editKeywords");
    // Ending the edit mode with the field untouched: "Paris; Lyon" stays as it is.
    chart()->correctAnswersButton()->click();
    // As no edit is expected, there is nothing to wait for; the fixed pause leaves time for a
    // wrong one to arrive.
    spinFor(500);
    EXPECT_TRUE(edits().isEmpty());
    EXPECT_EQ(q->keywords(), (QStringList{"Paris", "Lyon"}));

    ASSERT_TRUE(startEditing(q));
    // The end of editing is not signalled for the field here, so leaving edit mode has to take
    // over the text by itself.
    controls->keywordTextField()->setText("Paris; Lyon; Nice");
    ASSERT_TRUE(leaveEditing(1));
    QJsonObject sent = edits().at(0).toObject().value("question").toObject();
    EXPECT_EQ(edits().at(0).toObject().value("kind").toString(), "shortAnswer");
    EXPECT_EQ(sent.value("keywords").toArray(), (QJsonArray{"Paris", "Lyon", "Nice"}));
    EXPECT_EQ(sent.value("points").toDouble(), 10);

    ASSERT_TRUE(startEditing(q));
    controls->keywordTextField()->setText("  ");
    ASSERT_TRUE(leaveEditing(2));
    sent = edits().at(1).toObject().value("question").toObject();
    // Without keywords there is no correct answer to reward, so both keys are left out of the
    // body; neither an empty list nor 0 points is sent.
    EXPECT_FALSE(sent.contains("keywords"));
    EXPECT_FALSE(sent.contains("points"));
}

TEST_F(ZephylCorrectAnswersHosted, HotSpotRectangleAddedAndMovedOnAKnownPicture)
{
    ASSERT_NO_FATAL_FAILURE(seed({{"text", "Question 1"}}));
    auto q = ZephylChartQuestions::hotSpot(QSize(600, 400));
    ASSERT_TRUE(startEditing(q));
    ASSERT_TRUE(drawn());
    auto *editor = chart()->hotspotCorrectAnswerViewController();
    // Never scaled up: the editor lies over the picture at its own size.
    ASSERT_EQ(editor->imageSize(), QSizeF(600, 400));
    EXPECT_TRUE(editor->isVisible());
    auto *controls = chart()->correctAnswerControlsViewController()->hotspotCorrectAnswerControlsViewController();
    ASSERT_NE(controls, nullptr);
    controls->addHotspotButton()->click();
    ASSERT_EQ(editor->hotspotRectangles().size(), 1);
    OLHotSpotRectangleView *r = editor->hotspotRectangles().first();
    EXPECT_EQ(r->hotspotRect(), QRectF(240, 160, 120, 80));
    // Moved 60 right and 40 down with the mouse.
    const QRectF f = r->frame();
    r->mouseDownAt(f.topLeft() + QPointF(60, 40));
    // The y of a frame runs upwards, so going from 40 to 0 moves the area down: from (240, 160) to
    // (300, 200) on the picture.
    r->mouseDraggedTo(f.topLeft() + QPointF(120, 0));
    r->mouseUpAt();
    EXPECT_EQ(r->hotspotRect(), QRectF(300, 200, 120, 80));
    zephylRender(window.get(), "OLChartViewController-editHotSpot");
    ASSERT_TRUE(leaveEditing(1));
    const QJsonObject edit = edits().first().toObject();
    EXPECT_EQ(edit.value("kind").toString(), "hotspot");
    const QJsonObject sent = edit.value("question").toObject();
    EXPECT_EQ(sent.value("points").toDouble(), 10);
    const QJsonArray rectangles = sent.value("correctAnswerRectangles").toArray();
    ASSERT_EQ(rectangles.size(), 1) << QJsonDocument(sent).toJson().toStdString();
    const QJsonObject rect = rectangles.first().toObject();
    // Corners are sent as fractions of the picture: 300 / 600 and 200 / 400 give 0.5, and the far
    // corner at (420, 280) gives 0.7 both ways.
    EXPECT_DOUBLE_EQ(rect.value("topLeft").toObject().value("x").toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(rect.value("topLeft").toObject().value("y").toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(rect.value("bottomRight").toObject().value("x").toDouble(), 0.7);
    EXPECT_DOUBLE_EQ(rect.value("bottomRight").toObject().value("y").toDouble(), 0.7);
    // The plot after editing shows the stored area.
    ASSERT_TRUE(drawn());
    zephylRender(window.get(), "OLChartViewController-hotSpotAfterEdit");

    // Removing the last rectangle sends none and no points.
    ASSERT_TRUE(startEditing(q));
    // The rectangle of the first round was written into the question and is loaded from it again.
    // The check also makes sure that the clear below has something to remove.
    ASSERT_EQ(editor->hotspotRectangles().size(), 1);
    controls->clearButton()->click();
    ASSERT_TRUE(leaveEditing(2));
    const QJsonObject cleared = edits().at(1).toObject().value("question").toObject();
    EXPECT_FALSE(cleared.contains("correctAnswerRectangles"));
    EXPECT_FALSE(cleared.contains("points"));
}
