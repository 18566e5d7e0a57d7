// One HTTP request through the platform's network layer, in a process of its own, so that a
// test can read what the request costs in memory from /proc/<pid>/status.
//   bv_fetch <url> [<download file>] [<body limit>] [<trusted certificate PEM file>]
// Prints "READY" and waits for a line on standard input, then sends the request, prints
// "DONE <error code> <body bytes> <bytes written>" and waits for standard input to close.

#include "platform/OLNetwork.h"
#include "platform/OLPlatform.h"

#include <QCoreApplication>
#include <QSslConfiguration>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) {
        std::fputs("usage: bv_fetch <url> [<download file>] [<body limit>] [<trusted certificate PEM file>]\n", stderr);
        return 2;
    }
    OLHttpRequest request;
    request.url = QUrl(args.at(0));
    request.downloadFilePath = args.value(1);
    request.maxBodyBytes = args.value(2).toLongLong();
    if (!args.value(3).isEmpty()) {
        // A test server's own certificate, trusted as the system's authorities are.
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        if (!configuration.addCaCertificates(args.value(3))) {
            std::fputs("cannot read the certificate\n", stderr);
            return 2;
        }
        QSslConfiguration::setDefaultConfiguration(configuration);
    }
    OLNetwork::shared();

    std::puts("READY");
    std::fflush(stdout);
    char line[64];
    if (!std::fgets(line, sizeof line, stdin))
        return 1;
    const OLHttpResponse response = OLNetwork::shared().sendSync(request);
    std::printf("DONE %d %lld %lld\n", response.error ? response.error->code : 0, static_cast<long long>(response.body.size()),
                static_cast<long long>(response.bytesWritten));
    std::fflush(stdout);
    while (std::fgets(line, sizeof line, stdin)) {
    }
    OLPlatform::shutdown();
    return 0;
}
