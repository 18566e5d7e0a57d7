// Microsoft PowerPoint with the Brevano add-in loaded, on loopback, for tests of the
// PowerPoint link. Started by a test (or from its bundle by the osascript stand-in when
// a script starts PowerPoint).

#include "PowerPointStandin.h"
#include "StandinParentGuard.h"

#include "platform/OLWorkspace.h"

#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSaveFile>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace {
// PowerPoint as the desktop's workspace knows it: the identifier its bundle's Info.plist
// names, and the bundle folder's URL (ending with "/", as the desktop writes folders).
OLRunningApplication runningApplication(const QString &bundlePath)
{
    OLRunningApplication application;
    application.bundleIdentifier = QStringLiteral("com.microsoft.Powerpoint");
    QFile plist(bundlePath + QStringLiteral("/Contents/Info.plist"));
    if (plist.open(QIODevice::ReadOnly)) {
        static const QRegularExpression identifier(
            QStringLiteral("<key>CFBundleIdentifier</key>\\s*<string>([^<]*)</string>"));
        const auto match = identifier.match(QString::fromUtf8(plist.read(64 * 1024)));
        if (match.hasMatch())
            application.bundleIdentifier = match.captured(1);
    }
    QString folder = bundlePath;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    application.bundleURL = QUrl::fromLocalFile(folder);
    application.localizedName = QStringLiteral("Microsoft PowerPoint");
    application.processIdentifier = QCoreApplication::applicationPid();
    return application;
}
} // namespace

int main(int argc, char *argv[])
{
    // A test that dies without stopping its stand-in must not leave it running. Started
    // from its bundle by a script, its parent is gone at once; it watches --owner instead.
    bool owned = false;
    for (int i = 1; i < argc; ++i)
        owned = owned || std::strcmp(argv[i], "--owner") == 0;
    if (!owned && !standinParentGuard())
        return 0;
    std::signal(SIGPIPE, SIG_IGN);
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Microsoft PowerPoint"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("PowerPoint with the add-in loaded, for tests."));
    parser.addHelpOption();
    const QCommandLineOption bundle(QStringLiteral("bundle"), QStringLiteral("The application path scripts tell."),
                                    QStringLiteral("path"), QStringLiteral(BV_POWERPOINT_BUNDLE));
    const QCommandLineOption owner(QStringLiteral("owner"), QStringLiteral("Quit when this process has gone."),
                                   QStringLiteral("pid"));
    const QCommandLineOption sharedLibrary(QStringLiteral("shared-lib"),
                                           QStringLiteral("The OLSharedLib to load (default: the copy in the Osterlin folder)."),
                                           QStringLiteral("path"));
    const QCommandLineOption events(QStringLiteral("events"), QStringLiteral("The add-in reports PowerPoint's events."));
    parser.addOptions({bundle, owner, sharedLibrary, events});
    if (!parser.parse(QCoreApplication::arguments()) || !parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "standin_powerpoint: %s\n%s", qPrintable(parser.errorText()), qPrintable(parser.helpText()));
        return 2;
    }

    PowerPointStandin::Options options;
    options.bundlePath = parser.value(bundle);
    options.sharedLibraryPath = parser.value(sharedLibrary);
    if (options.sharedLibraryPath.isEmpty())
        options.sharedLibraryPath = qEnvironmentVariable("BV_POWERPOINT_STANDIN_SHARED_LIB");
    options.eventsSupported = parser.isSet(events);
    PowerPointStandin standin(options);
    // Running and activatable in the workspace, so the application sees PowerPoint run
    // and come to the front.
    const OLRunningApplication self = runningApplication(options.bundlePath);
    standin.setWorkspaceAnnouncer([self](bool running) {
        if (running)
            OLWorkspace::announceApplication(self);
        else
            OLWorkspace::withdrawApplication();
    });
    standin.setActivationReporter([self] { OLWorkspace::reportActivation(self); });

    // A cold start that takes its time: scripts are answered only after this delay.
    if (const int startDelayMs = qEnvironmentVariableIntValue("BV_POWERPOINT_STANDIN_START_DELAY_MS"); startDelayMs > 0)
        QThread::msleep(unsigned(startDelayMs));

    QString error;
    if (!standin.startScripts(&error)) {
        std::fprintf(stderr, "standin_powerpoint: cannot listen for scripts: %s\n", qPrintable(error));
        return 1;
    }
    const quint16 controlPort = standin.startControl();
    if (!controlPort) {
        std::fprintf(stderr, "standin_powerpoint: cannot listen for control requests\n");
        return 1;
    }

    // Started from its bundle by a script, PowerPoint belongs to the application that ran
    // the script: it quits once that process has gone.
    if (parser.isSet(owner)) {
        const pid_t ownerPid = pid_t(parser.value(owner).toLongLong());
        auto *watch = new QTimer(&app);
        QObject::connect(watch, &QTimer::timeout, &app, [ownerPid] {
            if (ownerPid <= 1 || (::kill(ownerPid, 0) != 0 && errno == ESRCH))
                QCoreApplication::exit(0);
        });
        watch->start(250);
    }

    // Launched by a script, stdout is nobody's: the test finds the control port in the
    // file the environment names.
    const QString infoPath = qEnvironmentVariable("BV_POWERPOINT_STANDIN_INFO");
    if (!infoPath.isEmpty()) {
        QSaveFile info(infoPath);
        if (info.open(QIODevice::WriteOnly)) {
            info.write("control " + QByteArray::number(controlPort) + '\n');
            info.write("pid " + QByteArray::number(qint64(getpid())) + '\n');
            info.commit();
        }
    }
    std::printf("LISTENING control %u\nREADY\n", unsigned(controlPort));
    std::fflush(stdout);
    standin.announceRunning(true);
    const int status = app.exec();
    standin.announceRunning(false);
    return status;
}
