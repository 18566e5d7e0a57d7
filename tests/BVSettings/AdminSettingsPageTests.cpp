/*
 * Drives the admin settings page over in-memory preferences and checks when each choice takes
 * effect. The update-check choice stays in the radio buttons until the settings-saved notification
 * is posted, while a picked region is written, made the current server region and tagged for crash
 * reports at once. The fixture installs a recording crash reporter and fills the shared region
 * service before a test builds its page, and the tests then look at the stored preferences, the
 * tags and the current region. A reset notification carries the default settings and changes what
 * is shown, not what is stored.
 */
#include "SettingsPageTestSupport.h"

#include "BVDataObjects/Utilities/OLCrashReporter.h"
#include "BVDataObjects/Utilities/OLModuleConstants.h"
#include "BVSettings/Settings/ViewControllers/OLAdminSettingsViewController.h"
#include "BVSettings/Settings/ViewControllers/OLSettingsNotifications.h"
#include "BVWebService/WebServices/Regions/OLRegionsWebService.h"
#include "BVWebService/WebServices/Regions/OLServerURLs.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QDir>

namespace {

using Page = OLAdminSettingsViewController;

// Keeps the tags in a map, so a test can tell a removed tag from one that was set to some value.
class TagRecorder : public OLCrashReporter {
public:
    void setValue(const QString &value, const QString &tag) override { tags.insert(tag, value); }
    void removeValue(const QString &tag) override { tags.remove(tag); }
    QMap<QString, QString> tags;
};

// Goes through the JSON decoder; the id fills both %1 places, so it also names the server host.
// The check is not fatal: if decoding fails, the failure is recorded and a null pointer is still
// returned.
OLRegionPtr region(const QString &id, const QString &name)
{
    auto r = OLRegion::fromJsonString(
        QStringLiteral(R"({"id":"%1","displayName":"%2","urls":[{"type":"API_SERVER","url":"https://api.%1.test/"}]})")
            .arg(id, name));
    EXPECT_TRUE(r);
    return r;
}

class AdminSettingsPage : public SettingsPageTest {
protected:
    void SetUp() override
    {
        SettingsPageTest::SetUp();
        reporter = std::make_shared<TagRecorder>();
        OLCrashReporter::setSharedReporter(reporter);
        regions = OLRegionsWebService::sharedInstance();
        // Two entries share the id "eu" on purpose: a saved "eu" region then has two candidates,
        // which shows which one the list selects.
        regions->setRegions({region(QStringLiteral("us"), QStringLiteral("Americas")),
                             region(QStringLiteral("eu"), QStringLiteral("Europe")),
                             region(QStringLiteral("eu"), QStringLiteral("Europe 2"))});
        // Without this flag the page keeps its region list disabled even when nobody is signed in,
        // as the region list test checks further down.
        regions->setLoadedRegions(true);
    }
    std::unique_ptr<Page> makePage() { return std::make_unique<Page>(nullptr, controller); }

    std::shared_ptr<TagRecorder> reporter;
    std::shared_ptr<OLRegionsWebService> regions;
};

} // namespace

TEST_F(AdminSettingsPage, UpdateChoiceIsStoredAtSaveAndCheckingOffForgetsTheSkippedVersion)
{
    struct Case {
        const char *button;
        bool stored;
        bool skippedVersionKept;
    };
    // The order matters because one page and one store serve all rows. The first save keeps true,
    // the second turns it to false, and the third starts from a stored false, showing that the
    // skipped version is forgotten even when the flag itself does not change.
    const Case cases[] = {
        {"checkForUpdatesYesRadioButton", true, true},
        {"checkForUpdatesNoRadioButton", false, false},
        {"checkForUpdatesNoRadioButton", false, false}, // again, once it was written in between
    };
    auto page = makePage();
    EXPECT_TRUE(isChecked(page.get(), "checkForUpdatesYesRadioButton"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        // Written anew in each round, since a save with checking off removes it.
        memory->setString(QStringLiteral("7.1.0"), kIgnoreMacVersionUpdateKey);
        const bool before = memory->boolForKey(kAutoUpdateCheckKey);
        check(page.get(), c.button);
        // Compared with the value from before the click rather than with a constant, because the
        // stored flag differs from round to round.
        EXPECT_EQ(memory->boolForKey(kAutoUpdateCheckKey), before);
        OLNotificationCenter::defaultCenter().post(kNotificationSettingsSaved);
        EXPECT_EQ(memory->boolForKey(kAutoUpdateCheckKey), c.stored);
        EXPECT_EQ(memory->objectForKey(kIgnoreMacVersionUpdateKey).has_value(), c.skippedVersionKept);
    }
}

TEST_F(AdminSettingsPage, ResetShowsTheDefaultWhichOnlySaveStores)
{
    // The opposite of the default, so the reset has something visible to change.
    memory->setBool(false, kAutoUpdateCheckKey);
    auto page = makePage();
    EXPECT_TRUE(isChecked(page.get(), "checkForUpdatesNoRadioButton"));
    OLNotificationCenter::defaultCenter().post(kNotificationAdminSettingsReset, controller->defaultAdminSettings());
    EXPECT_TRUE(isChecked(page.get(), "checkForUpdatesYesRadioButton"));
    // The page now shows Yes while the store still says no; the save below brings the two
    // together.
    EXPECT_FALSE(memory->boolForKey(kAutoUpdateCheckKey));
    OLNotificationCenter::defaultCenter().post(kNotificationSettingsSaved);
    EXPECT_TRUE(memory->boolForKey(kAutoUpdateCheckKey));
}

TEST_F(AdminSettingsPage, RegionListSelectsTheLastMatchAndIsLockedWhileSignedIn)
{
    // The name "Saved" matches no list entry, so the selection can come from the id alone. Of the
    // two "eu" rows the later one, "Europe 2", wins.
    controller->systemSettings()->setSelectedRegion(region(QStringLiteral("eu"), QStringLiteral("Saved")));
    auto page = makePage();
    page->viewWillAppear();
    ASSERT_EQ(page->regionPopUp()->count(), 3);
    EXPECT_EQ(page->regionPopUp()->currentText(), QStringLiteral("Europe 2"));
    EXPECT_TRUE(page->regionPopUp()->isEnabled());
    EXPECT_TRUE(page->regionWarningView()->isHidden());

    // A fatal failure inside a helper ends just the helper; this wrapper ends the test as well, so
    // the locked state is not checked without an account.
    ASSERT_NO_FATAL_FAILURE(signIn());
    page->viewWillAppear();
    EXPECT_FALSE(page->regionPopUp()->isEnabled());
    EXPECT_FALSE(page->regionWarningView()->isHidden());
    // The page is shown and events are run for a moment so that layout and painting are done
    // before the picture is taken.
    page->resize(560, 260);
    page->show();
    spinFor(20);
    const QString folder = QStringLiteral(BV_TEST_OUTPUT_DIR) + QStringLiteral("/windows");
    QDir().mkpath(folder);
    EXPECT_TRUE(page->grab().save(folder + QStringLiteral("/OLAdminSettingsViewController-regionWarning.png")));
    page->hide();

    // With the account gone, signing in can no longer be what locks the list, so the disabled
    // state below comes from the unloaded regions.
    OLAccountInfo::sharedInfo()->setAccount(nullptr);
    regions->setLoadedRegions(false);
    page->viewWillAppear();
    EXPECT_FALSE(page->regionPopUp()->isEnabled());

    // A saved region that is not listed leaves nothing selected.
    controller->systemSettings()->setSelectedRegion(region(QStringLiteral("ap"), QStringLiteral("Asia")));
    page->loadRegions();
    // Qt uses -1 as the index of a combo box with no selection.
    EXPECT_EQ(page->regionPopUp()->currentIndex(), -1);
}

TEST_F(AdminSettingsPage, PickingARegionStoresAndAppliesItAtOnceAndNoRegionOnlyForgetsIt)
{
    auto page = makePage();
    page->viewWillAppear();
    page->regionPopUp()->setCurrentIndex(0);
    // The handler is called directly with the combo box as its sender, the way a pick by the user
    // would arrive.
    page->popUpChanged(page->regionPopUp());
    auto saved = controller->systemSettings()->selectedRegion();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->regionId(), QStringLiteral("us"));
    ASSERT_TRUE(OLServerURLs::currentRegion());
    EXPECT_EQ(OLServerURLs::currentRegion()->regionId(), QStringLiteral("us"));
    EXPECT_EQ(reporter->tags.value(kCrashReportingTagRegion), QStringLiteral("Americas"));

    // Reset and closing undo nothing: nothing but the pick wrote it.
    OLNotificationCenter::defaultCenter().post(kNotificationAdminSettingsReset, controller->defaultAdminSettings());
    EXPECT_TRUE(controller->systemSettings()->selectedRegion());

    // The handler compares its argument with the region list; any other widget, here the page
    // itself, leaves the stored region alone.
    page->popUpChanged(page.get()); // another sender
    EXPECT_TRUE(controller->systemSettings()->selectedRegion());

    // This row is added with a text and no data, so there is no region behind it. It lands at
    // index 3, after the three listed regions.
    page->regionPopUp()->addItem(QStringLiteral("No region"));
    page->regionPopUp()->setCurrentIndex(page->regionPopUp()->count() - 1);
    page->popUpChanged(page->regionPopUp());
    EXPECT_FALSE(memory->objectForKey(kSelectedRegionKey).has_value());
    EXPECT_FALSE(reporter->tags.contains(kCrashReportingTagRegion));
    // Forgetting the choice clears the stored key and the crash tag, but the servers in use stay
    // those of "us".
    EXPECT_EQ(OLServerURLs::currentRegion()->regionId(), QStringLiteral("us"));
}
