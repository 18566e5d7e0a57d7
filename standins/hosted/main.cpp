// The maker's hosted services on loopback, for tests of the real clients.

#include "HostedStandin.h"

#include <QCommandLineParser>
#include "StandinParentGuard.h"

#include <QCoreApplication>
#include <QUuid>

#include <csignal>
#include <cstdio>


// The options are checked before HostedStandin is created: a bad command line exits with 2, a
// failed start with 1.
int main(int argc, char *argv[])
{
    if (!standinParentGuard())
        return 0;
    // Otherwise a write to a connection that the client has closed could end the process; with the
    // signal ignored, the write just fails.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("standin_hosted"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Hosted services on 127.0.0.1 for tests."));
    parser.addHelpOption();
    // Each option is kept with its service name, so the port loop below can look up its value and
    // name it in an error.
    QList<std::pair<QString, QCommandLineOption>> portOptions;
    for (const QString &service : HostedStandin::serviceNames()) {
        QCommandLineOption option(service + QStringLiteral("-port"),
                                  QStringLiteral("Port of the %1 service (0: any free port).").arg(service),
                                  QStringLiteral("port"), QStringLiteral("0"));
        parser.addOption(option);
        portOptions.append({service, option});
    }
    const QCommandLineOption applicationId(QStringLiteral("application-id"),
                                           QStringLiteral("Client application identifier the REST headers must carry."),
                                           QStringLiteral("uuid"));
    const QCommandLineOption pageSize(QStringLiteral("page-size"), QStringLiteral("Items per listing page."), QStringLiteral("n"),
                                      QStringLiteral("50"));
    const QCommandLineOption noDefaultUser(QStringLiteral("no-default-user"), QStringLiteral("Start without the default user."));
    const QCommandLineOption simulatedParticipants(QStringLiteral("simulated-participants"),
                                                   QStringLiteral("Devices that join and answer every question that opens."),
                                                   QStringLiteral("n"), QStringLiteral("0"));
    parser.addOption(simulatedParticipants);
    parser.addOption(applicationId);
    parser.addOption(pageSize);
    parser.addOption(noDefaultUser);

    auto usage = [&](const QString &problem) {
        std::fprintf(stderr, "standin_hosted: %s\n%s", qPrintable(problem), qPrintable(parser.helpText()));
        return 2;
    };
    // parse() leaves errors and --help to this code, where process() would exit by itself. That is
    // why "help" is handled by hand below and errors can return 2.
    if (!parser.parse(QCoreApplication::arguments()))
        return usage(parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (!parser.positionalArguments().isEmpty())
        return usage(QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().first()));

    StandinConfig config;
    if (parser.isSet(applicationId)) {
        config.applicationId = parser.value(applicationId);
        // fromString() also takes the form in braces, which has 38 characters; the length test
        // rules it out. isNull() covers unreadable text and the all-zero UUID.
        if (QUuid::fromString(config.applicationId).isNull() || config.applicationId.size() != 36)
            return usage(QStringLiteral("--application-id needs a 36-character UUID text"));
    }
    bool ok = false;
    config.pageSize = parser.value(pageSize).toInt(&ok);
    // ok is shared by the number options, so it has to be tested before the next conversion
    // overwrites it.
    if (!ok || config.pageSize < 1)
        return usage(QStringLiteral("--page-size needs a positive integer"));
    config.defaultUser = !parser.isSet(noDefaultUser);
    config.simulatedParticipants = parser.value(simulatedParticipants).toInt(&ok);
    if (!ok || config.simulatedParticipants < 0 || config.simulatedParticipants > 100000)
        return usage(QStringLiteral("--simulated-participants needs a number from 0 to 100000"));

    std::vector<HostedStandin::Listener> listeners;
    for (const auto &[service, option] : portOptions) {
        const uint port = parser.value(option).toUInt(&ok);
        // toUInt() refuses a negative number. Without the upper limit 65536 would become 0 in the
        // quint16 and so ask for any free port.
        if (!ok || port > 65535)
            return usage(QStringLiteral("--%1-port needs a port number").arg(service));
        listeners.push_back({service, quint16(port)});
    }

    HostedStandin standin(config);
    QString error;
    if (!standin.start(listeners, &error)) {
        std::fprintf(stderr, "standin_hosted: %s\n", qPrintable(error));
        return 1;
    }
    // The port is read from standin.ports(), because a listener that asked for port 0 does not
    // hold the number it was given.
    for (const auto &listener : listeners)
        std::printf("LISTENING %s %u\n", qPrintable(listener.name), unsigned(standin.ports().value(listener.name)));
    std::printf("READY\n");
    // Output to a pipe is buffered in blocks, so without the flush a parent waiting for READY
    // would not see it.
    std::fflush(stdout);
    return app.exec();
}
