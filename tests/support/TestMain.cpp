// The main() of every test executable: an isolated home per process, offscreen
// windows, one QApplication, and the platform shut down before it goes.
#include "platform/OLPlatform.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::string makeTestRoot()
{
    const char *tmp = std::getenv("TMPDIR");
    std::string base = (tmp && *tmp) ? tmp : "/tmp";
    std::string pattern = base + "/bvtest-XXXXXX";
    std::string buf = pattern;
    if (!mkdtemp(buf.data()))
        std::abort();
    return buf;
}

void isolateEnvironment(const std::string &root)
{
    auto dir = [&](const char *name) {
        std::string path = root + "/" + name;
        mkdir(path.c_str(), 0700);
        return path;
    };
    setenv("HOME", dir("home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir("config").c_str(), 1);
    setenv("XDG_DATA_HOME", dir("data").c_str(), 1);
    setenv("XDG_CACHE_HOME", dir("cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", dir("runtime").c_str(), 1);
    setenv("TMPDIR", dir("tmp").c_str(), 1);
    setenv("BV_TEST_ROOT", root.c_str(), 1);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
}
} // namespace

int main(int argc, char **argv)
{
    const std::string root = makeTestRoot();
    isolateEnvironment(root);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    testing::InitGoogleTest(&argc, argv);
    // Renders go here; a test run in any order or alone must find the folders.
    QDir().mkpath(QStringLiteral(BV_TEST_OUTPUT_DIR "/windows"));
    QDir().mkpath(QStringLiteral(BV_TEST_OUTPUT_DIR "/display"));
    int rc;
    {
        QApplication app(argc, argv);
        OLPlatform::installShutdownHook();
        rc = RUN_ALL_TESTS();
        OLPlatform::shutdown();
    }
    if (!std::getenv("BV_KEEP_TEST_ROOT"))
        QDir(QString::fromStdString(root)).removeRecursively();
    return rc;
}
