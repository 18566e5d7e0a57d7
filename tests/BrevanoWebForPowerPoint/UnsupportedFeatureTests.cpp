// What the presentation analysis collects from slide tags and question features, in
// which section and order it shows them, and its window.
#include "DataObjects/Polling/OLUnsupportedFeatureHandler.h"
#include "OtherWindowControllers/OLPresentationAnalysisWindowController.h"
#include "WindowRender.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QTextBlock>

namespace {
using F = OLUnsupportedFeature;

// Serves as both the expected text and the key passed to count(), so the two checks can't drift
// apart.
const QString kUnrecognized = QStringLiteral("Some slides are of an unrecognized type.");

// Input for one analysis. Tags come first and features second, so {{}, {F::offsetChart}} means no
// tags and one feature.
struct Findings {
    QStringList tags;
    QList<OLUnsupportedFeature> features;
};

// Feeds a fresh handler the way an analysis does: reset first, then the slide tags, then the
// features. Repeats are passed on as they are, because counting them is the handler's job.
std::shared_ptr<OLUnsupportedFeatureHandler> analyse(const Findings &findings)
{
    auto handler = std::make_shared<OLUnsupportedFeatureHandler>();
    handler->reset();
    for (const QString &tag : findings.tags)
        handler->handleUnsupportedSlideType(tag);
    for (OLUnsupportedFeature feature : findings.features)
        handler->handleUnsupportedFeature(feature);
    return handler;
}

QString shownText(const std::shared_ptr<OLUnsupportedFeatureHandler> &handler)
{
    // The constructor takes the low messages first, although the text shows the high ones first.
    // Both parameters are string lists, so swapping them would still compile and put the messages
    // under the wrong headings.
    OLPresentationAnalysisWindowController window(handler->sortedLowImportanceMessages(),
                                                  handler->sortedHighImportanceMessages());
    return window.warningTextView()->toPlainText();
}
} // namespace

// A tag is tried as a number or as a name with exact case. Whatever matches neither gives none.
TEST(UnsupportedFeatures, SlideTagsReadAsNumbersOrExactNames)
{
    struct Case {
        QString tag;
        OLBVSlideType type;
    };
    // The sign in "+104" is accepted, but the inner space in "10 1" is not, and a number too large
    // for an integer gives none instead of wrapping to some valid type. Number and name can differ
    // for similar types: "1201" is racingSlide2, while "RacingSlide" is racingSlide.
    const Case cases[] = {
        {"101", OLBVSlideType::multiChoiceSlide},
        {"MultiChoiceSlide", OLBVSlideType::multiChoiceSlide},
        {"multichoiceslide", OLBVSlideType::none},
        {"+104", OLBVSlideType::essaySlide},
        {"2002", OLBVSlideType::pulsaroSlide},
        {"1201", OLBVSlideType::racingSlide2},
        {"RacingSlide", OLBVSlideType::racingSlide},
        {"999", OLBVSlideType::none},
        {"-1", OLBVSlideType::none},
        {"", OLBVSlideType::none},
        {"10 1", OLBVSlideType::none},
        {"99999999999999999999999", OLBVSlideType::none},
        {"RFChannelSlide", OLBVSlideType::none}, // reached only through its number
    };
    for (const Case &c : cases)
        EXPECT_EQ(slideTypeForTagValue(c.tag), c.type) << c.tag.toStdString();
}

TEST(UnsupportedFeatures, EachFindingLandsInItsSectionOnceWithItsCount)
{
    // Of the nine tags, two are ranking slides and one each is Pulsaro, racing and Moment to
    // Moment. The other four count as unrecognized, including "101" and "MultiChoiceSlide", which
    // do resolve to a type. The offset chart comes five times, split around other features, so its
    // count must add up across gaps.
    auto handler = analyse({{"101", "MultiChoiceSlide", "multichoiceslide", "999", "RankingDataSlide",
                             "RankingChartSlide", "2002", "1201", "M2MSlide"},
                            {F::offsetChart, F::readOnlySlide, F::teamQuestion, F::offsetChart, F::offsetChart,
                             F::offsetChart, F::offsetChart}});

    // The order is alphabetical, not the order of arrival: the unrecognized tags came first but
    // sort third, and tag and feature messages mix in one list.
    EXPECT_EQ(handler->sortedHighImportanceMessages(),
              QStringList({"Racing slides are not supported.", "Ranking Wizard slides are not supported.",
                           kUnrecognized, "Team questions are not supported."}));
    EXPECT_EQ(handler->sortedLowImportanceMessages(),
              QStringList({"Moment to Moment slides are not supported.", "Offset charts are not supported.",
                           "Pulsaro slides are not supported.", "Read only slides are not supported."}));
    EXPECT_EQ(handler->count(kUnrecognized), 4);
    EXPECT_EQ(handler->count("Offset charts are not supported."), 5);
    EXPECT_EQ(handler->count("Ranking Wizard slides are not supported."), 2);
    // These count distinct messages, not findings: the high section holds eight findings (1
    // racing, 2 ranking, 4 unrecognized, 1 team) under four messages.
    EXPECT_EQ(handler->highImportanceMessageCount(), 4);
    EXPECT_EQ(handler->lowImportanceMessageCount(), 4);
    EXPECT_TRUE(handler->foundUnsupportedFeatures());

    // After a reset, asking for a message that is no longer there answers 0.
    handler->reset();
    EXPECT_FALSE(handler->foundUnsupportedFeatures());
    EXPECT_EQ(handler->count(kUnrecognized), 0);
}

TEST(UnsupportedFeatures, EveryFeatureHasItsTextAndImportance)
{
    struct Case {
        OLUnsupportedFeature feature;
        const char *message;
        bool high;
    };
    // Six of the features are high and the rest low. Similar features can differ: an incorrect
    // point value is high, a negative one low. A new feature needs its own row here to be covered.
    const Case cases[] = {
        {F::readOnlySlide, "Read only slides are not supported.", false},
        {F::responseCounter, "Response counters are not supported.", false},
        {F::answerPrompt, "Answer prompts are not supported.", false},
        {F::statistics, "Statistical objects are not supported.", false},
        {F::countdownSound, "Countdown sounds are not supported.", false},
        {F::offsetChart, "Offset charts are not supported.", false},
        {F::firstResponseOnly, "First response only is not supported.", false},
        {F::incorrectPointValue, "Incorrect point values are not supported.", true},
        {F::negativePointValue, "Negative point values are not supported.", false},
        {F::correctPointValue, "Only a single digit after the decimal points is supported.", false},
        {F::responseGrid, "Grids are not supported.", false},
        {F::speedScoring, "Speed scoring is not supported.", true},
        {F::multipleResponseLimit, "Multiple Choice Multiple Response limit will be changed to match the answer count.",
         true},
        {F::bulletStyle, "Only uppercase alpha bullets are supported.", false},
        {F::demographicQuestion, "Demographic questions are not supported.", true},
        {F::teamQuestion, "Team questions are not supported.", true},
        {F::pictureSlide, "Picture Slides are not supported.", true},
    };
    for (const Case &c : cases) {
        // A new handler for each case keeps earlier messages out, so the whole list can be
        // compared with the single expected text.
        auto handler = analyse({{}, {c.feature}});
        const QStringList expected{QString::fromUtf8(c.message)};
        EXPECT_EQ(c.high ? handler->sortedHighImportanceMessages() : handler->sortedLowImportanceMessages(), expected);
        // The opposite section must stay empty, which catches a feature that is reported in both.
        EXPECT_EQ(c.high ? handler->lowImportanceMessageCount() : handler->highImportanceMessageCount(), 0);
    }
}

TEST(UnsupportedFeatures, TheTextShowsHighThenLowEachSortedWithoutLeadingLineFeed)
{
    struct Case {
        Findings findings;
        QString text;
    };
    // A section without messages loses its header too, as the first and third cases show. In the
    // second, the team question given twice appears once, and the Wager tag sorts after the offset
    // chart although tags are handled first.
    const Case cases[] = {
        {{{}, {F::readOnlySlide, F::countdownSound, F::answerPrompt}},
         "Low Importance\nAnswer prompts are not supported.\nCountdown sounds are not supported.\n"
         "Read only slides are not supported."},
        {{{"WagerSlide", "EssaySlide"}, {F::teamQuestion, F::teamQuestion, F::offsetChart}},
         "High Importance\nEssay slides are not supported.\nTeam questions are not supported.\n"
         "Low Importance\nOffset charts are not supported.\nWager slides are not supported."},
        {{{"1105", "1003"}, {}},
         "High Importance\nComparative Link slides are not supported.\nRacing slides are not supported."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shownText(analyse(c.findings)), c.text);
}

TEST(UnsupportedFeatures, HeadersAndMessagesCarryTheirAttributes)
{
    OLPresentationAnalysisWindowController window({"Offset charts are not supported."},
                                                  {"Team questions are not supported."});
    const QTextDocument *document = window.warningTextView()->document();
    // The blocks are High header, team message, Low header, offset message. The lookups below go
    // by these positions, so a wrong count stops the test here.
    ASSERT_EQ(document->blockCount(), 4);
    for (int i : {0, 2}) {
        const QTextBlock header = document->findBlockByNumber(i);
        // The alignment value can carry vertical flags as well, so only its horizontal part is
        // compared.
        EXPECT_EQ(header.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        EXPECT_EQ(header.blockFormat().topMargin(), 5);
        EXPECT_EQ(header.blockFormat().bottomMargin(), 5);
        // Font and background belong to the text run, not to the block, so they are read from the
        // header's first fragment.
        const QTextCharFormat format = header.begin().fragment().charFormat();
        EXPECT_EQ(format.font().pixelSize(), 16);
        EXPECT_EQ(format.background().color(), QColor::fromRgbF(0.85f, 0.85f, 0.85f));
    }
    const QTextBlock message = document->findBlockByNumber(1);
    EXPECT_EQ(message.begin().fragment().charFormat().font().pixelSize(), 14);
    // With LineDistanceHeight the 1.5 is extra space between lines in pixels, not a factor of the
    // line height.
    EXPECT_EQ(message.blockFormat().lineHeight(), 1.5);
    EXPECT_EQ(message.blockFormat().lineHeightType(), int(QTextBlockFormat::LineDistanceHeight));
}

TEST(UnsupportedFeatures, TheWindowShowsReplacesAndGoesWithItsButton)
{
    auto handler = analyse({{"RankingDataSlide", "2001"}, {F::speedScoring, F::multipleResponseLimit, F::bulletStyle}});
    handler->showUnsupportedFeatures();
    ASSERT_TRUE(waitFor([&] { return handler->presentationAnalysisWindow(); }));
    OLPresentationAnalysisWindowController *first = handler->presentationAnalysisWindow();
    ASSERT_TRUE(waitFor([&] { return first->window()->isVisible(); }));
    EXPECT_TRUE(first->unsupportedItemLabel()->isVisible());
    renderWindow(first->window(), QStringLiteral("OLPresentationAnalysisWindowController"));

    // A second show while the window is open puts a new window with the current tables in its place.
    handler->handleUnsupportedFeature(F::pictureSlide);
    // A new controller could be allocated at the old one's address, so comparing pointers alone
    // might miss the replacement. The QPointer turns null when the first widget is destroyed,
    // which settles that case.
    QPointer<QWidget> firstWindow = first->window();
    handler->showUnsupportedFeatures();
    ASSERT_TRUE(waitFor([&] { return handler->presentationAnalysisWindow() != first || !firstWindow; }));
    OLPresentationAnalysisWindowController *second = handler->presentationAnalysisWindow();
    ASSERT_TRUE(second);
    // The picture slide was reported after the first show, so its text proves that the new window
    // was built from the current tables.
    EXPECT_TRUE(second->warningTextView()->toPlainText().contains("Picture Slides are not supported."));
    EXPECT_TRUE(second->window()->isVisible());

    second->cancelButton()->click();
    // Hiding is checked right after the click, while the controller still exists. The handler lets
    // go of it later, so that is waited for, and second must not be used afterwards.
    EXPECT_FALSE(second->window()->isVisible());
    EXPECT_TRUE(waitFor([&] { return !handler->presentationAnalysisWindow(); }));
}

TEST(UnsupportedFeatures, AWindowWithoutMessagesHidesItsListAndIsAHundredPointsHigh)
{
    OLPresentationAnalysisWindowController window({}, {});
    // isHidden() reports an explicit hide even before the window is shown, whereas isVisible()
    // would be false for any child at this point.
    EXPECT_TRUE(window.unsupportedItemLabel()->isHidden());
    EXPECT_TRUE(window.unsupportedItemScrollView()->isHidden());
    EXPECT_EQ(window.window()->height(), 100);
    window.show({});
    ASSERT_TRUE(waitFor([&] { return window.window()->isVisible(); }));
    // Checked again because showing a window activates its layout, which could change the height.
    EXPECT_EQ(window.window()->height(), 100);
    renderWindow(window.window(), QStringLiteral("OLPresentationAnalysisWindowController-empty"));
}
