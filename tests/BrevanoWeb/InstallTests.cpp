// "cmake --install" of this build: the bundle under lib/brevano, the launcher, the
// desktop entry, the metainfo and the icons; the installed launcher starts the program.
#include "WebAppTestSupport.h"

#include "MainWindow/OLPaths.h"

#include "platform/OLPreferences.h"
#include "support/ProgramDriver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>

#if defined(BW_CMAKE_COMMAND) && defined(BW_BUILD_DIR) && defined(BW_PROGRAM) && defined(BWA_PROGRAM)

TEST(WebApplicationInstall, InstallsTheBundleLauncherDesktopEntryMetainfoAndIcons)
{
    const QString prefix = QDir(testRoot()).filePath(QStringLiteral("prefix"));
    QProcess install;
    install.start(QStringLiteral(BW_CMAKE_COMMAND),
                  {QStringLiteral("--install"), QStringLiteral(BW_BUILD_DIR), QStringLiteral("--prefix"), prefix});
    ASSERT_TRUE(waitFor([&] { return install.state() == QProcess::NotRunning; }, 60000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();

    const QString bundle = prefix + QStringLiteral("/lib/brevano/Brevano web.app/Contents");
    for (const QString &file :
         {bundle + QStringLiteral("/MacOS/Brevano web"), bundle + QStringLiteral("/Info.plist"),
          bundle + QStringLiteral("/Resources/default.html"), bundle + QStringLiteral("/Resources/WordCloudStopWords"),
          bundle + QStringLiteral("/Resources/Brevano web for PowerPoint.app/Contents/MacOS/Brevano web for PowerPoint"),
          prefix + QStringLiteral("/bin/brevano-web"),
          prefix + QStringLiteral("/share/applications/com.osterlin.Brevano-Web.desktop"),
          prefix + QStringLiteral("/share/metainfo/com.osterlin.Brevano-Web.metainfo.xml"),
          prefix + QStringLiteral("/share/icons/hicolor/256x256/apps/com.osterlin.Brevano-Web.png"),
          prefix + QStringLiteral("/share/icons/hicolor/48x48/apps/com.osterlin.Brevano-Web.png"),
          // The add-in application's bundle inside the web application's, and its own entries.
          bundle + QStringLiteral("/Resources/Brevano web for PowerPoint.app/Contents/Info.plist"),
          bundle + QStringLiteral("/Resources/Brevano web for PowerPoint.app/Contents/Resources/OLSharedLib.2.0.0.dylib"),
          bundle + QStringLiteral("/Resources/Brevano web for PowerPoint.app/Contents/Resources/slidewire.1.0.0"),
          bundle + QStringLiteral("/Resources/Brevano web for PowerPoint.app/Contents/Frameworks/libBrevanoWebForPowerPointMobileResponses.so"),
          bundle + QStringLiteral("/Resources/Brevano web for PowerPoint.app/Contents/Frameworks/libBVSignInWeb.so"),
          prefix + QStringLiteral("/bin/brevano-web-for-powerpoint"),
          prefix + QStringLiteral("/share/applications/com.osterlin.Brevano-Web-Add-In.desktop"),
          prefix + QStringLiteral("/share/metainfo/com.osterlin.Brevano-Web-Add-In.metainfo.xml"),
          prefix + QStringLiteral("/share/icons/hicolor/256x256/apps/com.osterlin.Brevano-Web-Add-In.png")})
        EXPECT_TRUE(QFileInfo(file).isFile()) << file.toStdString();
    EXPECT_TRUE(QFileInfo(prefix + QStringLiteral("/bin/brevano-web")).isExecutable());
    EXPECT_TRUE(QFileInfo(prefix + QStringLiteral("/bin/brevano-web-for-powerpoint")).isExecutable());
    QFile desktop(prefix + QStringLiteral("/share/applications/com.osterlin.Brevano-Web.desktop"));
    ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
    const QByteArray entry = desktop.readAll();
    EXPECT_TRUE(entry.contains("Exec=brevano-web"));
    EXPECT_TRUE(entry.contains("Icon=com.osterlin.Brevano-Web"));

    // What software centres read must pass their validators (scripts/install-deps installs them).
    const struct {
        QString program;
        QStringList arguments;
    } validators[] = {
        {QStringLiteral("desktop-file-validate"), {prefix + QStringLiteral("/share/applications/com.osterlin.Brevano-Web.desktop")}},
        {QStringLiteral("appstreamcli"),
         {QStringLiteral("validate"), QStringLiteral("--no-net"), QStringLiteral("--pedantic"),
          prefix + QStringLiteral("/share/metainfo/com.osterlin.Brevano-Web.metainfo.xml")}},
        {QStringLiteral("desktop-file-validate"),
         {prefix + QStringLiteral("/share/applications/com.osterlin.Brevano-Web-Add-In.desktop")}},
        {QStringLiteral("appstreamcli"),
         {QStringLiteral("validate"), QStringLiteral("--no-net"), QStringLiteral("--pedantic"),
          prefix + QStringLiteral("/share/metainfo/com.osterlin.Brevano-Web-Add-In.metainfo.xml")}},
    };
    for (const auto &v : validators) {
        SCOPED_TRACE(v.program.toStdString());
        ASSERT_FALSE(QStandardPaths::findExecutable(v.program).isEmpty()) << "run scripts/install-deps";
        QProcess validate;
        validate.setProcessChannelMode(QProcess::MergedChannels);
        validate.start(v.program, v.arguments);
        ASSERT_TRUE(waitFor([&] { return validate.state() == QProcess::NotRunning; }, 60000));
        EXPECT_EQ(validate.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(validate.exitCode(), 0) << validate.readAll().toStdString();
    }

    // The installed launcher finds its bundle and libraries wherever the prefix is. Its
    // regions service is a closed loopback port: nothing leaves the machine.
    OLPreferences::shared()->setValue(QStringLiteral("Configuration/regionsProductionUrl"),
                                      QStringLiteral("http://127.0.0.1:9/api/"));
    ProgramDriver program(prefix + QStringLiteral("/bin/brevano-web"));
    // A sanitizer build prints the stack of a program that is made to abort.
    const QString asanOptions = program.environment().value(QStringLiteral("ASAN_OPTIONS"));
    program.environment().insert(QStringLiteral("ASAN_OPTIONS"), asanOptions.isEmpty()
                                                                     ? QStringLiteral("handle_abort=1")
                                                                     : asanOptions + QStringLiteral(":handle_abort=1"));
    ASSERT_TRUE(program.start()) << program.diagnostics();
    ASSERT_TRUE(waitFor([&] { return !dashboardLine(program).isEmpty(); }, 30000)) << program.diagnostics();
    // An upper bound only: a sanitizer build on a busy machine needs far longer than the usual second.
    if (!program.terminate(60000)) {
        // Where it hangs: the program's log, and its stack where the build can print one.
        ::kill(pid_t(program.processId()), SIGABRT);
        program.waitForExit(15000);
        QFile log(QDir(OLPaths::appApplicationSupportDirectory()).filePath(QStringLiteral("BVWeb.log")));
        const QByteArray logText = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray("(no log)");
        FAIL() << "no quit within 60 s of SIGTERM\nlog:\n" << logText.toStdString() << "\n" << program.diagnostics();
    }
    EXPECT_EQ(program.exitCode(), 0) << program.diagnostics();

    // The add-in application's launcher starts it from the installed bundle: without
    // PowerPoint it shows the system-requirements window and ends once it is dismissed.
    installPowerPoint(false);
    ProgramDriver addIn(prefix + QStringLiteral("/bin/brevano-web-for-powerpoint"));
    ASSERT_TRUE(addIn.start()) << addIn.diagnostics();
    ASSERT_TRUE(addIn.waitFor(byName(QStringLiteral("okButton"), QStringLiteral("SystemRequirementsWindow")), 60000))
        << addIn.diagnostics();
    ASSERT_TRUE(addIn.click(byName(QStringLiteral("okButton"), QStringLiteral("SystemRequirementsWindow"))))
        << addIn.diagnostics();
    ASSERT_TRUE(addIn.waitForExit(60000)) << addIn.diagnostics();
    EXPECT_EQ(addIn.exitCode(), 0);
}

#endif
