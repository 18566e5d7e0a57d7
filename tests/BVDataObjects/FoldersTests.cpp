/*
 * Checks the folder paths that OLGlobalPaths gives when the PowerPoint home setting is unset,
 * custom, empty or relative. SetUp stores or clears the setting for each parameter, the test then
 * reads the paths, and TearDown clears the setting again so that it doesn't reach other tests. The
 * paths hang from two bases: the application support folder, which follows QStandardPaths, and the
 * library folder, which follows the setting.
 */
#include "BVDataObjects/Utilities/OLGlobalPaths.h"

#include "platform/OLConfiguration.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStandardPaths>

#include <functional>

namespace {

// Gives the part of a path under a base folder, or a marker that matches no expected value. The
// slash is part of the comparison, so "/a/Library2/x" isn't taken to be below "/a/Library".
QString below(const QString &path, const QString &base)
{
    return path.startsWith(base + QLatin1Char('/')) ? path.mid(base.size() + 1) : QStringLiteral("<not below>");
}

// A null setting and an empty one are separate cases: the first clears the key, the second stores
// an empty text. Both are expected to lead to "~/Library".
struct HomeSetting {
    const char *setting; // nullptr: not set
    const char *library; // where the sandbox folders sit; "~" stands for the home folder
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// HomeSetting. The null check comes first, because a null C string must not be streamed or
// dereferenced.
void PrintTo(const HomeSetting &h, std::ostream *os) { *os << (!h.setting ? "<unset>" : *h.setting ? h.setting : "<empty>"); }

class FoldersTest : public ::testing::TestWithParam<HomeSetting> {
protected:
    void SetUp() override
    {
        if (GetParam().setting)
            OLConfiguration::set(OLGlobalPaths::kPowerPointHomeKey, QString::fromUtf8(GetParam().setting));
        else
            OLConfiguration::unset(OLGlobalPaths::kPowerPointHomeKey);
    }
    void TearDown() override { OLConfiguration::unset(OLGlobalPaths::kPowerPointHomeKey); }

    QString expectedLibrary() const
    {
        QString library = QString::fromUtf8(GetParam().library);
        if (library.startsWith(QLatin1Char('~')))
            library = QDir::homePath() + library.mid(1);
        return library;
    }
};

TEST_P(FoldersTest, EveryPathIsAbsoluteAndInItsPlace)
{
    const std::pair<const char *, std::function<QString()>> all[] = {
        {"support", OLGlobalPaths::userApplicationSupportDirectory},
        {"scripts", OLGlobalPaths::userApplicationScriptsDirectory},
        {"applescript", OLGlobalPaths::powerPoint2016AppleScriptDirectory},
        {"addin", OLGlobalPaths::powerPoint2016BrevanoWebAddInDirectory},
        {"charts", OLGlobalPaths::powerPoint2016ChartsDirectory},
        {"data", OLGlobalPaths::powerPoint2016DataDirectory},
        {"hotspot", OLGlobalPaths::powerPoint2016HotSpotImagesDirectory},
        {"import", OLGlobalPaths::powerPoint2016HotSpotImportImagesDirectory},
        {"updates", OLGlobalPaths::softwareUpdatePath},
    };
    for (const auto &[name, read] : all) {
        const QString path = read();
        EXPECT_TRUE(QDir::isAbsolutePath(path)) << name << " " << path.toStdString();
        EXPECT_FALSE(path.contains(QLatin1Char('~'))) << name;
        // The setting "/opt/office/Library/" ends in a slash, which would double up if it were
        // joined without trimming.
        EXPECT_FALSE(path.contains(QStringLiteral("//"))) << name;
        // Asking for a path must not create the folder. Only the support folder may exist already;
        // any other that is present fails the check, whoever made it. Comparing with a std::string
        // compares the characters, not the pointers.
        EXPECT_FALSE(QFileInfo::exists(path) && name != std::string("support")) << name << " is not created";
    }

    const QString support = OLGlobalPaths::userApplicationSupportDirectory();
    EXPECT_EQ(support, QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    EXPECT_EQ(below(OLGlobalPaths::softwareUpdatePath(), support), QStringLiteral("Osterlin/Software Updates"));

    const QString library = expectedLibrary();
    const QString scripts = OLGlobalPaths::userApplicationScriptsDirectory();
    EXPECT_EQ(below(scripts, library), QStringLiteral("Application Scripts"));
    // Measured from the scripts folder, which the check above has already placed below the
    // library, whereas the image folders are measured from the library itself.
    EXPECT_EQ(below(OLGlobalPaths::powerPoint2016ChartsDirectory(), scripts),
              QStringLiteral("com.microsoft.Powerpoint/Brevano/Charts"));
    EXPECT_EQ(below(OLGlobalPaths::powerPoint2016BrevanoWebAddInDirectory(), scripts),
              QStringLiteral("com.microsoft.Powerpoint/Brevano"));
    EXPECT_EQ(below(OLGlobalPaths::powerPoint2016HotSpotImagesDirectory(), library),
              QStringLiteral("Containers/com.microsoft.Powerpoint/Data/HotSpotImages"));
    EXPECT_EQ(below(OLGlobalPaths::powerPoint2016HotSpotImportImagesDirectory(), library),
              QStringLiteral("Containers/com.microsoft.Powerpoint/Data/HotSpotImportImages"));
}

// The default, custom homes, and settings that cannot name a folder (which fall back).
INSTANTIATE_TEST_SUITE_P(PowerPointHome, FoldersTest,
                         ::testing::Values(HomeSetting{nullptr, "~/Library"},
                                           HomeSetting{"/opt/office/Library/", "/opt/office/Library"},
                                           HomeSetting{"~/Office", "~/Office"}, HomeSetting{"", "~/Library"},
                                           HomeSetting{"relative/Library", "~/Library"}));

} // namespace
