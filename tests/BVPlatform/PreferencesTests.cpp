/*
 * Covers stored preferences, layered configuration and the reading of application bundles against
 * real files. The tests change those files from outside, with QSettings, chmod or plain writes,
 * and check that the classes take up what is there. Each preferences test has a domain, and so a
 * file, of its own, which keeps stored values and file modes apart.
 */
#include "platform/OLBundle.h"
#include "platform/OLConfiguration.h"
#include "platform/OLPreferences.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>

#include <atomic>
#include <sys/stat.h>

TEST(Preferences, StoresTypedValuesWithDefaultsAndAPrivateFile)
{
    auto prefs = OLPreferences::forDomain(QStringLiteral("com.osterlin.test-typed"));
    // Asking twice for a domain gives the same object while it is held, so its users share
    // defaults and observers.
    EXPECT_EQ(prefs, OLPreferences::forDomain(QStringLiteral("com.osterlin.test-typed")));
    prefs->registerDefaults({{QStringLiteral("flag"), true}, {QStringLiteral("count"), 5}});
    EXPECT_TRUE(prefs->boolValue(QStringLiteral("flag")));
    EXPECT_EQ(prefs->integerValue(QStringLiteral("count")), 5);
    // A registered default answers reads but does not count as stored.
    EXPECT_FALSE(prefs->hasStoredValue(QStringLiteral("flag")));

    prefs->setValue(QStringLiteral("flag"), false);
    prefs->setValue(QStringLiteral("count"), 12);
    prefs->setValue(QStringLiteral("name"), QStringLiteral("Ann"));
    EXPECT_FALSE(prefs->boolValue(QStringLiteral("flag")));
    // An INI file holds text, so a number read back from it plainly would be a string; the value
    // has to keep its type.
    EXPECT_EQ(prefs->value(QStringLiteral("count")).typeId(), QMetaType::Int);

    // Another writer's values are read back typed.
    {
        QSettings other(prefs->filePath(), QSettings::IniFormat);
        other.setValue(QStringLiteral("count"), 99);
        other.sync();
    }
    // No event loop runs between the outside write and this read, so the new value cannot depend
    // on a file notification being delivered first.
    EXPECT_EQ(prefs->value(QStringLiteral("count")).toInt(), 99);

    prefs->remove(QStringLiteral("flag"));
    EXPECT_TRUE(prefs->boolValue(QStringLiteral("flag"))); // back to the default

    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(prefs->filePath()).constData(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: 0600 is read and write for the
    // owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(prefs->filePath().endsWith(QStringLiteral("/com.osterlin.test-typed.ini")));
}

TEST(Preferences, AnExistingFileReadableByOthersIsMadePrivateAtTheFirstWrite)
{
    const QString domain = QStringLiteral("com.osterlin.test-widened");
    // The file is put in place before the preferences open it, so its path is built here by hand;
    // the comparison with filePath below makes sure that both mean the same file.
    const QString dir = qEnvironmentVariable("XDG_CONFIG_HOME");
    ASSERT_FALSE(dir.isEmpty());
    const QString path = dir + QStringLiteral("/") + domain + QStringLiteral(".ini");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[General]\nkept=left by an older version\n");
    }
    // Set explicitly, because the mode of a new file depends on the umask of the process.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);

    auto prefs = OLPreferences::forDomain(domain);
    ASSERT_EQ(prefs->filePath(), path);
    EXPECT_EQ(prefs->stringValue(QStringLiteral("kept")), QStringLiteral("left by an older version"));
    prefs->setValue(QStringLiteral("written"), 1);

    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The wider mask also takes in the setuid, setgid and sticky bits. The old value must survive
    // the change of mode.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(prefs->stringValue(QStringLiteral("kept")), QStringLiteral("left by an older version"));

    // Widened again between two writes: a removal narrows it too.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0666), 0);
    prefs->remove(QStringLiteral("written"));
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(Preferences, ObserversSeeOwnWritesAndOtherProcessesWrites)
{
    auto prefs = OLPreferences::forDomain(QStringLiteral("com.osterlin.test-observe"));
    std::atomic<int> calls{0};
    auto token = prefs->addObserver(QStringLiteral("watched"), [&](const QString &) { ++calls; });
    prefs->setValue(QStringLiteral("watched"), 1);
    // Own writes are reported before setValue returns, so the count is checked without waiting.
    EXPECT_EQ(calls.load(), 1);
    prefs->setValue(QStringLiteral("other"), 1);
    EXPECT_EQ(calls.load(), 1);

    // Keeps the outside write apart in time from the own writes just made.
    spinFor(100);
    {
        QSettings outside(prefs->filePath(), QSettings::IniFormat);
        // The destructor of QSettings writes the value to the file at the end of this block.
        outside.setValue(QStringLiteral("watched"), 2);
    }
    // At least two, not exactly two: one outside write may be reported more than once.
    EXPECT_TRUE(waitFor([&] { return calls.load() >= 2; }, 5000));
    EXPECT_EQ(prefs->integerValue(QStringLiteral("watched")), 2);
    prefs->removeObserver(token);
}

TEST(Configuration, InProcessValueThenSharedFileThenBuiltIn)
{
    const QString key = QStringLiteral("testConfigKey");
    EXPECT_EQ(OLConfiguration::string(key, QStringLiteral("built-in")), QStringLiteral("built-in"));
    // Each step adds a layer that hides the one below. The file layer lives in the shared
    // preferences under the Configuration group, here as Configuration/testConfigKey.
    OLPreferences::shared()->setValue(QStringLiteral("Configuration/") + key, QStringLiteral("from-file"));
    EXPECT_EQ(OLConfiguration::string(key, QStringLiteral("built-in")), QStringLiteral("from-file"));
    OLConfiguration::set(key, QStringLiteral("in-process"));
    EXPECT_EQ(OLConfiguration::string(key, QStringLiteral("built-in")), QStringLiteral("in-process"));
    OLConfiguration::unset(key);
    // No fallback is given, so the answer can only come from the file: unset took away the value
    // in the process and nothing else.
    EXPECT_EQ(OLConfiguration::string(key), QStringLiteral("from-file"));
}

TEST(Bundle, ReadsInfoAndFindsResources)
{
    const QString root = testRoot() + QStringLiteral("/Test.app");
    QDir().mkpath(root + QStringLiteral("/Contents/Resources/de.lproj"));
    QDir().mkpath(root + QStringLiteral("/Contents/MacOS"));
    QFile plist(root + QStringLiteral("/Contents/Info.plist"));
    ASSERT_TRUE(plist.open(QIODevice::WriteOnly));
    // One value each of string, boolean and integer type, so that the conversions below are all
    // covered.
    plist.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>CFBundleVersion</key><string>2.3.4</string>
<key>CFBundleIdentifier</key><string>com.osterlin.Test</string>
<key>LSUIElement</key><true/>
<key>Count</key><integer>3</integer>
</dict></plist>)");
    plist.close();
    // An empty file will do, since the resource is looked up by its name and not read.
    QFile res(root + QStringLiteral("/Contents/Resources/WordCloudStopWords"));
    ASSERT_TRUE(res.open(QIODevice::WriteOnly));
    res.close();

    auto bundle = OLBundle::fromPath(root);
    EXPECT_EQ(bundle->infoValue(QStringLiteral("CFBundleVersion")).toString(), QStringLiteral("2.3.4"));
    EXPECT_EQ(bundle->bundleIdentifier(), QStringLiteral("com.osterlin.Test"));
    EXPECT_EQ(bundle->infoValue(QStringLiteral("LSUIElement")).toBool(), true);
    EXPECT_EQ(bundle->infoValue(QStringLiteral("Count")).toInt(), 3);
    EXPECT_EQ(bundle->pathForResource(QStringLiteral("WordCloudStopWords"), {}),
              root + QStringLiteral("/Contents/Resources/WordCloudStopWords"));
    EXPECT_EQ(bundle->pathForResource(QStringLiteral("Missing"), QStringLiteral("json")), QString());
    EXPECT_FALSE(bundle->preferredLocalizations().isEmpty());

    // A broken Info.plist gives no values, not a crash.
    ASSERT_TRUE(plist.open(QIODevice::WriteOnly));
    // The text breaks off inside a tag, as after an interrupted write.
    plist.write("<plist><dict><key>CFBundleVersion</key><str");
    plist.close();
    EXPECT_NO_FATAL_FAILURE(OLBundle::fromPath(root)->infoValue(QStringLiteral("CFBundleVersion")));

    // Nesting far deeper than any real file: the values beside it still read.
    ASSERT_TRUE(plist.open(QIODevice::WriteOnly));
    // 200000 levels would exhaust the stack of a reader that calls itself once for each level. The
    // version stands after the nest, so the reader has to get past all of it and carry on.
    plist.write("<plist><dict><key>Deep</key>" + QByteArray("<array>").repeated(200000) + QByteArray("</array>").repeated(200000)
                + "<key>CFBundleVersion</key><string>9</string></dict></plist>");
    plist.close();
    // 9 in place of the earlier 2.3.4 also shows that fromPath reads the file again for a path it
    // has seen before.
    EXPECT_EQ(OLBundle::fromPath(root)->infoValue(QStringLiteral("CFBundleVersion")).toString(), QStringLiteral("9"));
}
