// The real program, started from its bundle against the hosted stand-in.
#include "WebAppTestSupport.h"

#include "MainWindow/OLPaths.h"

#include "BVSettings/Settings/OLSettingsController.h"
#include "BVDataObjects/Utilities/OLGlobalPaths.h"
#include "platform/OLBundle.h"
#include "platform/OLPreferences.h"
#include "support/ProgramDriver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <csignal>

#ifdef BW_PROGRAM

namespace {

// Plants a leftover for the program to clean up. The ASSERT returns from this helper alone, so a
// file that can't be opened marks the test as failed while the calling test carries on.
void putFile(const QString &folder, const QString &name)
{
    // QFile does not create missing parent folders, so on a fresh profile the open below would
    // fail without this.
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("left over");
}

// Hidden files count too, so a leftover dot file is noticed. A folder that doesn't exist also
// gives an empty list, so an empty result alone does not prove the folder is there.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

// Adds nothing to the hosted fixture; it gives these tests a suite name of their own.
class WebProgramOnStandin : public HostedWebFixture {};

} // namespace

TEST_F(WebProgramOnStandin, StartsOnTheSharedDomainCleansImageFoldersAndDropsOldHandOver)
{
    const auto system = OLSettingsController::sharedInstance()->systemSettings();
    // The remembered cookies are stored only where this holds. Elsewhere the test still runs, but
    // its two later checks that the hand-over is gone have nothing stored by this test to detect.
    const bool cookiesWork = storedCookiesWork();
    if (cookiesWork)
        system->setDashboardRememberedUserData(QList<QNetworkCookie>{signInCookie()});
    // Both files must be in place before the program starts, since the first emptiness checks are
    // about cleaning done at startup.
    putFile(OLPaths::zephylChartDirectory(), QStringLiteral("old-chart.png"));
    putFile(OLPaths::zephylHotspotImageDirectory(), QStringLiteral("old-image.png"));

    ProgramDriver program(QStringLiteral(BW_PROGRAM));
    ASSERT_TRUE(program.start()) << program.diagnostics();
    // Nothing saved to sign in with: the automatic sign-in is not attempted and the
    // dashboard shows its built-in page, signed out, in the saved region.
    ASSERT_TRUE(waitForDashboard(program, QStringLiteral("page built-in")))
        << program.output().toStdString() << program.errors().toStdString();
    EXPECT_TRUE(dashboardLine(program).contains(QStringLiteral("signed out"))) << dashboardLine(program).toStdString();
    EXPECT_TRUE(dashboardLine(program).contains(QStringLiteral("region North America"))) << dashboardLine(program).toStdString();
    EXPECT_TRUE(dashboardLine(program).contains(QStringLiteral("PowerPoint not found")));
    // The page begins loading as the engine starts, before the window shows: it is shown,
    // once.
    EXPECT_TRUE(waitFor([&] { return program.output().contains(QStringLiteral("Page shown: built-in")); }, 15000))
        << program.output().toStdString();

    // Checked while the program is still running, so it is the start that emptied the folders and
    // not the quit.
    EXPECT_TRUE(entries(OLPaths::zephylChartDirectory()).isEmpty());
    EXPECT_TRUE(entries(OLPaths::zephylHotspotImageDirectory()).isEmpty());
    // The hand-over is checked twice: through the typed setting, and by its raw key, which would
    // also reveal a stored value that the setting cannot read back.
    EXPECT_FALSE(system->dashboardRememberedUserData().has_value());
    EXPECT_FALSE(OLPreferences::shared()->hasStoredValue(QStringLiteral("dashboardRememberedUserData")));
    const QString log = QDir(OLPaths::appApplicationSupportDirectory()).filePath(QStringLiteral("BVWeb.log"));
    // Each poll builds a new QFileInfo, because one object may keep a cached size. A log that
    // doesn't exist yet has size 0, so the wait covers both its creation and its first write.
    EXPECT_TRUE(waitFor([&] { return QFileInfo(log).size() > 0; }, 10000)) << log.toStdString();
    // Both applications' settings are in the shared file; the web application's own
    // domain stays unused.
    EXPECT_TRUE(QFileInfo::exists(OLPreferences::shared()->filePath()));

    // Counted after the waits above, so a second showing during that time is caught as well: two
    // such lines give 2 and fail.
    EXPECT_EQ(program.output().count(QStringLiteral("Page shown:")), 1) << program.output().toStdString();

    // Left over by a quit: empty image folders, and the run's analytics uploaded.
    putFile(OLPaths::zephylChartDirectory(), QStringLiteral("run-chart.png"));
    // The chart file was added after the startup cleaning had been checked, so only the quit can
    // account for its removal.
    ASSERT_TRUE(program.terminate());
    // Comes before the exit code because QProcess gives a meaningful code only after a normal
    // exit.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.diagnostics();
    // Quitting should empty the folders, not delete them. The emptiness checks below would also
    // pass for a missing folder, so existence is tested separately.
    EXPECT_TRUE(QFileInfo(OLPaths::zephylChartDirectory()).isDir());
    EXPECT_TRUE(QFileInfo(OLPaths::zephylHotspotImageDirectory()).isDir());
    EXPECT_TRUE(entries(OLPaths::zephylChartDirectory()).isEmpty());
    EXPECT_TRUE(entries(OLPaths::zephylHotspotImageDirectory()).isEmpty());
    EXPECT_FALSE(control("GET", QStringLiteral("analytics")).value("posts").toArray().isEmpty());
}

// A crash report names the release it comes from: the bundle's version.
TEST_F(WebProgramOnStandin, ACrashReportCarriesTheApplicationsVersion)
{
    // A closed loopback port: the report is only written, never sent anywhere.
    OLPreferences::shared()->setValue(QStringLiteral("Configuration/webCrashReportDsn"),
                                      QStringLiteral("http://key@127.0.0.1:9/7"));
    ProgramDriver program(QStringLiteral(BW_PROGRAM));
    ASSERT_TRUE(program.start()) << program.diagnostics();
    // The signal is sent only once the dashboard is up, so the crash happens in a fully started
    // program.
    ASSERT_TRUE(waitForDashboard(program, QStringLiteral("page built-in"))) << program.diagnostics();
    ::kill(pid_t(program.processId()), SIGABRT);
    // The report folder is read only after the process has ended, when nothing more can be written
    // to it.
    ASSERT_TRUE(program.waitForExit(30000)) << program.diagnostics();
    const QString folder = QDir(OLGlobalPaths::userApplicationSupportDirectory()).filePath(QStringLiteral("Osterlin/Brevano web/Crash Reports"));
    const QStringList reports = QDir(folder).entryList({QStringLiteral("*.json")}, QDir::Files);
    // Has to stop the test on a mismatch, because taking the first entry of an empty list below is
    // invalid.
    ASSERT_EQ(reports.size(), 1) << folder.toStdString();
    QFile file(QDir(folder).filePath(reports.first()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Unparsable JSON becomes an empty object here; the release then reads as an empty string and
    // the signal as 0, so the comparisons below fail.
    const QJsonObject event = QJsonDocument::fromJson(file.readAll()).object();
    const QString version =
        OLBundle::fromPath(QStringLiteral(BW_BUNDLE))->infoValue(QStringLiteral("CFBundleVersion")).toString();
    // Without this, a bundle lacking a version and a report lacking a release would compare equal
    // as two empty strings.
    EXPECT_FALSE(version.isEmpty());
    EXPECT_EQ(event.value(QStringLiteral("release")).toString(), version);
    EXPECT_EQ(event.value(QStringLiteral("signal")).toInt(), SIGABRT);
}

TEST_F(WebProgramOnStandin, SignsInAutomaticallyWithRememberedCookies)
{
    // Unlike the first test, this one depends entirely on stored cookies, so it is skipped where
    // they cannot be kept.
    if (!storedCookiesWork())
        GTEST_SKIP() << "no hardware address to encrypt stored cookies";
    const auto settings = OLSettingsController::sharedInstance();
    // Both the remember-me choice and the cookies are saved before the start, so that the program
    // finds them when it launches.
    settings->softwareSettings()->setRememberMe(true);
    settings->systemSettings()->setRememberedUserData(QList<QNetworkCookie>{signInCookie()});

    ProgramDriver program(QStringLiteral(BW_PROGRAM));
    ASSERT_TRUE(program.start()) << program.diagnostics();
    ASSERT_TRUE(waitForDashboard(program, QStringLiteral("signed in as Ada Lovelace"))) << program.output().toStdString();
    EXPECT_TRUE(dashboardLine(program).contains(QStringLiteral("button \"Sign Out\""))) << dashboardLine(program).toStdString();
    EXPECT_TRUE(dashboardLine(program).contains(QStringLiteral("no session running")));
    // The stand-in's content network has no hosted page: the built-in one stands in.
    EXPECT_TRUE(waitForDashboard(program, QStringLiteral("page built-in"), 15000)) << dashboardLine(program).toStdString();
    // Shows that the hosted page was really requested, so the built-in page is a fallback and not
    // the first choice.
    EXPECT_FALSE(requests(QStringLiteral("storage"), QStringLiteral("cdn/*")).isEmpty());
    ASSERT_TRUE(program.terminate());
    EXPECT_EQ(program.exitCode(), 0) << program.diagnostics();
}

#endif

#ifdef BW_PROGRAM
TEST_F(WebProgramOnStandin, FirstRunWithoutASavedRegionStaysSignedOutWithoutARegion)
{
    // Clears the region before launch, giving the program the state of a first run.
    OLSettingsController::sharedInstance()->systemSettings()->setSelectedRegion(nullptr);
    ProgramDriver program(QStringLiteral(BW_PROGRAM));
    ASSERT_TRUE(program.start()) << program.diagnostics();
    ASSERT_TRUE(waitForDashboard(program, QStringLiteral("page built-in"))) << program.output().toStdString();
    // Matching both parts as one string ties them to the same dashboard line.
    EXPECT_TRUE(dashboardLine(program).contains(QStringLiteral("region none; signed out")))
        << dashboardLine(program).toStdString();
    // Nothing was tried with the account server.
    EXPECT_TRUE(requests(QStringLiteral("api"), QStringLiteral("account-api/users")).isEmpty());
    // The run must not have chosen and saved a region on its own.
    EXPECT_FALSE(OLSettingsController::sharedInstance()->systemSettings()->selectedRegion());
    ASSERT_TRUE(program.terminate());
    EXPECT_EQ(program.exitCode(), 0) << program.diagnostics();
}
#endif

#ifdef BW_PROGRAM

// The program's own windows, read and clicked from the test through the driver plugin.
TEST_F(WebProgramOnStandin, SettingsOpenFromTheDashboardsButton)
{
    ProgramDriver program(QStringLiteral(BW_PROGRAM));
    ASSERT_TRUE(program.start()) << program.diagnostics();
    // Waits for the widget itself instead of the printed dashboard line, because the following
    // steps read and click widgets.
    ASSERT_TRUE(program.waitFor(byName(QStringLiteral("dashboard")))) << program.diagnostics();
    EXPECT_EQ(program.widget(byName(QStringLiteral("signInButton"))).value("text").toString(), QStringLiteral("Sign In"));
    EXPECT_TRUE(program.render(byName(QStringLiteral("mainWindow")), QStringLiteral("Program-Dashboard")))
        << program.diagnostics();

    ASSERT_TRUE(program.click(byName(QStringLiteral("settingsButton")))) << program.diagnostics();
    ASSERT_TRUE(program.waitFor(byWindow(QStringLiteral("settingsWindow")))) << program.diagnostics();
    // Title and modality come from one reading of the window, so both describe the same moment.
    const QJsonObject settings = program.widget(byWindow(QStringLiteral("settingsWindow")));
    EXPECT_EQ(settings.value("title").toString(), QStringLiteral("Settings"));
    EXPECT_TRUE(settings.value("modal").toBool());
    // The modal settings window is still open here, so this also covers quitting with a dialog up:
    // the exit code must still be 0.
    ASSERT_TRUE(program.terminate());
    EXPECT_EQ(program.exitCode(), 0) << program.diagnostics();
}
#endif
