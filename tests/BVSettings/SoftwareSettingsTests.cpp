/*
 * Checks how software settings travel between typed getters and setters, the raw values in a
 * preferences domain, and the JSON document. Most tests write through one of these forms and read
 * through another, so they pin the stored spelling as well as the round trip. Decoding takes two
 * steps: fromJson accepts or rejects the whole document, then applyDecodedValues writes the
 * accepted members into the domain set on the shared controller. That controller and the account
 * info are shared instances, so the fixture resets them around a test. The last test leaves
 * preferences aside and looks at the controller's ready-made default settings.
 */
#include "SettingsTestSupport.h"

#include "BVDataObjects/Account/OLAccountInfo.h"
#include "BVDataObjects/Utilities/OLJsonReader.h"
#include "BVDataObjects/Utilities/OLJsonWriter.h"
#include "BVSettings/Settings/DataObjects/OLColorArchive.h"
#include "BVSettings/Settings/DataObjects/OLSoftwareSettings.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVSettings/Settings/SettingStorageObjects/OLMemorySettingStorage.h"
#include "BVSettings/Settings/SettingStorageObjects/OLSettingStorage.h"
#include "BVWebService/WebServices/OLServerUserInfo.h"
#include "BVDataObjects/Utilities/OLJsonCoding.h"

#include <gtest/gtest.h>

namespace {

// Text that does not parse, or parses to something other than an object, gives an empty object
// instead of a null to check.
OLJsonObject parseObject(const QByteArray &text)
{
    const auto value = OLJsonReader::parse(text);
    return value && value->objectValue() ? *value->objectValue() : OLJsonObject();
}

// A failed encoding also gives an empty object. Callers dereference a looked-up member directly,
// so they rely on its being in the document.
OLJsonObject documentOf(const OLSoftwareSettings &settings)
{
    const auto json = settings.toJson();
    return json && json->objectValue() ? *json->objectValue() : OLJsonObject();
}

// Software settings over a preferences domain of this test, with every default
// registered, and the controller's group on the same domain so that decoded documents
// land there too.
class SoftwareSettingsOnPreferences : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_prefs = testDomain();
        // The controller outlives the test and keeps this group afterwards, so it has to be
        // pointed at the new domain before anything is decoded.
        OLSettingsController::sharedInstance()->setSettingsGroup(m_prefs->domain());
        m_settings = std::make_shared<OLSoftwareSettings>(std::make_shared<OLSettingStorage>(m_prefs));
        // Registering makes the defaults readable without storing them. Without this step the
        // getters would have no registered value to fall back on.
        m_settings->settingStorage()->registerDefaults(m_settings->defaults());
        OLAccountInfo::sharedInfo()->setAccount(nullptr);
    }
    // A test that signs in would otherwise leave its account behind for whatever runs next in the
    // same process.
    void TearDown() override { OLAccountInfo::sharedInfo()->setAccount(nullptr); }

    // The same preferences object that backs m_settings. Tests use it to see the exact stored
    // value, or to plant one that no setter would write.
    std::shared_ptr<OLPreferences> m_prefs;
    std::shared_ptr<OLSoftwareSettings> m_settings;
};

} // namespace

TEST_F(SoftwareSettingsOnPreferences, NothingStoredReadsTheRegisteredDefaults)
{
    const OLSoftwareSettings &s = *m_settings;
    EXPECT_EQ(s.chartType(), OLResultsChartType::vertical);
    EXPECT_EQ(s.chartColorType(), OLChartColorType::scheme);
    EXPECT_EQ(s.chartValueFormat(), OLChartValueFormatType::percent);
    EXPECT_EQ(s.showResults(), OLShowResultsType::afterPolling);
    EXPECT_EQ(s.caiType(), OLCAIType::checkmark);
    EXPECT_EQ(s.countdownTime(), 60);
    EXPECT_EQ(s.zephylCountdownTime(), 60);
    EXPECT_EQ(s.zephylDefaultAnswerChoices(), 4);
    EXPECT_EQ(s.zephylCorrectPoints(), 0.0);
    EXPECT_TRUE(s.useBulletsOnChart());
    EXPECT_TRUE(s.supportsClickers());
    EXPECT_TRUE(s.autoUpdateCheck());
    EXPECT_TRUE(s.usePowerPointSockets());
    EXPECT_FALSE(s.rememberMe());
    EXPECT_EQ(s.defaultCourse(), QString());
    // These members report "nothing set" as an empty optional, which callers must tell apart from
    // a real value.
    EXPECT_FALSE(s.highestUsedVersion());
    EXPECT_FALSE(s.ignoreMacVersionUpdate());
    EXPECT_FALSE(s.customQuestions());
    EXPECT_EQ(s.definedColors(), OLSoftwareSettings::defaultChartColors());
    EXPECT_EQ(s.definedLabelColor(), QColor(Qt::black));
    // Reading must not write: after all the getters above, the domain still holds no key of its
    // own.
    EXPECT_TRUE(m_prefs->storedKeys().isEmpty());

    const QVariantMap defaults = s.defaults();
    // A new default has to be counted here. The three keys below stay out of the map, so their
    // absence remains visible to the getters.
    EXPECT_EQ(defaults.size(), 39);
    for (const QString &key : {kDefaultCourseKey, kHighestUsedVersionKey, kIgnoreMacVersionUpdateKey})
        EXPECT_FALSE(defaults.contains(key)) << key.toStdString();
}

TEST_F(SoftwareSettingsOnPreferences, EnumerationsAreStoredUpperCaseAndUnknownTextsReadTheFallback)
{
    // None of these values is the fallback of its getter, so the texts below can only come from
    // the setters.
    m_settings->setChartType(OLResultsChartType::pie);
    m_settings->setChartValueFormat(OLChartValueFormatType::count);
    m_settings->setShowResults(OLShowResultsType::duringPolling);
    m_settings->setCaiType(OLCAIType::blinkingRectangle);
    m_settings->setZephylResultsMode(OLShowResultsType::hide);
    EXPECT_EQ(m_prefs->storedValue(kDefaultChartTypeKey).toString(), "PIE");
    EXPECT_EQ(m_prefs->storedValue(kChartValueFormatKey).toString(), "COUNT");
    EXPECT_EQ(m_prefs->storedValue(kResultsDisplayKey).toString(), "DURING_POLLING");
    EXPECT_EQ(m_prefs->storedValue(kCorrectAnswerIndicatorKey).toString(), "BLINKING_RECTANGLE");
    EXPECT_EQ(m_prefs->storedValue(kZephylResultsModeKey).toString(), "HIDE");

    // Raw texts are planted past the setters, because matching is case-sensitive: "pie" is not
    // "PIE" and reads as vertical. "UNKNOWN" is a recognised chart type of its own, so it gives
    // unknown and not the fallback. The fallbacks seen here equal the registered defaults.
    const struct {
        QString key;
        QString stored;
        // A predicate per row lets one table cover getters that return different enumeration
        // types.
        std::function<bool(const OLSoftwareSettings &)> reads;
    } cases[] = {
        {kDefaultChartTypeKey, "pie", [](const auto &s) { return s.chartType() == OLResultsChartType::vertical; }},
        {kDefaultChartTypeKey, "UNKNOWN", [](const auto &s) { return s.chartType() == OLResultsChartType::unknown; }},
        {kDefaultChartTypeKey, "DOUGHNUT", [](const auto &s) { return s.chartType() == OLResultsChartType::doughnut; }},
        {kChartValueFormatKey, "count", [](const auto &s) { return s.chartValueFormat() == OLChartValueFormatType::percent; }},
        {kChartColorTypeKey, "DEFINED", [](const auto &s) { return s.chartColorType() == OLChartColorType::defined; }},
        {kChartColorTypeKey, "", [](const auto &s) { return s.chartColorType() == OLChartColorType::scheme; }},
        {kResultsDisplayKey, "Hide", [](const auto &s) { return s.showResults() == OLShowResultsType::afterPolling; }},
        {kCorrectAnswerIndicatorKey, "blinking_rectangle", [](const auto &s) { return s.caiType() == OLCAIType::checkmark; }},
        {kZephylChartValueFormatKey, "COUNT",
         [](const auto &s) { return s.zephylChartValueFormat() == OLChartValueFormatType::count; }},
    };
    // The rows share one domain and run in order, each replacing the previous text under its key;
    // the first one overwrites the "PIE" set above.
    for (const auto &c : cases) {
        m_prefs->setValue(c.key, c.stored);
        EXPECT_TRUE(c.reads(*m_settings)) << c.key.toStdString() << " = " << c.stored.toStdString();
    }
}

TEST_F(SoftwareSettingsOnPreferences, VersionsCourseQuestionsAndSkippedUpdateFollowTheirTextRules)
{
    // A whole number keeps one decimal in its text, so 2.0 is stored as "2.0" and not "2".
    m_settings->setHighestUsedVersion(2.0);
    EXPECT_EQ(m_prefs->storedValue(kHighestUsedVersionKey).toString(), "2.0");
    m_settings->setHighestUsedVersion(3.25);
    EXPECT_EQ(m_settings->highestUsedVersion(), 3.25);
    // Clearing the version keeps the key with empty text, while clearing the skipped update or the
    // questions below removes the key. Code that tests for a stored key must allow for both.
    m_settings->setHighestUsedVersion(std::nullopt);
    EXPECT_TRUE(m_prefs->hasStoredValue(kHighestUsedVersionKey)) << "no value stores empty text";
    EXPECT_FALSE(m_settings->highestUsedVersion());
    EXPECT_FALSE(documentOf(*m_settings).contains(kHighestUsedVersionKey));
    // Usual text-to-number conversions accept "nan" and "inf", so the getter has to refuse them as
    // well as plain words.
    for (const char *text : {"abc", "nan", "inf"}) {
        m_prefs->setValue(kHighestUsedVersionKey, QString::fromLatin1(text));
        EXPECT_FALSE(m_settings->highestUsedVersion()) << text;
    }

    m_settings->setIgnoreMacVersionUpdate(QStringLiteral("4.1"));
    EXPECT_EQ(documentOf(*m_settings).value(kIgnoreMacVersionUpdateKey)->stringValue(), "4.1");
    // Empty text means no update is skipped, and it removes the key instead of storing an empty
    // string.
    m_settings->setIgnoreMacVersionUpdate(QString());
    EXPECT_FALSE(m_prefs->hasStoredValue(kIgnoreMacVersionUpdateKey));

    // An empty list is a value: it is stored as "[]", reads back as a present list and appears in
    // the document. Only std::nullopt makes the member absent.
    m_settings->setCustomQuestions(QList<OLCustomQuestionPtr>{});
    EXPECT_EQ(m_prefs->storedValue(kCustomQuestionsKey).toString(), "[]");
    ASSERT_TRUE(m_settings->customQuestions());
    EXPECT_TRUE(m_settings->customQuestions()->isEmpty());
    EXPECT_EQ(*documentOf(*m_settings).value(kCustomQuestionsKey), OLJsonValue(OLJsonArray{}));
    m_settings->setCustomQuestions(std::nullopt);
    EXPECT_FALSE(m_prefs->hasStoredValue(kCustomQuestionsKey));
    EXPECT_FALSE(documentOf(*m_settings).contains(kCustomQuestionsKey));
    // The name is a number where text is expected.
    m_prefs->setValue(kCustomQuestionsKey, QStringLiteral(R"([{"name": 5}])"));
    EXPECT_FALSE(m_settings->customQuestions()) << "one bad template makes the list read as absent";
}

TEST_F(SoftwareSettingsOnPreferences, ChartColoursAlwaysFillTenKeysAndSkipUnreadableBytes)
{
    // Three colours are given for ten keys, so keys 3 to 9 must be filled with black; otherwise
    // they would keep showing older or default colours.
    const QList<QColor> three{QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)};
    m_settings->setDefinedColors(three);
    const QList<QColor> read = m_settings->definedColors();
    ASSERT_EQ(read.size(), 10);
    EXPECT_EQ(read.mid(0, 3), three);
    for (int i = 3; i < 10; ++i)
        EXPECT_EQ(read[i], QColor(Qt::black)) << i;

    // The reds run from 0 to 220 in steps of 20, so each entry is distinct and a shift by one
    // shows. The last two have no key and are dropped.
    QList<QColor> twelve;
    for (int i = 0; i < 12; ++i)
        twelve << QColor(i * 20, 0, 0);
    m_settings->setDefinedColors(twelve);
    EXPECT_EQ(m_settings->definedColors(), twelve.mid(0, 10));

    // An unreadable entry is left out and not replaced, so later colours move up: index 2 now
    // holds the colour of key 3, with red 60. After damage, a list index no longer matches its key
    // number.
    m_prefs->setValue(QStringLiteral("chartColor_2"), QByteArray("not a colour"));
    const QList<QColor> nine = m_settings->definedColors();
    ASSERT_EQ(nine.size(), 9);
    EXPECT_EQ(nine[2], twelve[3]);

    // A single colour cannot be left out as a list entry can, so unreadable bytes read as black
    // here.
    m_prefs->setValue(kChartLabelColorKey, QByteArray("OLC1 garbage"));
    EXPECT_EQ(m_settings->definedLabelColor(), QColor(Qt::black));
    // The alpha of 128 must survive the archive along with the three colour components.
    m_settings->setDefinedLabelColor(QColor(10, 20, 30, 128));
    EXPECT_EQ(m_settings->definedLabelColor(), QColor(10, 20, 30, 128));

    EXPECT_FALSE(OLColorArchive::unarchive(QByteArray()));
    // The archive keeps its length and layout and only one component is changed, so it takes a
    // check of the component's range to refuse it.
    QByteArray outOfRange = OLColorArchive::archivedData(QColor(Qt::white));
    outOfRange[5] = char(0x7f); // red becomes a huge double
    EXPECT_FALSE(OLColorArchive::unarchive(outOfRange));
}

TEST_F(SoftwareSettingsOnPreferences, RedozivAlwaysVisibleReadsFalseWhileSignedOut)
{
    // The stored true is masked by the getter, not erased. The document carries the masked value,
    // so an upload while signed out says false.
    m_settings->setRedozivAlwaysVisible(true);
    EXPECT_FALSE(m_settings->redozivAlwaysVisible());
    EXPECT_EQ(*documentOf(*m_settings).value(kRedozivAlwaysVisibleKey), OLJsonValue(false));
    // An account decoded from an empty object is enough to count as signed in. The value is not
    // set again, so the true read below is the one stored before.
    OLAccountInfo::sharedInfo()->setAccount(*OLJsonCoding::objectFromJsonString<OLServerUserInfoPtr>(QStringLiteral("{}")));
    EXPECT_TRUE(m_settings->redozivAlwaysVisible());
}

TEST_F(SoftwareSettingsOnPreferences, TheDocumentCarriesEveryUserPreferenceButNoColour)
{
    m_settings->setCountdownTime(45);
    m_settings->setDefaultCourse(QStringLiteral("course-7"));
    // Planted directly, since the typed setter cannot produce an unknown text.
    m_prefs->setValue(kDefaultChartTypeKey, QStringLiteral("sideways"));
    const OLJsonObject doc = documentOf(*m_settings);
    // The highest used version and the custom questions are among the members left out while they
    // have no value. A new preference changes this count.
    EXPECT_EQ(doc.size(), 28) << "31 members less the three that are written only with a value";
    EXPECT_EQ(*doc.value(kCountdownTimeKey), OLJsonValue(45));
    EXPECT_EQ(*doc.value(kDefaultCourseKey), OLJsonValue("course-7"));
    EXPECT_EQ(*doc.value(kDefaultChartTypeKey), OLJsonValue("VERTICAL")) << "an unknown stored text goes as its fallback";
    // Zero is a value like any other and must not be dropped as if it were unset.
    EXPECT_EQ(*doc.value(kZephylCorrectPointsKey), OLJsonValue(0.0));
    // Colours are stored locally under their own keys and must not leak into the document.
    for (const QString &key : doc.keys())
        EXPECT_FALSE(key.startsWith(QStringLiteral("chartColor_")) || key == kChartLabelColorKey) << key.toStdString();
}

TEST_F(SoftwareSettingsOnPreferences, DecodingWritesKnownMembersAndKeepsUnknownOnesForTheNextUpload)
{
    // 90 differs from the default of 60, so the later check can tell a kept value from one that
    // was reset.
    m_settings->setCountdownTime(90);
    // The document mixes known members, nulls, members without a setting, and a colour key, which
    // counts as unknown here. The version comes as the integer 4 although the setting is
    // fractional.
    const auto decoded = OLSoftwareSettings::fromJson(OLJsonValue(parseObject(R"({
        "countdownTimeZP": 30, "chartType": "PIE", "supportsClickers": false, "defaultCourse": "c-1",
        "highestUsedVersion": 4, "ignoreMacVersionUpdate": "", "countdownTime": null,
        "customQuestions": [{"name": "Q", "slideType": "WORDCLOUD"}],
        "x": 5, "nested": {"a": [1, 2.5, "t"]}, "dropped": null, "chartColor_0": "ff0000"
    })")));
    ASSERT_TRUE(decoded);
    // The single key is the countdown time set above.
    EXPECT_EQ(m_prefs->storedKeys().size(), 1) << "nothing is written until the reply is known good";
    // Applying twice must give the same result as applying once.
    decoded->applyDecodedValues();
    decoded->applyDecodedValues();

    EXPECT_EQ(m_settings->zephylCountdownTime(), 30);
    EXPECT_EQ(m_settings->chartType(), OLResultsChartType::pie);
    EXPECT_FALSE(m_settings->supportsClickers());
    EXPECT_EQ(m_settings->defaultCourse(), "c-1");
    EXPECT_EQ(m_prefs->storedValue(kHighestUsedVersionKey).toString(), "4.0");
    EXPECT_EQ(m_settings->countdownTime(), 90) << "a null member leaves the stored value";
    ASSERT_TRUE(m_settings->customQuestions());
    EXPECT_EQ(m_settings->customQuestions()->first()->slideType(), OLCustomQuestionSlideType::wordCloud);
    // The colour key in the document does not reach the colour settings, yet it is handed back
    // below like any other unknown member.
    EXPECT_EQ(m_settings->definedColors().first(), OLSoftwareSettings::defaultChartColors().first());
    EXPECT_FALSE(m_prefs->hasStoredValue(QStringLiteral("x")));

    // Unknown members live in the decoded object and not in the domain, so they have to be looked
    // for in that object's own document. Numbers and nesting come back unchanged, but an unknown
    // null is dropped.
    const OLJsonObject doc = documentOf(*decoded);
    EXPECT_EQ(*doc.value("x"), OLJsonValue(5));
    EXPECT_EQ(*doc.value("nested"), OLJsonValue(OLJsonObject{{"a", OLJsonArray{1, 2.5, "t"}}}));
    EXPECT_EQ(*doc.value("chartColor_0"), OLJsonValue("ff0000"));
    EXPECT_FALSE(doc.contains("dropped"));
    EXPECT_EQ(*doc.value(kZephylCountdownTimeKey), OLJsonValue(30));
    EXPECT_FALSE(documentOf(*m_settings).contains("x")) << "an object made before keeps its own unknown members";
}

TEST_F(SoftwareSettingsOnPreferences, DecodingVersionTextsAndValues)
{
    // Three outcomes: a number or numeric text is stored as text, other text is accepted but
    // stored as empty, and a boolean or an array makes decoding fail. An optional holding an empty
    // QString is therefore not the same as std::nullopt.
    const struct {
        const char *member;
        std::optional<QString> stored; // nothing: decoding fails
    } cases[] = {
        {R"("3.5")", QStringLiteral("3.5")}, {R"("x")", QString()},  {"4", QStringLiteral("4.0")},
        {"0.1", QStringLiteral("0.1")},      {"true", std::nullopt}, {"[1]", std::nullopt},
    };
    for (const auto &c : cases) {
        // The member text is pasted in as raw JSON, so it brings its own quotes when it stands for
        // a string.
        const auto decoded =
            OLSoftwareSettings::fromJson(OLJsonValue(parseObject(QByteArray(R"({"highestUsedVersion": )") + c.member + "}")));
        EXPECT_EQ(bool(decoded), bool(c.stored)) << c.member;
        // A failed decoding has nothing to apply, and the domain keeps the text of the row before.
        if (!decoded || !c.stored)
            continue;
        decoded->applyDecodedValues();
        EXPECT_EQ(m_prefs->storedValue(kHighestUsedVersionKey).toString(), *c.stored) << c.member;
    }
}

TEST_F(SoftwareSettingsOnPreferences, ADamagedDocumentFailsWholeAndChangesNothing)
{
    m_settings->setCountdownTime(90);
    // Apart from the array, each document starts with a valid 30 before the bad member, so a
    // partial write would show up at the end. Types are strict: "60", 60.5 and 1 for a boolean all
    // fail. "pie" fails too, although the same text in preferences just reads as the fallback.
    const char *documents[] = {
        R"([1, 2])",
        R"({"countdownTimeZP": 30, "chartColorType": "RAINBOW"})",
        R"({"countdownTimeZP": 30, "countdownTime": "60"})",
        R"({"countdownTimeZP": 30, "countdownTime": 60.5})",
        R"({"countdownTimeZP": 30, "supportsClickers": 1})",
        R"({"countdownTimeZP": 30, "chartType": "pie"})",
        R"({"countdownTimeZP": 30, "customQuestions": [{"pinned": "yes"}]})",
        R"({"countdownTimeZP": 30, "defaultCourse": 12})",
        R"({"countdownTimeZP": 30, "correctPointsZP": "1"})",
    };
    for (const char *text : documents) {
        const auto value = OLJsonReader::parse(QByteArray(text));
        // The text must be valid JSON, so that the rejection below comes from decoding and not
        // from parsing.
        ASSERT_TRUE(value) << text;
        EXPECT_FALSE(OLSoftwareSettings::fromJson(*value)) << text;
    }
    // 60 is still the registered default and 90 the value set at the start, so neither was
    // touched.
    EXPECT_EQ(m_settings->zephylCountdownTime(), 60);
    EXPECT_EQ(m_settings->countdownTime(), 90);
}

TEST(SoftwareSettingsSnapshots, MemoryStorageReadsOnlyItsGroup)
{
    // These objects come ready-made from the controller, so no fixture or preferences domain is
    // needed. Clickers read false in two of them although the full defaults say true, so code must
    // not assume that all groups agree.
    const auto controller = OLSettingsController::sharedInstance();
    const auto webAddIn = controller->defaultWebAddInSettings();
    EXPECT_EQ(webAddIn->countdownTime(), 60);
    EXPECT_FALSE(webAddIn->supportsClickers());
    EXPECT_EQ(webAddIn->definedColors().size(), 10);
    EXPECT_EQ(controller->defaultZephylSettings()->zephylDefaultAnswerChoices(), 4);
    EXPECT_EQ(controller->defaultZephylSettings()->zephylCorrectPoints(), 0.0);
    EXPECT_TRUE(controller->defaultAdminSettings()->autoUpdateCheck());
    EXPECT_FALSE(controller->defaultAdminSettings()->supportsClickers());
    // Both sets are smaller than the full 39 defaults. A default added to one of them has to be
    // counted here.
    EXPECT_EQ(OLSoftwareSettings::webAddInDefaults().size(), 29);
    EXPECT_EQ(OLSoftwareSettings::zephylDefaults().size(), 8);
}
