// The main job's whole Zephyl poll, run as its own process against the hosted stand-in
// with participants who answer every question.
#include "ZephylTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#if defined(BW_ZEPHYL_RUN) && defined(BV_HOSTED_STANDIN)

TEST(ZephylRun, WholePollPrintsTalliesAndPictures)
{
    // The participant count is given here and again to the program below; the "12 responses" lines
    // expected later follow from it, so the values must change together.
    StandinProcess standin(QStringLiteral(BV_HOSTED_STANDIN), {QStringLiteral("--simulated-participants"), QStringLiteral("12")});
    ASSERT_TRUE(standin.isRunning());
    const QString output = QDir(testRoot()).filePath(QStringLiteral("ZephylResults"));
    QProcess run;
    QByteArray printed;
    // Output is collected while the program runs, so a timeout message can show how far it got.
    // Standard error stays out of it and cannot break up the lines matched below.
    QObject::connect(&run, &QProcess::readyReadStandardOutput, [&] { printed += run.readAllStandardOutput(); });
    run.setProcessChannelMode(QProcess::SeparateChannels);
    run.start(QStringLiteral(BW_ZEPHYL_RUN), {standin.baseUrl(QStringLiteral("control")), output, QStringLiteral("12")});
    ASSERT_TRUE(run.waitForStarted(10000));
    ASSERT_TRUE(waitFor([&] { return run.state() == QProcess::NotRunning; }, 90000)) << printed.toStdString();
    // Picks up what was still buffered when the process ended and had not been signalled.
    printed += run.readAllStandardOutput();
    const QString text = QString::fromUtf8(printed);
    // Checked before the exit code, which has a meaning only after a normal exit.
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0) << text.toStdString() << run.readAllStandardError().toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Zephyl: session \\w+ on course"))));
    EXPECT_TRUE(text.contains(QStringLiteral("Question 1 (multipleChoice): 12 responses"))) << text.toStdString();
    // Every participant's short answer is held, and the bar showed that count.
    EXPECT_TRUE(text.contains(QStringLiteral("Question 2 (text): 12 responses, shown as 12 |"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Zephyl: session ended, the dashboard is back"))) << text.toStdString();
    // The path is taken from the program's own output, up to the first whitespace. A picture that
    // is missing or cannot be read loads as a null image of size 0x0, so the size check covers
    // that too.
    const QRegularExpressionMatch picture = QRegularExpression(QStringLiteral("result picture: (\\S+\\.png)")).match(text);
    ASSERT_TRUE(picture.hasMatch()) << text.toStdString();
    EXPECT_EQ(QImage(picture.captured(1)).size(), QSize(1592, 972));
}

#endif
