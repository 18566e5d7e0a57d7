// The chart pane of the bar through whole polls against the hosted stand-in: the live
// chart, the buttons at open and close, the format reset, and marking the correct
// answer of the last polled question afterwards.
#include "ZephylChartTestSupport.h"

#include "BVDataObjects/DataObjects/Answers/OLAnswer.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "BVUI/UI/Views/OLClickableView.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXQuestion.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "Zephyl/OLChartViewController.h"
#include "Zephyl/OLRedozivContentContainerViewController.h"
#include "Zephyl/OLZephylPollingSession.h"
#include "Zephyl/OLZephylViewController.h"
#include "Zephyl/OLZephylWindowController.h"
#include "Zephyl/OLZephylFloatingWindow.h"

namespace {

class ZephylChartPoll : public ZephylHostedFixture {
protected:
    void SetUp() override
    {
        ZephylHostedFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(connect());
        auto settings = OLSettingsController::sharedInstance()->softwareSettings();
        settings->setZephylResultsMode(OLShowResultsType::duringPolling);
        settings->setZephylSendScreenshotToParticipants(false);
        settings->setZephylChartValueFormat(OLChartValueFormatType::percent);
        settings->setZephylCorrectPoints(5);
        OLSettingsController::sharedInstance()->systemSettings()->setZephylRedozivPosition(QRectF());
        controller = std::make_unique<OLZephylWindowController>();
        bar = controller->contentViewController();
        controller->showWindow();
        ASSERT_TRUE(waitFor([&] { return controller->window()->isVisible(); }));
    }
    void TearDown() override
    {
        controller.reset();
        ZephylHostedFixture::TearDown();
    }
    OLChartViewController *chart() const
    {
        auto *pane = dynamic_cast<OLRedozivContentContainerViewController *>(bar->redozivContentContainerViewController());
        return pane ? pane->chartViewController() : nullptr;
    }
    bool shown()
    {
        return waitFor(
            [&] {
                return chart() && chart()->appliedSequence() == chart()->drawSequence()
                       && !chart()->chartImageView()->image().isNull();
            },
            10000);
    }

    std::unique_ptr<OLZephylWindowController> controller;
    OLZephylViewController *bar = nullptr;
};

} // namespace

TEST_F(ZephylChartPoll, LiveChartThenCorrectAnswerMarkedAfterTheClose)
{
    auto session = OLZephylPollingSession::sharedSession();
    bar->buttonClicked(bar->pollingButton());
    ASSERT_TRUE(waitFor([&] { return session->polling(); }, 10000));
    ASSERT_TRUE(waitFor([&] { return bar->chartVisible() && chart(); }, 5000));
    EXPECT_TRUE(waitFor([&] { return !chart()->correctAnswersButton()->isVisible(); }, 3000));

    control("POST", "polling/simulate", {{"sessionId", sessionId}, {"devices", 20}, {"join", true}});
    ASSERT_TRUE(waitFor([&] { return session->responseCountForCurrentlyPolledQuestion() == 20; }, 15000));
    ASSERT_TRUE(shown());
    // Live charts follow the responses; the toggle changes the live chart too.
    chart()->chartFormatToggleButton()->click();
    EXPECT_EQ(chart()->currentChartFormatType(), OLChartValueFormatType::count);
    ASSERT_TRUE(shown());
    waitFor([&] { return !bar->isAnimating(); }, 3000);
    ASSERT_TRUE(shown());
    zephylRender(controller->window(), "OLZephylViewController-liveChart");

    bar->buttonClicked(bar->pollingButton());
    ASSERT_TRUE(waitFor([&] { return !session->polling(); }, 10000));
    ASSERT_TRUE(waitFor([&] { return chart() && chart()->correctAnswersButton()->isVisible(); }, 5000));
    ASSERT_NE(chart()->chartQuestion(), nullptr);
    ASSERT_TRUE(shown());
    zephylRender(controller->window(), "OLZephylViewController-closedChart");

    // The gateway's record of the question just polled.
    ASSERT_TRUE(client->currentSession().has_value());
    ASSERT_NE(client->currentQuestion(), nullptr);
    const QString resultsSession = client->currentSession()->pollingSessionId;
    const QString questionId = client->currentQuestion()->questionId();
    QJsonArray answers;
    for (const char *id : {"a", "b", "c", "d"})
        answers.append(QJsonObject{{"id", id}, {"text", QString("Answer ") + QChar(id[0]).toUpper()}, {"isCorrect", false}});
    control("POST", "resultsSessions",
            {{"userId", "instructor-1"},
             {"id", resultsSession},
             {"name", "Zephyl"},
             {"questions", QJsonArray{QJsonObject{{"id", questionId}, {"text", "Question 1"}, {"answers", answers}}}}});

    chart()->correctAnswersButton()->click();
    ASSERT_TRUE(waitFor([&] { return chart()->editMode(); }, 10000));
    ASSERT_TRUE(shown());
    auto areas = chart()->multipleChoiceCorrectAnswerViewController()->areaViews();
    ASSERT_EQ(areas.size(), 4);
    areas.at(3)->accessibilityPerformPress();
    ASSERT_TRUE(shown());
    zephylRender(controller->window(), "OLZephylViewController-markingCorrect");
    chart()->correctAnswersButton()->click();
    QJsonArray edits;
    ASSERT_TRUE(waitFor(
        [&] {
            for (const QJsonValue s : control("GET", "resultsSessions").value("resultsSessions").toArray())
                if (s.toObject().value("id").toString() == resultsSession)
                    edits = s.toObject().value("edits").toArray();
            return !edits.isEmpty();
        },
        10000));
    const QJsonObject sent = edits.first().toObject().value("question").toObject();
    EXPECT_EQ(sent.value("points").toDouble(), 5);
    EXPECT_TRUE(sent.value("answers").toArray().at(3).toObject().value("isCorrect").toBool());
    auto polled = std::dynamic_pointer_cast<OLMultipleChoiceQuestion>(chart()->chartQuestion());
    ASSERT_NE(polled, nullptr);
    EXPECT_TRUE(polled->answer(3)->correct());

    // The next poll: the picture goes, the format returns to the setting, no button.
    bar->buttonClicked(bar->pollingButton());
    ASSERT_TRUE(waitFor([&] { return session->polling(); }, 10000));
    EXPECT_TRUE(waitFor([&] { return !chart()->correctAnswersButton()->isVisible(); }, 3000));
    EXPECT_EQ(chart()->currentChartFormatType(), OLChartValueFormatType::percent);
    EXPECT_FALSE(chart()->editMode());
    bar->buttonClicked(bar->pollingButton());
    ASSERT_TRUE(waitFor([&] { return !session->polling(); }, 10000));
}
