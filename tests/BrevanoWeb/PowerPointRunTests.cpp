// The main job's whole slide-show poll of "scripts/run powerpoint", run as its own process
// after the run's set-up, against the hosted stand-in with participants who answer every
// question and the PowerPoint stand-in holding the sample deck.
#include "WebAppTestSupport.h"
#include "support/StandinControl.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>

#if defined(BWA_POWERPOINT_RUN) && defined(BW_RUN_SETUP) && defined(BV_POWERPOINT_STANDIN) && defined(BV_HOSTED_STANDIN) \
    && defined(BV_CLIKRA_STANDIN)

namespace {

// The exit code stays -1 when the program did not start, crashed or was killed at the time limit,
// so a check for 0 covers those too.
struct Finished {
    int exitCode = -1;
    QString output;
    QString errors;
};

// Runs a program while this process keeps handling events, collecting its standard output as it
// comes. At the time limit the program is killed, and what it printed until then is still returned
// for the failure message.
Finished runToEnd(const QString &program, const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    QByteArray output;
    QObject::connect(&process, &QProcess::readyReadStandardOutput, [&] { output += process.readAllStandardOutput(); });
    process.start(program, arguments);
    Finished finished;
    // A program that could not start gives empty output and -1.
    if (!process.waitForStarted(10000))
        return finished;
    if (!waitFor([&] { return process.state() == QProcess::NotRunning; }, timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
    }
    // Takes what arrived after the last readyRead signal.
    output += process.readAllStandardOutput();
    finished.output = QString::fromUtf8(output);
    finished.errors = QString::fromUtf8(process.readAllStandardError());
    if (process.exitStatus() == QProcess::NormalExit)
        finished.exitCode = process.exitCode();
    return finished;
}

} // namespace

TEST(PowerPointRun, WholeSlideShowPollPrintsTalliesMacrosAndPictures)
{
    constexpr int kParticipants = 12;
    StandinProcess hosted(QStringLiteral(BV_HOSTED_STANDIN),
                          {QStringLiteral("--simulated-participants"), QString::number(kParticipants)});
    ASSERT_TRUE(hosted.isRunning()) << hosted.output().toStdString();
    const QString root = testRoot();
    // Free ports are picked before the set-up and the run start, so that this test does not
    // collide with another one.
    useFreePowerPointSocketPort();
    useFreeClickerPort();
    // Each --configure is followed by one key=value pair; the PowerPoint home and the temporary
    // folder are put under the test's own root.
    const Finished setup = runToEnd(
        QStringLiteral(BW_RUN_SETUP),
        {hosted.baseUrl(QStringLiteral("control")), QStringLiteral("instructor-1"), QStringLiteral("--configure"),
         QStringLiteral("powerPointBundlePaths=" BV_POWERPOINT_BUNDLE), QStringLiteral("--configure"),
         QStringLiteral("appleScriptRunnerPath=" BV_OSASCRIPT_STANDIN), QStringLiteral("--configure"),
         QStringLiteral("powerPointHome=%1/Library").arg(root), QStringLiteral("--configure"),
         QStringLiteral("osterlinTempFolder=%1/Osterlin").arg(root)},
        30000);
    // Only this one failure is a skip, since it depends on the machine; any other set-up error
    // fails the test below.
    if (setup.exitCode != 0 && setup.errors.contains(QStringLiteral("hardware address")))
        GTEST_SKIP() << "no hardware address to encrypt the remembered sign-in";
    ASSERT_EQ(setup.exitCode, 0) << setup.errors.toStdString();

    StandinProcess powerPoint(QStringLiteral(BV_POWERPOINT_STANDIN), {QStringLiteral("--bundle"), QStringLiteral(BV_POWERPOINT_BUNDLE)});
    ASSERT_TRUE(powerPoint.isRunning()) << powerPoint.output().toStdString();
    QFile deck(QStringLiteral(BV_POWERPOINT_SAMPLE_DECK));
    ASSERT_TRUE(deck.open(QIODevice::ReadOnly));
    const StandinControl powerPointControl(powerPoint);
    ASSERT_TRUE(powerPointControl.send("POST", QStringLiteral("deck"), deck.readAll()).ok());

    const QString output = QDir(root).filePath(QStringLiteral("PowerPointResults"));
    const Finished run = runToEnd(QStringLiteral(BWA_POWERPOINT_RUN),
                                  {hosted.baseUrl(QStringLiteral("control")), powerPoint.baseUrl(QStringLiteral("control")),
                                   output, QString::number(kParticipants), QStringLiteral("--clicker-helper"),
                                   QStringLiteral(BV_CLIKRA_STANDIN)},
                                  240000);
    // Both streams go into every message, as a failed check of one line is hard to explain without
    // the rest of the run.
    const std::string printed = run.output.toStdString() + run.errors.toStdString();
    EXPECT_EQ(run.exitCode, 0) << printed;
    EXPECT_TRUE(run.output.contains(QStringLiteral("Slide show started from PowerPoint: 6 questions refreshed; the Redoziv floats")))
        << printed;
    EXPECT_TRUE(run.output.contains(QStringLiteral("Slide 1 \"Welcome\": information slide"))) << printed;
    // Each question slide was polled by itself, every participant's answer counted on the bar.
    for (const QString &question : {QStringLiteral("Which planet is closest to the sun?"),
                                    QStringLiteral("How many bones are in the adult human body?"),
                                    QStringLiteral("Name one cause of the French Revolution."),
                                    QStringLiteral("One word for today's lecture?"), QStringLiteral("Click the mitochondrion.")})
        EXPECT_TRUE(run.output.contains(QStringLiteral("\"%1\": %2 responses, the Redoziv counted %2 |").arg(question).arg(kParticipants)))
            << question.toStdString() << "\n"
            << printed;
    // The result pictures reached PowerPoint and were kept; every one decodes.
    const QRegularExpression pictureLine(QStringLiteral("picture \\((\\w+)\\): (\\S+\\.png), (\\d+)x(\\d+)(, does not decode)?"));
    int pictures = 0;
    // A line such as "picture (bar): /out/a.png, 640x480" yields the path and both sizes; the
    // fifth group is filled only when the run added ", does not decode".
    for (auto it = pictureLine.globalMatch(run.output); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        ++pictures;
        EXPECT_TRUE(match.captured(5).isEmpty()) << match.captured(0).toStdString();
        EXPECT_TRUE(match.captured(2).startsWith(output)) << match.captured(0).toStdString();
        // The file is decoded again here. An unreadable one gives a null image of size 0x0, which
        // does not match the printed size.
        EXPECT_EQ(QImage(match.captured(2)).size(), QSize(match.captured(3).toInt(), match.captured(4).toInt()))
            << match.captured(0).toStdString();
    }
    // Without this the loop would pass when no picture line was printed at all.
    EXPECT_GE(pictures, 2) << printed;
    EXPECT_TRUE(run.output.contains(QStringLiteral("Slide show ended, the toolbar is back"))) << printed;
}

#endif
