// Where a late-loaded library is looked for: beside the shared library that asks, or, when
// the program holds the asking code itself, in the Frameworks folder of its bundle.
#include "BVDataObjects/Utilities/OLLateLibrary.h"

#include "BVDataObjects/Logger/OLLogger.h"

#include <QCoreApplication>
#include <QDir>

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {
using Late = OLLateLibrary<int>;

void anchorInTheProgram() {}
} // namespace

TEST(LateLibrary, IsLookedForBesideTheAskingLibraryOrInTheProgramsFrameworksFolder)
{
    Dl_info logger{};
    ASSERT_TRUE(dladdr(reinterpret_cast<const void *>(&OLLogger::sharedLogger), &logger));
    EXPECT_EQ(Late::besideLibraryOf(reinterpret_cast<const void *>(&OLLogger::sharedLogger), QStringLiteral("libPane.so")),
              QFileInfo(QString::fromLocal8Bit(logger.dli_fname)).canonicalPath() + QStringLiteral("/libPane.so"));

    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    EXPECT_EQ(Late::besideLibraryOf(reinterpret_cast<const void *>(&anchorInTheProgram), QStringLiteral("libPane.so")),
              QDir::cleanPath(QFileInfo(program).absolutePath() + QStringLiteral("/../Frameworks/libPane.so")));

    int onTheStack = 0;
    EXPECT_TRUE(Late::besideLibraryOf(&onTheStack, QStringLiteral("libPane.so")).isEmpty());
}
