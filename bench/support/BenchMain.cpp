// The main() of every benchmark program: an isolated home, offscreen windows, one
// QApplication, and the platform shut down before it goes.
#include "platform/OLPlatform.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    std::string root = "/tmp/bvbench-XXXXXX";
    if (!mkdtemp(root.data()))
        return 1;
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        std::string path = root + "/" + name;
        mkdir(path.c_str(), 0700);
        setenv(name, path.c_str(), 1);
    }
    // What the benchmarks keep (stand-ins' homes, the programs' settings and one-copy locks)
    // goes under this run's own root: under a root shared with another run, one program's
    // lock or remembered sign-in stops the other's.
    setenv("BV_TEST_ROOT", root.c_str(), 1);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    int rc = 0;
    {
        QApplication app(argc, argv);
        OLPlatform::installShutdownHook();
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            rc = 1;
        else
            benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        OLPlatform::shutdown();
    }
    QDir(QString::fromStdString(root)).removeRecursively();
    return rc;
}
