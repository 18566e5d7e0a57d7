// The Zephyl burst benchmark's bare floor: the channel intake of the burst's frames in a
// process where no program observes the service, so that the benchmark can measure it
// beside each of its runs, under the same load. Arguments: the frames' file (UTF-8, one
// frame a line) and the number of devices. Reads the frames, runs one intake to warm up
// and prints "READY"; then for each line on standard input runs the intake once more on a
// fresh service and prints "INTAKE <milliseconds>" ("INTAKE LOST" when an answer or a
// participant was lost). Ends when standard input closes.
#include "platform/OLPlatform.h"
#include "support/JoinAndAnswerFrames.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    OLPlatform::installShutdownHook();
    int rc = 0;
    {
        QFile file(argc > 2 ? QString::fromLocal8Bit(argv[1]) : QString());
        const int devices = argc > 2 ? std::atoi(argv[2]) : 0;
        if (devices <= 0 || !file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "usage: %s <frames file> <devices>\n", argv[0]);
            rc = 2;
        } else {
            QStringList frames;
            while (!file.atEnd()) {
                QByteArray line = file.readLine();
                if (line.endsWith('\n'))
                    line.chop(1);
                frames << QString::fromUtf8(line);
            }
            file.close();
            // The first intake of a process pays for the heap's first growth; the runs
            // measured in the benchmark's process do not.
            if (channelIntakeSeconds(frames, devices) < 0) {
                std::printf("LOST\n");
                rc = 1;
            } else {
                std::printf("READY\n");
                std::fflush(stdout);
                std::string line;
                while (std::getline(std::cin, line)) {
                    const double seconds = channelIntakeSeconds(frames, devices);
                    if (seconds < 0)
                        std::printf("INTAKE LOST\n");
                    else
                        std::printf("INTAKE %.3f\n", seconds * 1000.0);
                    std::fflush(stdout);
                }
            }
        }
    }
    OLPlatform::shutdown();
    return rc;
}
