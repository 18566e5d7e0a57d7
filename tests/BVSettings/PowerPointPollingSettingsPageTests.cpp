/*
 * Checks the PowerPoint polling page: how stored texts are turned into buttons and chart choices,
 * and when those choices leave the page. Choices stay in the widgets until a save, which writes
 * them to the preferences in their normal form. The two apply-to-all buttons instead post a
 * notification with a separate settings object holding just their own group of keys, and leave the
 * preferences alone. A reset shows the defaults it is given, again without storing them. Many
 * tests compare the complete storage map before and after, so a stray write under any key is
 * noticed.
 */
#include "SettingsPageTestSupport.h"

#include "BVSettings/Settings/ViewControllers/OLPowerPointPollingSettingsViewController.h"
#include "BVSettings/Settings/ViewControllers/OLSettingsNotifications.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

using Page = OLPowerPointPollingSettingsViewController;

class PowerPointPollingSettingsPage : public SettingsPageTest {
protected:
    std::unique_ptr<Page> makePage() { return std::make_unique<Page>(nullptr, controller); }
};

} // namespace

TEST_F(PowerPointPollingSettingsPage, ShowsStoredTextsWithTheirFallbacksAndSavesTheNormalForm)
{
    struct Case {
        const char *results;
        const char *resultsButton;
        const char *savedResults;
        const char *chartType;
        int tag;
        const char *savedChartType;
    };
    // Unrecognised texts are replaced on saving even though nobody touched the page: "SOMETIMES"
    // and the empty text become AFTER_POLLING, and "CONE" selects tag 0 and is saved as VERTICAL.
    const Case cases[] = {
        {"DURING_POLLING", "slideResultsPollingOpenRadioButton", "DURING_POLLING", "PIE", 3, "PIE"},
        {"HIDE", "slideResultsNeverRadioButton", "HIDE", "RESULTS_ONLY", 1, "RESULTS_ONLY"},
        {"AFTER_POLLING", "slideResultsPollingClosedRadioButton", "AFTER_POLLING", "DOUGHNUT", 2, "DOUGHNUT"},
        {"SOMETIMES", "slideResultsPollingClosedRadioButton", "AFTER_POLLING", "UNKNOWN", 0, "VERTICAL"},
        {"", "slideResultsPollingClosedRadioButton", "AFTER_POLLING", "CONE", 0, "VERTICAL"},
        {"HIDE", "slideResultsNeverRadioButton", "HIDE", "HORIZONTAL", 4, "HORIZONTAL"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.results) + " / " + c.chartType);
        memory->setString(QString::fromLatin1(c.results), kResultsDisplayKey);
        memory->setString(QString::fromLatin1(c.chartType), kDefaultChartTypeKey);
        auto page = makePage();
        EXPECT_TRUE(isChecked(page.get(), c.resultsButton));
        // The chart is identified by the data of the selected row, not by its position, so
        // reordering the list does not disturb the expected tags.
        EXPECT_EQ(page->chartTypePopUp()->currentData().toInt(), c.tag);
        page->saveSettings();
        EXPECT_EQ(memory->stringForKey(kResultsDisplayKey), QLatin1String(c.savedResults));
        EXPECT_EQ(memory->stringForKey(kDefaultChartTypeKey), QLatin1String(c.savedChartType));
    }
}

TEST_F(PowerPointPollingSettingsPage, ChoicesAreStoredOnlyWhenTheWindowSaves)
{
    auto page = makePage();
    struct Choice {
        const char *button;
        QString key;
        QVariant saved;
    };
    // Each choice is the opposite of, or at least different from, the add-in default checked in
    // the reset test below, so a save that wrote defaults would not pass.
    const Choice choices[] = {
        {"participantResultsNeverRadioButton", kSendChartsToParticipantsKey, false},
        {"chartValueResponsesRadioButton", kChartValueFormatKey, QStringLiteral("COUNT")},
        {"chartLabelAnswerTextRadioButton", kUseBulletsOnChartKey, false},
        {"correctAnswerIndicatorYesRadioButton", kShowCorrectAnswerIndicatorsKey, true},
        {"sendPollingSlidesOnlyRadioButton", kSendNonPollingSlidesKey, false},
        {"useSocketCommunicationNoRadioButton", kUsePowerPointSocketsMacKey, false},
        {"enableCountdownTimerYesRadioButton", kShowCountdownTimerKey, true},
        {"slideResultsPollingOpenRadioButton", kResultsDisplayKey, QStringLiteral("DURING_POLLING")},
    };
    // A copy of the whole store, taken after the page is built, so it also catches a write to a
    // key that is not in the table.
    const QVariantMap before = memory->storage();
    for (const Choice &c : choices)
        check(page.get(), c.button);
    // Tag 4 is the horizontal chart, as in the table of the first test.
    page->chartTypePopUp()->setCurrentIndex(page->chartTypePopUp()->findData(4));
    EXPECT_EQ(edit(page.get(), "countdownTimeTextField", QStringLiteral("45")), QStringLiteral("45"));
    EXPECT_EQ(memory->storage(), before);

    OLNotificationCenter::defaultCenter().post(kNotificationSettingsSaved);
    for (const Choice &c : choices)
        EXPECT_EQ(memory->objectForKey(c.key).value_or(QVariant()), c.saved) << c.button;
    EXPECT_EQ(memory->stringForKey(kDefaultChartTypeKey), QStringLiteral("HORIZONTAL"));
    EXPECT_EQ(memory->integerForKey(kCountdownTimeKey), 45);
}

TEST_F(PowerPointPollingSettingsPage, CountdownFieldIsClampedWhenEditingEndsAndKeepsWhatIsNoNumber)
{
    memory->setInteger(30, kCountdownTimeKey);
    auto page = makePage();
    EXPECT_EQ(page->countdownTimeTextField()->text(), QStringLiteral("30"));
    // Finishing an edit raises 0 to 1, leaves 999 as it is and strips the blanks around 12. An
    // empty text and "abc" are no numbers and are kept as typed.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("0"), QStringLiteral("1")},      {QStringLiteral("999"), QStringLiteral("999")},
        {QStringLiteral(" 12\n"), QStringLiteral("12")}, {QStringLiteral(""), QStringLiteral("")},
        {QStringLiteral("abc"), QStringLiteral("abc")},
    };
    for (const auto &[typed, shown] : cases)
        EXPECT_EQ(edit(page.get(), "countdownTimeTextField", typed), shown) << typed.toStdString();

    // The field limits typing to three digits.
    auto *field = page->countdownTimeTextField();
    field->clear();
    field->setFocus();
    // insert() acts like typing and obeys the field's limits. Whether the text is cut to three
    // digits or refused altogether, the length stays within the bound.
    field->insert(QStringLiteral("1000"));
    EXPECT_LE(field->text().size(), 3);

    // An empty field leaves the stored seconds alone at Save.
    field->clear();
    // With no number to store, the save skips this key and the 30 from the start of the test
    // survives.
    page->saveSettings();
    EXPECT_EQ(memory->integerForKey(kCountdownTimeKey), 30);
}

TEST_F(PowerPointPollingSettingsPage, ApplyToAllPostsOnlyTheChosenKeysAndStoresNothing)
{
    auto page = makePage();
    // The recorders are created before the clicks, since they have to be listening when the
    // notifications are posted.
    NotificationRecorder slideAndChart(kNotificationApplyAllPowerPointSlideAndChartSettings);
    NotificationRecorder countdown(kNotificationApplyAllPowerPointCountdownSettings);
    check(page.get(), "slideResultsNeverRadioButton");
    check(page.get(), "chartValueResponsesRadioButton");
    check(page.get(), "chartLabelAnswerTextRadioButton");
    check(page.get(), "correctAnswerIndicatorYesRadioButton");
    check(page.get(), "enableCountdownTimerYesRadioButton");
    page->chartTypePopUp()->setCurrentIndex(page->chartTypePopUp()->findData(3));
    const QVariantMap before = memory->storage();

    click(page.get(), "applyAllSlideAndChartSettingsButton");
    ASSERT_EQ(slideAndChart.count(), 1u);
    auto settings = slideAndChart.lastSettings();
    ASSERT_TRUE(settings);
    // The posted settings have a storage of their own. The cast reaches its map, so the exact set
    // of posted keys can be compared.
    auto posted = std::dynamic_pointer_cast<OLMemorySettingStorage>(settings->settingStorage());
    ASSERT_TRUE(posted);
    // Comparing whole maps also proves what is absent: the countdown timer was switched on above,
    // yet its key does not belong to this group and must not appear.
    const QVariantMap expected{{kResultsDisplayKey, QStringLiteral("HIDE")},
                               {kChartValueFormatKey, QStringLiteral("COUNT")},
                               {kUseBulletsOnChartKey, false},
                               {kDefaultChartTypeKey, QStringLiteral("PIE")},
                               {kShowCorrectAnswerIndicatorsKey, true}};
    EXPECT_EQ(posted->storage(), expected);
    EXPECT_EQ(settings->chartType(), OLResultsChartType::pie);

    // Setting the text from code does not finish an edit, so the 0 is not raised to 1 as it was in
    // the clamping test.
    page->countdownTimeTextField()->setText(QStringLiteral("0"));
    click(page.get(), "applyAllCountdownSettingsButton");
    ASSERT_EQ(countdown.count(), 1u);
    posted = std::dynamic_pointer_cast<OLMemorySettingStorage>(countdown.lastSettings()->settingStorage());
    ASSERT_TRUE(posted);
    // The field is focused nowhere, so its text goes as it stands.
    EXPECT_EQ(posted->storage(), (QVariantMap{{kShowCountdownTimerKey, true}, {kCountdownTimeKey, qint64(0)}}));

    page->countdownTimeTextField()->clear();
    click(page.get(), "applyAllCountdownSettingsButton");
    posted = std::dynamic_pointer_cast<OLMemorySettingStorage>(countdown.lastSettings()->settingStorage());
    // An empty field leaves the seconds out of the posted settings altogether. Reading them there
    // gives 0, which looks the same as a posted 0, so the map is what tells the two cases apart.
    EXPECT_EQ(posted->storage(), (QVariantMap{{kShowCountdownTimerKey, true}}));
    EXPECT_EQ(countdown.lastSettings()->countdownTime(), 0);

    // Neither the choices nor the three clicks on the apply buttons have reached the preferences.
    EXPECT_EQ(memory->storage(), before);
}

TEST_F(PowerPointPollingSettingsPage, ResetShowsTheAddInDefaultsWithoutStoringThem)
{
    // These stored values all differ from the defaults, so each of them has to change visibly at
    // the reset and again in the store at the save.
    memory->setString(QStringLiteral("HIDE"), kResultsDisplayKey);
    memory->setBool(false, kSendChartsToParticipantsKey);
    memory->setBool(true, kShowCountdownTimerKey);
    memory->setInteger(15, kCountdownTimeKey);
    memory->setString(QStringLiteral("PIE"), kDefaultChartTypeKey);
    auto page = makePage();
    const QVariantMap before = memory->storage();

    // A reset whose object is not a settings object is ignored: the page keeps showing the stored
    // HIDE.
    OLNotificationCenter::defaultCenter().post(kNotificationPowerPointSettingsReset, QStringLiteral("not settings"));
    EXPECT_TRUE(isChecked(page.get(), "slideResultsNeverRadioButton"));

    OLNotificationCenter::defaultCenter().post(kNotificationPowerPointSettingsReset, controller->defaultWebAddInSettings());
    EXPECT_TRUE(isChecked(page.get(), "slideResultsPollingClosedRadioButton"));
    EXPECT_TRUE(isChecked(page.get(), "participantResultsPollingClosedRadioButton"));
    EXPECT_TRUE(isChecked(page.get(), "chartValuePercentageRadioButton"));
    EXPECT_TRUE(isChecked(page.get(), "chartLabelBulletsRadioButton"));
    EXPECT_TRUE(isChecked(page.get(), "correctAnswerIndicatorNoRadioButton"));
    EXPECT_TRUE(isChecked(page.get(), "redozivAlwaysVisibleNoRadioButton"));
    EXPECT_TRUE(isChecked(page.get(), "sendAllSlidesRadioButton"));
    EXPECT_TRUE(isChecked(page.get(), "useSocketCommunicationYesRadioButton"));
    EXPECT_TRUE(isChecked(page.get(), "enableCountdownTimerNoRadioButton"));
    EXPECT_EQ(page->countdownTimeTextField()->text(), QStringLiteral("60"));
    // Tag 0 is the vertical chart, which the save below writes as VERTICAL.
    EXPECT_EQ(page->chartTypePopUp()->currentData().toInt(), 0);
    EXPECT_EQ(memory->storage(), before);

    // The save takes what the page shows after the reset, so the defaults now replace the values
    // stored at the start.
    OLNotificationCenter::defaultCenter().post(kNotificationSettingsSaved);
    EXPECT_EQ(memory->stringForKey(kResultsDisplayKey), QStringLiteral("AFTER_POLLING"));
    EXPECT_TRUE(memory->boolForKey(kSendChartsToParticipantsKey));
    EXPECT_FALSE(memory->boolForKey(kShowCountdownTimerKey));
    EXPECT_EQ(memory->integerForKey(kCountdownTimeKey), 60);
    EXPECT_EQ(memory->stringForKey(kDefaultChartTypeKey), QStringLiteral("VERTICAL"));
}

TEST_F(PowerPointPollingSettingsPage, RedozivChoiceIsHiddenAndSavedAsNoWhileSignedOut)
{
    // The stored yes is there to be overruled: while signed out the page shows No and the save
    // writes false over it.
    memory->setBool(true, kRedozivAlwaysVisibleKey);
    auto page = makePage();
    page->show();
    EXPECT_TRUE(page->redozivAlwaysVisibleView()->isHidden());
    EXPECT_TRUE(isChecked(page.get(), "redozivAlwaysVisibleNoRadioButton"));
    page->saveSettings();
    EXPECT_FALSE(memory->boolForKey(kRedozivAlwaysVisibleKey));

    ASSERT_NO_FATAL_FAILURE(signIn());
    // The save above turned the stored value to false, so it is set again. A second page is built
    // because the first one was filled while nobody was signed in.
    memory->setBool(true, kRedozivAlwaysVisibleKey);
    auto signedInPage = makePage();
    signedInPage->show();
    EXPECT_FALSE(signedInPage->redozivAlwaysVisibleView()->isHidden());
    EXPECT_TRUE(isChecked(signedInPage.get(), "redozivAlwaysVisibleYesRadioButton"));
}
