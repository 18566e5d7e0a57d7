// The libraries the add-in application loads late (its bundle's Frameworks folder) bind
// wholly to the program, which holds our other libraries: each symbol they need is there,
// and loading one brings no library of ours (a second copy of a class or shared instance).
// The dynamic loader checks this without running the program: it loads the program with
// the library, binds every symbol and lists what it loaded.
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

TEST(AddInLateLibraries, BindWhollyToTheProgramAndBringNoCopyOfOurs)
{
    const QFileInfo program(QStringLiteral(BWA_PROGRAM));
    const QDir frameworks(program.absolutePath() + QStringLiteral("/../Frameworks"));
    const QStringList libraries = frameworks.entryList({QStringLiteral("*.so")}, QDir::Files);
    for (const char *expected : {"libBVSignInWeb.so", "libBrevanoWebForPowerPointVideo.so", "libBrevanoWebForPowerPointMobileResponses.so"})
        EXPECT_TRUE(libraries.contains(QLatin1String(expected))) << expected;

    // The loader's list of preloads is split at spaces, which the build's folders hold.
    const QString folder = QDir(testRoot()).filePath(QStringLiteral("late-libraries"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString &library : libraries) {
        SCOPED_TRACE(library.toStdString());
        const QString copy = QDir(folder).filePath(library);
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(frameworks.filePath(library), copy));
        QProcess loader;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LD_TRACE_LOADED_OBJECTS"), QStringLiteral("1"));
        environment.insert(QStringLiteral("LD_BIND_NOW"), QStringLiteral("1"));
        environment.insert(QStringLiteral("LD_WARN"), QStringLiteral("1"));
        environment.insert(QStringLiteral("LD_PRELOAD"), copy);
        loader.setProcessEnvironment(environment);
        loader.setProcessChannelMode(QProcess::MergedChannels);
        loader.start(program.filePath(), {});
        ASSERT_TRUE(loader.waitForFinished(30000));
        const QString listing = QString::fromLocal8Bit(loader.readAll());
        EXPECT_TRUE(listing.contains(copy)) << listing.toStdString();
        EXPECT_FALSE(listing.contains(QStringLiteral("undefined symbol"))) << listing.toStdString();
        for (const QString &line : listing.split(QLatin1Char('\n'))) {
            if (!line.contains(copy)) {
                EXPECT_FALSE(line.contains(QStringLiteral("libBV")) || line.contains(QStringLiteral("libBrevanoWeb"))) << line.toStdString();
            }
        }
    }
}
