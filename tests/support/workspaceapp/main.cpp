// bv_workspace_app: a stand-in desktop application for the workspace tests. It
// announces itself as running, then follows commands on its standard input, one a line:
// "activate" reports that it came to the front and prints "ACTIVATED <listeners told>";
// "quit" withdraws it and exits. Usage: bv_workspace_app <bundle id> <bundle URL> <name>
#include "platform/OLWorkspace.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <bundle id> <bundle URL> <name>\n", argv[0]);
        return 2;
    }
    QCoreApplication app(argc, argv);
    OLRunningApplication self;
    self.processIdentifier = QCoreApplication::applicationPid();
    self.bundleIdentifier = QString::fromLocal8Bit(argv[1]);
    self.bundleURL = QUrl(QString::fromLocal8Bit(argv[2]));
    self.localizedName = QString::fromLocal8Bit(argv[3]);
    if (!OLWorkspace::announceApplication(self)) {
        std::fprintf(stderr, "could not announce the application\n");
        return 1;
    }
    std::printf("READY %lld\n", static_cast<long long>(self.processIdentifier));
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "activate") {
            std::printf("ACTIVATED %d\n", OLWorkspace::reportActivation(self));
            std::fflush(stdout);
        } else if (line == "quit") {
            break;
        }
    }
    OLWorkspace::withdrawApplication();
    return 0;
}
