// The add-in application's question defaults follow the user's software settings as
// they stand when a question is made, and never write them.
#include "PowerPointSetup/OLPowerPointQuestionDefaults.h"

#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLQuestionDefaults.h"
#include "BVSettings/Settings/DataObjects/OLSoftwareSettings.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "platform/OLPreferences.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {
// Shared ground for the tests below: each one starts from registered defaults and a quiet
// preference store, changes values through `settings`, and reads them back through `defaults` or
// through newly made questions. The settings controller and the preferences are shared by the
// whole process, so what a test stores outlives it; the clearing is done in SetUp, before the next
// test, and not in TearDown.
class QuestionDefaultsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        controller = OLSettingsController::sharedInstance();
        controller->setSettingsGroup(OLPreferences::sharedDomain());
        controller->registerDefaults();
        // Settings an earlier test of this process stored would stand in for the defaults:
        // every stored value that has a registered default goes (the channel setting
        // stays, its change would reach out to PowerPoint).
        const auto preferences = OLPreferences::shared();
        const QVariantMap registered = preferences->registeredDefaults();
        for (const QString &key : preferences->storedKeys())
            if (registered.contains(key) && key != kUsePowerPointSocketsMacKey)
                preferences->remove(key);
        // The file watcher reports a write (an earlier test's, or the clearing above) a
        // moment later: let that settle before a test counts writes.
        for (int round = 0; round < 20; ++round) {
            // One round compares the generation before and after 150 ms of event processing and
            // stops at the first round without a change. A store that keeps changing ends the wait
            // after 20 rounds, about three seconds, and the test then goes on without a failure
            // here.
            const quint64 seen = preferences->generation();
            spinFor(150);
            if (preferences->generation() == seen)
                break;
        }
        settings = controller->softwareSettings();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use
        // `settings` without checking it for null.
        ASSERT_TRUE(settings);
    }
    // The shared defaults outlive the fixture. Resetting them keeps a provider installed by one
    // test from supplying values to questions made in a later one.
    void TearDown() override { OLQuestionDefaults::setSharedDefaults(nullptr); }

    std::shared_ptr<OLSettingsController> controller;
    std::shared_ptr<OLSoftwareSettings> settings;
    // Built with the fixture, before SetUp clears the store, so the expected values below hold
    // only if it looks settings up when asked and not when constructed.
    OLPowerPointQuestionDefaults defaults;
};
} // namespace

TEST_F(QuestionDefaultsFixture, UntouchedPreferencesGiveTheRegisteredDefaults)
{
    EXPECT_TRUE(defaults.showResultsValue());
    EXPECT_EQ(defaults.showResults(), OLShowResultsType::afterPolling);
    EXPECT_FALSE(defaults.showCountdownTimer());
    EXPECT_EQ(defaults.countdownTime(), 60);
    EXPECT_EQ(defaults.chartValueFormat(), OLChartValueFormatType::percent);
    EXPECT_FALSE(defaults.showCorrectAnswerIndicators());
    EXPECT_TRUE(defaults.useBulletsOnChart());
    EXPECT_EQ(defaults.chartColorType(), OLChartColorType::scheme);
    EXPECT_EQ(defaults.definedColors(), OLSoftwareSettings::defaultChartColors());
    EXPECT_EQ(defaults.definedWordCloudColors(), defaults.definedColors());
    // Compared with the setting itself and not with a fixed colour, so this checks the forwarding
    // and not which colour is registered.
    EXPECT_EQ(defaults.definedLabelColor(), settings->definedLabelColor());
    EXPECT_FALSE(defaults.forceDefinedColors());
}

TEST_F(QuestionDefaultsFixture, EachRequirementReadsItsSettingAtTheMomentItIsAsked)
{
    struct Case {
        OLShowResultsType display;
        bool showResultsValue;
    };
    // The flag is derived from the display type: hide gives false, while duringPolling and
    // afterPolling both give true.
    for (const Case &c : {Case{OLShowResultsType::hide, false}, Case{OLShowResultsType::duringPolling, true},
                          Case{OLShowResultsType::afterPolling, true}}) {
        settings->setShowResults(c.display);
        EXPECT_EQ(defaults.showResults(), c.display);
        EXPECT_EQ(defaults.showResultsValue(), c.showResultsValue) << toRawValue(c.display).toStdString();
    }

    settings->setShowCountdownTimer(true);
    settings->setCountdownTime(25);
    settings->setChartValueFormat(OLChartValueFormatType::count);
    settings->setShowCorrectAnswerIndicators(true);
    settings->setUseBulletsOnChart(false);
    settings->setChartColorType(OLChartColorType::defined);
    // Starting from the default list and replacing only entry 0 keeps the list's length; the new
    // first colour is enough to tell the stored list from the default one.
    QList<QColor> colors = OLSoftwareSettings::defaultChartColors();
    colors[0] = QColor(10, 20, 30);
    settings->setDefinedColors(colors);
    settings->setDefinedLabelColor(QColor(200, 0, 0));

    EXPECT_TRUE(defaults.showCountdownTimer());
    EXPECT_EQ(defaults.countdownTime(), 25);
    EXPECT_EQ(defaults.chartValueFormat(), OLChartValueFormatType::count);
    EXPECT_TRUE(defaults.showCorrectAnswerIndicators());
    EXPECT_FALSE(defaults.useBulletsOnChart());
    EXPECT_EQ(defaults.chartColorType(), OLChartColorType::defined);
    // value(0) yields an invalid colour for an empty list instead of reading out of range, and
    // rgb() compares plain 8-bit channels, so a difference in how QColor holds the colour does not
    // matter.
    EXPECT_EQ(defaults.definedColors().value(0).rgb(), QColor(10, 20, 30).rgb());
    EXPECT_EQ(defaults.definedWordCloudColors(), defaults.definedColors());
    EXPECT_EQ(defaults.definedLabelColor().rgb(), QColor(200, 0, 0).rgb());
    // Whatever the settings say, defined colours are never forced.
    EXPECT_FALSE(defaults.forceDefinedColors());
}

TEST_F(QuestionDefaultsFixture, NewQuestionsFollowAChangeAndEarlierOnesKeepTheirValues)
{
    // Must be installed before the first question is made, since questions take their starting
    // values from the shared defaults. `before` then gets 60 seconds, and `after`, made once the
    // setting is 42, gets 42.
    OLQuestionDefaults::setSharedDefaults(std::make_shared<OLPowerPointQuestionDefaults>());
    auto before = std::make_shared<OLMultipleChoiceQuestion>();
    settings->setCountdownTime(42);
    settings->setChartValueFormat(OLChartValueFormatType::count);
    auto after = std::make_shared<OLMultipleChoiceQuestion>();

    EXPECT_EQ(before->countdownTime(), 60);
    EXPECT_EQ(before->chartValueFormat(), OLChartValueFormatType::percent);
    EXPECT_EQ(after->countdownTime(), 42);
    EXPECT_EQ(after->chartValueFormat(), OLChartValueFormatType::count);
}

TEST_F(QuestionDefaultsFixture, MakingQuestionsFromSlideTextNeverWritesAPreference)
{
    OLQuestionDefaults::setSharedDefaults(std::make_shared<OLPowerPointQuestionDefaults>());
    const auto preferences = OLPreferences::shared();
    // Taken after SetUp has let earlier writes settle, so a later difference comes from the loop
    // below. The key list alone would miss a new value under a key that is already stored; the
    // generation covers that case.
    const quint64 generation = preferences->generation();
    const QStringList stored = preferences->storedKeys();
    for (const QString &text : {QStringLiteral("Blink for me, please!"), QStringLiteral("BLINKING_RECTANGLE"),
                                QStringLiteral("resultsDisplay=HIDE")}) {
        auto question = std::make_shared<OLMultipleChoiceQuestion>();
        question->setText(text);
        (void)defaults.showResults();
        (void)defaults.definedColors();
    }
    EXPECT_EQ(preferences->generation(), generation);
    EXPECT_EQ(preferences->storedKeys(), stored);
    EXPECT_EQ(settings->caiType(), OLCAIType::checkmark);
}
