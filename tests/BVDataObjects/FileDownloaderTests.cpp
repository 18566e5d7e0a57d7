/*
 * Runs the file downloader against a loopback HTTP server and checks what each download reports
 * and what it leaves on disk. A test starts a download with a completion taken from Outcome, waits
 * until that has been called, and then looks at the recorded status and the destination file.
 * Completions are expected away from the main thread, so what they record is shared with the test
 * through a mutex and atomics. Texts that are no URL are the exception: they yield no task and no
 * completion.
 */
#include "BVDataObjects/Utilities/OLFileDownloader.h"

#include "platform/OLNetwork.h"
#include "platform/OLQueue.h"

#include "support/LoopbackHttpServer.h"
#include "support/RefusedPort.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <mutex>

namespace {

using Response = LoopbackHttpServer::Response;

// Gives failed comparisons a readable name instead of a number. Without a default label the
// compiler can warn when an enumerator has no case; the "?" covers values outside the enumeration.
const char *name(OLFileDownloadStatus status)
{
    switch (status) {
    case OLFileDownloadStatus::unknown:
        return "unknown";
    case OLFileDownloadStatus::success:
        return "success";
    case OLFileDownloadStatus::fileNotFound:
        return "fileNotFound";
    case OLFileDownloadStatus::cancelled:
        return "cancelled";
    case OLFileDownloadStatus::downloadError:
        return "downloadError";
    case OLFileDownloadStatus::fileCopyError:
        return "fileCopyError";
    }
    return "?";
}

// Collects the completions of one download.
// The state is shared with the completions, so a late one never outlives it.
struct Outcome {
    struct State {
        std::mutex mutex;
        QList<OLFileDownloadStatus> statuses;
        std::atomic<bool> onMainThread{false};
    };
    std::shared_ptr<State> state = std::make_shared<State>();
    // Must be declared after state, because members are initialised in declaration order. A copied
    // Outcome, such as the one the progress callback captures, refers to the same flag, and its
    // own shared pointer keeps that flag alive.
    std::atomic<bool> &onMainThread = state->onMainThread;

    OLFileDownloader::Completion completion() const
    {
        return [s = state](OLFileDownloadStatus status) {
            // The flag is set before the status is appended, so a test that sees a count above
            // zero also sees the right thread. It is never reset, so a single call on the main
            // thread is enough to fail the check.
            if (OLQueue::isMainThread())
                s->onMainThread = true;
            std::lock_guard lock(s->mutex);
            s->statuses.append(status);
        };
    }
    int count() const
    {
        std::lock_guard lock(state->mutex);
        return int(state->statuses.size());
    }
    OLFileDownloadStatus first() const
    {
        std::lock_guard lock(state->mutex);
        // Falls back to unknown when nothing has been recorded, instead of reading past the end of
        // an empty list.
        return state->statuses.value(0, OLFileDownloadStatus::unknown);
    }
};

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // The marker keeps a file that can't be opened apart from one that is empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class FileDownloaderTest : public ::testing::Test {
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir{testRoot() + QStringLiteral("/dl-XXXXXX")};
    // Declared after the folder, so the fixture lets go of the downloader before the folder is
    // removed.
    std::shared_ptr<OLFileDownloader> m_downloader = std::make_shared<OLFileDownloader>();
};

TEST_F(FileDownloaderTest, ReportsOneStatusPerOutcome)
{
    const QByteArray body(300000, 'b');
    // 404 has a status of its own, while 500 and a 204 without content both count as download
    // errors. Trouble at the destination, whether a file already there or a missing folder, is a
    // copy error even though the server answered 200. In "cut short" the header announces 400000
    // bytes but the body has 300000, so an early end is an error despite the 200.
    struct Case {
        const char *what;
        Response response;
        const char *destination; // inside the test folder
        const char *existing; // content already at the destination, or nullptr
        OLFileDownloadStatus expected;
    } cases[] = {
        {"200", Response{200, {}, body}, "ok.bin", nullptr, OLFileDownloadStatus::success},
        {"200 without length", Response{200, {}, body, false}, "nolen.bin", nullptr, OLFileDownloadStatus::success},
        {"404", Response{404, {}, "gone"}, "missing.bin", nullptr, OLFileDownloadStatus::fileNotFound},
        {"500", Response{500, {}, "oops"}, "error.bin", nullptr, OLFileDownloadStatus::downloadError},
        {"204", Response{204, {}, {}}, "empty.bin", nullptr, OLFileDownloadStatus::downloadError},
        {"existing file", Response{200, {}, body}, "taken.bin", "keep me", OLFileDownloadStatus::fileCopyError},
        {"unwritable folder", Response{200, {}, body}, "no/such/folder/x.bin", nullptr, OLFileDownloadStatus::fileCopyError},
        {"dropped", Response{200, {}, {}, true, 0, 1024, true}, "dropped.bin", nullptr, OLFileDownloadStatus::downloadError},
        {"cut short", Response{200, {{"Content-Length", "400000"}}, body, false}, "short.bin", nullptr,
         OLFileDownloadStatus::downloadError},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackHttpServer server([&](const LoopbackHttpServer::Request &) { return c.response; });
        const QString destination = path(QString::fromLatin1(c.destination));
        if (c.existing) {
            // Leaving this block closes the file, which writes its content out before the download
            // starts.
            QFile file(destination);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.existing);
        }
        Outcome outcome;
        auto task = m_downloader->downloadFile(server.url(QStringLiteral("/file.bin")), destination, outcome.completion());
        ASSERT_TRUE(task);
        // Asserted, because the checks below need a recorded status.
        ASSERT_TRUE(waitFor([&] { return outcome.count() > 0; }, 10000));
        spinFor(50); // a second completion would show here
        EXPECT_EQ(outcome.count(), 1);
        EXPECT_STREQ(name(outcome.first()), name(c.expected));
        EXPECT_FALSE(outcome.onMainThread);
        // Only a success may put the body at the destination. A file that was there before keeps
        // its content, and in the other cases nothing may appear there.
        if (c.expected == OLFileDownloadStatus::success)
            EXPECT_EQ(readFile(destination), body);
        else if (c.existing)
            EXPECT_EQ(readFile(destination), c.existing);
        else
            EXPECT_FALSE(QFile::exists(destination));
    }
    // No temporary file is left behind.
    EXPECT_TRUE(QDir(QDir::tempPath()).entryList({QStringLiteral("OLFileDownloader-*")}).isEmpty());
}

TEST_F(FileDownloaderTest, ReportsProgressAndCancellingReportsCancelled)
{
    // The 200000-byte response must still be under way when cancel() is called, otherwise the
    // download would end as a success.
    LoopbackHttpServer server(
        [](const LoopbackHttpServer::Request &) { return Response{200, {}, QByteArray(200000, 'c'), true, 20, 1000}; });
    Outcome outcome;
    struct Progress {
        std::atomic<qint64> received{0}, expected{0};
        std::atomic<bool> afterCompletion{false};
    };
    // Shared with the callback, so a late progress report still has somewhere to write after the
    // test body has ended.
    auto progress = std::make_shared<Progress>();
    auto task = m_downloader->downloadFile(server.url(), path(QStringLiteral("slow.bin")), outcome.completion(),
                                           [outcome, progress](qint64 r, qint64 e) {
                                               // A report that comes after the completion leaves a
                                               // mark here, and the test requires that there is
                                               // none.
                                               if (outcome.count() > 0)
                                                   progress->afterCompletion = true;
                                               progress->received = r;
                                               progress->expected = e;
                                           });
    ASSERT_TRUE(task);
    ASSERT_TRUE(waitFor([&] { return progress->received > 0; }));
    // The second callback argument is the total size, not the bytes still to come.
    EXPECT_EQ(progress->expected, 200000);
    task->cancel();
    ASSERT_TRUE(waitFor([&] { return outcome.count() > 0; }));
    spinFor(50);
    EXPECT_EQ(outcome.count(), 1);
    EXPECT_STREQ(name(outcome.first()), "cancelled");
    // Fewer bytes than the total show that the transfer was cut off midway and not merely
    // relabelled at its end.
    EXPECT_LT(progress->received, 200000);
    EXPECT_FALSE(progress->afterCompletion);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("slow.bin"))));
}

TEST_F(FileDownloaderTest, TextsThatAreNoURLStartNothing)
{
    // An empty text, a blank in the host and an unclosed IPv6 bracket. The null task is the only
    // sign of failure, so a caller that waits for the completion would wait forever.
    for (const char *text : {"", "http://exa mple.org/x", "http://[::1/x"}) {
        Outcome outcome;
        EXPECT_EQ(m_downloader->downloadFile(QString::fromLatin1(text), path(QStringLiteral("x")), outcome.completion()), nullptr)
            << text;
        // Leaves time for an unwanted completion to arrive before the count is read.
        spinFor(20);
        EXPECT_EQ(outcome.count(), 0);
    }
}

TEST_F(FileDownloaderTest, AHostThatCannotBeReachedIsADownloadError)
{
    const RefusedPort gone;
    Outcome outcome;
    // The URL is well formed, so a task is returned and the failure comes through the completion,
    // unlike a text that can't be parsed.
    auto task = m_downloader->downloadFile(QStringLiteral("http://127.0.0.1:%1/x").arg(gone.port()), path(QStringLiteral("x")),
                                           outcome.completion());
    ASSERT_TRUE(task);
    ASSERT_TRUE(waitFor([&] { return outcome.count() > 0; }, 10000));
    EXPECT_STREQ(name(outcome.first()), "downloadError");
}

} // namespace
