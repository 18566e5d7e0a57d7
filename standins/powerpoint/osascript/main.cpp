// The script runner "osascript" for tests: reads the one script given with "-e", checks
// that it is exactly one of the forms the add-in application writes, and forwards it to
// the PowerPoint stand-in that plays the application the script tells. A script that
// asks "if it is running" does nothing when that PowerPoint is not running; the add-in
// registration starts it from its bundle, as AppleScript would.

#include "ScriptLink.h"
#include "osascript/ScriptParser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <ctime>
#include <cstdio>

#include <unistd.h>

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "osascript: %s\n", qPrintable(message));
    return 1;
}

bool connectTo(QLocalSocket &socket, const QString &path)
{
    if (path.isEmpty())
        return false;
    socket.connectToServer(path);
    return socket.waitForConnected(2000);
}

// Starts the bundle's executable and waits until it listens.
bool launch(const QString &application, const QString &socketPath, QLocalSocket &socket)
{
    const QString executable = application + QStringLiteral("/Contents/MacOS/Microsoft PowerPoint");
    if (!QFileInfo(executable).isExecutable())
        return false;
    // The process outlives this one; it watches the application that ran the script.
    const QStringList arguments{QStringLiteral("--bundle"), application, QStringLiteral("--owner"),
                                QString::number(qint64(getppid()))};
    if (!QProcess::startDetached(executable, arguments))
        return false;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 15000) {
        if (connectTo(socket, socketPath))
            return true;
        QThread::msleep(50);
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    // When the runner started (the system's monotonic clock, in microseconds), so that
    // benchmarks can time a script's start from outside the application.
    timespec started{};
    clock_gettime(CLOCK_MONOTONIC, &started);
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() != 2 || args[0] != QLatin1String("-e"))
        return fail(QStringLiteral("usage: osascript -e <script>"));

    const ScriptParser::Parsed parsed = ScriptParser::parse(args[1]);
    if (!parsed.ok())
        return fail(QStringLiteral("syntax error: ") + parsed.error);

    const QString application = parsed.request.value(QStringLiteral("application")).toString();
    const QString socketPath = ScriptLink::socketPath(application);
    QLocalSocket socket;
    if (!connectTo(socket, socketPath)) {
        if (parsed.requiresRunning) {
            // The script's "if it is running" is false: nothing happens. The read-back
            // returns its empty list, which prints as an empty line.
            if (parsed.request.value(QStringLiteral("op")).toString() == QLatin1String("readBounds"))
                std::printf("\n");
            return 0;
        }
        if (!parsed.launches || !launch(ScriptLink::normalizedApplicationPath(application), socketPath, socket))
            return fail(QStringLiteral("execution error: application \"%1\" isn't running. (-600)").arg(application));
    }

    QJsonObject request = parsed.request;
    request.insert(QStringLiteral("runnerStartedUs"), double(started.tv_sec) * 1e6 + double(started.tv_nsec / 1000));
    socket.write(ScriptLink::encode(request));
    socket.flush();
    QByteArray reply;
    QElapsedTimer waited;
    waited.start();
    while (!reply.contains('\n') && waited.elapsed() < 60000) {
        if (!socket.waitForReadyRead(1000) && socket.state() != QLocalSocket::ConnectedState)
            break;
        reply += socket.readAll();
    }
    reply += socket.readAll();
    const QJsonObject answer = ScriptLink::decode(reply);
    if (answer.isEmpty())
        return fail(QStringLiteral("execution error: no answer from PowerPoint"));
    if (!answer.value(QStringLiteral("ok")).toBool())
        return fail(QStringLiteral("execution error: ") + answer.value(QStringLiteral("error")).toString());
    const QString output = answer.value(QStringLiteral("output")).toString();
    if (answer.contains(QStringLiteral("output")))
        std::printf("%s\n", output.toUtf8().constData());
    return 0;
}
