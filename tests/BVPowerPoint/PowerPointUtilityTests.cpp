/*
 * Exercises how PowerPoint is found and how its script gets installed. A version text maps to a
 * release, a wrapper reads one bundle's property list, a container gathers wrappers from the
 * probed and preferred paths, and the utility chooses among them. The last fixture drives the
 * utility's script copy together with its log lines and alerts. The tests build small bundles in a
 * folder of their own and steer the code through process-wide state such as configuration keys,
 * the main bundle and the shared logger, so that state has to be reset after each test.
 */
#include "BVAlert/Alerts/OLAlertHandler.h"
#include "BVAlert/Alerts/OLAlertWindow.h"
#include "BVAlert/Alerts/OLAlertWindowController.h"
#include "BVDataObjects/FileSystem/OLFileSystem.h"
#include "BVDataObjects/Logger/OLLogger.h"
#include "BVDataObjects/Utilities/OLGlobalPaths.h"
#include "BVPowerPoint/PowerPoint/OLPowerPointUtility.h"
#include "BVPowerPoint/PowerPoint/OLPowerPointVersion.h"
#include "BVPowerPoint/PowerPoint/OLPowerPointVersionWrapper.h"
#include "BVPowerPoint/PowerPoint/OLPowerPointVersionsContainer.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "platform/OLBundle.h"
#include "platform/OLConfiguration.h"
#include "platform/OLQueue.h"

#include "support/RecordingLogger.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <mutex>
#include <sys/stat.h>

namespace {

// A folder of this test alone inside the process's private root.
QString testFolder()
{
    // Null outside a running test, so this helper must be called from a test body or SetUp.
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    QString name = QStringLiteral("%1-%2").arg(QString::fromLatin1(info->test_suite_name()), QString::fromLatin1(info->name()));
    // Parameterized tests have a slash in their names, which would otherwise turn one folder into
    // nested ones.
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    QString path = testRoot() + QStringLiteral("/") + name;
    // Clears what an earlier run left, so each call starts from an empty folder.
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

// Creates the parent folders first and truncates an existing file. True means that the file opened
// and took every byte.
bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// An empty result stands for an empty file as well as one that cannot be opened, so compare it
// with contents that are not empty.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray infoPlist(const QString &version, const QString &identifier = QStringLiteral("com.microsoft.Powerpoint"))
{
    // The placeholders run in the opposite order to the parameters: %1 is the identifier and %2
    // the version.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                          "<key>CFBundleIdentifier</key><string>%1</string>"
                          "<key>CFBundleVersion</key><string>%2</string></dict></plist>\n")
        .arg(identifier, version)
        .toUtf8();
}

// A PowerPoint-shaped bundle at path with the given version text.
QString makeBundle(const QString &path, const QString &version)
{
    // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot be used in a
    // function that returns a string.
    EXPECT_TRUE(writeFile(path + QStringLiteral("/Contents/Info.plist"), infoPlist(version)));
    return path;
}

struct VersionCase {
    const char *text;
    OLPowerPointVersion expected;
};

} // namespace

// Majors 15, 16 and 99 all count as 2016, while 10 and 13 belong to no release. "01.0" and "+1.0"
// give unknown but "1.0" gives notFound, so the characters before the dot matter and not just
// their numeric value. "16" without a dot is not accepted either.
TEST(PowerPointVersion, versionTextsGiveTheirRelease)
{
    const VersionCase cases[] = {
        {"16.89", OLPowerPointVersion::powerPoint2016},
        {"15.41", OLPowerPointVersion::powerPoint2016},
        {"16.0", OLPowerPointVersion::powerPoint2016},
        {"99.1", OLPowerPointVersion::powerPoint2016},
        {"14.7.7", OLPowerPointVersion::powerPoint2011},
        {"12.3.6", OLPowerPointVersion::powerPoint2008},
        {"11.5.0", OLPowerPointVersion::powerPoint2004},
        {"01.0", OLPowerPointVersion::unknown},
        {"+1.0", OLPowerPointVersion::unknown},
        {"10.1", OLPowerPointVersion::notFound},
        {"13.0", OLPowerPointVersion::notFound},
        {"9.0", OLPowerPointVersion::notFound},
        {"1.0", OLPowerPointVersion::notFound},
        {"-1.0", OLPowerPointVersion::notFound},
        {"16", OLPowerPointVersion::notFound},
        {"1", OLPowerPointVersion::notFound},
        {"", OLPowerPointVersion::notFound},
        {"ab.c", OLPowerPointVersion::notFound},
        {"1a.0", OLPowerPointVersion::notFound},
        {" 16.0", OLPowerPointVersion::notFound},
        {"+-1", OLPowerPointVersion::notFound},
        {"\xd9\xa1\xd9\xa6.0", OLPowerPointVersion::notFound},
    };
    // One row holds bytes outside ASCII, so the text is decoded as UTF-8 explicitly.
    for (const auto &c : cases)
        EXPECT_EQ(versionFromString(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(PowerPointVersion, rawValuesRoundTripAndOthersFail)
{
    // Here -1 is a real raw value, that of notFound, and converts back to it; it does not signal a
    // failed conversion.
    const std::pair<OLPowerPointVersion, qint64> cases[] = {
        {OLPowerPointVersion::notFound, -1},       {OLPowerPointVersion::unknown, 1},
        {OLPowerPointVersion::powerPoint2004, 11}, {OLPowerPointVersion::powerPoint2008, 12},
        {OLPowerPointVersion::powerPoint2011, 14}, {OLPowerPointVersion::powerPoint2016, 15},
    };
    for (const auto &[version, raw] : cases) {
        EXPECT_EQ(toRawValue(version), raw);
        EXPECT_EQ(fromRawValue<OLPowerPointVersion>(raw), version);
    }
    // 16 fails although version "16.89" maps to powerPoint2016, because that release has the raw
    // value 15. Raw values are therefore not major version numbers in general.
    for (qint64 raw : {qint64(0), qint64(2), qint64(13), qint64(16), qint64(-2)})
        EXPECT_FALSE(fromRawValue<OLPowerPointVersion>(raw).has_value()) << raw;
}

TEST(PowerPointVersionWrapper, readsBundlesAndFallsBackOnEverythingElse)
{
    const QString root = testFolder();
    const QString good = makeBundle(root + QStringLiteral("/good.app"), QStringLiteral("16.89"));
    const QString plainFile = root + QStringLiteral("/plain");
    writeFile(plainFile, "not a bundle");
    const QString emptyApp = root + QStringLiteral("/empty.app");
    QDir().mkpath(emptyApp);
    // The version is an integer element here and not a string, and the wrapper is expected to
    // report no version for it.
    const QString numeric = root + QStringLiteral("/numeric.app");
    writeFile(numeric + QStringLiteral("/Contents/Info.plist"),
              "<plist><dict><key>CFBundleVersion</key><integer>16</integer></dict></plist>");
    // Cut off in the middle of the version element. The "16.1" seen before the end must not be
    // used.
    const QString broken = root + QStringLiteral("/broken.app");
    writeFile(broken + QStringLiteral("/Contents/Info.plist"), "<plist><dict><key>CFBundleVersion</key><string>16.1");
    // Deep nesting would overflow a recursive reader's stack.
    const QString deep = root + QStringLiteral("/deep.app");
    // The version comes before the nesting, so a reader that kept what it had read so far would
    // report 16.1. Each bracket is swapped for a tag, giving 50,000 nested arrays in about 750,000
    // bytes.
    writeFile(deep + QStringLiteral("/Contents/Info.plist"),
              "<plist><dict><key>CFBundleVersion</key><string>16.1</string><key>x</key>"
                  + QByteArray(50000, '[').replace("[", "<array>") + QByteArray(50000, ']').replace("]", "</array>")
                  + "</dict></plist>");
    // A FIFO in place of the property list must not block discovery.
    const QString fifo = root + QStringLiteral("/fifo.app");
    QDir().mkpath(fifo + QStringLiteral("/Contents"));
    // Opening a FIFO for reading normally waits for a writer, and none ever comes. The assertion
    // matters because without the FIFO this row would merely test a missing property list and
    // still pass.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo + QStringLiteral("/Contents/Info.plist")).constData(), 0600), 0);

    // Three outcomes are told apart. A readable bundle gives its own values. A plain file or a
    // missing path falls back to "11.5.0", hence powerPoint2004. A folder whose property list is
    // absent or unusable gives empty texts and notFound.
    struct Case {
        QString path;
        QString versionString;
        QString identifier;
        OLPowerPointVersion version;
    } const cases[] = {
        {good, QStringLiteral("16.89"), QStringLiteral("com.microsoft.Powerpoint"), OLPowerPointVersion::powerPoint2016},
        {plainFile, QStringLiteral("11.5.0"), {}, OLPowerPointVersion::powerPoint2004},
        {root + QStringLiteral("/missing.app"), QStringLiteral("11.5.0"), {}, OLPowerPointVersion::powerPoint2004},
        {emptyApp, {}, {}, OLPowerPointVersion::notFound},
        {numeric, {}, {}, OLPowerPointVersion::notFound},
        {broken, {}, {}, OLPowerPointVersion::notFound},
        {deep, {}, {}, OLPowerPointVersion::notFound},
        {fifo, {}, {}, OLPowerPointVersion::notFound},
    };
    for (const auto &c : cases) {
        const OLPowerPointVersionWrapper wrapper(c.path);
        EXPECT_EQ(wrapper.applicationPath(), c.path);
        EXPECT_EQ(wrapper.versionString(), c.versionString) << c.path.toStdString();
        EXPECT_EQ(wrapper.bundleIdentifier(), c.identifier) << c.path.toStdString();
        EXPECT_EQ(wrapper.version(), c.version) << c.path.toStdString();
        // Reading a path does not mark it as preferred, whatever was found there.
        EXPECT_FALSE(wrapper.preferredVersion());
    }
    // An empty path differs from a missing one: it gets no "11.5.0" fallback.
    const OLPowerPointVersionWrapper empty{QString()};
    EXPECT_EQ(empty.applicationPath(), QString());
    EXPECT_EQ(empty.versionString(), QString());
    EXPECT_EQ(empty.version(), OLPowerPointVersion::notFound);
}

TEST(PowerPointVersionWrapper, aPropertyListWithAnInternalDtdIsRefusedAtOnceAndAnAppleHeaderIsRead)
{
    const QString root = testFolder();
    const QByteArray header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const QByteArray apple = "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                             "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";
    // infoPlist starts with the same XML declaration as header, so cutting header.size() bytes
    // leaves the plist element and lets a DOCTYPE go in between. Change one text and the other
    // must follow.
    const QByteArray body = infoPlist(QStringLiteral("16.89")).mid(header.size());
    // 50,000 default attributes fit under the size bound; Qt's reader spends seconds on the
    // declarations alone, before its first element, and longer expanding them.
    QByteArray defaults = "<!DOCTYPE plist [<!ATTLIST plist";
    for (int i = 0; i < 50000; ++i)
        defaults += " a" + QByteArray::number(i) + " CDATA \"v\"";
    defaults += ">]>";
    // The attributes come to about 839,000 bytes against a bound of 1,048,576. An input over the
    // bound could be refused for its size and would then show nothing about the declarations.
    ASSERT_LT(header.size() + defaults.size() + body.size(), 1024 * 1024);

    // The body holds 16.89 in every row, so an empty expected version means that the whole list
    // was refused and not that the version was absent.
    struct Case {
        const char *name;
        QByteArray plist;
        QString version;
    } const cases[] = {
        {"apple", header + apple + body, QStringLiteral("16.89")},
        {"defaults", header + defaults + body, {}},
        // Qt's reader parses a declaration even after the root element.
        {"trailing", header + body + defaults, {}},
        {"entity", header + "<!DOCTYPE plist [<!ENTITY v \"16.89\">]>" + body, {}},
    };
    for (const auto &c : cases) {
        const QString bundle = root + QLatin1Char('/') + QLatin1String(c.name) + QStringLiteral(".app");
        ASSERT_TRUE(writeFile(bundle + QStringLiteral("/Contents/Info.plist"), c.plist));
        // The limit of one second covers both reads below, the wrapper's and the direct one.
        QElapsedTimer timer;
        timer.start();
        const OLPowerPointVersionWrapper wrapper(bundle);
        const QVariantMap read = OLBundle::readPropertyList(bundle + QStringLiteral("/Contents/Info.plist"));
        EXPECT_LT(timer.elapsed(), 1000) << c.name;
        EXPECT_EQ(wrapper.versionString(), c.version) << c.name;
        EXPECT_EQ(read.value(QStringLiteral("CFBundleVersion")).toString(), c.version) << c.name;
        // A null refusal means the list is accepted. "apple" has a version and must give null; the
        // other three have none and must give a reason.
        EXPECT_EQ(OLBundle::propertyListRefusal(c.plist) == nullptr, !c.version.isEmpty()) << c.name;
    }
}

// Discovery depends on two process-wide inputs, the preferred path in the system settings and the
// configured probe list. SetUp clears the first, each test sets what it needs, and TearDown resets
// both so that later tests do not see this test's folders.
class PowerPointDiscovery : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = testFolder();
        setPreferredPath({});
    }
    void TearDown() override
    {
        setPreferredPath({});
        OLConfiguration::unset(OLPowerPointVersionsContainer::kPowerPointBundlePathsKey);
    }
    static void setPreferredPath(const QString &path)
    {
        OLSettingsController::sharedInstance()->systemSettings()->setPreferredPowerPointPath(path);
    }
    // Replaces the default probe paths, which keeps a PowerPoint installed on the machine out of
    // the results.
    static void probe(const QStringList &paths)
    {
        OLConfiguration::set(OLPowerPointVersionsContainer::kPowerPointBundlePathsKey, paths);
    }
    QString bundle(const QString &folder, const QString &name, const QString &version) const
    {
        return makeBundle(m_root + QLatin1Char('/') + folder + QLatin1Char('/') + name, version);
    }
    QString m_root;
};

TEST_F(PowerPointDiscovery, choosesFirstExistingPowerPoint2016InProbeOrder)
{
    const QString old = bundle(QStringLiteral("a"), QStringLiteral("Microsoft PowerPoint.app"), QStringLiteral("14.7.7"));
    const QString named2011 =
        bundle(QStringLiteral("b"), QStringLiteral("Microsoft PowerPoint 2011.app"), QStringLiteral("16.1"));
    const QString lower = bundle(QStringLiteral("c"), QStringLiteral("microsoft powerpoint.app"), QStringLiteral("16.89"));
    const QString second = bundle(QStringLiteral("d"), QStringLiteral("Microsoft PowerPoint.app"), QStringLiteral("15.41"));
    probe({m_root + QStringLiteral("/gone/Microsoft PowerPoint.app"), old, named2011, lower, second});

    const OLPowerPointVersionsContainer container;
    // Five paths are probed and three are listed. The missing one drops out, and so does the
    // bundle named "2011" although its version is 16.1. The lower-case name is accepted, and the
    // probe order is kept.
    ASSERT_EQ(container.versions().size(), 3u);
    EXPECT_EQ(container.versions()[0]->applicationPath(), old);
    EXPECT_EQ(container.versions()[1]->applicationPath(), lower);
    EXPECT_EQ(container.versions()[2]->applicationPath(), second);

    const OLPowerPointUtility utility;
    EXPECT_TRUE(utility.isPowerPointInstalled());
    // The first entry listed is 14.7.7 and is passed over; the next one, 16.89, is the first 2016
    // release.
    EXPECT_EQ(utility.currentPowerPointPath(), lower);
    EXPECT_EQ(utility.currentPowerPointVersionString(), "16.89");
    EXPECT_EQ(utility.currentPowerPointVersion(), OLPowerPointVersion::powerPoint2016);
    EXPECT_EQ(toRawValue(utility.currentPowerPointVersion()), 15);

    // A chosen bundle that has gone by the time of the choice is passed over.
    QDir(lower).removeRecursively();
    // The container was built before the removal and still lists the deleted bundle, so existence
    // has to be checked at the time of this call. That leaves 15.41 as the choice.
    EXPECT_EQ(container.launchPowerPointVersion()->applicationPath(), second);
}

TEST_F(PowerPointDiscovery, olderReleasesAreChosenOnlyWhenPreferred)
{
    const QString old = bundle(QStringLiteral("a"), QStringLiteral("Microsoft PowerPoint.app"), QStringLiteral("14.7.7"));
    probe({old});
    {
        // With only 14.7.7 probed and no preference, the container has an entry but the utility
        // chooses nothing. It reports unknown, not notFound, with empty texts.
        const OLPowerPointUtility utility;
        EXPECT_FALSE(utility.isPowerPointInstalled());
        EXPECT_EQ(utility.currentPowerPointVersion(), OLPowerPointVersion::unknown);
        EXPECT_EQ(utility.currentPowerPointVersionString(), QString());
        EXPECT_EQ(utility.currentPowerPointPath(), QString());
    }
    // Listed once although the probe also names it.
    setPreferredPath(old);
    const OLPowerPointVersionsContainer container;
    ASSERT_EQ(container.versions().size(), 1u);
    EXPECT_TRUE(container.versions()[0]->preferredVersion());
    // Built after the preference was set, unlike the utility in the block above. The same 14.7.7
    // bundle is now chosen.
    const OLPowerPointUtility utility;
    EXPECT_EQ(utility.currentPowerPointVersion(), OLPowerPointVersion::powerPoint2011);
    EXPECT_EQ(utility.currentPowerPointPath(), old);
}

TEST_F(PowerPointDiscovery, preferredPathDecidesWhenSomethingIsThere)
{
    const QString current = bundle(QStringLiteral("a"), QStringLiteral("Microsoft PowerPoint.app"), QStringLiteral("16.89"));
    probe({current});
    const QString plainFile = m_root + QStringLiteral("/PowerPoint");
    writeFile(plainFile, "x");

    // Both rows keep a valid 16.89 bundle in the probe list, so the first shows the preference
    // beating it and the second shows the fallback to it.
    struct Case {
        QString preferred;
        QString chosenPath;
        QString versionString;
        OLPowerPointVersion version;
    } const cases[] = {
        // A path that is no bundle still wins, read as the oldest release.
        {plainFile, plainFile, QStringLiteral("11.5.0"), OLPowerPointVersion::powerPoint2004},
        // A path with nothing there is ignored.
        {m_root + QStringLiteral("/nothing.app"), current, QStringLiteral("16.89"), OLPowerPointVersion::powerPoint2016},
    };
    for (const auto &c : cases) {
        setPreferredPath(c.preferred);
        const OLPowerPointUtility utility;
        EXPECT_TRUE(utility.isPowerPointInstalled());
        EXPECT_EQ(utility.currentPowerPointPath(), c.chosenPath);
        EXPECT_EQ(utility.currentPowerPointVersionString(), c.versionString);
        EXPECT_EQ(utility.currentPowerPointVersion(), c.version);
    }
}

TEST_F(PowerPointDiscovery, probeListAcceptsTextFormAndDropsRelativeEntries)
{
    const QString current = bundle(QStringLiteral("a"), QStringLiteral("Microsoft PowerPoint.app"), QStringLiteral("16.89"));
    // The setting is given as one text here and not as a list. The relative name must go, since it
    // would depend on the working directory, and the absolute path must survive.
    OLConfiguration::set(OLPowerPointVersionsContainer::kPowerPointBundlePathsKey,
                         QStringLiteral("Microsoft PowerPoint.app::%1").arg(current));
    EXPECT_EQ(OLPowerPointVersionsContainer::powerPointBundlePaths(), QStringList{current});
    // With the key unset the built-in list applies: the system's Applications folder first, then
    // the one in the user's home.
    OLConfiguration::unset(OLPowerPointVersionsContainer::kPowerPointBundlePathsKey);
    const QStringList defaults = OLPowerPointVersionsContainer::powerPointBundlePaths();
    ASSERT_EQ(defaults.size(), 2);
    EXPECT_EQ(defaults[0], "/Applications/Microsoft PowerPoint.app");
    EXPECT_EQ(defaults[1], QDir::homePath() + QStringLiteral("/Applications/Microsoft PowerPoint.app"));
}

TEST_F(PowerPointDiscovery, sharedUtilityIsCreatedOnceAndReplaceable)
{
    const auto first = OLPowerPointUtility::sharedUtility();
    ASSERT_TRUE(first);
    EXPECT_EQ(OLPowerPointUtility::sharedUtility(), first);
    const auto replacement = std::make_shared<OLPowerPointUtility>();
    OLPowerPointUtility::setSharedUtility(replacement);
    EXPECT_EQ(OLPowerPointUtility::sharedUtility(), replacement);
    // The shared utility belongs to the whole process, so the first one is put back for the tests
    // that follow.
    OLPowerPointUtility::setSharedUtility(first);
}

namespace {

// The real file system, except that copies fail.
class FailingCopyFileSystem : public OLFileSystem {
public:
    // Only the copy is overridden. Making the folder still works for real, so a failure can be
    // pinned on the copy step.
    bool copyFile(const QString &, const QString &, bool) override { return false; }
};

} // namespace

// Gives the utility a fake application bundle holding "script v2" and a private Library folder to
// install into, and records its log lines and alerts. The previous main bundle and logger are
// saved before being replaced, because TearDown has to put them back.
class PowerPointScriptInstallation : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = testFolder();
        // Moves the script folder under the test's root, so the user's own Library is left alone.
        OLConfiguration::set(OLGlobalPaths::kPowerPointHomeKey, m_root + QStringLiteral("/Library"));
        // An empty probe list means that no PowerPoint is found, and the script must install
        // regardless.
        probe();
        m_previousBundle = OLBundle::main();
        m_bundleResource = m_root + QStringLiteral("/App.app/Contents/Resources/BrevanoWebAddIn_1.0.0.scpt");
        writeFile(m_root + QStringLiteral("/App.app/Contents/Info.plist"),
                  infoPlist(QStringLiteral("1.0.0"), QStringLiteral("com.osterlin.test")));
        writeFile(m_bundleResource, "script v2");
        // The property list and the script are written before this point, so the bundle is
        // complete when it is opened.
        OLBundle::setMain(OLBundle::fromPath(m_root + QStringLiteral("/App.app")));
        m_previousLogger = OLLogger::sharedLogger();
        OLLogger::setSharedLogger(m_logger);
        m_utility = std::make_shared<OLPowerPointUtility>();
        // Records each alert as "title|message" in place of opening a modal window, which would
        // wait for a click.
        m_utility->setAlertPresenter(
            [this](const QString &title, const QString &message) { m_alerts << title + QLatin1Char('|') + message; });
    }
    void TearDown() override
    {
        OLLogger::setSharedLogger(m_previousLogger);
        OLBundle::setMain(m_previousBundle);
        OLConfiguration::unset(OLGlobalPaths::kPowerPointHomeKey);
        OLConfiguration::unset(OLPowerPointVersionsContainer::kPowerPointBundlePathsKey);
    }
    void probe() { OLConfiguration::set(OLPowerPointVersionsContainer::kPowerPointBundlePathsKey, QStringList{}); }
    static QString installed() { return OLPowerPointUtility::powerPointAppleScriptPath(); }
    // A failed ASSERT in here leaves only this helper, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    static void setModified(const QString &path, const QDateTime &time)
    {
        // ReadWrite keeps the contents, where WriteOnly would truncate the script whose time is
        // being set.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    }
    // Hidden files are included so that a temporary file with a leading dot would be noticed too.
    QStringList folderEntries() const
    {
        return QDir(OLGlobalPaths::powerPoint2016AppleScriptDirectory()).entryList(QDir::Files | QDir::Hidden);
    }

    QString m_root;
    QString m_bundleResource;
    std::shared_ptr<OLBundle> m_previousBundle;
    std::shared_ptr<OLLoggerProtocol> m_previousLogger;
    std::shared_ptr<RecordingLogger> m_logger = std::make_shared<RecordingLogger>();
    std::shared_ptr<OLPowerPointUtility> m_utility;
    QStringList m_alerts;
};

TEST_F(PowerPointScriptInstallation, installsMissingScriptAtomically)
{
    EXPECT_EQ(installed(),
              m_root + QStringLiteral("/Library/Application Scripts/com.microsoft.Powerpoint/BrevanoWebAddIn_1.0.0.scpt"));
    EXPECT_FALSE(m_utility->isPowerPointAppleScriptInstalled());
    EXPECT_TRUE(m_utility->copyPowerPointAppleScript());
    EXPECT_TRUE(m_utility->isPowerPointAppleScriptInstalled());
    EXPECT_EQ(readFile(installed()), "script v2");
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("BrevanoWebAddIn_1.0.0.scpt")}); // no temporary left
    // The installed copy must carry the bundle script's modification time and not the time of the
    // copy.
    EXPECT_EQ(QFileInfo(installed()).lastModified(), QFileInfo(m_bundleResource).lastModified());
    EXPECT_TRUE(m_alerts.isEmpty());
    EXPECT_TRUE(m_logger->lines().isEmpty());
}

TEST_F(PowerPointScriptInstallation, replacesAnyScriptThatDiffersAndLeavesTheSameOneAlone)
{
    // An hour back, so that a row 60 seconds newer is still in the past and a copy stamped with
    // the current time would stand out.
    const QDateTime bundleTime = QDateTime::currentDateTimeUtc().addSecs(-3600);
    ASSERT_NO_FATAL_FAILURE(setModified(m_bundleResource, bundleTime));
    struct Case {
        const char *name;
        QByteArray installedContents;
        qint64 installedAgeSeconds; // relative to the bundle's script
        bool replaced;
    } const cases[] = {
        {"older", "script v1", -60, true},
        {"same age", "script v1", 0, true},
        // A later version's script, left behind after a downgrade, speaks to another add-in.
        {"newer", "script v3", 60, true},
        {"same contents", "script v2", 60, false},
    };
    for (const auto &c : cases) {
        // Each row overwrites what the previous one installed, so the rows do not depend on each
        // other's result.
        ASSERT_TRUE(writeFile(installed(), c.installedContents));
        const QDateTime installedTime = bundleTime.addSecs(c.installedAgeSeconds);
        ASSERT_NO_FATAL_FAILURE(setModified(installed(), installedTime));
        // True means that the right script is in place, whether or not anything had to be copied.
        EXPECT_TRUE(m_utility->copyPowerPointAppleScript()) << c.name;
        EXPECT_EQ(readFile(installed()), "script v2") << c.name;
        // The time shows whether a copy took place. "same contents" must keep its own time, 60
        // seconds after the bundle's, while "newer" must drop back to the bundle's. For "same age"
        // both times are equal, so there the contents alone show the replacement.
        EXPECT_EQ(QFileInfo(installed()).lastModified(), c.replaced ? bundleTime : installedTime) << c.name;
        EXPECT_EQ(folderEntries().size(), 1) << c.name;
    }
    EXPECT_TRUE(m_alerts.isEmpty());
    // A present script counts as installed whatever PowerPoint was chosen.
    EXPECT_FALSE(m_utility->isPowerPointInstalled());
    EXPECT_TRUE(m_utility->isPowerPointAppleScriptInstalled());
}

TEST_F(PowerPointScriptInstallation, failuresAreLoggedAndShown)
{
    // Each arrange step breaks one stage of the installation: making the folder, finding the
    // script in the bundle, or copying it. The message tells which stage failed.
    struct Case {
        const char *name;
        std::function<void()> arrange;
        QString message;
    } const cases[] = {
        {"folder cannot be made",
         [this] {
             // A plain file stands where a parent folder is needed, so no directory can be made
             // beneath it.
             writeFile(m_root + QStringLiteral("/blocker"), "file");
             OLConfiguration::set(OLGlobalPaths::kPowerPointHomeKey, m_root + QStringLiteral("/blocker/Library"));
         },
         QStringLiteral("There was an error creating the PowerPoint script directory")},
        {"script missing from the bundle", [this] { QFile::remove(m_bundleResource); },
         QStringLiteral("There was an error finding the PowerPoint script")},
        {"copy fails", [this] { m_utility->setFileSystem(std::make_shared<FailingCopyFileSystem>()); },
         QStringLiteral("There was an error copying the PowerPoint script")},
    };
    for (const auto &c : cases) {
        m_alerts.clear();
        c.arrange();
        EXPECT_FALSE(m_utility->copyPowerPointAppleScript()) << c.name;
        // The title is empty, so the recorded text starts with the bar. Comparing whole lists also
        // proves that exactly one alert was shown.
        EXPECT_EQ(m_alerts, QStringList{QLatin1Char('|') + c.message}) << c.name;
        // Stops here on an empty log, because last() below needs at least one entry.
        ASSERT_FALSE(m_logger->lines().isEmpty()) << c.name;
        // The logger is not cleared between cases, so the newest line is the one to compare.
        EXPECT_EQ(m_logger->leveledTexts().last(), QStringLiteral("error OLPowerPointUtility: ") + c.message);
        // Must run before the restore below, because in the first case installed() still points
        // under the blocker file.
        EXPECT_FALSE(QFileInfo::exists(installed())) << c.name;
        // Restore the set-up for the next case.
        OLConfiguration::set(OLGlobalPaths::kPowerPointHomeKey, m_root + QStringLiteral("/Library"));
        // All three settings are restored after each case, whichever one it broke.
        writeFile(m_bundleResource, "script v2");
        m_utility->setFileSystem(OLFileSystem::sharedFileSystem());
    }
    // The folder made before the failed copy stays and holds no temporary file.
    EXPECT_TRUE(folderEntries().isEmpty());
}

TEST_F(PowerPointScriptInstallation, workerThreadWaitsForTheModalAlertOnTheMainThread)
{
    // With the script gone from the bundle the copy must fail, which is what raises the alert.
    QFile::remove(m_bundleResource);
    // Removes the recording presenter, so the utility shows its real modal alert.
    m_utility->setAlertPresenter({});
    // Shared with the worker, which may outlive a failed wait.
    const auto outcome = std::make_shared<std::atomic<int>>(-1);
    QString shownMessage;
    // Starts at -2, which the worker's outcome never holds: that is -1 while running, then 0 or 1.
    // If no alert were closed, the last check would therefore fail.
    int outcomeWhileShown = -2;
    // The alert runs a modal loop inside the main queue's task, so it is closed from a
    // timer firing in that loop.
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        // The timer may fire before the alert exists or is visible; it then returns and tries
        // again 5 ms later.
        const auto alert = OLAlertHandler::currentController();
        if (!alert || !alert->window() || !alert->window()->isVisible())
            return;
        // Stopped before the click, so a later tick cannot act on an alert that is closing.
        closer.stop();
        shownMessage = alert->messageLabel()->text();
        // Read before the click, while the alert is still open. Read afterwards, it could already
        // hold the worker's result.
        outcomeWhileShown = outcome->load();
        alert->button1()->click();
    });
    closer.start();
    // The worker gets its own shared pointer by value. Capturing the fixture instead would leave
    // it dangling if the wait below failed and the test ended first.
    const auto utility = m_utility;
    OLQueue::global()->async([utility, outcome] { *outcome = utility->copyPowerPointAppleScript() ? 1 : 0; });

    // This wait has to keep the main thread's events running, since both the alert and the closing
    // timer depend on them.
    ASSERT_TRUE(waitFor([&] { return outcome->load() != -1; }, 10000));
    EXPECT_EQ(outcome->load(), 0);
    EXPECT_EQ(shownMessage, "There was an error finding the PowerPoint script");
    EXPECT_EQ(outcomeWhileShown, -1); // the worker stayed blocked while the alert was open
}
