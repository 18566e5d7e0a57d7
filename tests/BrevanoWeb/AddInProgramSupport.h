#pragma once

// The real "Brevano web for PowerPoint" program started by a test: the lines it reports
// on the offscreen platform, and the fixture of a signed-out start against the hosted
// stand-in with a hosted session started from the toolbar's session window.
#include "WebAppTestSupport.h"

#include "BVDataObjects/Utilities/OLGlobalPaths.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "platform/OLPreferences.h"
#include "support/ProgramDriver.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace addinprogram {

inline constexpr int kWaitMs = 60000;

// The last "Brevano web for PowerPoint: ..." line the program printed.
inline QString addInLine(const ProgramDriver &program)
{
    const QStringList lines = program.output().split(QLatin1Char('\n'));
    for (auto it = lines.crbegin(); it != lines.crend(); ++it)
        if (it->startsWith(QLatin1String("Brevano web for PowerPoint: ")))
            return *it;
    return QString();
}

inline bool waitForAddIn(const ProgramDriver &program, const QString &part, int timeoutMs = kWaitMs)
{
    return waitFor([&] { return addInLine(program).contains(part); }, timeoutMs);
}

inline constexpr const char *kNoStoredCookies = "no hardware address to encrypt stored cookies";

// The program started and signed in by itself as the hosted stand-in's presenter.
inline ::testing::AssertionResult startSignedIn(ProgramDriver &program)
{
    if (!program.start())
        return ::testing::AssertionFailure() << "the program did not start: " << program.diagnostics();
    if (!waitForAddIn(program, QStringLiteral("signed in as Ada Lovelace")))
        return ::testing::AssertionFailure() << "the program did not sign in: " << program.diagnostics();
    return ::testing::AssertionSuccess();
}

#if defined(BV_OSASCRIPT_STANDIN) && defined(BV_POWERPOINT_BUNDLE)
// The programs a test starts find the PowerPoint stand-in's bundle and script runner; the
// folder the add-in's library is copied into.
inline QString usePowerPointStandin()
{
    const auto prefs = OLPreferences::shared();
    const QString temp = QDir(testRoot()).filePath(QStringLiteral("Osterlin"));
    prefs->setValue(QStringLiteral("Configuration/powerPointBundlePaths"), QStringList{QStringLiteral(BV_POWERPOINT_BUNDLE)});
    prefs->setValue(QStringLiteral("Configuration/appleScriptRunnerPath"), QStringLiteral(BV_OSASCRIPT_STANDIN));
    prefs->setValue(QStringLiteral("Configuration/osterlinTempFolder"), temp);
    prefs->setValue(QStringLiteral("Configuration/powerPointHome"), QDir(testRoot()).filePath(QStringLiteral("Library")));
    return temp;
}
#endif

#if defined(BWA_PROGRAM)
// A second copy of the program started beside the running one, run to its end (killed when
// it still runs after 20 s).
struct SecondCopy {
    bool started = false;
    bool ended = false;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    int exitCode = -1;
    QString output;
};
inline SecondCopy runSecondCopy(const QProcessEnvironment &environment)
{
    SecondCopy copy;
    QProcess second;
    second.setProcessEnvironment(environment);
    second.start(QStringLiteral(BWA_PROGRAM));
    copy.started = second.waitForStarted(10000);
    if (!copy.started)
        return copy;
    copy.ended = waitFor([&] { return second.state() == QProcess::NotRunning; }, 20000);
    if (!copy.ended) {
        second.kill();
        second.waitForFinished(5000);
    }
    copy.exitStatus = second.exitStatus();
    copy.exitCode = second.exitCode();
    copy.output = QString::fromUtf8(second.readAllStandardOutput());
    return copy;
}
#endif

#if defined(BV_POWERPOINT_SAMPLE_DECK)
// A slide of the PowerPoint stand-in's sample deck, as its "deck" route takes it.
inline QJsonObject sampleSlide(int index)
{
    QFile file(QStringLiteral(BV_POWERPOINT_SAMPLE_DECK));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value("slides").toArray().at(index).toObject();
}
#endif

class AddInProgram : public HostedWebFixture {
protected:
    void SetUp() override
    {
        HostedWebFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const auto software = OLSettingsController::sharedInstance()->softwareSettings();
        software->setRememberMe(false);
        software->setAutoUpdateCheck(false);
        software->setSupportsClickers(false);
        // A version an earlier test of this process skipped would not be offered.
        software->setIgnoreMacVersionUpdate(std::nullopt);
        OLSettingsController::sharedInstance()->systemSettings()->setRememberedUserData(std::nullopt);
        // Each test reads the log and the PowerPoint stand-in's info file of its own run,
        // never what an earlier test in this process left.
        QDir(QDir(OLGlobalPaths::userApplicationSupportDirectory()).filePath(QStringLiteral("Osterlin/Brevano web for PowerPoint")))
            .removeRecursively();
        QFile::remove(QDir(testRoot()).filePath(QStringLiteral("powerpoint.info")));
    }

    void TearDown() override
    {
        // A PowerPoint the program launched quits a moment after the program has gone;
        // still announced then, the next test's program would find it running.
        EXPECT_GE(endLaunchedPowerPoints(kWaitMs / 4), 0) << "a PowerPoint the program launched did not end";
        HostedWebFixture::TearDown();
    }

    // The presenter asked at an earlier sign-in to be remembered: the program signs in by
    // itself. False where stored cookies cannot work on this machine (the test skips).
    [[nodiscard]] bool rememberSignIn()
    {
        if (!storedCookiesWork())
            return false;
        const auto settings = OLSettingsController::sharedInstance();
        settings->softwareSettings()->setRememberMe(true);
        settings->systemSettings()->setRememberedUserData(QList<QNetworkCookie>{signInCookie()});
        return true;
    }

    // The presenter starts a hosted session from the toolbar's session window, in the
    // stand-in's one course; the session ID the program reports.
    QString startHostedSession(ProgramDriver &program)
    {
        control("POST", QStringLiteral("courses"),
                {{"userId", "instructor-1"},
                 {"courses", QJsonArray{QJsonObject{{"id", "c-1"}, {"name", "Biology 101"}, {"isFavorite", false}, {"lmsType", ""}}}}});
        // The toolbar enables the button once it has heard of the sign-in, which the report
        // line can show a little earlier.
        const QJsonObject button = byName(QStringLiteral("mobileResponsesButton"), QStringLiteral("mainWindow"));
        EXPECT_TRUE(waitFor([&] { return program.widget(button).value("enabled").toBool(); }, kWaitMs))
            << program.diagnostics();
        EXPECT_TRUE(program.click(button)) << program.diagnostics();
        const QString sessionWindow = QStringLiteral("mobileResponsesWindow");
        const QJsonObject course = byName(QStringLiteral("coursePopUpButton"), sessionWindow);
        EXPECT_TRUE(waitFor(
            [&] { return program.widget(course).value("items").toArray().contains(QStringLiteral("Biology 101")); }, kWaitMs))
            << program.diagnostics();
        EXPECT_TRUE(program.choose(course, QStringLiteral("Biology 101"))) << program.diagnostics();
        const QJsonObject start = byName(QStringLiteral("startButton"), sessionWindow);
        EXPECT_TRUE(waitFor([&] { return program.widget(start).value("enabled").toBool(); }, kWaitMs))
            << program.diagnostics();
        EXPECT_TRUE(program.click(start)) << program.diagnostics();
        EXPECT_TRUE(waitForAddIn(program, QStringLiteral("; session "))) << program.diagnostics();
        return addInLine(program).section(QStringLiteral("; session "), 1).section(QLatin1Char(';'), 0, 0).trimmed();
    }
};

} // namespace addinprogram
