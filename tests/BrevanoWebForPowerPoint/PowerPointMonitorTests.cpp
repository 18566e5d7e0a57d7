// Activations of the driven PowerPoint become "OLNotificationPowerPointDidBecomeActive";
// other applications and other copies of PowerPoint stay silent. The activations come
// from other processes through the workspace, as on the desktop.
#include "Extensions/OLRunningApplicationExtensions.h"
#include "PowerPointSetup/OLPowerPointMonitor.h"
#include "PowerPointSetup/OLPowerPointProxy.h"
#include "PowerPointStandinSupport.h"
#include "WorkspaceApp.h"

#include "BVPowerPoint/PowerPoint/OLPowerPointUtility.h"
#include "platform/OLNotificationCenter.h"
#include "platform/OLWorkspace.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <atomic>

namespace {
// The spelling matters to the letter: the cases below expect the lower-cased form of this
// identifier to be refused.
const QString kPowerPointId = QStringLiteral("com.microsoft.Powerpoint");

// Two bundle folders share one name under different parents, and the first is registered as the
// chosen installation. A test then posts activations, directly or from helper processes, and reads
// how many of them came out as the PowerPoint notification in posted.
class PowerPointMonitorFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetPowerPointLink(); // a launched proxy's monitor would count activations too
        powerPointPath = testRoot() + QStringLiteral("/Applications/Microsoft PowerPoint.app");
        otherCopyPath = testRoot() + QStringLiteral("/Old/Microsoft PowerPoint.app");
        // Bare folders are enough here, because choose() supplies the bundle identifier itself and
        // the tests on these paths launch nothing from them.
        QDir().mkpath(powerPointPath);
        QDir().mkpath(otherCopyPath);
        choose(powerPointPath, kPowerPointId);
        counter = OLObserverGuard(OLNotificationCenter::defaultCenter().addObserver(
            kNotificationPowerPointDidBecomeActive, [this](const OLNotification &) { ++posted; }));
    }
    // The utility is shared by the whole test program, so a version left in it would still count
    // as chosen in the next test.
    void TearDown() override { OLPowerPointUtility::sharedUtility()->setCompatiblePowerPointVersion(nullptr); }

    // Replaces the chosen installation. An empty identifier is allowed and gives an installation
    // that no application may match.
    static void choose(const QString &path, const QString &bundleIdentifier)
    {
        auto version = std::make_shared<OLPowerPointVersionWrapper>(path);
        version->setBundleIdentifier(bundleIdentifier);
        OLPowerPointUtility::sharedUtility()->setCompatiblePowerPointVersion(version);
    }
    // The first and last fields are fixed, so two results differ only in identifier and URL, the
    // two things the match has to look at.
    static OLRunningApplication application(const QString &bundleIdentifier, const QUrl &url)
    {
        return {4242, bundleIdentifier, url, QStringLiteral("Microsoft PowerPoint")};
    }
    // The URL form with a closing slash, for example ".../Applications/Microsoft PowerPoint.app/".
    static QUrl folderUrl(const QString &path) { return QUrl::fromLocalFile(path + QLatin1Char('/')); }
    // Goes straight to the workspace's own center and is delivered before the call returns, so
    // callers read posted without waiting.
    static void activateInProcess(const OLRunningApplication &app)
    {
        OLWorkspace::notificationCenter().post(OLWorkspace::kDidActivateApplicationNotification, {},
                                               {{OLWorkspace::kApplicationKey, QVariant::fromValue(app)}});
    }

    QString powerPointPath;
    QString otherCopyPath;
    // Atomic because the observer may be called on a different thread from the one that reads it.
    // It is declared before counter, so it is destroyed after the guard whose callback writes to
    // it.
    std::atomic<int> posted{0};
    OLObserverGuard counter;
};
} // namespace

TEST_F(PowerPointMonitorFixture, OnlyTheChosenInstallationAtItsOwnPathIsPowerPoint)
{
    const QString link = testRoot() + QStringLiteral("/PowerPoint link.app");
    // The link leads to the chosen folder itself, so the refusal further down shows that paths are
    // compared as written and links are not followed.
    ASSERT_TRUE(QFile::link(powerPointPath, link));
    QString upperCased = powerPointPath;
    // Only the bundle's name changes, to "MICROSOFT POWERPOINT.app"; the folders above it keep
    // their case.
    upperCased.replace(QStringLiteral("Microsoft PowerPoint"), QStringLiteral("MICROSOFT POWERPOINT"));
    struct Case {
        const char *what;
        OLRunningApplication app;
        bool compatible;
    };
    // The first two rows must match and the others each spoil one thing, the path or the
    // identifier, so a failure points to the comparison at fault.
    const Case cases[] = {
        {"bundle URL with a trailing slash", application(kPowerPointId, folderUrl(powerPointPath)), true},
        {"bundle URL without one", application(kPowerPointId, QUrl::fromLocalFile(powerPointPath)), true},
        {"another copy", application(kPowerPointId, folderUrl(otherCopyPath)), false},
        {"path in other letter case", application(kPowerPointId, folderUrl(upperCased)), false},
        {"through a symbolic link", application(kPowerPointId, folderUrl(link)), false},
        {"another application", application(QStringLiteral("org.example.Keynote"), folderUrl(powerPointPath)), false},
        {"identifier in other case", application(kPowerPointId.toLower(), folderUrl(powerPointPath)), false},
        {"no identifier", application(QString(), folderUrl(powerPointPath)), false},
        {"no bundle URL", application(kPowerPointId, QUrl()), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OLRunningApplicationExtensions::isCompatibleVersionOfPowerPoint(c.app), c.compatible) << c.what;

    // The same value as the first row, which matched. The two refusals that follow can therefore
    // come only from the change of installation.
    const OLRunningApplication right = application(kPowerPointId, folderUrl(powerPointPath));
    // Same path but no identifier: a matching path alone must not be enough.
    choose(powerPointPath, QString());
    EXPECT_FALSE(OLRunningApplicationExtensions::isCompatibleVersionOfPowerPoint(right)) << "installation without id";
    OLPowerPointUtility::sharedUtility()->setCompatiblePowerPointVersion(nullptr);
    EXPECT_FALSE(OLRunningApplicationExtensions::isCompatibleVersionOfPowerPoint(right)) << "no installation";
}

TEST_F(PowerPointMonitorFixture, EachActivationOfPowerPointPostsOnceAndNothingElseDoes)
{
    // Held by pointer so that it can be destroyed in the middle of the test while the fixture's
    // counter keeps listening.
    auto monitor = std::make_unique<OLPowerPointMonitor>();
    const OLRunningApplication right = application(kPowerPointId, folderUrl(powerPointPath));
    activateInProcess(right);
    activateInProcess(right);
    EXPECT_EQ(posted, 2);

    // Right path with the wrong identifier, then right identifier with the wrong path: each half
    // of the match is tried alone.
    activateInProcess(application(QStringLiteral("org.example.Browser"), folderUrl(powerPointPath)));
    activateInProcess(application(kPowerPointId, folderUrl(otherCopyPath)));
    // A notification without an application, and below it one whose application key holds a
    // string, must be passed over without a post.
    OLWorkspace::notificationCenter().post(OLWorkspace::kDidActivateApplicationNotification);
    OLWorkspace::notificationCenter().post(OLWorkspace::kDidActivateApplicationNotification, {},
                                           {{OLWorkspace::kApplicationKey, QStringLiteral("PowerPoint")}});
    EXPECT_EQ(posted, 2);

    // A monitor that has gone stops observing.
    monitor.reset();
    activateInProcess(right);
    EXPECT_EQ(posted, 2);
}

TEST_F(PowerPointMonitorFixture, ActivationsFromOtherProcessesReachTheMonitor)
{
    OLPowerPointMonitor monitor;
    // Checked before any helper starts, because without a listener the later waits would merely
    // time out and hide the cause.
    ASSERT_TRUE(OLWorkspace::isListeningForActivations());

    WorkspaceApp powerPoint(kPowerPointId, folderUrl(powerPointPath), QStringLiteral("Microsoft PowerPoint"));
    WorkspaceApp otherCopy(kPowerPointId, folderUrl(otherCopyPath), QStringLiteral("Microsoft PowerPoint"));
    WorkspaceApp otherApp(QStringLiteral("org.example.Browser"), folderUrl(testRoot() + "/Browser.app"),
                          QStringLiteral("Browser"));
    ASSERT_TRUE(powerPoint.isReady()) << powerPoint.errors().toStdString();
    ASSERT_TRUE(otherCopy.isReady()) << otherCopy.errors().toStdString();
    ASSERT_TRUE(otherApp.isReady()) << otherApp.errors().toStdString();

    // The proxy's "is PowerPoint already running" question reads the same workspace.
    EXPECT_EQ(OLWorkspace::runningApplications().size(), 3);
    EXPECT_TRUE(OLRunningApplicationExtensions::isCompatiblePowerPointRunning());

    // The two that must stay silent go first. Had either been counted, the total would pass 2 by
    // the final check.
    EXPECT_EQ(otherApp.activate(), 1);
    EXPECT_EQ(otherCopy.activate(), 1);
    EXPECT_EQ(powerPoint.activate(), 1);
    EXPECT_TRUE(waitFor([&] { return posted == 1; }));
    EXPECT_EQ(powerPoint.activate(), 1);
    EXPECT_TRUE(waitFor([&] { return posted == 2; }));
    EXPECT_EQ(otherApp.activate(), 1);
    // Silence cannot be waited for, so a stray activation gets 100 ms to arrive before the count
    // is read.
    spinFor(100);
    EXPECT_EQ(posted, 2);

    powerPoint.quit();
    // The other copy is still running with the same identifier, so the answer has to depend on the
    // path too.
    EXPECT_FALSE(OLRunningApplicationExtensions::isCompatiblePowerPointRunning());
    EXPECT_EQ(OLWorkspace::runningApplications().size(), 2);
}

TEST_F(PowerPointMonitorFixture, ThePowerPointStandInRunsAndComesToTheFrontThroughTheWorkspace)
{
    const QString bundle = testRoot() + QStringLiteral("/Stand-in/Microsoft PowerPoint.app");
    const QString otherCopy = testRoot() + QStringLiteral("/Stand-in copy/Microsoft PowerPoint.app");
    ASSERT_TRUE(makePowerPointBundle(bundle));
    ASSERT_TRUE(makePowerPointBundle(otherCopy));
    usePowerPointBundle(bundle); // discovery chooses it, with the identifier from its Info.plist
    OLPowerPointMonitor monitor;
    EXPECT_FALSE(OLRunningApplicationExtensions::isCompatiblePowerPointRunning());

    auto powerPoint = startPowerPoint(bundle);
    auto copy = startPowerPoint(otherCopy);
    ASSERT_TRUE(powerPoint->isRunning()) << powerPoint->output().toStdString();
    ASSERT_TRUE(copy->isRunning()) << copy->output().toStdString();
    // The processes register themselves in their own time, so the list is polled until both are in
    // it.
    ASSERT_TRUE(waitFor([] { return OLWorkspace::runningApplications().size() == 2; }));
    EXPECT_TRUE(OLRunningApplicationExtensions::isCompatiblePowerPointRunning());

    // The presenter clicks PowerPoint, then the copy at the other path.
    ASSERT_TRUE(StandinControl(*powerPoint).send("POST", QStringLiteral("activate")).ok());
    EXPECT_TRUE(waitFor([&] { return posted == 1; }));
    ASSERT_TRUE(StandinControl(*copy).send("POST", QStringLiteral("activate")).ok());
    // The copy reports the same kind of activation, so it gets time to be counted wrongly before
    // the total is compared.
    spinFor(100);
    EXPECT_EQ(posted, 1);

    // The application brings PowerPoint to the front with its script.
    EXPECT_TRUE(OLPowerPointProxy::sharedProxy()->activatePowerPoint());
    EXPECT_TRUE(waitFor([&] { return posted == 2; }));

    powerPoint->stop();
    // The process leaves the workspace list some time after it is stopped, hence a wait and not a
    // single check.
    EXPECT_TRUE(waitFor([] { return !OLRunningApplicationExtensions::isCompatiblePowerPointRunning(); }));
}
