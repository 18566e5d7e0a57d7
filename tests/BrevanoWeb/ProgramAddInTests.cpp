// The real "Brevano web for PowerPoint" program from its bundle against the hosted
// stand-in: its log, the missing-PowerPoint window and exit, automatic sign-in from
// handed-over, left-over and remembered cookies, the update window after a sign-in, and
// the quit refused while a hosted session runs.
#include "AddInProgramSupport.h"
#include "WebAppTestSupport.h"

#include "BVClikra/Clikra/OLClikraController.h"
#include "BVDataObjects/Extensions/OLString.h"
#include "BVDataObjects/Utilities/OLGlobalPaths.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVWebService/WebServices/Updates/OLServerProductVersion.h"
#include "platform/OLBundle.h"
#include "platform/OLPreferences.h"
#include "support/ProgramDriver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QHostAddress>
#include <QScreen>
#include <QRegularExpression>
#include <QTcpServer>
#include <QUrlQuery>

#include <csignal>
#include <unistd.h>

#if defined(BWA_PROGRAM)

using namespace addinprogram;

namespace {

QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString addInFolder()
{
    return QDir(OLGlobalPaths::userApplicationSupportDirectory()).filePath(QStringLiteral("Osterlin/Brevano web for PowerPoint"));
}

QString addInLog() { return QDir(addInFolder()).filePath(QStringLiteral("ZAVidAdeZi.log")); }

} // namespace

TEST_F(AddInProgram, WithoutPowerPointShowsTheSystemRequirementsWindowLogsAndQuits)
{
    installPowerPoint(false);
    ProgramDriver program(QStringLiteral(BWA_PROGRAM));
    ASSERT_TRUE(program.start()) << program.diagnostics();
    const QJsonObject window = byWindow(QStringLiteral("SystemRequirementsWindow"));
    ASSERT_TRUE(program.waitFor(window, kWaitMs)) << program.diagnostics();
    EXPECT_TRUE(program.widget(window).value("modal").toBool());
    EXPECT_TRUE(program.texts(QStringLiteral("SystemRequirementsWindow")).contains(QStringLiteral("Microsoft PowerPoint is required")));
    EXPECT_TRUE(program.render(window, QStringLiteral("OLSystemRequirementsWindowController"))) << program.diagnostics();
    EXPECT_TRUE(readFile(addInLog()).contains(QStringLiteral("[warning] [AppDelegate] PowerPoint not found")))
        << readFile(addInLog()).toStdString();

    ASSERT_TRUE(program.click(byName(QStringLiteral("okButton"), QStringLiteral("SystemRequirementsWindow"))))
        << program.diagnostics();
    ASSERT_TRUE(program.waitForExit(kWaitMs)) << program.diagnostics();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.diagnostics();
    // Start-up ended at the check: no toolbar, no add-in message port, no analytics run.
    EXPECT_FALSE(program.sawWindow(QStringLiteral("mainWindow")));
    EXPECT_TRUE(control("GET", QStringLiteral("analytics")).value("posts").toArray().isEmpty());
}

// An older web application left its sign-in in the preferences: it is read once, deleted
// at once and used; the toolbar shows the signed-in presenter; a quit ends in order.
TEST_F(AddInProgram, SignsInWithCookiesAnOlderWebApplicationLeftAndDeletesThem)
{
    if (!storedCookiesWork())
        GTEST_SKIP() << kNoStoredCookies;
    installPowerPoint();
    const auto system = OLSettingsController::sharedInstance()->systemSettings();
    system->setDashboardRememberedUserData(QList<QNetworkCookie>{signInCookie()});
    ProgramDriver program(QStringLiteral(BWA_PROGRAM));
    ASSERT_TRUE(program.start()) << program.diagnostics();
    ASSERT_TRUE(waitForAddIn(program, QStringLiteral("region North America; signed in as Ada Lovelace")))
        << program.diagnostics();
    // Signed in by itself, it has loaded neither the web engine nor the media back end nor
    // the mobile-response windows: only the sign-in window, the guide's videos and the
    // session window need them.
    const QString mapped = readFile(QStringLiteral("/proc/%1/maps").arg(program.processId()));
    EXPECT_FALSE(mapped.isEmpty());
    EXPECT_FALSE(mapped.contains(QStringLiteral("libQt6WebEngineCore"))) << "the web engine was loaded at start";
    EXPECT_FALSE(mapped.contains(QStringLiteral("libQt6Multimedia"))) << "the media back end was loaded at start";
    EXPECT_FALSE(mapped.contains(QStringLiteral("libBrevanoWebForPowerPointMobileResponses")))
        << "the mobile-response windows were loaded at start";
    // It holds our libraries itself: none is loaded.
    EXPECT_FALSE(mapped.contains(QStringLiteral("/libBV"))) << mapped.toStdString();
    EXPECT_FALSE(mapped.contains(QStringLiteral("/libBrevanoWebForPowerPointCore"))) << mapped.toStdString();
    EXPECT_FALSE(OLPreferences::shared()->hasStoredValue(QStringLiteral("dashboardRememberedUserData")));
    EXPECT_TRUE(requests(QStringLiteral("account"), QStringLiteral("authenticate/login")).isEmpty());

    ASSERT_TRUE(program.waitFor(byName(QStringLiteral("mainWindow")), kWaitMs)) << program.diagnostics();
    const QJsonObject user = byName(QStringLiteral("userInfoButton"), QStringLiteral("mainWindow"));
    ASSERT_TRUE(waitFor([&] { return program.widget(user).value("text").toString() == QStringLiteral("Ada Lovelace"); }, kWaitMs))
        << program.diagnostics();
    EXPECT_TRUE(program.render(byName(QStringLiteral("mainWindow")), QStringLiteral("OLMainWindowController")))
        << program.diagnostics();
    // The log is the add-in application's own, in its folder.
    const QString log = readFile(addInLog());
    EXPECT_FALSE(log.isEmpty());
    EXPECT_FALSE(log.contains(QStringLiteral("PowerPoint not found")));

    ASSERT_TRUE(program.terminate()) << program.diagnostics();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.diagnostics();
    // The run's analytics were uploaded before the process ended, with the PowerPoint version.
    const QJsonArray posts = control("GET", QStringLiteral("analytics")).value("posts").toArray();
    ASSERT_FALSE(posts.isEmpty());
    EXPECT_TRUE(QJsonDocument(posts).toJson(QJsonDocument::Compact).contains(R"("powerpoint_version":"16.89")"))
        << QJsonDocument(posts).toJson().toStdString();
}

TEST_F(AddInProgram, RemembersTheSignInAcrossARestart)
{
    installPowerPoint();
    if (!rememberSignIn())
        GTEST_SKIP() << kNoStoredCookies;
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        ProgramDriver program(QStringLiteral(BWA_PROGRAM));
        ASSERT_TRUE(startSignedIn(program));
        ASSERT_TRUE(program.terminate()) << program.diagnostics();
        EXPECT_EQ(program.exitCode(), 0) << program.diagnostics();
    }
    EXPECT_TRUE(requests(QStringLiteral("account"), QStringLiteral("authenticate/login")).isEmpty());
}

TEST_F(AddInProgram, OffersTheNewerVersionInTheUpdateWindowAfterTheSignIn)
{
    installPowerPoint();
    if (!rememberSignIn())
        GTEST_SKIP() << kNoStoredCookies;
    const auto settings = OLSettingsController::sharedInstance();
    settings->softwareSettings()->setAutoUpdateCheck(true);
    control("POST", QStringLiteral("catalogue"),
            {{"catalogue",
              QJsonObject{{"products", QJsonArray{QJsonObject{{"product", "BREVANO_WEB_ADD_IN_MAC"},
                                                               {"name", "Brevano web"},
                                                               {"version", QJsonObject{{"major", 9}, {"minor", 1}, {"patch", 0}}},
                                                               {"updateFileUrl", "http://127.0.0.1:1/updates/u.sh"},
                                                               {"updateCommand", "b3Blbg=="}}}}}}});
    ProgramDriver program(QStringLiteral(BWA_PROGRAM));
    ASSERT_TRUE(program.start()) << program.diagnostics();
    const QJsonObject window = byWindow(QStringLiteral("softwareUpdateWindow"));
    ASSERT_TRUE(program.waitFor(window, kWaitMs)) << program.diagnostics();
    EXPECT_TRUE(program.widget(window).value("modal").toBool());
    EXPECT_TRUE(program.texts(QStringLiteral("softwareUpdateWindow")).contains(QStringLiteral("Install Update")))
        << program.texts(QStringLiteral("softwareUpdateWindow")).join(" | ").toStdString();
    EXPECT_TRUE(program.render(window, QStringLiteral("Program-AddIn-UpdateWindow"))) << program.diagnostics();
    ASSERT_TRUE(program.terminate()) << program.diagnostics();
    EXPECT_EQ(program.exitCode(), 0) << program.diagnostics();

    // The version the presenter chose to skip is read at the sign-in: the check runs and
    // offers nothing.
    settings->softwareSettings()->setIgnoreMacVersionUpdate(QStringLiteral("9.1.0"));
    const auto checks = [&] { return requests(QStringLiteral("api"), QStringLiteral("account-api/users/productUpdates")).size(); };
    const qsizetype before = checks();
    ASSERT_GT(before, 0) << "the first run checked";
    ProgramDriver skipping(QStringLiteral(BWA_PROGRAM));
    ASSERT_TRUE(skipping.start()) << skipping.diagnostics();
    ASSERT_TRUE(waitFor([&] { return checks() > before; }, kWaitMs)) << skipping.diagnostics();
    EXPECT_FALSE(skipping.waitFor(window, 3000)) << "the skipped version is offered";
    ASSERT_TRUE(skipping.terminate()) << skipping.diagnostics();
}

// The application menu's About, Help and Preferences open the About page, the quick-start
// guide and the preferences from the toolbar; the toolbar's Feedback button hands the mail
// with the version subject to the desktop.
TEST_F(AddInProgram, MenuItemsOpenAboutTheGuideAndThePreferencesAndFeedbackOpensTheMail)
{
    installPowerPoint();
    if (!rememberSignIn())
        GTEST_SKIP() << kNoStoredCookies;
    ProgramDriver program(QStringLiteral(BWA_PROGRAM));
    ASSERT_TRUE(program.start()) << program.diagnostics();
    ASSERT_TRUE(program.catchUrls({QStringLiteral("mailto")})) << program.diagnostics();
    ASSERT_TRUE(waitForAddIn(program, QStringLiteral("signed in as Ada Lovelace"))) << program.diagnostics();
    const QJsonObject appMenu{{"name", "applicationMenu"}, {"hidden", true}};

    ASSERT_TRUE(program.trigger(QStringLiteral("About Brevano web for PowerPoint"), appMenu)) << program.diagnostics();
    const QString about = QStringLiteral("aboutViewController");
    ASSERT_TRUE(program.waitFor(byWindow(about), kWaitMs)) << program.diagnostics();
    const QString version = OLBundle::fromPath(QFileInfo(QStringLiteral(BWA_PROGRAM)).dir().filePath(QStringLiteral("../..")))
                                ->infoValue(QStringLiteral("CFBundleVersion"))
                                .toString();
    EXPECT_EQ(program.widget(byName(QStringLiteral("versionLabel"), about)).value("text").toString(),
              QStringLiteral("Version: ") + version);
    EXPECT_TRUE(program.render(byWindow(about), QStringLiteral("OLAboutViewController-addInApplication"))) << program.diagnostics();

    ASSERT_TRUE(program.trigger(QStringLiteral("Quick Start Guide"), {{"name", "helpMenu"}, {"hidden", true}})) << program.diagnostics();
    ASSERT_TRUE(program.waitFor(byWindow(QStringLiteral("quickStartContainerController")), kWaitMs)) << program.diagnostics();

    ASSERT_TRUE(program.trigger(QStringLiteral("Preferences…"), appMenu)) << program.diagnostics();
    const QJsonObject preferences = byWindow(QStringLiteral("settingsWindow"));
    ASSERT_TRUE(program.waitFor(preferences, kWaitMs)) << program.diagnostics();
    EXPECT_TRUE(program.widget(preferences).value("modal").toBool());
    ASSERT_TRUE(program.close(preferences)) << program.diagnostics();
    ASSERT_TRUE(program.waitForGone(preferences, kWaitMs)) << program.diagnostics();

    ASSERT_TRUE(program.click(byName(QStringLiteral("feedbackButton"), QStringLiteral("mainWindow")))) << program.diagnostics();
    ASSERT_TRUE(waitFor([&] { return !program.openedUrls().isEmpty(); }, kWaitMs)) << program.diagnostics();
    const QUrl mail(program.openedUrls().first());
    EXPECT_EQ(mail.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(QUrlQuery(mail).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
              QStringLiteral("PowerPoint for web v") + version.section('.', 0, 0) + '.' + version.section('.', 1, 1));
    ASSERT_TRUE(program.terminate()) << program.diagnostics();
    EXPECT_EQ(program.exitCode(), 0) << program.diagnostics();
}

// The quit waits for the analytics upload with the event loop asleep between events: a
// slow service costs the presenter's machine no processor time meanwhile. The upload here
// outlasts the system quit's limit, so the program is still waiting throughout the second
// measured.
TEST_F(AddInProgram, TheQuitWaitsForASlowAnalyticsUploadWithoutSpinning)
{
    installPowerPoint();
    if (!rememberSignIn())
        GTEST_SKIP() << kNoStoredCookies;
    control("POST", QStringLiteral("faults"),
            {{"service", "api"}, {"path", "analytics"}, {"kind", "delay"}, {"delayMs", 5000}, {"count", -1}});
    ProgramDriver program(QStringLiteral(BWA_PROGRAM));
    ASSERT_TRUE(startSignedIn(program));
    const qint64 pid = program.processId();
    ASSERT_EQ(::kill(pid_t(pid), SIGTERM), 0);
    ASSERT_TRUE(::waitFor([&] { return !requests(QStringLiteral("api"), QStringLiteral("analytics")).isEmpty(); }, kWaitMs))
        << program.diagnostics();
    // A second of the upload's wait, measured from the program's own account.
    const double before = processCpuSeconds(pid);
    QElapsedTimer second;
    second.start();
    ::waitFor([&] { return second.elapsed() >= 1000; }, 2000);
    const double after = processCpuSeconds(pid);
    ASSERT_TRUE(program.isRunning()) << "the quit did not wait for the upload";
    ASSERT_GE(before, 0.0);
    EXPECT_LT(after - before, 0.25) << "the quit's wait used " << after - before << " s of processor time in one second";
    ASSERT_TRUE(program.waitForExit(kWaitMs)) << program.diagnostics();
    EXPECT_EQ(program.exitCode(), 0) << program.diagnostics();
}

// A quit while a hosted session runs is refused with one end-session prompt; ending the
// session there quits the program.
TEST_F(AddInProgram, AQuitDuringAHostedSessionAsksToEndItAndQuitsOnceItEnded)
{
    installPowerPoint();
    if (!rememberSignIn())
        GTEST_SKIP() << kNoStoredCookies;
    ProgramDriver program(QStringLiteral(BWA_PROGRAM));
    ASSERT_TRUE(startSignedIn(program));
    ASSERT_NO_FATAL_FAILURE(startHostedSession(program));
    ASSERT_FALSE(HasFailure());
    // The session window came from its library in the bundle's Frameworks folder, which
    // binds to the program's own copy of our libraries and brings no other.
    const QString mapped = readFile(QStringLiteral("/proc/%1/maps").arg(program.processId()));
    EXPECT_TRUE(mapped.contains(QStringLiteral("/Contents/Frameworks/libBrevanoWebForPowerPointMobileResponses.so")))
        << mapped.toStdString();
    EXPECT_FALSE(mapped.contains(QStringLiteral("/libBV"))) << mapped.toStdString();

    // Nothing was polled: the prompt ends the session without asking, and the session
    // window then quits the program. A second request meanwhile asks nothing more.
    ASSERT_EQ(::kill(pid_t(program.processId()), SIGTERM), 0);
    ASSERT_TRUE(program.waitForExit(kWaitMs)) << program.diagnostics();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.diagnostics();
    EXPECT_TRUE(program.output().contains(QStringLiteral("; no session running\n"))) << program.diagnostics();
    EXPECT_TRUE(control("GET", QStringLiteral("polling/state")).value("sessions").toArray().isEmpty());
    EXPECT_EQ(requests(QStringLiteral("polling"), QStringLiteral("instructor-polling/legacy/sessionApi/end")).size(), 1)
        << QJsonDocument(requests(QStringLiteral("polling"))).toJson().toStdString();
}

#if defined(BV_CLIKRA_STANDIN)
// The clicker helper (the stand-in, found in the program's bundle where the real helper
// would be) cannot join the hosted session: the reconnect window offers to retry, and its
// Retry sends the helper a new join for the session, until one succeeds and the window
// goes; the helper's exit has its own alert.
TEST_F(AddInProgram, ClickerAlertsOfferARejoinThatReachesTheHelperAndTellOfItsExit)
{
    installPowerPoint();
    if (!rememberSignIn())
        GTEST_SKIP() << kNoStoredCookies;
    OLSettingsController::sharedInstance()->softwareSettings()->setSupportsClickers(true);
    const QString copy = bundleWithClickerHelper(QDir(testRoot()).filePath(QStringLiteral("clicker-bundle")),
                                                 QStringLiteral(BWA_PROGRAM), QStringLiteral(BV_CLIKRA_STANDIN));
    ASSERT_FALSE(copy.isEmpty());
    const QString info = QDir(testRoot()).filePath(QStringLiteral("clikra.info"));
    ProgramDriver program(copy);
    program.environment().insert(QStringLiteral("BV_CLIKRA_STANDIN_INFO"), info);
    program.environment().insert(QStringLiteral("BV_CLIKRA_STANDIN_JOIN_RESULT"), QStringLiteral("JOIN_REJECTED"));
    ASSERT_TRUE(startSignedIn(program));
    ClickerHelperControl helper;
    ASSERT_TRUE(helper.connect(info, kWaitMs)) << program.diagnostics();

    const QString sessionId = startHostedSession(program);
    ASSERT_FALSE(HasFailure());
    ASSERT_FALSE(sessionId.isEmpty()) << addInLine(program).toStdString();
    ASSERT_TRUE(helper.waitForLine("\"JOIN_SESSION\"", kWaitMs)) << program.diagnostics();
    const QString window = QStringLiteral("ClikraAlertWindow");
    const QJsonObject label = byName(QStringLiteral("label"), window);
    ASSERT_TRUE(program.waitFor(label, kWaitMs)) << program.diagnostics();
    EXPECT_EQ(program.widget(label).value("text").toString(),
              QStringLiteral("Clicker support has been disconnected. Do you want to reconnect?"));
    EXPECT_FALSE(program.widget(byWindow(window)).value("modal").toBool());
    EXPECT_TRUE(program.render(byWindow(window), QStringLiteral("Program-AddIn-ClikraAlertWindow"))) << program.diagnostics();

    // Retry: the helper is asked to join the same session again, is refused again, and
    // the window says so with its buttons enabled.
    const qsizetype before = helper.lineCount();
    ASSERT_TRUE(program.click(byName(QStringLiteral("retryButton"), window))) << program.diagnostics();
    ASSERT_TRUE(helper.waitForLine("\"JOIN_SESSION\"", kWaitMs, before)) << program.diagnostics();
    EXPECT_TRUE(helper.waitForLine(sessionId.toUtf8(), kWaitMs, before));
    ASSERT_TRUE(waitFor(
        [&] {
            return program.widget(label).value("text").toString()
                   == QStringLiteral("Clicker support has failed to reconnect. Do you want to retry?");
        },
        kWaitMs))
        << program.diagnostics();
    const QJsonObject retry = byName(QStringLiteral("retryButton"), window);
    EXPECT_TRUE(waitFor([&] { return program.widget(retry).value("enabled").toBool(); }, kWaitMs));

    // Retry again, and this time the helper joins: the waiting window goes by itself.
    ASSERT_TRUE(helper.command("join-result NONE", kWaitMs));
    ASSERT_TRUE(program.click(retry)) << program.diagnostics();
    ASSERT_TRUE(program.waitForGone(byWindow(window), kWaitMs)) << program.diagnostics();

    // A window closed from its title bar is let go of: the next lost session shows a new
    // one, with the first message; its Close button closes it too.
    const QString firstMessage = QStringLiteral("Clicker support has been disconnected. Do you want to reconnect?");
    for (const bool titleBar : {true, false}) {
        SCOPED_TRACE(titleBar ? "title bar" : "Close button");
        ASSERT_TRUE(helper.command("status JOIN_REJECTED", kWaitMs));
        ASSERT_TRUE(program.waitFor(label, kWaitMs)) << program.diagnostics();
        EXPECT_EQ(program.widget(label).value("text").toString(), firstMessage);
        ASSERT_TRUE(titleBar ? program.close(byWindow(window)) : program.click(byName(QStringLiteral("closeButton"), window)))
            << program.diagnostics();
        ASSERT_TRUE(program.waitForGone(byWindow(window), kWaitMs)) << program.diagnostics();
    }

    // The helper ends: the presenter is told, modally, and closes the alert.
    ASSERT_TRUE(helper.command("exit 0", kWaitMs));
    const QJsonObject exited = byText(QStringLiteral("Clicker support has been disconnected."), QStringLiteral("AlertWindow"));
    ASSERT_TRUE(program.waitFor(exited, kWaitMs)) << program.diagnostics();
    EXPECT_TRUE(program.widget(byWindow(QStringLiteral("AlertWindow"))).value("modal").toBool());
    ASSERT_TRUE(program.click(byText(QStringLiteral("Close"), QStringLiteral("AlertWindow")))) << program.diagnostics();
    ASSERT_TRUE(program.waitForGone(exited, kWaitMs)) << program.diagnostics();

    ASSERT_TRUE(program.terminate()) << program.diagnostics();
    EXPECT_EQ(program.exitCode(), 0) << program.diagnostics();
}
#endif

// The clicker link cannot start: its own message shows in an alert that the presenter
// closes, and the program goes on.
TEST_F(AddInProgram, AClickerLinkThatCannotStartIsReported)
{
    installPowerPoint();
    OLSettingsController::sharedInstance()->softwareSettings()->setSupportsClickers(true);
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    const struct {
        const char *what;
        qint64 port; // 0: the fixture's free port
        QString message;
    } cases[] = {
        // The bundle as built carries no helper.
        {"no helper", 0, QStringLiteral("Clikra client not found")},
        {"port taken", taken.serverPort(), QStringLiteral("Error starting Clikra server with port %1").arg(taken.serverPort())},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.port)
            OLPreferences::forDomain(OLPreferences::sharedDomain())->setValue(OLClikraController::kClikraPortKey, c.port);
        ProgramDriver program(QStringLiteral(BWA_PROGRAM));
        ASSERT_TRUE(program.start()) << program.diagnostics();
        const QJsonObject alert = byText(c.message, QStringLiteral("AlertWindow"));
        ASSERT_TRUE(program.waitFor(alert, kWaitMs)) << program.diagnostics();
        ASSERT_TRUE(program.click(byText(QStringLiteral("Ok"), QStringLiteral("AlertWindow")))) << program.diagnostics();
        ASSERT_TRUE(program.waitForGone(alert, kWaitMs)) << program.diagnostics();
        EXPECT_TRUE(program.waitFor(byName(QStringLiteral("mainWindow")), kWaitMs)) << program.diagnostics();
        ASSERT_TRUE(program.terminate()) << program.diagnostics();
        EXPECT_EQ(program.exitCode(), 0) << program.diagnostics();
    }
}

// The sign-in takes the account's stored settings: when they turn clickers on or off, the
// clicker link follows (the helper started, or the one the start-up started ended).
TEST_F(AddInProgram, TheSignInsStoredSettingsStartOrStopTheClickerLink)
{
    installPowerPoint();
    if (!rememberSignIn())
        GTEST_SKIP() << kNoStoredCookies;
    const QString copy = bundleWithClickerHelper(QDir(testRoot()).filePath(QStringLiteral("clicker-bundle")),
                                                 QStringLiteral(BWA_PROGRAM), QStringLiteral(BV_CLIKRA_STANDIN));
    ASSERT_FALSE(copy.isEmpty());
    const auto helperPid = [](const QString &info) -> qint64 {
        QFile file(info);
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray &line : file.readAll().split('\n'))
            if (line.startsWith("pid "))
                return line.mid(4).toLongLong();
        return 0;
    };
    const auto running = [](qint64 pid) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        return pid > 0 && stat.open(QIODevice::ReadOnly) && !stat.readAll().contains(") Z ");
    };
    const struct {
        bool local, stored;
    } cases[] = {{false, true}, {true, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string("clickers ") + (c.local ? "on" : "off") + " here, " + (c.stored ? "on" : "off") + " stored");
        OLSettingsController::sharedInstance()->softwareSettings()->setSupportsClickers(c.local);
        QJsonObject document{{QStringLiteral("supportsClickers"), c.stored}};
        ASSERT_TRUE(control("POST", QStringLiteral("settings"),
                            {{"userId", "instructor-1"}, {"name", OLSettingsController::kServerSettingsName}, {"document", document}})
                        .value("ok")
                        .toBool());
        const QString info = QDir(testRoot()).filePath(QStringLiteral("clikra-%1.info").arg(c.local));
        ProgramDriver program(copy);
        program.environment().insert(QStringLiteral("BV_CLIKRA_STANDIN_INFO"), info);
        ASSERT_TRUE(startSignedIn(program));
        if (c.stored) {
            EXPECT_TRUE(waitFor([&] { return running(helperPid(info)); }, kWaitMs)) << "the helper was started";
        } else {
            // Started by the start-up, ended once the sign-in turned clickers off; on a slow
            // machine the sign-in's settings may come first, and no helper is started at all.
            waitFor([&] { return helperPid(info) > 0; }, 3000);
            EXPECT_TRUE(waitFor([&] { return !running(helperPid(info)); }, kWaitMs)) << "the helper still runs";
        }
        ASSERT_TRUE(program.terminate()) << program.diagnostics();
    }
}

// The start-up tags crash reports with the language, the PowerPoint version and, only
// when one is saved, the region: a report written at a crash carries them.
TEST_F(AddInProgram, ACrashReportCarriesTheStartUpsTags)
{
    installPowerPoint();
    // A closed loopback port: the report is only written, never sent anywhere.
    OLPreferences::shared()->setValue(QStringLiteral("Configuration/addInCrashReportDsn"),
                                      QStringLiteral("http://key@127.0.0.1:9/7"));
    const auto system = OLSettingsController::sharedInstance()->systemSettings();
    const OLRegionPtr saved = system->selectedRegion();
    ASSERT_TRUE(saved);
    const QString folder = QDir(addInFolder()).filePath(QStringLiteral("Crash Reports"));
    for (const bool withRegion : {true, false}) {
        SCOPED_TRACE(withRegion ? "a saved region" : "no saved region");
        system->setSelectedRegion(withRegion ? saved : nullptr);
        QDir(folder).removeRecursively();
        ProgramDriver program(QStringLiteral(BWA_PROGRAM));
        ASSERT_TRUE(program.start()) << program.diagnostics();
        // The toolbar comes after the tags.
        ASSERT_TRUE(program.waitFor(byName(QStringLiteral("mainWindow")), kWaitMs)) << program.diagnostics();
        ::kill(pid_t(program.processId()), SIGABRT);
        ASSERT_TRUE(program.waitForExit(30000)) << program.diagnostics();
        const QStringList reports = QDir(folder).entryList({QStringLiteral("*.json")}, QDir::Files);
        ASSERT_EQ(reports.size(), 1) << folder.toStdString();
        QFile file(QDir(folder).filePath(reports.first()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QJsonObject tags = QJsonDocument::fromJson(file.readAll()).object().value("tags").toObject();
        EXPECT_EQ(tags.value(QStringLiteral("powerpoint.version")).toString(), QStringLiteral("16.89"))
            << QJsonDocument(tags).toJson().toStdString();
        EXPECT_FALSE(tags.value(QStringLiteral("language")).toString().isEmpty());
        if (withRegion)
            EXPECT_EQ(tags.value(QStringLiteral("osterlin.region")).toString(), saved->displayName());
        else
            EXPECT_FALSE(tags.contains(QStringLiteral("osterlin.region"))) << QJsonDocument(tags).toJson().toStdString();
    }
    system->setSelectedRegion(saved);
}

// Unattended (as scripts/run runs it offscreen), the same alert is not waited on: the
// program prints what it says and ends with an error.
TEST_F(AddInProgram, UnattendedAModalAlertIsPrintedAndEndsTheProgramWithAnError)
{
    installPowerPoint();
    OLSettingsController::sharedInstance()->softwareSettings()->setSupportsClickers(true);
    ProgramDriver program(QStringLiteral(BWA_PROGRAM));
    program.environment().insert(QStringLiteral("BREVANO_UNATTENDED"), QStringLiteral("1"));
    ASSERT_TRUE(program.start()) << program.diagnostics();
    ASSERT_TRUE(program.waitForExit(kWaitMs)) << program.diagnostics();
    EXPECT_EQ(program.exitCode(), 1) << program.diagnostics();
    EXPECT_TRUE(program.output().contains(
        QRegularExpression(QStringLiteral("^Brevano web for PowerPoint: modal window AlertWindow waits for an answer: .*"
                                          "Clikra client not found.*\\[Ok\\]"),
                           QRegularExpression::MultilineOption)))
        << program.diagnostics();
}

#if defined(BV_OSASCRIPT_STANDIN) && defined(BV_POWERPOINT_BUNDLE)
// With the PowerPoint stand-in installed: the add-in's library is copied into its folder,
// PowerPoint is started with the add-in and told the start-up macros, and its document
// window is placed below the toolbar, 300 points short of the screen's right edge.
TEST_F(AddInProgram, CopiesTheAddInsLibraryLaunchesPowerPointWithTheStartUpMacrosAndPlacesItsWindow)
{
    const QString temp = usePowerPointStandin();
    // An older copy is replaced.
    QDir().mkpath(temp);
    QFile::setPermissions(temp, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString copy = QDir(temp).filePath(QStringLiteral("~$OLSharedLib.2.0.0.dylib"));
    {
        QFile old(copy);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older copy");
    }

    const QString info = QDir(testRoot()).filePath(QStringLiteral("powerpoint.info"));
    ProgramDriver program(QStringLiteral(BWA_PROGRAM));
    // The PowerPoint that the registration script starts tells the test where it listens.
    program.environment().insert(QStringLiteral("BV_POWERPOINT_STANDIN_INFO"), info);
    ASSERT_TRUE(program.start()) << program.diagnostics();
    ASSERT_TRUE(program.waitFor(byName(QStringLiteral("mainWindow")), kWaitMs)) << program.diagnostics();
    // The task pane comes up beside the toolbar.
    EXPECT_TRUE(program.waitFor(byName(QStringLiteral("taskPaneWindow")), kWaitMs)) << program.diagnostics();
    ASSERT_TRUE(waitFor([&] { return readFile(info).contains(QStringLiteral("control ")); }, kWaitMs))
        << program.diagnostics();
    const QString port = readFile(info).section(QLatin1Char('\n'), 0, 0).section(QLatin1Char(' '), 1);
    const StandinControl powerPoint(QStringLiteral("http://127.0.0.1:%1/").arg(port));

    // The library, whole, under its name.
    QFile library(copy);
    ASSERT_TRUE(library.open(QIODevice::ReadOnly));
    QFile bundled(QFileInfo(QStringLiteral(BWA_PROGRAM)).dir().filePath(QStringLiteral("../Resources/OLSharedLib.2.0.0.dylib")));
    ASSERT_TRUE(bundled.open(QIODevice::ReadOnly));
    EXPECT_EQ(library.readAll(), bundled.readAll());
    EXPECT_EQ(QFileInfo(temp).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

    // The start-up macros, and the window bounds once the launch succeeded.
    QStringList macros;
    QJsonArray bounds;
    ASSERT_TRUE(waitFor(
        [&] {
            macros.clear();
            for (const QJsonValue entry : powerPoint.get(QStringLiteral("log")).value("entries").toArray())
                if (!entry.toObject().value("macro").toString().isEmpty())
                    macros << entry.toObject().value("macro").toString();
            bounds = powerPoint.get(QStringLiteral("state")).value("documentWindowBounds").toArray();
            return !bounds.isEmpty();
        },
        kWaitMs))
        << macros.join(' ').toStdString() << program.diagnostics();
    for (const QString &macro : {QStringLiteral("SetUseSocket"), QStringLiteral("SetPaths"), QStringLiteral("SendThemeColors")})
        EXPECT_TRUE(macros.contains(macro)) << macro.toStdString() << ": " << macros.join(' ').toStdString();
    ASSERT_EQ(bounds.size(), 4);
    const QJsonObject window = program.widget(byName(QStringLiteral("mainWindow")));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(bounds[2].toInt(), screen.x() + screen.width() - 300) << QJsonDocument(bounds).toJson().toStdString();
    EXPECT_EQ(bounds[3].toInt(), screen.y() + screen.height());
    // Left-aligned with the toolbar window's frame, 20 points below it (the driver reports
    // the window's inside; the frame around it is a few points wide).
    const QJsonArray geometry = window.value("geometry").toArray();
    const int frameLeft = geometry[0].toInt() - bounds[0].toInt();
    const int belowInside = bounds[1].toInt() - (geometry[1].toInt() + geometry[3].toInt());
    EXPECT_TRUE(frameLeft >= 0 && frameLeft <= 10) << frameLeft;
    EXPECT_TRUE(belowInside >= 20 && belowInside <= 30) << belowInside;

    ASSERT_TRUE(program.terminate()) << program.diagnostics();
    EXPECT_EQ(program.exitCode(), 0) << program.diagnostics();
}

// The toolbar of the real program against the PowerPoint its launch started: the refresh
// runs behind the progress window until the add-in's echo, and a show started from the
// toolbar hides it behind the Redoziv until the show ends.
TEST_F(AddInProgram, TheToolbarRefreshesTheSlidesAndGivesWayToTheRedozivWhileAShowRuns)
{
    usePowerPointStandin();
    // The add-in answers on a port of this test's own, never the default one that other
    // runs may hold.
    useFreePowerPointSocketPort();
    const QString info = QDir(testRoot()).filePath(QStringLiteral("powerpoint.info"));
    ProgramDriver program(QStringLiteral(BWA_PROGRAM));
    program.environment().insert(QStringLiteral("BV_POWERPOINT_STANDIN_INFO"), info);
    ASSERT_TRUE(program.start()) << program.diagnostics();
    ASSERT_TRUE(waitFor([&] { return readFile(info).contains(QStringLiteral("control ")); }, kWaitMs)) << program.diagnostics();
    const QString port = readFile(info).section(QLatin1Char('\n'), 0, 0).section(QLatin1Char(' '), 1);
    const StandinControl powerPoint(QStringLiteral("http://127.0.0.1:%1/").arg(port));
    // The launch has ended once the document window was placed.
    ASSERT_TRUE(waitFor([&] { return !powerPoint.get(QStringLiteral("state")).value("documentWindowBounds").toArray().isEmpty(); },
                        kWaitMs))
        << program.diagnostics();
    ASSERT_TRUE(powerPoint.post(QStringLiteral("deck"), {{"slides", QJsonArray{QJsonObject{{"title", "Welcome"}}}}, {"currentSlide", 1}})
                    .value("ok")
                    .toBool());
    powerPoint.send("POST", QStringLiteral("log/clear"));
    auto macros = [&] {
        QStringList out;
        for (const QJsonValue entry : powerPoint.get(QStringLiteral("log")).value("entries").toArray())
            if (!entry.toObject().value("macro").toString().isEmpty())
                out << entry.toObject().value("macro").toString() + QLatin1Char('(')
                           + entry.toObject().value("parameters").toVariant().toStringList().join(QLatin1Char(',')) + QLatin1Char(')');
        return out;
    };

    ASSERT_TRUE(program.click(byName(QStringLiteral("refreshButton"), QStringLiteral("mainWindow")))) << program.diagnostics();
    ASSERT_TRUE(waitFor([&] { return macros().contains(QStringLiteral("SendSelectedSlides()")); }, kWaitMs))
        << macros().join(' ').toStdString() << program.diagnostics();
    const QStringList refreshed = macros();
    EXPECT_EQ(refreshed.first(), QStringLiteral("SendThemeColors(refreshRequestThemeColors)"));
    EXPECT_LT(refreshed.indexOf(QStringLiteral("RefreshSlides(OLToolbarRefresh)")),
              refreshed.indexOf(QStringLiteral("SendCurrentSlideInfo(OLNotificationRefreshFinished)")))
        << refreshed.join(' ').toStdString();
    EXPECT_TRUE(program.waitForGone(byWindow(QStringLiteral("ProgressWindow")), kWaitMs)) << program.diagnostics();

    const QJsonObject toolbarWindow{{"name", "mainWindow"}, {"hidden", true}};
    const QJsonObject redoziv{{"name", "redozivWindowController"}, {"hidden", true}};
    ASSERT_TRUE(program.click(byName(QStringLiteral("slideShowButton"), QStringLiteral("mainWindow")))) << program.diagnostics();
    ASSERT_TRUE(waitFor([&] { return program.widget(redoziv).value("visible").toBool(); }, kWaitMs)) << program.diagnostics();
    EXPECT_FALSE(program.widget(toolbarWindow).value("visible").toBool());
    EXPECT_TRUE(powerPoint.get(QStringLiteral("state")).value("slideShowRunning").toBool());

    ASSERT_TRUE(powerPoint.post(QStringLiteral("show/end")).value("ok").toBool());
    ASSERT_TRUE(waitFor([&] { return program.widget(toolbarWindow).value("visible").toBool(); }, kWaitMs)) << program.diagnostics();
    EXPECT_TRUE(program.find(redoziv).isEmpty() || !program.widget(redoziv).value("visible").toBool());
    ASSERT_TRUE(program.terminate()) << program.diagnostics();
    EXPECT_EQ(program.exitCode(), 0) << program.diagnostics();
}

// PowerPoint takes its time to start, and the toolbar window is closed before it is ready:
// the quit waits for the add-in set-up and what the windows asked for meanwhile follows it.
TEST_F(AddInProgram, AQuitWhilePowerPointStartsWaitsForTheSetUpAndSendsWhatWasHeld)
{
    usePowerPointStandin();
    useFreePowerPointSocketPort();
    const QString info = QDir(testRoot()).filePath(QStringLiteral("slow-powerpoint.info"));
    QFile::remove(info);
    ProgramDriver program(QStringLiteral(BWA_PROGRAM));
    program.environment().insert(QStringLiteral("BV_POWERPOINT_STANDIN_INFO"), info);
    program.environment().insert(QStringLiteral("BV_POWERPOINT_STANDIN_START_DELAY_MS"), QStringLiteral("3000"));
    ASSERT_TRUE(program.start()) << program.diagnostics();
    ASSERT_TRUE(program.waitFor(byName(QStringLiteral("taskPaneWindow")), kWaitMs)) << program.diagnostics();
    ASSERT_FALSE(QFileInfo::exists(info)) << "PowerPoint was ready before the quit";
    ASSERT_TRUE(program.close(byName(QStringLiteral("mainWindow")))) << program.diagnostics();
    // The wait shows the quit's progress window.
    const QJsonObject progress = byWindow(QStringLiteral("pushProgressWindow"));
    ASSERT_TRUE(program.waitFor(progress, kWaitMs)) << program.diagnostics();
    EXPECT_TRUE(program.render(progress, QStringLiteral("AddInSetUpAtQuitProgressWindow"))) << program.diagnostics();
    ASSERT_TRUE(program.waitForExit(kWaitMs)) << program.diagnostics();
    EXPECT_EQ(program.exitCode(), 0) << program.diagnostics();

    // PowerPoint outlives the program: its log tells what reached it.
    ASSERT_TRUE(waitFor([&] { return readFile(info).contains(QStringLiteral("control ")); }, kWaitMs)) << program.diagnostics();
    const StandinControl powerPoint(
        QStringLiteral("http://127.0.0.1:%1/").arg(readFile(info).section(QLatin1Char('\n'), 0, 0).section(QLatin1Char(' '), 1)));
    // Gone before the next test, whose program would find it running.
    struct Quit {
        const StandinControl &control;
        ~Quit()
        {
            control.send("POST", QStringLiteral("quit"));
            waitFor([this] { return control.get(QStringLiteral("state")).isEmpty(); }, kWaitMs);
        }
    } quit{powerPoint};
    QStringList sent;
    for (const QJsonValue entry : powerPoint.get(QStringLiteral("log")).value("entries").toArray()) {
        const QJsonObject line = entry.toObject();
        sent << (line.value("macro").toString().isEmpty()
                     ? line.value("op").toString()
                     : line.value("macro").toString() + QLatin1Char('(')
                           + line.value("parameters").toVariant().toStringList().join(QLatin1Char(',')) + QLatin1Char(')'));
    }
    const QString all = sent.join(QLatin1Char(' '));
    ASSERT_GE(sent.size(), 7) << all.toStdString() << program.diagnostics();
    EXPECT_EQ(sent.value(0), QStringLiteral("registerAddIn")) << all.toStdString();
    EXPECT_TRUE(sent.value(1).startsWith(QStringLiteral("SetUseSocket("))) << all.toStdString();
    const qsizetype initialize = sent.indexOf(QStringLiteral("SendThemeColors(Initialize)"));
    ASSERT_EQ(initialize, 5) << all.toStdString();
    // The task pane's first request, held until the add-in had its channel.
    EXPECT_TRUE(sent.mid(initialize + 1).contains(QStringLiteral("SendCurrentSlideInfo(RefreshTaskPane)"))) << all.toStdString();
    EXPECT_TRUE(readFile(addInLog()).contains(QStringLiteral("Quit during the add-in set-up"))) << readFile(addInLog()).toStdString();
}

#if defined(BV_POWERPOINT_SAMPLE_DECK) && defined(BV_POWERPOINT_STANDIN)
// Seven question slides selected, nine quick clicks on Anonymous in the task pane, then the
// toolbar window closed: the quit waits until every edit reached PowerPoint.
namespace {
// The PowerPoint stand-in, started before the program so that its log outlives the
// program; the add-in's socket on a free port.
std::unique_ptr<StandinProcess> startPowerPointFirst()
{
    usePowerPointStandin();
    useFreePowerPointSocketPort();
    return std::make_unique<StandinProcess>(QStringLiteral(BV_POWERPOINT_STANDIN),
                                            QStringList{QStringLiteral("--bundle"), QStringLiteral(BV_POWERPOINT_BUNDLE)});
}

// The program has set PowerPoint up: it placed the document window.
bool waitForDocumentWindow(const StandinControl &powerPoint)
{
    return waitFor([&] { return !powerPoint.get(QStringLiteral("state")).value("documentWindowBounds").toArray().isEmpty(); },
                   kWaitMs);
}

// The first parameters of the macros of one name that reached PowerPoint, in order.
QStringList macroParameters(const StandinControl &powerPoint, const QString &name)
{
    QStringList out;
    for (const QJsonValue entry : powerPoint.get(QStringLiteral("log")).value("entries").toArray())
        if (entry.toObject().value("macro").toString() == name)
            out << entry.toObject().value("parameters").toArray().at(0).toString();
    return out;
}

// Seven multiple-choice slides, each the sample deck's with a GUID of its own, filed by the
// toolbar's refresh and then all selected, so that the task pane edits the seven at once;
// `wires` gets their GUIDs as the macros carry them.
void selectSevenQuestionSlides(ProgramDriver &program, const StandinControl &powerPoint, QStringList *wires)
{
    QFile sample(QStringLiteral(BV_POWERPOINT_SAMPLE_DECK));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QJsonObject mc = QJsonDocument::fromJson(sample.readAll()).object().value("slides").toArray().at(1).toObject();
    const QString mcGuid = mc.value("guid").toString();
    QJsonArray slides;
    for (int i = 1; i <= 7; ++i) {
        QJsonObject slide = mc;
        const QString guid = mcGuid.left(mcGuid.size() - 1) + QString::number(i + 1);
        const QString wire = OLString::unhyphenatedUUIDRepresentation(guid).toUpper();
        slide["guid"] = guid;
        slide["questionXml"] = mc.value("questionXml").toString().replace(OLString::unhyphenatedUUIDRepresentation(mcGuid).toUpper(), wire);
        slides.append(slide);
        *wires << wire;
    }
    ASSERT_TRUE(powerPoint.post(QStringLiteral("deck"), {{"slides", slides}, {"currentSlide", 1}}).value("ok").toBool());
    // The refresh files the slides' questions; then the add-in reports all seven selected.
    ASSERT_TRUE(program.click(byName(QStringLiteral("refreshButton"), QStringLiteral("mainWindow")))) << program.diagnostics();
    ASSERT_TRUE(waitFor([&] { return !macroParameters(powerPoint, QStringLiteral("RefreshSlides")).isEmpty(); }, kWaitMs))
        << program.diagnostics();
    ASSERT_TRUE(program.waitForGone(byWindow(QStringLiteral("ProgressWindow")), kWaitMs)) << program.diagnostics();
    const QJsonObject header = byName(QStringLiteral("headerLabel"), QStringLiteral("taskPaneWindow"));
    ASSERT_TRUE(waitFor(
        [&] {
            powerPoint.post(QStringLiteral("send"), {{"id", 7}, {"payload", wires->join(QStringLiteral("|*#*|"))}});
            return program.widget(header).value("text").toString() == QStringLiteral("Multiple Slide Settings");
        },
        kWaitMs))
        << program.diagnostics();
}
} // namespace

TEST_F(AddInProgram, EditsStillQueuedAtQuitReachPowerPointBeforeTheProgramEnds)
{
    const auto powerPointProcess = startPowerPointFirst();
    ASSERT_TRUE(powerPointProcess->isRunning()) << powerPointProcess->output().toStdString();
    const StandinControl powerPoint(*powerPointProcess);
    ProgramDriver program(QStringLiteral(BWA_PROGRAM));
    ASSERT_TRUE(program.start()) << program.diagnostics();
    ASSERT_TRUE(waitForDocumentWindow(powerPoint)) << program.diagnostics();

    QStringList wires;
    ASSERT_NO_FATAL_FAILURE(selectSevenQuestionSlides(program, powerPoint, &wires));
    auto macros = [&](const QString &name) { return macroParameters(powerPoint, name); };
    const QJsonObject anonymous = byName(QStringLiteral("anonymousCheckbox"), QStringLiteral("taskPaneWindow"));
    powerPoint.send("POST", QStringLiteral("log/clear"));

    for (int click = 0; click < 9; ++click)
        ASSERT_TRUE(program.click(anonymous)) << program.diagnostics();
    ASSERT_TRUE(program.close(byName(QStringLiteral("mainWindow")))) << program.diagnostics();
    ASSERT_TRUE(program.waitForExit(kWaitMs)) << program.diagnostics();
    EXPECT_EQ(program.exitCode(), 0) << program.diagnostics();

    const QStringList updates = macros(QStringLiteral("UpdateQuestionXML"));
    EXPECT_EQ(updates.size(), 63) << updates.join(' ').toStdString();
    for (const QString &wire : std::as_const(wires))
        EXPECT_EQ(updates.count(wire), 9) << wire.toStdString();
    // Nine clicks from off: every slide ends anonymous.
    for (const QJsonValue slide : powerPoint.get(QStringLiteral("state")).value("slides").toArray())
        EXPECT_TRUE(slide["questionXml"].toString().contains(QStringLiteral("<anonymous>"))) << slide["guid"].toString().toStdString();
}

// A sign-out asked for while a hosted session runs goes through the session window, which
// ends the session and then signs out: the task pane's edits still queued reach PowerPoint
// before the sign-out does, as with the toolbar's own sign-out and the quit.
TEST_F(AddInProgram, ASignOutThroughTheSessionWindowWaitsForTheTaskPanesQueuedEdits)
{
    if (!rememberSignIn())
        GTEST_SKIP() << kNoStoredCookies;
    const auto powerPointProcess = startPowerPointFirst();
    ASSERT_TRUE(powerPointProcess->isRunning()) << powerPointProcess->output().toStdString();
    const StandinControl powerPoint(*powerPointProcess);
    ProgramDriver program(QStringLiteral(BWA_PROGRAM));
    ASSERT_TRUE(program.start()) << program.diagnostics();
    ASSERT_TRUE(waitForAddIn(program, QStringLiteral("signed in as Ada Lovelace"))) << program.diagnostics();
    ASSERT_TRUE(waitForDocumentWindow(powerPoint)) << program.diagnostics();
    QStringList wires;
    ASSERT_NO_FATAL_FAILURE(selectSevenQuestionSlides(program, powerPoint, &wires));
    ASSERT_NO_FATAL_FAILURE(startHostedSession(program));
    ASSERT_FALSE(HasFailure());
    powerPoint.send("POST", QStringLiteral("log/clear"));
    control("DELETE", QStringLiteral("requests"));

    const QJsonObject anonymous = byName(QStringLiteral("anonymousCheckbox"), QStringLiteral("taskPaneWindow"));
    for (int click = 0; click < 9; ++click)
        ASSERT_TRUE(program.click(anonymous)) << program.diagnostics();
    // Nothing was polled: the session window ends the session without asking, then signs out.
    ASSERT_TRUE(program.click(byName(QStringLiteral("signInSignOutButton"), QStringLiteral("mainWindow")))) << program.diagnostics();
    qsizetype updatesAtSignOut = -1;
    ASSERT_TRUE(waitFor(
        [&] {
            if (requests(QStringLiteral("api"), QStringLiteral("authentication/signOut")).isEmpty())
                return false;
            updatesAtSignOut = macroParameters(powerPoint, QStringLiteral("UpdateQuestionXML")).size();
            return true;
        },
        kWaitMs))
        << program.diagnostics();
    EXPECT_EQ(updatesAtSignOut, 63);
    ASSERT_TRUE(waitForAddIn(program, QStringLiteral("signed out; no session running"))) << program.diagnostics();
    EXPECT_EQ(requests(QStringLiteral("polling"), QStringLiteral("instructor-polling/legacy/sessionApi/end")).size(), 1);
    const QStringList updates = macroParameters(powerPoint, QStringLiteral("UpdateQuestionXML"));
    EXPECT_EQ(updates.size(), 63) << updates.join(' ').toStdString();
    for (const QString &wire : std::as_const(wires))
        EXPECT_EQ(updates.count(wire), 9) << wire.toStdString();
    ASSERT_TRUE(program.close(byName(QStringLiteral("mainWindow")))) << program.diagnostics();
    ASSERT_TRUE(program.waitForExit(kWaitMs)) << program.diagnostics();
    EXPECT_EQ(program.exitCode(), 0) << program.diagnostics();
}
#endif
#endif

#endif
