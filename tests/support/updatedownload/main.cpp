// The software updater's download of one update file, in a process of its own, so that a
// test can read what the download costs in memory from /proc/<pid>/status.
//   bv_update_download <update file URL> <update folder>
// Prints "READY" and waits for a line on standard input, then downloads, prints
// "DONE <1 for a verified file, else 0>" and waits for standard input to close.

#include "BVWebService/WebServices/SoftwareUpdates/OLSoftwareUpdater.h"
#include "BVWebService/WebServices/Updates/OLServerProduct.h"
#include "platform/OLPlatform.h"
#include "platform/OLSemaphore.h"

#include <QCoreApplication>

#include <atomic>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() != 2) {
        std::fputs("usage: bv_update_download <update file URL> <update folder>\n", stderr);
        return 2;
    }
    auto update = std::make_shared<OLServerProduct>();
    update->setProduct(QStringLiteral("BREVANO_WEB_ADD_IN_MAC"));
    update->setUpdateFileUrl(args.at(0));
    auto updater = OLSoftwareUpdater::create(args.at(1));
    updater->setCurrentUpdate(update);

    std::puts("READY");
    std::fflush(stdout);
    char line[64];
    if (!std::fgets(line, sizeof line, stdin))
        return 1;
    OLSemaphore done(0);
    std::atomic<bool> verified{false};
    updater->downloadUpdate([&](bool success) {
        verified = success;
        done.signal();
    });
    done.wait();
    std::printf("DONE %d\n", verified.load() ? 1 : 0);
    std::fflush(stdout);
    while (std::fgets(line, sizeof line, stdin)) {
    }
    OLPlatform::shutdown();
    return 0;
}
