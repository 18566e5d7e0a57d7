// The real "Brevano web" program against the hosted stand-in, driven through its own
// windows: sign-in from the dashboard and the hand-over to the add-in application
// started from the bundle, the launcher's second press and the quit on the child's end
// (refused while Zephyl mode is open), the missing-resource and no-region alerts, the
// signed-in links, the marketing page and the PowerPoint-not-found notice.
#include "WebAppTestSupport.h"

#include "MainWindow/OLPaths.h"

#include "BVDataObjects/Utilities/OLGlobalPaths.h"
#include "BVDataObjects/Utilities/OLModuleConstants.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVWebService/WebServices/Regions/OLServerURLs.h"
#include "platform/OLBundle.h"
#include "platform/OLPreferences.h"
#include "support/ProgramDriver.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QUrl>
#include <QUrlQuery>

#include <csignal>
#include <functional>

#ifdef BW_PROGRAM

namespace {

const QString kAddInBundle = QStringLiteral("Brevano web for PowerPoint.app");
const QString kLaunchFailureMessage =
    QStringLiteral("Brevano was unable to launch. Please verify your internet connection and relaunch the application. "
                   "If problem persists, please contact support.");

QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A copy of a bundle folder without the entries named in `leaveOut` (relative paths).
bool copyBundle(const QString &from, const QString &to, const QStringList &leaveOut)
{
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString relative = QDir(from).relativeFilePath(source);
        bool skipped = false;
        for (const QString &left : leaveOut)
            skipped = skipped || relative == left || relative.startsWith(left + QLatin1Char('/'));
        if (skipped)
            continue;
        const QString target = QDir(to).filePath(relative);
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(target))
                return false;
            continue;
        }
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFile::copy(source, target) || !QFile::setPermissions(target, it.fileInfo().permissions()))
            return false;
    }
    return true;
}

class ProgramDashboard : public HostedWebFixture {
protected:
    void SetUp() override
    {
        HostedWebFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const auto software = OLSettingsController::sharedInstance()->softwareSettings();
        software->setRememberMe(false);
        software->setAutoUpdateCheck(false);
        OLSettingsController::sharedInstance()->systemSettings()->setRememberedUserData(std::nullopt);
        reportPath = QDir(testRoot()).filePath(QStringLiteral("child-report.txt"));
        QFile::remove(reportPath);
        logPath = QDir(OLPaths::appApplicationSupportDirectory()).filePath(QStringLiteral("BVWeb.log"));
    }
    void TearDown() override
    {
        // A child left by a failed test goes with it (only while that process is still
        // the add-in stand-in: its number may have been given to another since).
        for (const QString &line : report()) {
            if (!line.startsWith(QLatin1String("started ")))
                continue;
            const QString pid = line.mid(8).trimmed();
            if (readFile(QStringLiteral("/proc/%1/cmdline").arg(pid)).contains(QStringLiteral("Brevano web for PowerPoint")))
                ::kill(pid_t(pid.toLongLong()), SIGKILL);
        }
        HostedWebFixture::TearDown();
    }

    // The program of the test bundle whose add-in is the stand-in (or of another bundle
    // folder), its add-in child reporting into reportPath.
    std::unique_ptr<ProgramDriver> program(const QString &bundle = QStringLiteral(BW_STANDIN_BUNDLE))
    {
        auto driver = std::make_unique<ProgramDriver>(QDir(bundle).filePath(QStringLiteral("Contents/MacOS/Brevano web")));
        driver->environment().insert(QStringLiteral("BWA_STANDIN_REPORT"), reportPath);
        driver->environment().remove(QStringLiteral("BWA_STANDIN_EXIT_CODE"));
        return driver;
    }

    // Starts the program and waits until its start-up is through (the dashboard's
    // page has its outcome).
    static void startUp(ProgramDriver &driver, const QString &page = QStringLiteral("page built-in"))
    {
        ASSERT_TRUE(driver.start(60000)) << driver.diagnostics();
        ASSERT_TRUE(driver.waitFor(byName(QStringLiteral("dashboard")), 60000)) << driver.diagnostics();
        ASSERT_TRUE(waitForDashboard(driver, page)) << driver.diagnostics();
    }
    static QString buttonText(ProgramDriver &driver, const QString &name)
    {
        return driver.widget(byName(name)).value("text").toString();
    }
    static bool minimized(ProgramDriver &driver)
    {
        return driver
            .request(QJsonObject{{"op", "property"}, {"target", byName(QStringLiteral("mainWindow"))}, {"name", "minimized"}})
            .value("value")
            .toBool();
    }
    // The alert window's message (the texts that are not the title or a button).
    static QStringList alertTexts(ProgramDriver &driver) { return driver.texts(QStringLiteral("AlertWindow")); }

    // Sign In on the dashboard: the stand-in's page submits itself, and the presenter
    // declines to be remembered. Renders the windows on the way when asked.
    static void signInFromTheDashboard(ProgramDriver &bw, bool render = false)
    {
        ASSERT_TRUE(bw.click(byName(QStringLiteral("signInButton")))) << bw.diagnostics();
        ASSERT_TRUE(bw.waitFor(byWindow(QStringLiteral("signInWindow")), 60000)) << bw.diagnostics();
        if (render && !bw.render(byWindow(QStringLiteral("signInWindow")), QStringLiteral("Program-SignInWindow")))
            std::fprintf(stderr, "note: the sign-in window was gone before its render: %s\n", qPrintable(bw.lastError()));
        const QJsonObject no{{"window", "AlertWindow"}, {"text", "No"}};
        ASSERT_TRUE(bw.waitFor(no, 60000)) << bw.diagnostics();
        EXPECT_TRUE(
            bw.texts(QStringLiteral("AlertWindow")).contains(QStringLiteral("Allow Brevano to remember my login credentials")))
            << bw.texts(QStringLiteral("AlertWindow")).join(" | ").toStdString();
        if (render) {
            EXPECT_TRUE(bw.render(byWindow(QStringLiteral("AlertWindow")), QStringLiteral("Program-RememberMePrompt")))
                << bw.diagnostics();
        }
        ASSERT_TRUE(bw.click(no)) << bw.diagnostics();
        ASSERT_TRUE(waitFor([&] { return buttonText(bw, QStringLiteral("signInButton")) == QStringLiteral("Sign Out"); }, 60000))
            << bw.diagnostics();
    }

    QStringList report() const { return addInReport(reportPath); }
    bool waitForReport(const QString &line, int timeoutMs = 60000)
    {
        return waitFor([&] { return report().contains(line); }, timeoutMs);
    }
    int startedChildren() const { return startedAddIns(reportPath); }
    qint64 childPid() const
    {
        for (const QString &line : report())
            if (line.startsWith(QLatin1String("started ")))
                return line.mid(8).toLongLong();
        return 0;
    }
    // Lines of the program's log that end with `text` (after "[level] [component] ").
    int logLines(const QString &text) const
    {
        int n = 0;
        for (const QString &line : readFile(logPath).split(QLatin1Char('\n')))
            n += line.endsWith(text) ? 1 : 0;
        return n;
    }
    bool handOverStored() const { return OLPreferences::shared()->hasStoredValue(QStringLiteral("dashboardRememberedUserData")); }

    QString reportPath;
    QString logPath;
};

} // namespace

TEST_F(ProgramDashboard, SignInWithoutRememberMeHandsTheCookiesToTheLaunchedAddInWhichSignsInWithThem)
{
    installPowerPoint();
    const auto driver = program();
    ProgramDriver &bw = *driver;
    startUp(bw);
    EXPECT_TRUE(dashboardLine(bw).contains(QStringLiteral("PowerPoint ready"))) << dashboardLine(bw).toStdString();
    EXPECT_TRUE(bw.widget(byName(QStringLiteral("startPowerPointButton"))).value("enabled").toBool());
    EXPECT_TRUE(bw.find(byName(QStringLiteral("powerPointDisabledButton"))).isEmpty());

    // Sign In shows the sign-in window; the stand-in's page submits itself, and the
    // presenter declines to be remembered.
    signInFromTheDashboard(bw, true);
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(bw.waitForGone(byWindow(QStringLiteral("signInWindow")), 30000));
    EXPECT_EQ(buttonText(bw, QStringLiteral("userButton")), QStringLiteral("Ada Lovelace"));
    EXPECT_TRUE(waitForDashboard(bw, QStringLiteral("signed in as Ada Lovelace"))) << dashboardLine(bw).toStdString();
    EXPECT_FALSE(OLSettingsController::sharedInstance()->softwareSettings()->rememberMe());
    EXPECT_FALSE(OLSettingsController::sharedInstance()->systemSettings()->rememberedUserData().has_value());
    // The cookies are kept for the add-in application, never in the preferences.
    EXPECT_FALSE(handOverStored());
    EXPECT_TRUE(bw.render(byName(QStringLiteral("mainWindow")), QStringLiteral("Program-Dashboard-SignedIn")))
        << bw.diagnostics();
    QStringList sessions;
    for (const QJsonValue signIn : control("GET", QStringLiteral("signIns")).value("signIns").toArray())
        sessions << signIn.toObject().value("value").toString();
    ASSERT_EQ(sessions.size(), 1);
    control("DELETE", QStringLiteral("requests"));
    EXPECT_FALSE(minimized(bw));

    // Start: the add-in application from the bundle's Resources, which takes the
    // hand-over and signs in against the stand-in with the dashboard's sign-in.
    ASSERT_TRUE(bw.click(byName(QStringLiteral("startPowerPointButton")))) << bw.diagnostics();
    ASSERT_TRUE(waitForReport(QStringLiteral("auto-signed-in Ada Lovelace")))
        << report().join('\n').toStdString() << bw.diagnostics();
    EXPECT_TRUE(waitForReport(QStringLiteral("stored-handover absent")));
    bool handedOver = false;
    for (const QString &line : report())
        handedOver = handedOver || (line.startsWith(QLatin1String("handover ")) && line != QLatin1String("handover none"));
    EXPECT_TRUE(handedOver) << report().join('\n').toStdString();
    // The child's requests carry the dashboard's session, and nothing new was signed in.
    bool childUsedTheSession = false;
    for (const QJsonValue entry : requests(QStringLiteral("api")))
        for (const QJsonValue header : entry.toObject().value("headers").toArray())
            childUsedTheSession =
                childUsedTheSession
                || (header.toArray().at(0).toString().compare(QLatin1String("Cookie"), Qt::CaseInsensitive) == 0
                    && header.toArray().at(1).toString().contains(QStringLiteral("osterlin_session=") + sessions[0]));
    EXPECT_TRUE(childUsedTheSession);
    EXPECT_TRUE(requests(QStringLiteral("account"), QStringLiteral("authenticate/login")).isEmpty());
    EXPECT_FALSE(handOverStored());
    const QString shared = readFile(OLPreferences::shared()->filePath());
    EXPECT_FALSE(shared.contains(QStringLiteral("dashboardRememberedUserData"))) << shared.toStdString();
    EXPECT_FALSE(shared.contains(sessions[0]));

    // The web application steps back while the add-in application leads.
    EXPECT_TRUE(waitFor([&] { return minimized(bw); }, 30000)) << bw.diagnostics();

    // A second press only logs.
    ASSERT_TRUE(bw.click(byName(QStringLiteral("startPowerPointButton")))) << bw.diagnostics();
    EXPECT_TRUE(
        waitFor([&] { return logLines(QStringLiteral("[BWALauncher] Brevano web for PowerPoint already running")) == 1; }, 30000))
        << readFile(logPath).toStdString();
    EXPECT_EQ(startedChildren(), 1);
    EXPECT_TRUE(bw.isRunning());
    EXPECT_TRUE(bw.find(byWindow(QStringLiteral("AlertWindow"))).isEmpty());

    // The child's end quits the web application.
    ASSERT_NE(childPid(), 0);
    ::kill(pid_t(childPid()), SIGTERM);
    ASSERT_TRUE(bw.waitForExit(60000)) << bw.diagnostics();
    EXPECT_EQ(bw.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(bw.exitCode(), 0);
    EXPECT_EQ(logLines(QStringLiteral("[BWALauncher] Brevano web for PowerPoint exited")), 1);
    EXPECT_FALSE(handOverStored());
}

#ifdef BWA_PROGRAM
// The real pair: Start launches the add-in application from the bundle, which comes up
// signed in with the dashboard's hand-over; quitting it (its toolbar window closed)
// ends the web application.
TEST_F(ProgramDashboard, StartLaunchesTheRealAddInApplicationSignedInWithTheHandOverAndItsQuitEndsTheDashboard)
{
    installPowerPoint();
    const auto driver = program(QStringLiteral(BW_BUNDLE));
    ProgramDriver &bw = *driver;
    ProgramDriver &bwa = bw.driveChild();
    startUp(bw);
    signInFromTheDashboard(bw);
    if (HasFatalFailure())
        return;
    control("DELETE", QStringLiteral("requests"));

    ASSERT_TRUE(bw.click(byName(QStringLiteral("startPowerPointButton")))) << bw.diagnostics();
    ASSERT_TRUE(bwa.waitForConnection(60000)) << bwa.diagnostics() << bw.diagnostics();
    ASSERT_TRUE(bwa.waitFor(byName(QStringLiteral("mainWindow")), 60000)) << bwa.diagnostics();
    const QJsonObject user = byName(QStringLiteral("userInfoButton"), QStringLiteral("mainWindow"));
    ASSERT_TRUE(waitFor([&] { return bwa.widget(user).value("text").toString() == QStringLiteral("Ada Lovelace"); }, 60000))
        << bwa.diagnostics() << bw.diagnostics();
    // The child's standard output is the web application's.
    EXPECT_TRUE(waitFor([&] { return bw.output().contains(QStringLiteral("Brevano web for PowerPoint: region North America; "
                                                                           "signed in as Ada Lovelace")); },
                        30000))
        << bw.diagnostics();
    // No second login at the account server, and nothing left in the preferences.
    EXPECT_TRUE(requests(QStringLiteral("account"), QStringLiteral("authenticate/login")).isEmpty());
    EXPECT_FALSE(handOverStored());
    EXPECT_TRUE(waitFor([&] { return minimized(bw); }, 30000)) << bw.diagnostics();
    const QString addInLog = QDir(OLGlobalPaths::userApplicationSupportDirectory())
                                 .filePath(QStringLiteral("Osterlin/Brevano web for PowerPoint/ZAVidAdeZi.log"));
    EXPECT_TRUE(QFileInfo(addInLog).size() > 0) << addInLog.toStdString();

    // Closing the toolbar window quits the add-in application, and with it the web application.
    ASSERT_TRUE(bwa.close(byName(QStringLiteral("mainWindow")))) << bwa.diagnostics();
    ASSERT_TRUE(bwa.waitForExit(60000)) << bwa.diagnostics();
    ASSERT_TRUE(bw.waitForExit(60000)) << bw.diagnostics();
    EXPECT_EQ(bw.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(bw.exitCode(), 0);
    EXPECT_EQ(logLines(QStringLiteral("[BWALauncher] Brevano web for PowerPoint exited")), 1);
}

// A copy of the add-in application runs already (started from the desktop): Start's child
// brings that copy forward and ends at once. The dashboard stays, a regular application
// again; neither that end nor the copy's own later quit ends it.
TEST_F(ProgramDashboard, StartWhileACopyOfTheAddInRunsBringsThatCopyForwardAndTheDashboardStays)
{
    installPowerPoint();
    ProgramDriver copy(QStringLiteral(BWA_PROGRAM));
    ASSERT_TRUE(copy.start()) << copy.diagnostics();
    ASSERT_TRUE(copy.waitFor(byName(QStringLiteral("mainWindow")), 60000)) << copy.diagnostics();
    const auto broughtForward = [&] {
        return copy
            .request(QJsonObject{
                {"op", "property"}, {"target", byName(QStringLiteral("mainWindow"))}, {"name", "broughtForwardCount"}})
            .value("value")
            .toInt();
    };
    const auto driver = program(QStringLiteral(BW_BUNDLE));
    ProgramDriver &bw = *driver;
    startUp(bw);

    const QString found = QStringLiteral("[BWALauncher] Brevano web for PowerPoint was already running; that copy was brought forward");
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        ASSERT_TRUE(bw.click(byName(QStringLiteral("startPowerPointButton")))) << bw.diagnostics();
        ASSERT_TRUE(waitFor([&] { return logLines(found) == press; }, 60000)) << readFile(logPath).toStdString();
        EXPECT_EQ(logLines(QStringLiteral("[BWALauncher] Brevano web for PowerPoint exited")), press);
        EXPECT_TRUE(waitFor([&] { return broughtForward() == press; }, 30000)) << copy.diagnostics();
        // A later press launches again: the launcher is idle, not "already running".
        EXPECT_EQ(logLines(QStringLiteral("[BWALauncher] Brevano web for PowerPoint already running")), 0);
    }
    EXPECT_EQ(bw.output().count(QStringLiteral("Brevano web for PowerPoint: already running; its window was brought forward")), 2)
        << bw.diagnostics();
    spinFor(500); // a quit would have been asked for on the main queue at once
    EXPECT_TRUE(bw.isRunning()) << bw.diagnostics();
    EXPECT_TRUE(bw.find(byWindow(QStringLiteral("AlertWindow"))).isEmpty());

    // The copy was never the dashboard's child: its quit leaves the dashboard running.
    ASSERT_TRUE(copy.close(byName(QStringLiteral("mainWindow")))) << copy.diagnostics();
    ASSERT_TRUE(copy.waitForExit(60000)) << copy.diagnostics();
    EXPECT_EQ(copy.exitCode(), 0);
    spinFor(500);
    EXPECT_TRUE(bw.isRunning()) << bw.diagnostics();
}
#endif

TEST_F(ProgramDashboard, AddInThatEndsWhileZephylModeIsOpenLeavesZephylModeAndTheProgramRunning)
{
    installPowerPoint();
    control("POST", QStringLiteral("courses"),
            {{"userId", "instructor-1"},
             {"courses",
              QJsonArray{QJsonObject{{"id", "zephyl-demo"}, {"name", "Zephyl demo"}, {"isFavorite", false}, {"lmsType", ""}}}}});
    const auto driver = program();
    ProgramDriver &bw = *driver;
    startUp(bw);
    signInFromTheDashboard(bw);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(bw.click(byName(QStringLiteral("startPowerPointButton")))) << bw.diagnostics();
    ASSERT_TRUE(waitForReport(QStringLiteral("auto-signed-in Ada Lovelace"))) << report().join('\n').toStdString();

    // Zephyl mode from the stepped-back dashboard: a session on the course.
    ASSERT_TRUE(bw.click(byName(QStringLiteral("startZephylButton")))) << bw.diagnostics();
    const QJsonObject course = byName(QStringLiteral("coursePopUpButton"), QStringLiteral("mobileResponsesWindow"));
    ASSERT_TRUE(
        waitFor([&] { return bw.widget(course).value("items").toArray().contains(QStringLiteral("Zephyl demo")); }, 60000))
        << bw.diagnostics();
    ASSERT_TRUE(bw.choose(course, QStringLiteral("Zephyl demo"))) << bw.diagnostics();
    const QJsonObject start = byName(QStringLiteral("startButton"), QStringLiteral("mobileResponsesWindow"));
    ASSERT_TRUE(waitFor([&] { return bw.widget(start).value("enabled").toBool(); }, 60000)) << bw.diagnostics();
    ASSERT_TRUE(bw.click(start)) << bw.diagnostics();
    ASSERT_TRUE(bw.waitFor(byWindow(QStringLiteral("Zephyl")), 60000)) << bw.diagnostics();
    ASSERT_TRUE(bw.waitForGone(byName(QStringLiteral("dashboard")), 30000)) << bw.diagnostics();
    EXPECT_EQ(control("GET", QStringLiteral("polling/state")).value("sessions").toArray().size(), 1);

    // The add-in application ends: the quit is refused and turned into the bar's exit,
    // which ends the session (nothing was polled, so no name is asked for).
    ::kill(pid_t(childPid()), SIGTERM);
    ASSERT_TRUE(waitFor([&] { return logLines(QStringLiteral("[BWALauncher] Brevano web for PowerPoint exited")) == 1; }, 60000))
        << readFile(logPath).toStdString();
    ASSERT_TRUE(bw.waitForGone(byWindow(QStringLiteral("Zephyl")), 60000)) << bw.diagnostics();
    // Zephyl mode is over, the dashboard is back, and the program still runs: the
    // PowerPoint button launches again.
    ASSERT_TRUE(bw.waitFor(byName(QStringLiteral("dashboard")), 60000)) << bw.diagnostics();
    EXPECT_TRUE(bw.isRunning());
    EXPECT_TRUE(
        waitFor([&] { return control("GET", QStringLiteral("polling/state")).value("sessions").toArray().isEmpty(); }, 30000))
        << QJsonDocument(control("GET", QStringLiteral("polling/state"))).toJson().toStdString();
    ASSERT_TRUE(bw.click(byName(QStringLiteral("startPowerPointButton")))) << bw.diagnostics();
    ASSERT_TRUE(waitFor([&] { return startedChildren() == 2; }, 60000)) << report().join('\n').toStdString();
    const QStringList lines = report();
    qint64 second = 0;
    for (const QString &line : lines)
        if (line.startsWith(QLatin1String("started ")))
            second = line.mid(8).toLongLong();
    ::kill(pid_t(second), SIGTERM);
    ASSERT_TRUE(bw.waitForExit(60000)) << bw.diagnostics();
    EXPECT_EQ(bw.exitCode(), 0);
}

TEST_F(ProgramDashboard, AddInThatEndsByItselfQuitsTheProgramAndGetsNoHandOverWithoutASignIn)
{
    installPowerPoint();
    const auto driver = program();
    ProgramDriver &bw = *driver;
    bw.environment().insert(QStringLiteral("BWA_STANDIN_EXIT_CODE"), QStringLiteral("3"));
    startUp(bw);
    ASSERT_TRUE(bw.click(byName(QStringLiteral("startPowerPointButton")))) << bw.diagnostics();
    ASSERT_TRUE(bw.waitForExit(60000)) << bw.diagnostics() << report().join('\n').toStdString();
    EXPECT_EQ(bw.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(bw.exitCode(), 0);
    EXPECT_EQ(startedChildren(), 1);
    EXPECT_TRUE(report().contains(QStringLiteral("handover none"))) << report().join('\n').toStdString();
    EXPECT_TRUE(report().contains(QStringLiteral("auto-sign-in-not-attempted")));
    EXPECT_EQ(logLines(QStringLiteral("[BWALauncher] Brevano web for PowerPoint exited")), 1);
}

TEST_F(ProgramDashboard, BundleWithoutTheAddInAlertsAtEveryPressAndTheProgramStays)
{
    installPowerPoint();
    const QString bare = QDir(testRoot()).filePath(QStringLiteral("Brevano web.app"));
    ASSERT_TRUE(copyBundle(QStringLiteral(BW_BUNDLE), bare, {QStringLiteral("Contents/Resources/") + kAddInBundle}));
    ASSERT_FALSE(QFileInfo::exists(bare + QStringLiteral("/Contents/Resources/") + kAddInBundle));
    const auto driver = program(bare);
    ProgramDriver &bw = *driver;
    startUp(bw);

    for (int press = 1; press <= 2; ++press) {
        ASSERT_TRUE(bw.click(byName(QStringLiteral("startPowerPointButton")))) << bw.diagnostics();
        ASSERT_TRUE(bw.waitFor(byWindow(QStringLiteral("AlertWindow")), 30000)) << bw.diagnostics();
        const QJsonObject alert = bw.widget(byWindow(QStringLiteral("AlertWindow")));
        EXPECT_EQ(alert.value("title").toString(), kAppName);
        EXPECT_TRUE(alert.value("modal").toBool());
        EXPECT_TRUE(alertTexts(bw).contains(QStringLiteral("Unable to launch Brevano web for PowerPoint")))
            << alertTexts(bw).join(" | ").toStdString();
        if (press == 1) {
            EXPECT_TRUE(bw.render(byWindow(QStringLiteral("AlertWindow")), QStringLiteral("Program-AddInMissingAlert")))
                << bw.diagnostics();
        }
        ASSERT_TRUE(bw.click(QJsonObject{{"window", "AlertWindow"}, {"text", "Ok"}})) << bw.diagnostics();
        ASSERT_TRUE(bw.waitForGone(byWindow(QStringLiteral("AlertWindow")), 30000)) << bw.diagnostics();
        EXPECT_TRUE(waitFor(
            [&] { return logLines(QStringLiteral("[BWALauncher] Brevano web for PowerPoint not found")) == press; }, 30000))
            << readFile(logPath).toStdString();
    }
    // Nothing else changed: no child, no step back, still running.
    EXPECT_EQ(startedChildren(), 0);
    EXPECT_FALSE(minimized(bw));
    EXPECT_TRUE(bw.isRunning());
    ASSERT_TRUE(bw.terminate());
    EXPECT_EQ(bw.exitCode(), 0);
}

TEST_F(ProgramDashboard, NoRegionListAndNoSavedRegionAlertsAndQuitsWithoutSigningIn)
{
    OLSettingsController::sharedInstance()->systemSettings()->setSelectedRegion(nullptr);
    control("POST", QStringLiteral("faults"),
            {{"service", "regions"}, {"path", "api/region"}, {"kind", "status"}, {"status", 503}, {"count", -1}});
    const auto driver = program();
    ProgramDriver &bw = *driver;
    ASSERT_TRUE(bw.start(60000)) << bw.diagnostics();
    ASSERT_TRUE(bw.waitFor(byWindow(QStringLiteral("AlertWindow")), 60000)) << bw.diagnostics();
    EXPECT_EQ(bw.widget(byWindow(QStringLiteral("AlertWindow"))).value("title").toString(), kAppName);
    EXPECT_TRUE(alertTexts(bw).contains(kLaunchFailureMessage)) << alertTexts(bw).join(" | ").toStdString();
    // The dashboard is there behind it: start-up ran up to the region set-up.
    EXPECT_FALSE(bw.find(byName(QStringLiteral("dashboard"))).isEmpty());
    EXPECT_FALSE(requests(QStringLiteral("regions"), QStringLiteral("api/region")).isEmpty());
    EXPECT_TRUE(bw.render(byWindow(QStringLiteral("AlertWindow")), QStringLiteral("Program-NoRegionAlert"))) << bw.diagnostics();
    EXPECT_TRUE(bw.isRunning());

    ASSERT_TRUE(bw.click(QJsonObject{{"window", "AlertWindow"}, {"text", "Ok"}})) << bw.diagnostics();
    ASSERT_TRUE(bw.waitForExit(60000)) << bw.diagnostics();
    EXPECT_EQ(bw.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(bw.exitCode(), 0);
    // No automatic sign-in followed, and the page never asked for its hosted form.
    EXPECT_TRUE(requests(QStringLiteral("api"), QStringLiteral("account-api/*")).isEmpty());
    EXPECT_TRUE(requests(QStringLiteral("storage")).isEmpty());
    EXPECT_EQ(logLines(QStringLiteral("No regions list and no saved region; quitting")), 1) << readFile(logPath).toStdString();
    EXPECT_FALSE(OLSettingsController::sharedInstance()->systemSettings()->selectedRegion());
}

// A termination signal while start-up still waits for the regions list: the program
// quits, and the alert of the failed list never shows.
TEST_F(ProgramDashboard, ATerminationSignalDuringStartUpQuitsThoughAnAlertWouldFollow)
{
    OLSettingsController::sharedInstance()->systemSettings()->setSelectedRegion(nullptr);
    control(
        "POST", QStringLiteral("faults"),
        {{"service", "regions"}, {"path", "api/region"}, {"kind", "status"}, {"status", 503}, {"delayMs", 1500}, {"count", -1}});
    const auto driver = program();
    ProgramDriver &bw = *driver;
    ASSERT_TRUE(bw.start(60000)) << bw.diagnostics();
    ASSERT_TRUE(bw.waitFor(byName(QStringLiteral("dashboard")), 60000)) << bw.diagnostics();
    ASSERT_FALSE(bw.sawWindow(QStringLiteral("AlertWindow")));
    ASSERT_TRUE(bw.terminate(60000)) << bw.diagnostics();
    EXPECT_EQ(bw.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(bw.exitCode(), 0);
    EXPECT_FALSE(bw.sawWindow(QStringLiteral("AlertWindow")));
}

// The quit turns the event loop while its analytics upload runs (until the upload's
// time-out); a modal window asked for meanwhile, here the settings from their button,
// must not hold the quit with nobody to answer it.
TEST_F(ProgramDashboard, AWindowAskedForWhileTheQuitUploadsDoesNotHoldTheQuit)
{
    control("POST", QStringLiteral("faults"),
            {{"service", "api"}, {"path", "analytics"}, {"kind", "delay"}, {"delayMs", 8000}, {"count", -1}});
    const auto driver = program();
    ProgramDriver &bw = *driver;
    ASSERT_NO_FATAL_FAILURE(startUp(bw));
    ::kill(pid_t(bw.processId()), SIGTERM);
    ASSERT_TRUE(::waitFor([&] { return !requests(QStringLiteral("api"), QStringLiteral("analytics")).isEmpty(); }, 30000))
        << bw.diagnostics();
    ASSERT_TRUE(bw.click(byName(QStringLiteral("settingsButton")))) << bw.diagnostics();
    ASSERT_TRUE(bw.waitForExit(60000)) << bw.diagnostics();
    EXPECT_EQ(bw.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(bw.exitCode(), 0);
}

// The quit waits for the analytics upload with the event loop asleep between events: a
// slow service costs the presenter's machine no processor time meanwhile. The upload here
// outlasts the system quit's limit, so the program is still waiting throughout the second
// measured.
TEST_F(ProgramDashboard, TheQuitWaitsForASlowAnalyticsUploadWithoutSpinning)
{
    control("POST", QStringLiteral("faults"),
            {{"service", "api"}, {"path", "analytics"}, {"kind", "delay"}, {"delayMs", 5000}, {"count", -1}});
    const auto driver = program();
    ProgramDriver &bw = *driver;
    ASSERT_NO_FATAL_FAILURE(startUp(bw));
    const qint64 pid = bw.processId();
    ASSERT_EQ(::kill(pid_t(pid), SIGTERM), 0);
    ASSERT_TRUE(::waitFor([&] { return !requests(QStringLiteral("api"), QStringLiteral("analytics")).isEmpty(); }, 30000))
        << bw.diagnostics();
    const double before = processCpuSeconds(pid);
    QElapsedTimer second;
    second.start();
    ::waitFor([&] { return second.elapsed() >= 1000; }, 2000);
    const double after = processCpuSeconds(pid);
    ASSERT_TRUE(bw.isRunning()) << "the quit did not wait for the upload";
    ASSERT_GE(before, 0.0);
    EXPECT_LT(after - before, 0.25) << "the quit's wait used " << after - before << " s of processor time in one second";
    ASSERT_TRUE(bw.waitForExit(60000)) << bw.diagnostics();
    EXPECT_EQ(bw.exitCode(), 0) << bw.diagnostics();
}

// The account server as real ones answer, through the program's sign-in window: a wrong
// password typed into the page comes back as a 401 page and the sign-in goes on, a frame
// that loads is fine, a frame that fails ends the sign-in with the alert, and a redirect
// through another host still signs in.
TEST_F(ProgramDashboard, SignInPagePassesErrorPagesFramesAndOtherHosts)
{
    const auto driver = program();
    ProgramDriver &bw = *driver;
    ASSERT_NO_FATAL_FAILURE(startUp(bw));
    const QString window = QStringLiteral("signInWindow");
    const QJsonObject page = byName(QStringLiteral("webView"), window);
    const QJsonObject no{{"window", "AlertWindow"}, {"text", "No"}};
    const auto loginStatuses = [&] {
        QList<int> statuses;
        for (const QJsonValue entry : requests(QStringLiteral("account"), QStringLiteral("authenticate/login")))
            statuses << entry.toObject().value("status").toInt();
        return statuses;
    };
    const auto signedIn = [&] {
        return waitFor([&] { return buttonText(bw, QStringLiteral("signInButton")) == QStringLiteral("Sign Out"); }, 60000);
    };
    const auto signOut = [&] {
        bw.click(byName(QStringLiteral("signInButton")));
        return waitFor([&] { return buttonText(bw, QStringLiteral("signInButton")) == QStringLiteral("Sign In"); }, 60000);
    };

    // A wrong password, typed, then the right one.
    control("POST", QStringLiteral("config"), {{"autoSubmitSignIn", false}});
    ASSERT_TRUE(bw.click(byName(QStringLiteral("signInButton")))) << bw.diagnostics();
    ASSERT_TRUE(bw.waitFor(page, 60000)) << bw.diagnostics();
    // Keys typed before the page has focused its password field are lost: typed again then.
    const auto typeUntil = [&](const QString &text, const std::function<bool()> &arrived) {
        for (int attempt = 0; attempt < 4; ++attempt) {
            spinFor(500);
            if (!bw.type(page, text))
                return false;
            if (waitFor(arrived, 5000))
                return true;
        }
        return false;
    };
    ASSERT_TRUE(typeUntil(QStringLiteral("wrong\r"), [&] { return !loginStatuses().isEmpty(); })) << bw.diagnostics();
    EXPECT_FALSE(loginStatuses().contains(302));
    spinFor(1000);
    EXPECT_FALSE(bw.sawWindow(QStringLiteral("AlertWindow")));
    ASSERT_TRUE(bw.waitFor(page, 5000)) << "the 401 page ended the sign-in";
    if (!bw.render(byWindow(window), QStringLiteral("Program-SignInWindow-wrongPassword")))
        std::fprintf(stderr, "note: no render of the 401 page: %s\n", qPrintable(bw.lastError()));
    ASSERT_TRUE(typeUntil(QStringLiteral("stand-in\r"), [&] { return loginStatuses().contains(302); })) << bw.diagnostics();
    ASSERT_TRUE(bw.waitFor(no, 60000)) << bw.diagnostics();
    ASSERT_TRUE(bw.click(no));
    ASSERT_TRUE(signedIn()) << bw.diagnostics();
    EXPECT_EQ(loginStatuses().first(), 401);
    EXPECT_EQ(loginStatuses().last(), 302);
    ASSERT_TRUE(signOut());

    // A frame that loads, and a redirect through another host: both sign in.
    for (const QJsonObject &config : {QJsonObject{{"autoSubmitSignIn", true}, {"signInFrame", "page"}},
                                      QJsonObject{{"signInFrame", "none"}, {"signInViaHost", "localhost"}}}) {
        SCOPED_TRACE(QJsonDocument(config).toJson(QJsonDocument::Compact).toStdString());
        control("POST", QStringLiteral("config"), config);
        ASSERT_TRUE(bw.click(byName(QStringLiteral("signInButton")))) << bw.diagnostics();
        ASSERT_TRUE(bw.waitFor(no, 60000)) << bw.diagnostics();
        ASSERT_TRUE(bw.click(no));
        ASSERT_TRUE(signedIn()) << bw.diagnostics();
        ASSERT_TRUE(signOut());
    }

    // A frame that fails: the alert, and the window goes.
    control("POST", QStringLiteral("config"), {{"signInViaHost", ""}, {"signInFrame", "failing"}, {"autoSubmitSignIn", false}});
    ASSERT_TRUE(bw.click(byName(QStringLiteral("signInButton")))) << bw.diagnostics();
    const QJsonObject ok{{"window", "AlertWindow"}, {"text", "Ok"}};
    ASSERT_TRUE(bw.waitFor(ok, 60000)) << bw.diagnostics();
    EXPECT_TRUE(alertTexts(bw).contains(QStringLiteral("Unable to login, please try again later")))
        << alertTexts(bw).join(" | ").toStdString();
    ASSERT_TRUE(bw.click(ok));
    EXPECT_TRUE(bw.waitForGone(byWindow(window), 30000));
    EXPECT_EQ(buttonText(bw, QStringLiteral("signInButton")), QStringLiteral("Sign In"));
    ASSERT_TRUE(bw.terminate());
    EXPECT_EQ(bw.exitCode(), 0);
}

// From the start of the quit nothing new is started or opened: Start PowerPoint pressed
// while the analytics upload runs launches no add-in application, About opens nothing.
TEST_F(ProgramDashboard, NothingIsLaunchedOrOpenedOnceTheQuitHasBegun)
{
    installPowerPoint();
    control("POST", QStringLiteral("faults"),
            {{"service", "api"}, {"path", "analytics"}, {"kind", "delay"}, {"delayMs", 8000}, {"count", -1}});
    const auto driver = program();
    ProgramDriver &bw = *driver;
    ASSERT_NO_FATAL_FAILURE(startUp(bw));
    ASSERT_TRUE(bw.widget(byName(QStringLiteral("startPowerPointButton"))).value("enabled").toBool());
    ::kill(pid_t(bw.processId()), SIGTERM);
    ASSERT_TRUE(::waitFor([&] { return !requests(QStringLiteral("api"), QStringLiteral("analytics")).isEmpty(); }, 30000))
        << bw.diagnostics();
    bw.click(byName(QStringLiteral("startPowerPointButton")));
    bw.trigger(QStringLiteral("About Brevano web"), QJsonObject{{"name", "applicationMenu"}, {"hidden", true}});
    ASSERT_TRUE(bw.waitForExit(60000)) << bw.diagnostics();
    EXPECT_EQ(bw.exitCode(), 0);
    EXPECT_EQ(startedChildren(), 0) << report().join(" | ").toStdString();
    EXPECT_FALSE(bw.sawWindow(QStringLiteral("aboutViewController")));
}

// About shows the add-in application's About page with the web application's own version.
TEST_F(ProgramDashboard, AboutShowsTheVersionLanguageAndRegion)
{
    const auto driver = program();
    ProgramDriver &bw = *driver;
    ASSERT_NO_FATAL_FAILURE(startUp(bw));
    const QJsonObject appMenu{{"name", "applicationMenu"}, {"hidden", true}};
    ASSERT_TRUE(bw.trigger(QStringLiteral("About Brevano web"), appMenu)) << bw.diagnostics();
    ASSERT_TRUE(bw.waitFor(byWindow(QStringLiteral("aboutViewController")), 30000)) << bw.diagnostics();
    const QString version =
        OLBundle::fromPath(QStringLiteral(BW_BUNDLE))->infoValue(QStringLiteral("CFBundleVersion")).toString();
    const QString window = QStringLiteral("aboutViewController");
    EXPECT_EQ(bw.widget(byName(QStringLiteral("versionLabel"), window)).value("text").toString(),
              QStringLiteral("Version: ") + version);
    EXPECT_EQ(bw.widget(byName(QStringLiteral("languageLabel"), window)).value("text").toString(),
              QStringLiteral("Language: English"));
    const auto region = OLSettingsController::sharedInstance()->systemSettings()->selectedRegion();
    ASSERT_TRUE(region);
    EXPECT_EQ(bw.widget(byName(QStringLiteral("regionLabel"), window)).value("text").toString(),
              QStringLiteral("Region: ") + region->displayName());
    EXPECT_EQ(bw.widget(byName(QStringLiteral("titleLabel"), window)).value("text").toString(), QStringLiteral("Brevano web"));
    EXPECT_TRUE(bw.widget(byName(QStringLiteral("checkForUpdatesButton"), window)).value("enabled").toBool());
    EXPECT_TRUE(bw.widget(byName(QStringLiteral("osterlinLinkButton"), window)).value("enabled").toBool());
    EXPECT_TRUE(bw.render(byWindow(window), QStringLiteral("OLAboutViewController-webApplication"))) << bw.diagnostics();
    // A second choice raises the same window.
    ASSERT_TRUE(bw.trigger(QStringLiteral("About Brevano web"), appMenu)) << bw.diagnostics();
    spinFor(300);
    EXPECT_EQ(bw.find(byWindow(window)).size(), 1);
    ASSERT_TRUE(bw.terminate());
    EXPECT_EQ(bw.exitCode(), 0);
}

// What the account server answers for a signed-in page is opened only when it is one of
// the region's addresses (https on its hosts, http on loopback for the stand-in).
TEST_F(ProgramDashboard, SignedInAddressesOpenOnlyWhenTheyAreTheRegionsOwn)
{
    control(
        "POST", QStringLiteral("courses"),
        {{"userId", "instructor-1"},
         {"courses", QJsonArray{QJsonObject{{"id", "c-17"}, {"name", "Biology 101"}, {"isFavorite", false}, {"lmsType", ""}}}}});
    const auto driver = program();
    ProgramDriver &bw = *driver;
    startUp(bw);
    ASSERT_TRUE(bw.catchUrls({QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file"), QStringLiteral("smb"),
                              QStringLiteral("ftp"), QStringLiteral("mailto")}))
        << bw.diagnostics();
    signInFromTheDashboard(bw);
    if (HasFatalFailure())
        return;
    const QString account = standin->baseUrl(QStringLiteral("account"));
    QUrl https(account);
    https.setScheme(QStringLiteral("https"));
    struct Case {
        QString address;
        bool opens;
        QString refused; // the log's scheme and host
    };
    const Case cases[] = {
        {account + QStringLiteral("instructor/"), true, {}},
        {https.toString() + QStringLiteral("instructor/"), true, {}},
        {QStringLiteral("file:///etc/passwd"), false, QStringLiteral("file://")},
        {QStringLiteral("smb://10.0.0.1/share"), false, QStringLiteral("smb://10.0.0.1")},
        {QStringLiteral("https://evil.example.com/phish"), false, QStringLiteral("https://evil.example.com")},
        {QStringLiteral("http://10.0.0.1/instructor/"), false, QStringLiteral("http://10.0.0.1")},
        {QStringLiteral("ftp://127.0.0.1/instructor/"), false, QStringLiteral("ftp://127.0.0.1")},
    };
    const auto refusals = [&](const QString &what) {
        return logLines(QStringLiteral("Refused an address outside the hosted services: ") + what);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        control("POST", QStringLiteral("config"), {{"signedUrl", c.address}});
        const qsizetype opened = bw.openedUrls().size();
        const int refusedBefore = c.opens ? 0 : refusals(c.refused);
        ASSERT_TRUE(bw.click(byName(QStringLiteral("userButton")))) << bw.diagnostics();
        if (c.opens) {
            ASSERT_TRUE(waitFor([&] { return bw.openedUrls().size() == opened + 1; }, 30000)) << bw.diagnostics();
            EXPECT_EQ(bw.openedUrls().last(), c.address);
        } else {
            ASSERT_TRUE(waitFor([&] { return refusals(c.refused) == refusedBefore + 1; }, 30000)) << bw.diagnostics();
            spinFor(200);
            EXPECT_EQ(bw.openedUrls().size(), opened) << bw.openedUrls().join(" ").toStdString();
        }
    }

    // The results menu takes the same way.
    control("POST", QStringLiteral("config"), {{"signedUrl", "https://evil.example.com/results"}});
    const QJsonObject menu{{"name", "resultsMenu"}, {"hidden", true}};
    ASSERT_TRUE(waitFor(
        [&] {
            for (const QJsonValue action : bw.menu(menu).value("actions").toArray())
                if (action.toObject().value("text") == QStringLiteral("Biology 101"))
                    return true;
            return false;
        },
        60000));
    const int refusedBefore = refusals(QStringLiteral("https://evil.example.com"));
    const qsizetype opened = bw.openedUrls().size();
    ASSERT_TRUE(bw.click(byName(QStringLiteral("resultsButton")))) << bw.diagnostics();
    ASSERT_TRUE(bw.waitFor(byWindow(QStringLiteral("resultsMenu")), 30000)) << bw.diagnostics();
    ASSERT_TRUE(bw.trigger(QStringLiteral("Biology 101"))) << bw.diagnostics();
    ASSERT_TRUE(waitFor([&] { return refusals(QStringLiteral("https://evil.example.com")) == refusedBefore + 1; }, 30000))
        << bw.diagnostics();
    EXPECT_EQ(bw.openedUrls().size(), opened);
    ASSERT_TRUE(bw.terminate());
    EXPECT_EQ(bw.exitCode(), 0);
}

TEST_F(ProgramDashboard, SignedInLinksOpenTheInstructorSiteTheResultsPageAndTheFeedbackMail)
{
    control(
        "POST", QStringLiteral("courses"),
        {{"userId", "instructor-1"},
         {"courses", QJsonArray{QJsonObject{{"id", "c-17"}, {"name", "Biology 101"}, {"isFavorite", false}, {"lmsType", ""}}}}});
    const auto driver = program();
    ProgramDriver &bw = *driver;
    startUp(bw);
    ASSERT_TRUE(bw.catchUrls({QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto")})) << bw.diagnostics();
    signInFromTheDashboard(bw);
    if (HasFatalFailure())
        return;
    const QString instructor = OLServerURLs::instructorServerURL();
    ASSERT_FALSE(instructor.isEmpty());
    // A one-time sign-in link of the account server that leads on to the page.
    const auto nextOf = [](const QString &opened) {
        const QUrl url(opened);
        EXPECT_EQ(url.path(), QStringLiteral("/authenticate/token")) << opened.toStdString();
        return QUrlQuery(url).queryItemValue(QStringLiteral("next"), QUrl::FullyDecoded);
    };

    ASSERT_TRUE(bw.click(byName(QStringLiteral("userButton")))) << bw.diagnostics();
    ASSERT_TRUE(waitFor([&] { return bw.openedUrls().size() == 1; }, 30000)) << bw.diagnostics();
    EXPECT_EQ(nextOf(bw.openedUrls()[0]), instructor);

    // The results menu lists the course list loaded at the sign-in.
    const QJsonObject menu{{"name", "resultsMenu"}, {"hidden", true}};
    ASSERT_TRUE(waitFor(
        [&] {
            for (const QJsonValue action : bw.menu(menu).value("actions").toArray())
                if (action.toObject().value("text") == QStringLiteral("Biology 101"))
                    return true;
            return false;
        },
        60000))
        << QJsonDocument(bw.menu(menu)).toJson().toStdString();
    ASSERT_TRUE(bw.click(byName(QStringLiteral("resultsButton")))) << bw.diagnostics();
    ASSERT_TRUE(bw.waitFor(byWindow(QStringLiteral("resultsMenu")), 30000)) << bw.diagnostics();
    QStringList entries;
    for (const QJsonValue action : bw.menu().value("actions").toArray())
        entries << action.toObject().value("text").toString();
    EXPECT_EQ(entries, (QStringList{QStringLiteral("Courses"), QStringLiteral("Biology 101")}));
    EXPECT_TRUE(bw.render(byWindow(QStringLiteral("resultsMenu")), QStringLiteral("Program-ResultsMenu"))) << bw.diagnostics();
    ASSERT_TRUE(bw.trigger(QStringLiteral("Biology 101"))) << bw.diagnostics();
    ASSERT_TRUE(waitFor([&] { return bw.openedUrls().size() == 2; }, 30000)) << bw.diagnostics();
    EXPECT_EQ(nextOf(bw.openedUrls()[1]), instructor + QStringLiteral("#/courseId/c-17/results"));

    ASSERT_TRUE(bw.click(byName(QStringLiteral("feedbackButton")))) << bw.diagnostics();
    ASSERT_TRUE(waitFor([&] { return bw.openedUrls().size() == 3; }, 30000)) << bw.diagnostics();
    const QUrl mail(bw.openedUrls()[2]);
    EXPECT_EQ(mail.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(mail.path(), kOsterlinFeedbackEmail);
    EXPECT_EQ(QUrlQuery(mail).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), QStringLiteral("Brevano Web V 1.0"));
    ASSERT_TRUE(bw.terminate());
    EXPECT_EQ(bw.exitCode(), 0);
}

TEST_F(ProgramDashboard, PowerPointNotFoundNoticeOffersTheSupportAddressAsAMailLink)
{
    const auto driver = program();
    ProgramDriver &bw = *driver;
    startUp(bw);
    EXPECT_FALSE(bw.widget(byName(QStringLiteral("startPowerPointButton"))).value("enabled").toBool());
    ASSERT_TRUE(bw.catchUrls({QStringLiteral("mailto")})) << bw.diagnostics();

    ASSERT_TRUE(bw.click(byName(QStringLiteral("powerPointDisabledButton")))) << bw.diagnostics();
    const QString notice = QStringLiteral("powerPointDisabledViewController");
    ASSERT_TRUE(bw.waitFor(byWindow(notice), 30000)) << bw.diagnostics();
    const QString text = bw.widget(byName(QStringLiteral("textView"), notice)).value("text").toString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Brevano was unable to find the location of the PowerPoint executable.\n\n"
                                               "If PowerPoint is installed please contact customer support at ")))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral(" or ") + kOsterlinSupportEmail + QLatin1Char('.'))) << text.toStdString();
    EXPECT_TRUE(bw.render(byWindow(notice), QStringLiteral("Program-PowerPointNotFoundNotice"))) << bw.diagnostics();

    // The address opens the mail program with the notice's subject.
    QString href;
    ASSERT_TRUE(bw.clickLink(byName(QStringLiteral("textView"), notice), kOsterlinSupportEmail, &href)) << bw.diagnostics();
    ASSERT_TRUE(waitFor([&] { return !bw.openedUrls().isEmpty(); }, 30000)) << bw.diagnostics();
    ASSERT_EQ(bw.openedUrls().size(), 1);
    const QUrl mail(bw.openedUrls().first());
    EXPECT_EQ(mail.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(mail.path(), kOsterlinSupportEmail);
    EXPECT_EQ(QUrlQuery(mail).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
              QStringLiteral("Brevano web - PowerPoint Disabled"));
    EXPECT_EQ(QUrl(href), mail);
    EXPECT_TRUE(bw.find(byWindow(notice)).size() == 1);

    ASSERT_TRUE(bw.click(byName(QStringLiteral("okButton"), notice))) << bw.diagnostics();
    EXPECT_TRUE(bw.waitForGone(byWindow(notice), 30000));
    EXPECT_TRUE(bw.isRunning());
    ASSERT_TRUE(bw.terminate());
    EXPECT_EQ(bw.exitCode(), 0);
}

namespace {

// The hosted page as the content network answers it, after the automatic sign-in at start.
struct MarketingCase {
    const char *name;
    QJsonObject fault; // on the storage service's "cdn/*", none when empty
    bool fallback;
    const char *logLine; // what the program logs about the page, if anything
};

void PrintTo(const MarketingCase &c, std::ostream *os) { *os << c.name; }

class ProgramMarketingPage : public ProgramDashboard, public ::testing::WithParamInterface<MarketingCase> {};

const MarketingCase kMarketingCases[] = {
    {"Hosted",
     {{"kind", "status"},
      {"status", 200},
      {"contentType", "text/html; charset=utf-8"},
      {"body", "<html><body style='background:#1c6a8f;color:white;font-family:sans-serif'><h1>Hosted page</h1></body></html>"}},
     false,
     nullptr},
    {"NotFound", {}, true, "Marketing page failed to load: "},
    {"TimedOut", {{"kind", "delay"}, {"delayMs", 30000}}, true, "Marketing page timed out"},
};

} // namespace

TEST_P(ProgramMarketingPage, AddressOfTheAccountsSegmentOrTheBuiltInPage)
{
    if (!storedCookiesWork())
        GTEST_SKIP() << "no hardware address to encrypt stored cookies";
    const MarketingCase &c = GetParam();
    const auto settings = OLSettingsController::sharedInstance();
    settings->softwareSettings()->setRememberMe(true);
    settings->systemSettings()->setRememberedUserData(QList<QNetworkCookie>{signInCookie()});
    if (!c.fault.isEmpty()) {
        QJsonObject fault = c.fault;
        fault.insert("service", "storage");
        fault.insert("path", "cdn/*");
        fault.insert("count", -1);
        control("POST", QStringLiteral("faults"), fault);
    }
    const QStringList version =
        OLBundle::fromPath(QStringLiteral(BW_BUNDLE))->infoValue(QStringLiteral("CFBundleVersion")).toString().split('.');
    const QString path =
        QStringLiteral("/cdn/html/brevano-web/%1-%2/higher-ed/index.html").arg(version.value(0), version.value(1));
    const QString address = standin->baseUrl(QStringLiteral("storage")) + path.mid(1);

    const auto driver = program();
    ProgramDriver &bw = *driver;
    ASSERT_TRUE(bw.start(60000)) << bw.diagnostics();
    ASSERT_TRUE(waitForDashboard(bw, QStringLiteral("signed in as Ada Lovelace"))) << bw.diagnostics();
    // The segment of the account's market type ("HIGHER_ED") and the bundle's version.
    const QString outcome = c.fallback ? QStringLiteral("; page built-in") : QStringLiteral("; page ") + address;
    QElapsedTimer sinceLoading;
    if (c.fallback) {
        // A 404 is back before the dashboard's next report; a slow page is seen loading.
        ASSERT_TRUE(waitFor([&] { return !requests(QStringLiteral("storage")).isEmpty(); }, 60000)) << bw.diagnostics();
        ASSERT_TRUE(waitFor(
            [&] {
                return bw.output().contains(QStringLiteral("; page loading ") + address) || dashboardLine(bw).endsWith(outcome);
            },
            60000))
            << bw.diagnostics();
        sinceLoading.start();
    }
    ASSERT_TRUE(waitFor([&] { return dashboardLine(bw).endsWith(outcome); }, 60000)) << bw.diagnostics();
    const QJsonArray logged = requests(QStringLiteral("storage"));
    ASSERT_FALSE(logged.isEmpty());
    EXPECT_EQ(logged.first().toObject().value("path").toString(), path);

    if (c.logLine) {
        EXPECT_TRUE(waitFor([&] { return readFile(logPath).contains(QString::fromLatin1(c.logLine)); }, 30000))
            << readFile(logPath).toStdString();
    }
    if (QLatin1String(c.name) == QLatin1String("TimedOut")) {
        // Shown loading, replaced not before the page's limit, and not the 404 path.
        EXPECT_TRUE(bw.output().contains(QStringLiteral("; page loading ") + address)) << bw.output().toStdString();
        EXPECT_GE(sinceLoading.elapsed(), 2000);
        EXPECT_FALSE(readFile(logPath).contains(QStringLiteral("Marketing page failed to load")));
    }
    if (QLatin1String(c.name) == QLatin1String("NotFound")) {
        EXPECT_EQ(logged.first().toObject().value("status").toInt(), 404);
    }
    // The page stays what it became.
    spinFor(500);
    EXPECT_TRUE(dashboardLine(bw).endsWith(outcome)) << dashboardLine(bw).toStdString();
    EXPECT_TRUE(bw.render(byName(QStringLiteral("mainWindow")), QStringLiteral("Program-Dashboard-Page%1").arg(c.name)))
        << bw.diagnostics();
    ASSERT_TRUE(bw.terminate());
    EXPECT_EQ(bw.exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Pages, ProgramMarketingPage, ::testing::ValuesIn(kMarketingCases),
                         [](const ::testing::TestParamInfo<MarketingCase> &info) { return std::string(info.param.name); });

#endif
