// The question generator, the Zephyl question defaults and the participant screenshot.
#include "ZephylTestSupport.h"

#include "BVDataObjects/DataObjects/Answers/OLAnswer.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotImage.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLQuestionDefaults.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "DataObjects/OLZephylQuestionDefaults.h"
#include "Zephyl/OLQuestionGenerator.h"
#include "Zephyl/OLZephylPollingSession.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QWidget>

namespace {

// Each test runs between two resets because the polling session and the software settings are
// shared objects that outlive a test. Question numbers and setting defaults left by one test would
// otherwise show up in the next.
class ZephylGenerator : public ::testing::Test {
protected:
    void SetUp() override { resetZephylState(); }
    void TearDown() override
    {
        resetZephylState();
        // The shared defaults are static, and one test installs a Zephyl object there. Left in
        // place, it would go on shaping the questions made by later tests.
        OLQuestionDefaults::setSharedDefaults(nullptr);
    }
    static std::shared_ptr<OLSoftwareSettings> settings() { return OLSettingsController::sharedInstance()->softwareSettings(); }
};

// Keeps the answers in question order, so comparing the list checks count, order and wording at
// once. A question without answers gives an empty list.
QStringList answerTexts(const OLMultipleChoiceQuestion &q)
{
    QStringList texts;
    for (int i = 0; i < q.answerCount(); ++i)
        texts << q.answer(i)->text();
    return texts;
}

} // namespace

TEST_F(ZephylGenerator, QuestionsAreNumberedByTheSessionTableAndStartAgainWhenItIsEmptied)
{
    auto session = OLZephylPollingSession::sharedSession();
    EXPECT_EQ(OLQuestionGenerator::questionText(), QStringLiteral("Question 1"));
    // The generator runs as the argument, before addQuestion stores its result. The three calls
    // therefore see 0, 1 and 2 stored questions and produce the numbers 1, 2 and 3.
    for (int i = 0; i < 3; ++i)
        session->addQuestion(OLQuestionGenerator::multipleChoiceQueston(4, false));
    // Asking for the text stores nothing; it names the question that would come next, so three
    // stored questions give 4.
    EXPECT_EQ(OLQuestionGenerator::questionText(), QStringLiteral("Question 4"));
    QStringList texts;
    for (const auto &q : session->questions())
        texts << q->text();
    EXPECT_EQ(texts, (QStringList{"Question 1", "Question 2", "Question 3"}));
    // Both collections are emptied before the number is read again, so the test does not show that
    // clearing just one of them restarts the count.
    session->clearQuestions();
    session->clearPolledQuestions();
    EXPECT_EQ(OLQuestionGenerator::questionText(), QStringLiteral("Question 1"));
}

TEST_F(ZephylGenerator, MultipleChoiceAnswersFollowTheBullets)
{
    struct Case {
        int count;
        bool multipleResponse;
        QStringList answers;
    };
    // The requested count is a wish, limited by the ten bullets A to J: 0 gives no answers, 7
    // stops at G, and 12 gives the same ten answers as 10.
    const Case cases[] = {
        {4, false, {"Answer A", "Answer B", "Answer C", "Answer D"}},
        {7, true, {"Answer A", "Answer B", "Answer C", "Answer D", "Answer E", "Answer F", "Answer G"}},
        {10,
         true,
         {"Answer A", "Answer B", "Answer C", "Answer D", "Answer E", "Answer F", "Answer G", "Answer H", "Answer I",
          "Answer J"}},
        {0, false, {}},
        {12,
         false, // cut to the ten bullets
         {"Answer A", "Answer B", "Answer C", "Answer D", "Answer E", "Answer F", "Answer G", "Answer H", "Answer I",
          "Answer J"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.count);
        auto q = OLQuestionGenerator::multipleChoiceQueston(c.count, c.multipleResponse);
        EXPECT_EQ(answerTexts(*q), c.answers);
        EXPECT_EQ(q->multipleResponse(), c.multipleResponse);
        // The generated questions are never added to the session, so the number stays at 1 on
        // every pass.
        EXPECT_EQ(q->text(), QStringLiteral("Question 1"));
        EXPECT_FALSE(q->guid().isEmpty());
    }
}

TEST_F(ZephylGenerator, DefaultsFollowTheZephylSettingsAtEachRead)
{
    // This one object lives through all the setting changes below. The expectations hold only if
    // its getters read the settings on each call instead of copying them at construction.
    OLZephylQuestionDefaults defaults;
    struct Mode {
        OLShowResultsType mode;
        bool showValue;
    };
    for (const Mode m : {Mode{OLShowResultsType::afterPolling, true}, Mode{OLShowResultsType::duringPolling, true},
                         Mode{OLShowResultsType::hide, false}}) {
        settings()->setZephylResultsMode(m.mode);
        EXPECT_EQ(defaults.showResults(), m.mode);
        EXPECT_EQ(defaults.showResultsValue(), m.showValue);
    }
    // Read before the test writes any countdown, so 60 is what the reset state yields. The 45
    // written next must replace it in the same object.
    EXPECT_EQ(defaults.countdownTime(), 60);
    settings()->setZephylCountdownTime(45);
    EXPECT_EQ(defaults.countdownTime(), 45);
    settings()->setZephylChartValueFormat(OLChartValueFormatType::count);
    EXPECT_EQ(defaults.chartValueFormat(), OLChartValueFormatType::count);
    EXPECT_FALSE(defaults.showCountdownTimer());
    EXPECT_FALSE(defaults.showCorrectAnswerIndicators());
    EXPECT_TRUE(defaults.useBulletsOnChart());
    EXPECT_TRUE(defaults.forceDefinedColors());
    EXPECT_EQ(defaults.chartColorType(), OLChartColorType::defined);
    EXPECT_EQ(defaults.definedLabelColor(), QColor(0, 0, 0));

    const QList<QColor> colors = defaults.definedColors();
    ASSERT_EQ(colors.size(), 10);
    // QColor's equality also compares the colour model, so toRgb makes sure that only the colour
    // itself decides.
    EXPECT_EQ(colors.first().toRgb(), QColor(80, 95, 181));
    EXPECT_EQ(colors.last().toRgb(), QColor(230, 231, 232));
    // The word cloud uses the chart colours without the fifth and the tenth: 10 less 2 leaves 8.
    const QList<QColor> cloud = defaults.definedWordCloudColors();
    ASSERT_EQ(cloud.size(), 8);
    EXPECT_FALSE(cloud.contains(colors[4]));
    EXPECT_FALSE(cloud.contains(colors[9]));

    // New questions take them once installed.
    OLQuestionDefaults::setSharedDefaults(std::make_shared<OLZephylQuestionDefaults>());
    // The countdown of 45 comes from the setting written earlier in this test and reaches the
    // question through the newly installed object, not through the local one.
    auto q = OLQuestionGenerator::multipleChoiceQueston(2, false);
    EXPECT_FALSE(q->hasCountdownTimer());
    EXPECT_EQ(q->countdownTime(), 45);
}

TEST_F(ZephylGenerator, ParticipantImageAddressesAreCheckedEncodedAndEscaped)
{
    struct Case {
        QString url;
        QString html; // empty: refused
    };
    const Case cases[] = {
        {"http://127.0.0.1:4000/files/abc", "<p><img src=\"http://127.0.0.1:4000/files/abc\"/></p>"},
        {"http://127.0.0.1:4000/files/a b\"><script>",
         "<p><img src=\"http://127.0.0.1:4000/files/a%20b%22%3E%3Cscript%3E\"/></p>"},
        {"http://127.0.0.1:4000/f?x=1&y=2", "<p><img src=\"http://127.0.0.1:4000/f?x=1&amp;y=2\"/></p>"},
        {"http://files.example/abc", ""}, // plain http off loopback
        {"https://evil.example/abc", ""}, // no region: no https host is known
        {"javascript:alert(1)", ""},
        {"file:///etc/passwd", ""},
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        // An accepted address goes through two steps. Characters such as the space, quote and
        // angle brackets are percent-encoded, so a quote cannot end the src attribute; then the
        // ampersand between query items becomes an HTML entity. A refused address yields an empty
        // string, not an empty img tag.
        EXPECT_EQ(OLPollingSession::participantImageHtml(c.url), c.html);
    }
}

TEST_F(ZephylGenerator, HotspotQuestionsKeepTheirPictureInTheHotspotFolder)
{
    struct Case {
        QSize size;
        QSize expected;
        const char *suffix;
    };
    // A small capture is used as it is (converted in place to JPEG by the validator);
    // one above 1280 by 720 is scaled by the validator.
    for (const Case &c : {Case{QSize(640, 360), QSize(640, 360), ""}, Case{QSize(2560, 1440), QSize(1280, 720), ""}}) {
        QImage image(c.size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        auto q = OLQuestionGenerator::hotspotQuestion(image);
        ASSERT_NE(q->image(), nullptr);
        EXPECT_EQ(q->text(), QStringLiteral("Question 1"));
        // The path is taken from the question's image because that file need not be the PNG looked
        // for below: the validator may have put a JPEG in its place.
        const QFileInfo file(q->image()->path());
        EXPECT_TRUE(file.exists()) << file.filePath().toStdString();
        // The capture itself is kept as a PNG named by a new UUID in the hot-spot folder.
        const QStringList pngs = QDir(OLQuestionGenerator::hotspotImagesDirectory()).entryList({"*.png"}, QDir::Files);
        // Stops here on an empty list, since last() below needs at least one entry.
        ASSERT_FALSE(pngs.isEmpty());
        // The name is 32 upper-case hex digits without braces or dashes. The listing is sorted by
        // name, so last() is the highest name in the folder, not necessarily the file just
        // written.
        EXPECT_TRUE(QRegularExpression("^[0-9A-F]{32}\\.png$").match(pngs.last()).hasMatch()) << pngs.last().toStdString();
        EXPECT_TRUE(OLQuestionGenerator::hotspotImagesDirectory().endsWith("Osterlin/Brevano web/HotspotImages"));
        // 2560 by 1440 is halved on both sides to 1280 by 720. The size is checked twice: here as
        // recorded in the question, then on the pixels read back from the file.
        EXPECT_EQ(q->image()->size(), QSizeF(c.expected));
        const QImage stored(file.filePath());
        EXPECT_EQ(stored.size(), c.expected);
    }
}

TEST_F(ZephylGenerator, ScreenshotWithoutAScreenLeavesTheQuestionAndCompletesOnce)
{
    auto q = OLQuestionGenerator::multipleChoiceQueston(2, false);
    q->setHtml(QStringLiteral("<p>before</p>"));
    int calls = 0;
    // The null pointer stands for the missing screen. The counter is checked right after the call
    // with no event loop in between, so the completion must run before the call returns, and
    // exactly once.
    OLQuestionGenerator::addScreenshotToQuestion(q, nullptr, [&] { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(q->html(), QStringLiteral("<p>before</p>"));
}
