/*
 * Checks the preferences-backed setting storage, the in-memory one and the base settings object.
 * The fixture gives each preferences test a domain of its own and wraps a storage around it, so a
 * test can write through the storage and look at the domain beneath, or plant a raw value in the
 * domain and read it through the storage. Observers on the domain act as write counters, which is
 * how skipped writes are told from repeated ones. The memory storage and base object tests use no
 * domain and stand outside the fixture.
 */
#include "SettingsTestSupport.h"

#include "BVSettings/Settings/SettingStorageObjects/OLBaseSettingObject.h"
#include "BVSettings/Settings/SettingStorageObjects/OLMemorySettingStorage.h"
#include "BVSettings/Settings/SettingStorageObjects/OLSettingStorage.h"
#include "BVDataObjects/Utilities/OLJsonWriter.h"
#include "platform/OLPreferences.h"

#include <gtest/gtest.h>

#include <QSettings>

#include <atomic>

namespace {

class PreferencesStorage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // testDomain names the domain after the running test and clears its stored values, so
        // every test starts with nothing stored.
        m_prefs = testDomain();
        m_storage = std::make_shared<OLSettingStorage>(m_prefs);
    }
    // Counts the writes the storage makes to key from now on.
    std::shared_ptr<std::atomic<int>> countWrites(const QString &key)
    {
        // The caller and the observer share ownership of the counter, so a notification that
        // arrives after the caller has dropped its copy still finds it alive.
        auto count = std::make_shared<std::atomic<int>>(0);
        m_tokens.push_back(m_prefs->addObserver(key, [count](const QString &) { ++*count; }));
        return count;
    }
    // The counters are unregistered here so that none of them goes on observing the domain after
    // its test.
    void TearDown() override
    {
        for (const auto &token : m_tokens)
            m_prefs->removeObserver(token);
    }

    std::shared_ptr<OLPreferences> m_prefs;
    std::shared_ptr<OLSettingStorage> m_storage;
    std::vector<std::shared_ptr<void>> m_tokens;
};

} // namespace

TEST_F(PreferencesStorage, MissingValuesReadEmptyAndRegisteredDefaultsFillIn)
{
    EXPECT_FALSE(m_storage->boolForKey("b"));
    EXPECT_EQ(m_storage->integerForKey("i"), 0);
    EXPECT_EQ(m_storage->doubleForKey("d"), 0.0);
    EXPECT_EQ(m_storage->floatForKey("f"), 0.0f);
    EXPECT_TRUE(m_storage->stringForKey("s").isEmpty());
    EXPECT_FALSE(m_storage->dataForKey("x"));
    EXPECT_FALSE(m_storage->objectForKey("x"));

    // Registrations merge key by key: i ends as 61 and x is added, while b, d and s keep their
    // values from the first call. The memory storage differs, replacing everything it holds.
    m_storage->registerDefaults({{"b", true}, {"i", qint64(60)}, {"d", 0.5}, {"s", QStringLiteral("PERCENT")}});
    m_storage->registerDefaults({{"i", qint64(61)}, {"x", QByteArray("bytes")}}); // adds and replaces
    EXPECT_TRUE(m_storage->boolForKey("b"));
    EXPECT_EQ(m_storage->integerForKey("i"), 61);
    EXPECT_EQ(m_storage->doubleForKey("d"), 0.5);
    EXPECT_EQ(m_storage->stringForKey("s"), "PERCENT");
    EXPECT_EQ(m_storage->dataForKey("x"), QByteArray("bytes"));
    EXPECT_FALSE(m_prefs->hasStoredValue("b")) << "defaults are never written";
}

TEST_F(PreferencesStorage, TypedValuesRoundTripAlsoThroughTheFile)
{
    m_storage->setBool(true, "b");
    m_storage->setInteger(-15000, "i");
    m_storage->setDouble(2.75, "d");
    m_storage->setFloat(1.5f, "f");
    // The text mixes a non-ASCII letter with @ and brackets, characters that have a meaning of
    // their own in INI files, so a faulty escape would show up here.
    m_storage->setString(QStringLiteral("héllo @ [x]"), "s");
    // The length is passed because the first byte is zero; without it QByteArray would stop there
    // and hold nothing.
    m_storage->setData(QByteArray("\x00\x01\xff", 3), "x");

    // Another process sees only the file; read it with a fresh reader.
    QSettings file(m_prefs->filePath(), QSettings::IniFormat);
    // The comparison is made on text because an INI file keeps no number type. No sync is called
    // in between, so the write must already be visible to a second reader.
    EXPECT_EQ(file.value("i").toString(), "-15000");

    const struct {
        const char *key;
        std::function<bool(const OLSettingStorage &)> check;
    } cases[] = {
        {"b", [](const OLSettingStorage &s) { return s.boolForKey("b"); }},
        {"i", [](const OLSettingStorage &s) { return s.integerForKey("i") == -15000; }},
        {"d", [](const OLSettingStorage &s) { return s.doubleForKey("d") == 2.75; }},
        {"f", [](const OLSettingStorage &s) { return s.floatForKey("f") == 1.5f; }},
        {"s", [](const OLSettingStorage &s) { return s.stringForKey("s") == QStringLiteral("héllo @ [x]"); }},
        {"x", [](const OLSettingStorage &s) { return s.dataForKey("x") == QByteArray("\x00\x01\xff", 3); }},
    };
    for (const auto &c : cases)
        EXPECT_TRUE(c.check(*m_storage)) << c.key;
}

TEST_F(PreferencesStorage, WritesEqualToWhatReadsBackAreSkipped)
{
    m_storage->registerDefaults(
        {{"supportsClickers", true}, {"countdownTime", qint64(60)}, {"format", QStringLiteral("PERCENT")}});
    // The counter starts after the defaults are registered. Setting true matches the default, so
    // nothing is written; the first false differs and is written, and the second matches what is
    // now stored, which leaves the count at 1.
    auto boolWrites = countWrites("supportsClickers");
    m_storage->setBool(true, "supportsClickers");
    EXPECT_EQ(*boolWrites, 0);
    EXPECT_FALSE(m_prefs->hasStoredValue("supportsClickers")) << "a value equal to its default is never stored";
    m_storage->setBool(false, "supportsClickers");
    m_storage->setBool(false, "supportsClickers");
    EXPECT_EQ(*boolWrites, 1);
    EXPECT_FALSE(m_storage->boolForKey("supportsClickers"));
    // Removing the stored false uncovers the registered true again.
    m_storage->removeObject("supportsClickers");
    EXPECT_TRUE(m_storage->boolForKey("supportsClickers"));

    auto intWrites = countWrites("countdownTime");
    // 60 equals the default and is skipped, the first 30 is written and the second 30 is skipped,
    // hence one write.
    m_storage->setInteger(60, "countdownTime");
    m_storage->setInteger(30, "countdownTime");
    m_storage->setInteger(30, "countdownTime");
    EXPECT_EQ(*intWrites, 1);

    auto textWrites = countWrites("format");
    m_storage->setString("PERCENT", "format");
    EXPECT_EQ(*textWrites, 0);
    auto emptyWrites = countWrites("empty");
    m_storage->setString(QString(), "empty"); // nothing there: the empty text is stored
    m_storage->setString(QString(), "empty");
    EXPECT_EQ(*emptyWrites, 1);
    EXPECT_TRUE(m_prefs->hasStoredValue("empty"));

    auto dataWrites = countWrites("data");
    m_storage->setData("same", "data");
    m_storage->setData("same", "data");
    EXPECT_EQ(*dataWrites, 2) << "bytes are always written";
}

TEST_F(PreferencesStorage, StoredValuesOfTheWrongTypeReadAsEmptyNotAsTheDefault)
{
    m_storage->registerDefaults({{"count", qint64(60)},
                                 {"flag", true},
                                 {"points", 1.5},
                                 {"blob", QByteArray("d")},
                                 {"text", QStringLiteral("default text")}});
    // The values are planted in the domain directly, because the storage's typed setters could not
    // put text under a number or switch key.
    m_prefs->setValue("count", QStringLiteral("sixty"));
    m_prefs->setValue("flag", QStringLiteral("maybe"));
    m_prefs->setValue("points", QStringLiteral("x1"));
    m_prefs->setValue("blob", QStringLiteral("text"));
    m_prefs->setValue("text", QByteArray("bytes"));
    EXPECT_EQ(m_storage->integerForKey("count"), 0);
    EXPECT_FALSE(m_storage->boolForKey("flag"));
    EXPECT_EQ(m_storage->doubleForKey("points"), 0.0);
    EXPECT_EQ(m_storage->floatForKey("points"), 0.0f);
    EXPECT_EQ(m_storage->dataForKey("blob"), std::nullopt);
    EXPECT_EQ(m_storage->stringForKey("text"), QString());
    // An object read gives what is stored, whatever its type.
    EXPECT_EQ(m_storage->objectForKey("count"), std::optional<QVariant>(QStringLiteral("sixty")));
    EXPECT_TRUE(m_prefs->hasStoredValue("count")) << "reading never removes what is stored";

    // A write compares with what reads back: the default's value is written over it.
    m_storage->setBool(true, "flag");
    EXPECT_TRUE(m_storage->boolForKey("flag"));
    // The stored "sixty" reads as 0, so 60 counts as a change and is written although it equals
    // the default. Comparing with the default instead would skip the write and leave the key
    // reading 0.
    m_storage->setInteger(60, "count");
    EXPECT_EQ(m_storage->integerForKey("count"), 60);
    // Removed, the registered default reads again.
    m_storage->removeObject("points");
    EXPECT_EQ(m_storage->doubleForKey("points"), 1.5);
}

TEST_F(PreferencesStorage, GroupMovesToTheSuiteAndNeverBack)
{
    // The suffix gives a second domain apart from the one the storage starts on, so the move can
    // be seen.
    const QString suite = testDomainName(QStringLiteral(".suite"));
    m_storage->setSettingsGroup(suite);
    EXPECT_EQ(m_storage->userDefaults()->domain(), suite);
    // An empty group is remembered as the group name but leaves the storage on the domain it
    // already uses.
    m_storage->setSettingsGroup(QString());
    EXPECT_EQ(m_storage->userDefaults()->domain(), suite);
    EXPECT_EQ(m_storage->settingsGroup(), QString());
    // A name that is no plain identifier would name a file elsewhere: the storage stays.
    for (const char *bad : {"../evil", "a/b", ".hidden", "x..y", "-lead", "a b", "caf\xe9", "line\n"}) {
        // fromLatin1 turns the \xe9 byte into a real accented letter, so that case tests a
        // non-ASCII name and not broken UTF-8.
        m_storage->setSettingsGroup(QString::fromLatin1(bad));
        EXPECT_EQ(m_storage->userDefaults()->domain(), suite) << bad;
    }
}

TEST(MemoryStorage, TypedReadsTakeOnlyTheExactType)
{
    OLMemorySettingStorage storage;
    storage.setInteger(60, "n");
    EXPECT_EQ(storage.integerForKey("n"), 60);
    // No conversion takes place between types, not even a lossless one: the integer 60 reads as
    // 0.0 here, and the double 2.5 below reads as 0 through floatForKey.
    EXPECT_EQ(storage.doubleForKey("n"), 0.0);
    EXPECT_FALSE(storage.boolForKey("n"));
    EXPECT_EQ(storage.stringForKey("n"), QString());
    storage.setBool(true, "b");
    EXPECT_EQ(storage.integerForKey("b"), 0);
    storage.setDouble(2.5, "d");
    EXPECT_EQ(storage.floatForKey("d"), 0.0f);
    storage.setFloat(2.5f, "f");
    EXPECT_EQ(storage.doubleForKey("f"), 0.0);
    EXPECT_EQ(storage.floatForKey("f"), 2.5f);
    storage.setString("t", "s");
    EXPECT_FALSE(storage.dataForKey("s"));
    // An untyped read ignores the type and finds the text that dataForKey has just refused.
    EXPECT_TRUE(storage.objectForKey("s"));

    // Registration replaces the whole dictionary.
    storage.registerDefaults({{"other", true}});
    // b was set to true earlier, so false shows that set values and defaults share one dictionary,
    // and that registering defaults late wipes what was set before.
    EXPECT_FALSE(storage.boolForKey("b"));
    EXPECT_TRUE(storage.boolForKey("other"));
    // With no separate layer of defaults, removing a key takes its registered default away as
    // well.
    storage.removeObject("other");
    EXPECT_FALSE(storage.objectForKey("other"));
}

TEST(BaseSettingObject, EncodesAsAnEmptyObject)
{
    OLBaseSettingObject object(std::make_shared<OLMemorySettingStorage>());
    const auto json = object.toJson();
    ASSERT_TRUE(json);
    EXPECT_EQ(OLJsonWriter::writeString(*json), QStringLiteral("{}"));
    EXPECT_TRUE(object.defaults().isEmpty());
    // An unknown member does not stop decoding, but the top level has to be an object, so an array
    // is refused.
    EXPECT_TRUE(OLBaseSettingObject::fromJson(OLJsonValue(OLJsonObject{{"x", 1}})));
    EXPECT_FALSE(OLBaseSettingObject::fromJson(OLJsonValue(OLJsonArray{})));
}
