/*
 * Sends requests through the shared OLNetwork to HTTP servers on the loopback interface and checks
 * what the completion gets: status, error, body, bytes written and thread. A typical test fills in
 * a request, hands it to submitAndWait, which turns the asynchronous submit into a blocking call,
 * and compares the reply with what the server's handler was set up to send. The cookie store is
 * shared by the whole process, so each test about cookies empties it first. Shutting the platform
 * down is final, so that scenario runs in a death-test child and reports through its exit code.
 */
#include "platform/OLCookieStore.h"
#include "platform/OLNetwork.h"
#include "support/LoopbackHttpServer.h"
#include "support/Outcome.h"
#include "support/RefusedPort.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <atomic>
#include <mutex>
#include <chrono>
#include <optional>
#include <thread>
#include <unistd.h>

namespace {
using Server = LoopbackHttpServer;

// An empty result means that no completion came before the wait gave up; a request that failed
// still gives a response, with its error set. completedOn is written only when a completion came.
std::optional<OLHttpResponse> submitAndWait(const OLHttpRequest &req, QThread **completedOn = nullptr)
{
    Outcome<std::pair<OLHttpResponse, QThread *>> outcome;
    // The outcome is captured by value: its copies share one state, so a completion that comes
    // after the wait gave up does not write into a stack frame that is gone.
    OLNetwork::shared().submit(req, [outcome](const OLHttpResponse &r) { outcome.set({r, QThread::currentThread()}); });
    if (!outcome.wait())
        return std::nullopt;
    if (completedOn)
        *completedOn = outcome.get().second;
    return outcome.get().first;
}
} // namespace

TEST(Network, SendsHeadersInOrderAndPassesStatusesThrough)
{
    Server server([](const Server::Request &r) {
        Server::Response resp;
        resp.status = r.path == "/missing" ? 404 : 200;
        // Echoing method and body lets one comparison show that both arrived: POST with {} gives
        // "POST {}".
        resp.body = r.method + " " + r.body;
        return resp;
    });
    OLHttpRequest req;
    req.url = QUrl(server.url(QStringLiteral("/hello")));
    req.method = "POST";
    req.headers = {{"Content-Type", "application/json"}, {"Api-Version", "05"}, {"Application-Id", "abc"}};
    req.body = "{}";
    QThread *completedOn = nullptr;
    auto r = submitAndWait(req, &completedOn);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->error);
    EXPECT_EQ(r->statusCode, 200);
    EXPECT_EQ(r->body, QByteArray("POST {}"));
    EXPECT_NE(completedOn, QThread::currentThread()); // never on the main thread

    // value(0) gives an empty request when none was recorded, so the comparison below fails
    // instead of reading past the list.
    auto seen = server.requests().value(0).headers;
    QList<QByteArray> names;
    // Headers the network layer adds itself, such as Host, are left out. The names are compared
    // with their case, so a changed spelling fails the test as well as a changed order.
    for (const auto &[k, v] : seen)
        if (k == "Content-Type" || k == "Api-Version" || k == "Application-Id")
            names << k;
    EXPECT_EQ(names, (QList<QByteArray>{"Content-Type", "Api-Version", "Application-Id"}));

    req.url = QUrl(server.url(QStringLiteral("/missing")));
    auto missing = submitAndWait(req);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->statusCode, 404); // a status is a reply, not an error
    EXPECT_FALSE(missing->error);
}

TEST(Network, SyncCallWorksFromTheMainThread)
{
    Server server([](const Server::Request &) {
        Server::Response r;
        r.body = "sync";
        return r;
    });
    OLHttpRequest req;
    req.url = QUrl(server.url());
    // The calling thread is blocked until the reply is there, so a completion that waited for this
    // thread to become free would hang here.
    OLHttpResponse r = OLNetwork::shared().sendSync(req);
    EXPECT_EQ(r.statusCode, 200);
    EXPECT_EQ(r.body, QByteArray("sync"));
}

TEST(Network, FailuresWithoutReplyAreErrorsAndCompleteOnce)
{
    // A refused connection.
    OLHttpRequest refused;
    RefusedPort closed;
    refused.url = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closed.port()));
    auto r = submitAndWait(refused);
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->error);
    EXPECT_EQ(r->error->code, OLNetworkError::CannotConnect);
    // Zero stands for no status line at all, which tells this failure from an HTTP error such as
    // 404.
    EXPECT_EQ(r->statusCode, 0);

    // Cancelled while the body trickles in.
    Server slow([](const Server::Request &) {
        // 1000 chunks of 100 bytes, 50 ms apart, take about 50 seconds, so the cancel after 150 ms
        // falls well inside the transfer.
        Server::Response resp;
        resp.body = QByteArray(100000, 'x');
        resp.chunkDelayMs = 50;
        resp.chunkSize = 100;
        return resp;
    });
    OLHttpRequest req;
    req.url = QUrl(slow.url());
    Outcome<OLHttpResponse> result;
    auto task = OLNetwork::shared().submit(req, [result](const OLHttpResponse &resp) { result.set(resp); });
    spinFor(150);
    task->cancel();
    ASSERT_TRUE(result.wait());
    // The first completion has already been seen; this pause gives a wrong second one the time to
    // show up in the count.
    spinFor(100);
    EXPECT_EQ(result.calls.load(), 1);
    EXPECT_TRUE(result.get().isCancelled());

    // No progress within the time-out.
    Server stalled([](const Server::Request &) {
        // The gap of 2 seconds between single bytes is far longer than the time-out of 0.3 seconds
        // set below, so the request has to end during a gap.
        Server::Response resp;
        resp.body = QByteArray(10, 'x');
        resp.chunkDelayMs = 2000;
        resp.chunkSize = 1;
        return resp;
    });
    req.url = QUrl(stalled.url());
    req.timeoutSeconds = 0.3;
    auto timedOut = submitAndWait(req);
    ASSERT_TRUE(timedOut);
    ASSERT_TRUE(timedOut->error);
    EXPECT_EQ(timedOut->error->code, OLNetworkError::TimedOut);

    // A body cut short after its status line is a failure, not a short success.
    Server cut([](const Server::Request &) {
        // The connection delivers 100 of 5000 bytes. The test asks for an error but leaves open
        // which one.
        Server::Response resp;
        resp.body = QByteArray(5000, 'x');
        resp.truncateAfter = 100;
        return resp;
    });
    OLHttpRequest cutReq;
    cutReq.url = QUrl(cut.url());
    auto truncated = submitAndWait(cutReq);
    ASSERT_TRUE(truncated);
    EXPECT_TRUE(truncated->error);

    // A request that cannot even be started still reports through its completion, so callers have
    // one place to handle failures.
    OLHttpRequest bad;
    bad.url = QUrl(QStringLiteral("not a url"));
    auto badResult = submitAndWait(bad);
    ASSERT_TRUE(badResult && badResult->error);
    EXPECT_EQ(badResult->error->code, OLNetworkError::BadURL);
}

TEST(Network, DownloadsIntoAFileWithProgress)
{
    // The pattern repeats every 26 bytes, which does not divide the chunk size: 32768 is 1260 * 26
    // + 8. Each chunk therefore starts at another letter than the one before, and chunks lost,
    // repeated or swapped show up in the comparison. The payload is declared before the server,
    // whose handler refers to it, and so outlives it.
    QByteArray payload(300000, 'a');
    for (int i = 0; i < payload.size(); ++i)
        payload[i] = char('a' + i % 26);
    Server server([&](const Server::Request &) {
        Server::Response resp;
        resp.body = payload;
        resp.sendContentLength = false;
        resp.chunkDelayMs = 1;
        resp.chunkSize = 32768;
        return resp;
    });
    OLHttpRequest req;
    req.url = QUrl(server.url(QStringLiteral("/file.bin")));
    req.downloadFilePath = testRoot() + QStringLiteral("/download.bin");
    Outcome<OLHttpResponse> outcome;
    Outcome<std::pair<qint64, qint64>> progress; // the last received and total
    OLNetwork::shared().submit(
        req, [outcome](const OLHttpResponse &r) { outcome.set(r); }, OLQueue::global(),
        [progress](qint64 received, qint64 total) {
            progress.set({received, total});
        });
    ASSERT_TRUE(outcome.wait());
    const OLHttpResponse result = outcome.get();
    EXPECT_FALSE(result.error);
    EXPECT_EQ(result.bytesWritten, payload.size());
    QFile f(req.downloadFilePath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), payload);
    // The last progress report is not assumed to come before the completion, so it is waited for.
    // It has to reach the full 300000 bytes.
    EXPECT_TRUE(waitFor([&] { return progress.get().first == payload.size(); }));
    EXPECT_EQ(progress.get().second, -1); // no Content-Length
}

TEST(Network, CookiesAreStoredAndSentThroughTheSharedStore)
{
    OLCookieStore::shared().deleteAllCookies();
    Server server([](const Server::Request &r) {
        Server::Response resp;
        if (r.path == "/login")
            resp.headers.append(std::pair<QByteArray, QByteArray>("Set-Cookie", "session=s3cr3t; Path=/"));
        // The reply carries back the Cookie header it was asked with, so the body shows exactly
        // what the client sent.
        resp.body = r.header("Cookie");
        return resp;
    });
    OLHttpRequest req;
    req.url = QUrl(server.url(QStringLiteral("/login")));
    ASSERT_TRUE(submitAndWait(req));
    auto stored = OLCookieStore::shared().cookies(req.url);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].name(), QByteArray("session"));

    req.url = QUrl(server.url(QStringLiteral("/me")));
    auto r = submitAndWait(req);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, QByteArray("session=s3cr3t"));

    // The copy read from the store is enough to name the cookie to delete; the next request must
    // then go out without it.
    OLCookieStore::shared().deleteCookie(stored[0]);
    r = submitAndWait(req);
    EXPECT_TRUE(r->body.isEmpty());
}

TEST(CookieStore, MatchesDomainsAndPaths)
{
    auto &store = OLCookieStore::shared();
    store.deleteAllCookies();
    QNetworkCookie wide("wide", "1");
    // With the leading dot the cookie covers example.test and the hosts below it. The match has to
    // start at a dot, so badexample.test gets nothing although its name ends in the same letters.
    wide.setDomain(QStringLiteral(".example.test"));
    wide.setPath(QStringLiteral("/"));
    QNetworkCookie narrow("narrow", "2");
    narrow.setDomain(QStringLiteral("api.example.test"));
    // A path matches whole segments: /v1 covers /v1/x but not /v10.
    narrow.setPath(QStringLiteral("/v1"));
    store.setCookie(wide);
    store.setCookie(narrow);
    struct Case {
        const char *url;
        QByteArray header;
    } cases[] = {
        {"https://api.example.test/v1/x", "wide=1; narrow=2"},
        {"https://api.example.test/v10", "wide=1"},
        {"https://other.example.test/v1", "wide=1"},
        {"https://example.test/", "wide=1"},
        {"https://badexample.test/", ""},
    };
    // The header is compared as one string, so the order of the pairs counts too.
    for (const auto &c : cases)
        EXPECT_EQ(store.cookieHeader(QUrl(QString::fromLatin1(c.url))), c.header) << c.url;
    store.deleteAllCookies();
}

TEST(Network, DomainCookiesReachSubdomainsAndForeignDomainsAreRefused)
{
    auto &store = OLCookieStore::shared();
    store.deleteAllCookies();
    Server server([](const Server::Request &) {
        Server::Response resp;
        // The first cookie names the server's own domain and reaches api.localhost as well. The
        // second names a domain the server does not belong to and must be dropped. The third names
        // none and stays with the exact host.
        for (const char *c : {"wide=1; Domain=localhost; Path=/", "foreign=2; Domain=example.test; Path=/", "plain=3; Path=/"})
            resp.headers.append(std::pair<QByteArray, QByteArray>("Set-Cookie", c));
        return resp;
    });
    OLHttpRequest req;
    req.url = QUrl(QStringLiteral("http://localhost:%1/login").arg(server.port()));
    auto r = submitAndWait(req);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->statusCode, 200);
    struct Case {
        const char *url;
        QByteArray header;
    } cases[] = {
        {"http://localhost/", "wide=1; plain=3"},
        {"http://api.localhost/", "wide=1"},
        {"http://example.test/", ""},
    };
    // Cookies are not bound to a port, so these URLs can leave out the one the server listened on.
    for (const auto &c : cases)
        EXPECT_EQ(store.cookieHeader(QUrl(QString::fromLatin1(c.url))), c.header) << c.url;
    store.deleteAllCookies();
}

namespace {
// Runs in a child process: shutting the platform down cannot be undone in this one.
int shutdownScenario()
{
    // The exit codes tell where a run ended: 3 hung, 4 could not listen, 5 the requests never
    // connected, 6 a request never completed, 7 one completed without being cancelled, 8 a wait on
    // a stopped queue never returned. The watchdog uses _exit, which runs no destructors and so
    // works while other threads are stuck.
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::seconds(30));
        _exit(3); // hung
    }).detach();
    QTcpServer silent; // accepts, never answers
    if (!silent.listen(QHostAddress::LocalHost, 0))
        return 4;
    // A plain int is enough: the slot runs on this thread, from the event loop that waitFor turns,
    // and is read here too.
    int connections = 0;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (auto *c = silent.nextPendingConnection()) {
            c->setParent(&silent);
            ++connections;
        }
    });
    OLHttpRequest req;
    req.url = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort()));
    // The response itself is not atomic. It is written before asyncDone is set and read only after
    // asyncDone was seen, which orders the two threads.
    std::optional<OLHttpResponse> async;
    std::atomic<bool> asyncDone{false};
    OLNetwork::shared().submit(req, [&](const OLHttpResponse &r) {
        async = r;
        asyncDone = true;
    });
    std::atomic<bool> syncDone{false};
    std::atomic<bool> syncCancelled{false};
    // The blocking call goes to a pool thread, since this one has to keep its event loop running
    // to accept the connections.
    OLQueue::global()->async([&] {
        syncCancelled = OLNetwork::shared().sendSync(req).isCancelled();
        syncDone = true;
    });
    // Both requests must be open before the shutdown; otherwise it could meet one that has not
    // begun, and the test would not cover requests in flight.
    if (!waitFor([&] { return connections >= 2; }, 10000))
        return 5;

    OLNetwork::shutdown();
    if (!waitFor([&] { return asyncDone.load() && syncDone.load(); }, 10000))
        return 6;
    if (!async->isCancelled() || !syncCancelled.load())
        return 7;

    // Waits on queues that stopped return instead of hanging the caller.
    OLQueue::shutdownGlobalPool();
    std::atomic<bool> released{false};
    std::thread waiter([&] {
        OLQueue::global()->sync([] {});
        // A serial queue first asked for after the pool has stopped must let its caller go as
        // well.
        OLQueue::serial(QStringLiteral("test.after.shutdown"))->sync([] {});
        released = true;
    });
    // Detached, because joining a waiter that hangs would hang this function too, and code 8 would
    // never be returned.
    waiter.detach();
    if (!waitFor([&] { return released.load(); }, 10000))
        return 8;
    return 0;
}
} // namespace

TEST(PlatformShutdown, FailsOpenRequestsAndReleasesWaitersOnStoppedQueues)
{
    // In this style the child runs the test program anew instead of going on from a bare fork,
    // which would copy the state of a process with several threads but only one of them.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(_exit(shutdownScenario()), testing::ExitedWithCode(0), "");
}

TEST(Network, ABodyOverItsLimitEndsTheRequestWhileStreaming)
{
    // Streamed without a length, far past the limit given to the request.
    constexpr qint64 limit = 64 * 1024;
    // 4 MiB is 64 times the limit of 65536 bytes. In chunks of 16 KiB the limit is filled after 4
    // of 256 chunks, so a refusal while streaming comes early in the body.
    const QByteArray payload(4 * 1024 * 1024, 'z');
    Server server([&](const Server::Request &r) {
        Server::Response resp;
        resp.status = r.path == "/error" ? 500 : 200;
        // The small body has exactly 65536 bytes and must pass: the limit itself is still allowed.
        resp.body = r.path == "/small" ? payload.left(limit) : payload;
        resp.sendContentLength = false;
        resp.chunkDelayMs = 1;
        resp.chunkSize = 16 * 1024;
        return resp;
    });
    const struct {
        const char *name;
        const char *path;
        bool toFile;
        bool refused;
    } cases[] = {
        {"in memory", "/big", false, true},
        {"to a file", "/big", true, true},
        {"exactly the limit", "/small", false, false},
        {"with an error status", "/error", false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OLHttpRequest req;
        req.url = QUrl(server.url(QString::fromLatin1(c.path)));
        req.maxBodyBytes = limit;
        if (c.toFile)
            req.downloadFilePath = testRoot() + QStringLiteral("/limited.bin");
        const auto r = submitAndWait(req);
        ASSERT_TRUE(r);
        // The status line came before the refusal and is kept, also for the 500.
        EXPECT_EQ(r->statusCode, QByteArray(c.path) == "/error" ? 500 : 200);
        if (!c.refused) {
            EXPECT_FALSE(r->error);
            EXPECT_EQ(r->body.size(), limit);
            continue;
        }
        ASSERT_TRUE(r->error);
        EXPECT_TRUE(r->error->is(OLNetworkError::domain, OLNetworkError::DataLengthExceedsMaximum));
        EXPECT_TRUE(r->error->description.contains(QString::number(limit))) << r->error->description.toStdString();
        EXPECT_TRUE(r->body.isEmpty()); // no part of a refused body is handed on
        EXPECT_LE(r->bytesWritten, limit);
        if (c.toFile) {
            // QFileInfo gives size 0 for a file that does not exist, so this holds whether or not
            // the partial file was removed.
            EXPECT_LE(QFileInfo(req.downloadFilePath).size(), limit);
        }
    }
}

TEST(Network, AnAnnouncedLengthOverTheKindsLimitIsRefusedBeforeTheBody)
{
    // Each reply announces a length and sends a few bytes only: a length over the limit
    // is refused before any of the body is taken.
    Server server([](const Server::Request &r) {
        Server::Response resp;
        // The path carries the length to announce: /8000000000 gives a Content-Length of
        // 8000000000. The server's own header is switched off so that only this one is sent.
        resp.headers = {{"Content-Length", r.path.mid(1)}};
        resp.sendContentLength = false;
        resp.body = "only a little";
        return resp;
    });
    const qint64 memoryLimit = OLHttpRequest::kDefaultMaxBodyBytes;
    const qint64 fileLimit = OLHttpRequest::kDefaultMaxDownloadBytes;
    // The third row uses a length one over the memory limit and expects no refusal, so the limit
    // for files has to be the larger one. The HEAD row passes because no body follows such a
    // reply, whatever length it names.
    const struct {
        const char *name;
        qint64 announced;
        bool toFile;
        bool head;
        bool refused;
    } cases[] = {
        {"gigabytes in memory", 8000000000, false, false, true},
        {"just over the memory limit", memoryLimit + 1, false, false, true},
        {"the memory limit to a file", memoryLimit + 1, true, false, false},
        {"just over the file limit", fileLimit + 1, true, false, true},
        {"a HEAD reply names the length only", 8000000000, false, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OLHttpRequest req;
        req.url = QUrl(server.url(QStringLiteral("/%1").arg(c.announced)));
        if (c.head)
            req.method = "HEAD";
        if (c.toFile)
            req.downloadFilePath = testRoot() + QStringLiteral("/announced.bin");
        const auto r = submitAndWait(req);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->statusCode, 200);
        // Only this one error counts as a refusal. An accepted GET can still fail in another way,
        // as 13 bytes arrive where far more were announced.
        const bool refused = r->error && r->error->is(OLNetworkError::domain, OLNetworkError::DataLengthExceedsMaximum);
        EXPECT_EQ(refused, c.refused);
        if (refused) {
            EXPECT_TRUE(r->body.isEmpty());
            EXPECT_EQ(r->bytesWritten, 0);
        }
    }
}
