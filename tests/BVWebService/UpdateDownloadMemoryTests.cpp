// What an update download costs in memory and on disk, whatever the peer sends: measured
// from /proc of a child process that downloads through the software updater.

#include "platform/OLNetwork.h"
#include "support/LoopbackHttpServer.h"
#include "support/MeasuredChild.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

#ifdef BV_UPDATE_DOWNLOAD_PROGRAM

namespace {

// The largest file below folder, 0 when there is none.
qint64 largestFileIn(const QString &folder)
{
    qint64 largest = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        largest = std::max(largest, QFileInfo(it.next()).size());
    return largest;
}

} // namespace

TEST(UpdateDownloadMemory, AnEndlessUpdateFileFailsWithinAFewMegabytesAndLeavesNoFile)
{
    LoopbackHttpServer server([](const LoopbackHttpServer::Request &) {
        LoopbackHttpServer::Response response;
        response.endless = true;
        response.body = QByteArray(256 * 1024, 'u');
        return response;
    });
    const QString updateFolder = testRoot() + QStringLiteral("/Software Updates");
    // The child's temporary folder, where the downloader writes the body first.
    const QString temporaryFolder = testRoot() + QStringLiteral("/update download temp");
    ASSERT_TRUE(QDir().mkpath(temporaryFolder));
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("TMPDIR"), temporaryFolder);
    MeasuredChild child(QStringLiteral(BV_UPDATE_DOWNLOAD_PROGRAM),
                        {server.url(QStringLiteral("/updates/update.pkg")), updateFolder}, environment);
    ASSERT_TRUE(child.waitUntilReady()) << child.output().toStdString();
    qint64 largestFile = 0;
    ASSERT_TRUE(child.run(180000, [&] {
        largestFile = std::max({largestFile, largestFileIn(temporaryFolder), largestFileIn(updateFolder)});
    })) << child.output().toStdString();

    ASSERT_EQ(child.doneFields(), QList<QByteArray>{"0"}) << child.output().toStdString();
    EXPECT_LE(largestFile, OLHttpRequest::kDefaultMaxDownloadBytes);
    EXPECT_EQ(largestFileIn(temporaryFolder), 0) << "the refused body is deleted";
    EXPECT_EQ(largestFileIn(updateFolder), 0) << "nothing reaches the update folder";
    const qint64 growth = child.growth().value_or(0);
    EXPECT_LE(growth, qint64(16) << 20) << "the peak was " << (growth >> 20) << " MiB over the start";
    std::printf("update download: peak %lld MiB over the start, largest file %lld MiB\n", static_cast<long long>(growth >> 20),
                static_cast<long long>(largestFile >> 20));
}

#endif
