/*
 * Checks how a settings page turns stored values into field texts and radio buttons, and when it
 * writes them back. Each test fills memory first, builds the page on it, then drives the widgets
 * and compares both the screen and the store. Typing changes the screen alone; posting
 * kNotificationSettingsSaved is what moves the page's state into memory. The reset notification
 * likewise only refills the widgets, so a save must follow before the store changes.
 */
#include "SettingsPageTestSupport.h"

#include "BVDataObjects/Utilities/OLNumberFormatters.h"
#include "BVSettings/Settings/ViewControllers/OLSettingsNotifications.h"
#include "BVSettings/Settings/ViewControllers/OLZephylPollingSettingsViewController.h"

#include <QLocale>

namespace {

using Page = OLZephylPollingSettingsViewController;

// Adds a German number formatter to the base fixture, which supplies memory and controller. The
// formatter is shared by the process and has to be in place before a page is built, or texts such
// as 2,5 would depend on the machine.
class ZephylPollingSettingsPage : public SettingsPageTest {
protected:
    void SetUp() override
    {
        SettingsPageTest::SetUp();
        // Points are shown in the user's locale; a fixed one keeps the texts known.
        OLNumberFormatters::setSharedFormatter(std::make_shared<OLNumberFormatters>(QLocale(QLocale::German)));
    }
    std::unique_ptr<Page> makePage() { return std::make_unique<Page>(nullptr, controller); }
};

} // namespace

TEST_F(ZephylPollingSettingsPage, FieldsAreClampedWhenEditingEndsOrShowTheStoredValueAgain)
{
    memory->setInteger(30, kZephylCountdownTimeKey);
    memory->setDouble(2.5, kZephylCorrectPointsKey);
    memory->setInteger(5, kZephylDefaultAnswerChoicesKey);
    auto page = makePage();
    EXPECT_EQ(page->countdownTimeTextField()->text(), QStringLiteral("30"));
    EXPECT_EQ(page->correctPointsTextField()->text(), QStringLiteral("2,5"));
    EXPECT_EQ(page->answerChoicesTextField()->text(), QStringLiteral("5"));

    struct Case {
        const char *field;
        QString typed;
        QString shown;
    };
    // The countdown is raised to at least 1 and lets 999 through, choices are held within 2 to 10
    // and points within 0 to 10000. Text that is no number brings back the stored value instead of
    // a bound. Points are read with the decimal comma and shown with one decimal, so " 7,25 "
    // loses its spaces, is read as 7.25 and appears as 7,3.
    const Case cases[] = {
        {"countdownTimeTextField", QStringLiteral("0"), QStringLiteral("1")},
        {"countdownTimeTextField", QStringLiteral("999"), QStringLiteral("999")},
        {"countdownTimeTextField", QStringLiteral(""), QStringLiteral("30")},
        {"countdownTimeTextField", QStringLiteral("x"), QStringLiteral("30")},
        {"answerChoicesTextField", QStringLiteral("1"), QStringLiteral("2")},
        {"answerChoicesTextField", QStringLiteral("11"), QStringLiteral("10")},
        {"answerChoicesTextField", QStringLiteral(""), QStringLiteral("5")},
        {"correctPointsTextField", QStringLiteral("-5"), QStringLiteral("0")},
        {"correctPointsTextField", QStringLiteral("99999"), QStringLiteral("10000")},
        {"correctPointsTextField", QStringLiteral("2,5"), QStringLiteral("2,5")},
        {"correctPointsTextField", QStringLiteral(" 7,25 "), QStringLiteral("7,3")},
        {"correctPointsTextField", QStringLiteral(""), QStringLiteral("2,5")},
        {"correctPointsTextField", QStringLiteral("abc"), QStringLiteral("2,5")},
    };
    // The cases share one page but stay independent: after 999 has been accepted, an empty text
    // still brings back 30, because the fallback is the value in memory and not the last one
    // shown.
    for (const Case &c : cases)
        EXPECT_EQ(edit(page.get(), c.field, c.typed), c.shown) << c.field << " " << c.typed.toStdString();
    // Editing ends store nothing.
    EXPECT_EQ(memory->integerForKey(kZephylCountdownTimeKey), 30);
}

TEST_F(ZephylPollingSettingsPage, LoadsStoredChoicesAndSavesThemAtSave)
{
    // The page has no button of its own for SOMETIMES: it selects the polling-closed one, and the
    // save below then replaces the text with AFTER_POLLING.
    memory->setString(QStringLiteral("SOMETIMES"), kZephylResultsModeKey);
    memory->setDouble(0.0, kZephylCorrectPointsKey);
    auto page = makePage();
    EXPECT_TRUE(isChecked(page.get(), "chartDisplayPollingClosedRadioButton"));
    EXPECT_EQ(page->correctPointsTextField()->text(), QStringLiteral("0"));

    NotificationRecorder saved(kNotificationSettingsSaved);
    check(page.get(), "chartDeviceNeverRadioButton");
    check(page.get(), "chartValueResponseCountRadioButton");
    check(page.get(), "screenshotNeverRadioButton");
    edit(page.get(), "countdownTimeTextField", QStringLiteral("45"));
    edit(page.get(), "correctPointsTextField", QStringLiteral("12,5"));
    edit(page.get(), "answerChoicesTextField", QStringLiteral("6"));
    // The test stored no countdown, so the key reads as its default of 60. Still seeing 60 after
    // 45 was typed shows that the edit went no further than the field.
    EXPECT_EQ(memory->integerForKey(kZephylCountdownTimeKey), 60);

    OLNotificationCenter::defaultCenter().post(kNotificationSettingsSaved);
    EXPECT_EQ(memory->stringForKey(kZephylResultsModeKey), QStringLiteral("AFTER_POLLING"));
    EXPECT_FALSE(memory->boolForKey(kZephylSendChartsToParticipantsKey));
    EXPECT_EQ(memory->stringForKey(kZephylChartValueFormatKey), QStringLiteral("COUNT"));
    EXPECT_FALSE(memory->boolForKey(kZephylSendScreenshotToParticipantsKey));
    EXPECT_EQ(memory->integerForKey(kZephylCountdownTimeKey), 45);
    EXPECT_DOUBLE_EQ(memory->doubleForKey(kZephylCorrectPointsKey), 12.5);
    EXPECT_EQ(memory->integerForKey(kZephylDefaultAnswerChoicesKey), 6);
}

TEST_F(ZephylPollingSettingsPage, ResetShowsTheZephylDefaultsWhichOnlySaveStores)
{
    // Each stored value differs from its default, for instance 20 against 60 for the countdown, so
    // a widget that ignored the reset would be noticed.
    memory->setString(QStringLiteral("HIDE"), kZephylResultsModeKey);
    memory->setBool(false, kZephylSendScreenshotToParticipantsKey);
    memory->setInteger(20, kZephylCountdownTimeKey);
    memory->setDouble(3.0, kZephylCorrectPointsKey);
    memory->setInteger(7, kZephylDefaultAnswerChoicesKey);
    auto page = makePage();
    // A copy of the whole store, so the comparison after the reset also catches a write to a key
    // this test does not name.
    const QVariantMap before = memory->storage();

    OLNotificationCenter::defaultCenter().post(kNotificationZephylSettingsReset, controller->defaultZephylSettings());
    EXPECT_TRUE(isChecked(page.get(), "chartDisplayPollingClosedRadioButton"));
    EXPECT_TRUE(isChecked(page.get(), "chartDevicePollingClosedRadioButton"));
    EXPECT_TRUE(isChecked(page.get(), "chartValuePercentageRadioButton"));
    EXPECT_TRUE(isChecked(page.get(), "screenshotPollingOpenRadioButton"));
    EXPECT_EQ(page->countdownTimeTextField()->text(), QStringLiteral("60"));
    EXPECT_EQ(page->correctPointsTextField()->text(), QStringLiteral("0"));
    EXPECT_EQ(page->answerChoicesTextField()->text(), QStringLiteral("4"));
    EXPECT_EQ(memory->storage(), before);

    OLNotificationCenter::defaultCenter().post(kNotificationSettingsSaved);
    EXPECT_EQ(memory->stringForKey(kZephylResultsModeKey), QStringLiteral("AFTER_POLLING"));
    EXPECT_TRUE(memory->boolForKey(kZephylSendScreenshotToParticipantsKey));
    EXPECT_EQ(memory->integerForKey(kZephylCountdownTimeKey), 60);
    EXPECT_DOUBLE_EQ(memory->doubleForKey(kZephylCorrectPointsKey), 0.0);
    EXPECT_EQ(memory->integerForKey(kZephylDefaultAnswerChoicesKey), 4);
}
