// The clicker-receiver helper "Clikra" on loopback, for tests of the clicker link.
// Started as the helper is: with the arguments "port" and the application's port.

#include "ClikraStandin.h"

#include "StandinParentGuard.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <csignal>
#include <cstdio>

#include <unistd.h>

namespace {
int usage(const char *problem)
{
    std::fprintf(stderr, "standin_clikra: %s\nusage: standin_clikra port <port>\n", problem);
    return 2;
}
} // namespace

int main(int argc, char *argv[])
{
    if (!standinParentGuard())
        return 0;
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);

    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() != 2 || args[0] != QLatin1String("port"))
        return usage("expected the arguments \"port\" and a port number");
    bool ok = false;
    const uint port = args[1].toUInt(&ok);
    if (!ok || port < 1 || port > 65535)
        return usage("the port must be a number from 1 to 65535");

    ClikraStandin::Options options;
    options.appPort = quint16(port);
    const double scale = qEnvironmentVariable("BV_CLIKRA_STANDIN_SCALE").toDouble(&ok);
    if (ok && scale > 0)
        options.scale = scale;
    if (qEnvironmentVariable("BV_CLIKRA_STANDIN_RECONNECT") == QLatin1String("0"))
        options.reconnect = false;
    if (qEnvironmentVariableIsSet("BV_CLIKRA_STANDIN_JOIN_RESULT"))
        options.joinResult = qEnvironmentVariable("BV_CLIKRA_STANDIN_JOIN_RESULT");
    for (const QString &entry : qEnvironmentVariable("BV_CLIKRA_STANDIN_RECEIVERS").split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype colon = entry.indexOf(QLatin1Char(':'));
        if (colon > 0)
            options.receivers.append({entry.left(colon), entry.mid(colon + 1).toLongLong()});
    }

    ClikraStandin standin(options);
    const quint16 controlPort = standin.startControl();
    if (!controlPort)
        return usage("cannot listen for control connections");

    // Launched by the application, stdout is nobody's: the test finds the control port
    // (and the arguments it was started with) in the file the environment names.
    const QString infoPath = qEnvironmentVariable("BV_CLIKRA_STANDIN_INFO");
    if (!infoPath.isEmpty()) {
        QSaveFile info(infoPath);
        if (info.open(QIODevice::WriteOnly)) {
            info.write("control " + QByteArray::number(controlPort) + '\n');
            info.write("pid " + QByteArray::number(qint64(getpid())) + '\n');
            info.write("args " + args.join(QLatin1Char(' ')).toUtf8() + '\n');
            info.commit();
        }
    }
    std::printf("LISTENING control %u\nREADY\n", unsigned(controlPort));
    std::fflush(stdout);

    standin.connectToApp();
    return app.exec();
}
