/*
 * Checks OLFileSystem on real files: creating, emptying, copying, moving, removing, listing,
 * reading and saving. Tests lay out files with writeFile, call the file system, and then look at
 * the disk as well as the returned value, with special care for what must survive, such as
 * sources, link targets and existing files. Most work stays in a temporary folder made for each
 * test. Tests of "~" also write to the home folder, which the temporary folder's cleanup doesn't
 * reach, so they tidy up there themselves.
 */
#include "BVDataObjects/FileSystem/OLFileSystem.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A failed ASSERT leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
// as well. Parent folders are made first, which lets tests name nested files directly.
void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that can't be opened gives the marker, so it can't pass for an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class FileSystemTest : public ::testing::Test {
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir{testRoot() + QStringLiteral("/fs-XXXXXX")};
    OLFileSystem m_fs;
};

TEST_F(FileSystemTest, CheckDirectoryAnswersWhetherAFolderIsThereAfterwards)
{
    ASSERT_NO_FATAL_FAILURE(writeFile(path("file"), "keep"));
    QDir().mkpath(path("folder"));
    // In each row the expected answer equals the state on disk afterwards: true means the folder
    // is there, whether found or just made. "new/nested" needs two levels created, and an empty
    // path fails even when creation is asked for.
    struct Case {
        QString path;
        bool shouldCreate;
        bool expected;
        bool folderAfterwards;
    } cases[] = {
        {path("folder"), false, true, true},    {path("file"), true, false, false}, // a file is left alone even when asked to create
        {path("missing"), false, false, false}, {path("new/nested"), true, true, true}, {QString(), true, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(m_fs.checkDirectory(c.path, c.shouldCreate), c.expected);
        EXPECT_EQ(QFileInfo(c.path).isDir(), c.folderAfterwards);
    }
    EXPECT_EQ(readFile(path("file")), "keep");
}

TEST_F(FileSystemTest, CheckDirectoryExpandsTildeToTheHomeFolder)
{
    ASSERT_TRUE(m_fs.checkDirectory(QStringLiteral("~/fs-tilde/one/two"), true));
    EXPECT_TRUE(QFileInfo(QDir::homePath() + QStringLiteral("/fs-tilde/one/two")).isDir());
    // This folder lies outside m_dir, so it has to be removed by hand.
    QDir(QDir::homePath() + QStringLiteral("/fs-tilde")).removeRecursively();
}

TEST_F(FileSystemTest, CreateCleanDirectoryEmptiesCreatesOrRefuses)
{
    ASSERT_NO_FATAL_FAILURE(writeFile(path("full/a.txt"), "a"));
    ASSERT_NO_FATAL_FAILURE(writeFile(path("full/sub/.hidden"), "b"));
    ASSERT_NO_FATAL_FAILURE(writeFile(path("plain"), "file"));

    EXPECT_TRUE(m_fs.createCleanDirectory(path("full")));
    // Hidden makes a leftover dot file count, and NoDotAndDotDot is needed because "." and ".."
    // would otherwise make any folder look filled.
    EXPECT_TRUE(QDir(path("full")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));

    EXPECT_TRUE(m_fs.createCleanDirectory(path("missing/deeper")));
    EXPECT_TRUE(QFileInfo(path("missing/deeper")).isDir());

    // A plain file at the path is refused, not replaced by a folder.
    EXPECT_FALSE(m_fs.createCleanDirectory(path("plain")));
    EXPECT_EQ(readFile(path("plain")), "file");
}

TEST_F(FileSystemTest, CreateCleanDirectoryRefusesTheRootAndTheHomeFolder)
{
    const QString home = QDir::homePath();
    ASSERT_NO_FATAL_FAILURE(writeFile(home + QStringLiteral("/precious.txt"), "keep"));
    // The folder has to exist so that "sub/.." resolves to the home folder.
    QDir().mkpath(home + QStringLiteral("/sub"));
    // Different spellings of the root and the home folder. Comparing the text as given would miss
    // several of them, such as "//" or "/sub/..", so the path has to be resolved before it is
    // compared. The calls name the process's own root and home, so a refusal that stopped working
    // would delete files there.
    for (const QString &p : {QStringLiteral("/"), QStringLiteral("//"), QStringLiteral("~"), QStringLiteral("~/"), home,
                             home + QStringLiteral("/."), home + QStringLiteral("/sub/..")}) {
        SCOPED_TRACE(p.toStdString());
        EXPECT_FALSE(m_fs.createCleanDirectory(p));
        EXPECT_FALSE(m_fs.removeItem(p));
    }
    EXPECT_EQ(readFile(home + QStringLiteral("/precious.txt")), "keep");
    QFile::remove(home + QStringLiteral("/precious.txt"));
}

TEST_F(FileSystemTest, CreateCleanDirectoryRemovesTheExpandedPathItChecked)
{
    // A folder literally named "~" in the working folder must not be what goes.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    // With the working folder moved, an unexpanded "~/clean" would name this bystander's folder,
    // while the expanded path leads to the one in the home folder.
    ASSERT_NO_FATAL_FAILURE(writeFile(m_dir.filePath(QStringLiteral("~/clean/bystander")), "keep"));
    ASSERT_NO_FATAL_FAILURE(writeFile(QDir::homePath() + QStringLiteral("/clean/old"), "old"));

    EXPECT_TRUE(m_fs.createCleanDirectory(QStringLiteral("~/clean")));
    EXPECT_TRUE(QDir(QDir::homePath() + QStringLiteral("/clean")).isEmpty());
    EXPECT_EQ(readFile(m_dir.filePath(QStringLiteral("~/clean/bystander"))), "keep");

    // The working folder belongs to the whole process, and the temporary one is deleted when the
    // fixture goes, so the old one is put back first.
    QDir::setCurrent(previous);
    QDir(QDir::homePath() + QStringLiteral("/clean")).removeRecursively();
}

TEST_F(FileSystemTest, CreateCleanDirectoryOnALinkKeepsWhatItPointsTo)
{
    ASSERT_NO_FATAL_FAILURE(writeFile(path("target/inside"), "keep"));
    ASSERT_TRUE(QFile::link(path("target"), path("link")));
    // The link itself gives way to a new, real folder. Emptying the folder through the link would
    // have deleted target/inside.
    EXPECT_TRUE(m_fs.createCleanDirectory(path("link")));
    EXPECT_FALSE(QFileInfo(path("link")).isSymLink());
    EXPECT_TRUE(QFileInfo(path("link")).isDir());
    EXPECT_EQ(readFile(path("target/inside")), "keep");
}

TEST_F(FileSystemTest, CopyFileHonoursOverwriteAndNeverLosesTheSource)
{
    ASSERT_NO_FATAL_FAILURE(writeFile(path("src"), "new"));
    ASSERT_NO_FATAL_FAILURE(writeFile(path("dst"), "old"));
    EXPECT_FALSE(m_fs.copyFile(path("src"), path("dst"), false));
    EXPECT_EQ(readFile(path("dst")), "old");
    EXPECT_TRUE(m_fs.copyFile(path("src"), path("dst"), true));
    EXPECT_EQ(readFile(path("dst")), "new");

    // With overwrite allowed, clearing the destination first would destroy the source, so this has
    // to be refused before anything is touched.
    EXPECT_FALSE(m_fs.copyFile(path("src"), path("src"), true)); // onto itself
    EXPECT_EQ(readFile(path("src")), "new");
    EXPECT_FALSE(m_fs.copyFile(path("missing"), path("other"), true));

    ASSERT_NO_FATAL_FAILURE(writeFile(path("tree/a/b.txt"), "b"));
    EXPECT_TRUE(m_fs.copyFile(path("tree"), path("copy"), false));
    EXPECT_EQ(readFile(path("copy/a/b.txt")), "b");
    // A destination inside the source would make the copy part of what is being copied.
    EXPECT_FALSE(m_fs.copyFile(path("tree"), path("tree/a/inner"), false)); // into itself
}

TEST_F(FileSystemTest, MoveAndRemoveReportWhatHappened)
{
    ASSERT_NO_FATAL_FAILURE(writeFile(path("a"), "a"));
    ASSERT_NO_FATAL_FAILURE(writeFile(path("b"), "b"));
    // There is no overwrite option here: an occupied destination refuses the move, and the source
    // has to stay, since the next move uses it.
    EXPECT_FALSE(m_fs.moveFile(path("a"), path("b")));
    EXPECT_EQ(readFile(path("b")), "b");
    EXPECT_TRUE(m_fs.moveFile(path("a"), path("c")));
    EXPECT_FALSE(QFile::exists(path("a")));
    EXPECT_EQ(readFile(path("c")), "a");
    EXPECT_FALSE(m_fs.moveFile(path("missing"), path("d")));

    ASSERT_NO_FATAL_FAILURE(writeFile(path("dir/x"), "x"));
    EXPECT_TRUE(m_fs.removeItem(path("dir")));
    EXPECT_FALSE(QFile::exists(path("dir")));
    // Removing something that is already gone counts as a failure.
    EXPECT_FALSE(m_fs.removeItem(path("dir")));
}

TEST_F(FileSystemTest, ReadsSizesAndListings)
{
    ASSERT_NO_FATAL_FAILURE(writeFile(path("list/.hidden"), "12345"));
    ASSERT_NO_FATAL_FAILURE(writeFile(path("list/shown"), ""));
    EXPECT_EQ(m_fs.sizeOfFile(path("list/.hidden")), 5u);
    // A size of 0 doesn't tell a missing file from an empty one. loadData does: nullopt for the
    // missing file, an empty value for the empty one.
    EXPECT_EQ(m_fs.sizeOfFile(path("missing")), 0u);

    QStringList listed = m_fs.files(path("list"));
    // Sorted so that the check doesn't depend on the order of the listing. The entries are full
    // paths and include hidden files.
    listed.sort();
    EXPECT_EQ(listed, (QStringList{path("list/.hidden"), path("list/shown")}));
    EXPECT_TRUE(m_fs.files(path("missing")).isEmpty());
    EXPECT_TRUE(m_fs.files(path("list/shown")).isEmpty());

    EXPECT_FALSE(m_fs.loadData(path("missing")).has_value());
    ASSERT_TRUE(m_fs.loadData(path("list/shown")).has_value());
    EXPECT_TRUE(m_fs.loadData(path("list/shown"))->isEmpty());
    // A folder has no contents to read, although fileExists answers true for it.
    EXPECT_FALSE(m_fs.contentsOfFile(path("list")).has_value());
    EXPECT_TRUE(m_fs.fileExists(path("list")));
    EXPECT_FALSE(m_fs.fileExists(path("missing")));
}

TEST_F(FileSystemTest, SaveDataReplacesWholeFilesAndCreatesNoFolders)
{
    EXPECT_TRUE(m_fs.saveData("first", path("saved")));
    // The second text is shorter on purpose: writing over the start of the old file would leave
    // "2irst".
    EXPECT_TRUE(m_fs.saveData("2", path("saved")));
    EXPECT_EQ(readFile(path("saved")), "2");
    EXPECT_FALSE(m_fs.saveData("x", path("no/such/folder/file")));
    EXPECT_FALSE(QFile::exists(path("no")));
    // Only the saved file may remain, so neither save leaves a helper file behind, hidden ones
    // included.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("saved")});
}

TEST(SharedFileSystem, CanBeReplaced)
{
    auto original = OLFileSystem::sharedFileSystem();
    ASSERT_TRUE(original);
    auto replacement = std::make_shared<OLFileSystem>();
    OLFileSystem::setSharedFileSystem(replacement);
    EXPECT_EQ(OLFileSystem::sharedFileSystem(), replacement);
    // The shared instance serves the whole process, so the original goes back for the tests that
    // follow.
    OLFileSystem::setSharedFileSystem(original);
}

} // namespace
