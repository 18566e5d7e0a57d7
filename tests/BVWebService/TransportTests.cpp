/*
 * Drives OLWebService against a loopback HTTP server and checks both what the server received and
 * what the completion reported. Most tests go through send(), which turns the asynchronous request
 * into a blocking call and also checks the completion contract, so a test needs only to compare
 * the returned Reply or the server's request log. The server's handler picks the reply, in some
 * tests by path, including replies that break off or arrive slowly. The bad URL test calls
 * performRequest directly, because it has to see whether the completion runs before that call
 * returns.
 */
#include "WebServiceTestSupport.h"

#include "BVWebService/WebServices/OLURLEncoding.h"
#include "BVWebService/WebServices/OLWebService.h"
#include "platform/OLClock.h"
#include "platform/OLQueue.h"
#include "support/LoopbackHttpServer.h"
#include "support/RefusedPort.h"

#include <gtest/gtest.h>

namespace {
using Server = LoopbackHttpServer;

struct Reply {
    int status = 0;
    std::optional<QByteArray> data;
    std::optional<OLHeaderFields> headers;
    std::optional<OLError> error;
    // Field names match without regard to case and the first match wins. A missing field and a
    // reply without headers both give a null string.
    QString header(const QString &name) const
    {
        for (const OLHeader &h : headers.value_or(OLHeaderFields()))
            if (h.name.compare(name, Qt::CaseInsensitive) == 0)
                return h.value;
        return QString();
    }
};

Reply send(OLWebService &transport, const QString &url, const QString &method = QStringLiteral("GET"),
           const std::optional<QByteArray> &body = std::nullopt, const OLHeaderFields &headers = {},
           const std::optional<OLQueryParameters> &query = std::nullopt)
{
    // The completion captures a copy, yet its result is read from this object, so copies of an
    // Outcome must share their state.
    Outcome<Reply> outcome;
    transport.performRequest(url, method, body, headers, query,
                             [outcome](int status, const std::optional<QByteArray> &data,
                                       const std::optional<OLHeaderFields> &replyHeaders, const std::optional<OLError> &error) {
                                 outcome.set({status, data, replyHeaders, error});
                             });
    // Fifteen seconds outlasts the ten-second timeout the tests construct their transports with,
    // so a stuck exchange should end through the transport's own error first. EXPECT is used
    // because ASSERT cannot return from a function with a result.
    EXPECT_TRUE(outcome.wait(15000));
    // Leaves a moment for a wrong second completion to arrive before the calls are counted.
    spinFor(20);
    EXPECT_EQ(outcome.calls.load(), 1);
    EXPECT_FALSE(outcome.onMainThread.load());
    return outcome.get();
}
} // namespace

TEST(Transport, AddsTheHeadersInListOrderAndSendsIdentityForAnEmptyAcceptEncoding)
{
    Server server([](const Server::Request &) { return Server::Response(); });
    OLWebService transport(10);
    send(transport, server.url(QStringLiteral("/h")), QStringLiteral("POST"), QByteArray("{}"),
         {{QStringLiteral("Content-Type"), QStringLiteral("application/json")},
          {QStringLiteral("Accept"), QStringLiteral("application/json")},
          {QStringLiteral("Accept-Encoding"), QString()},
          {QStringLiteral("Api-Version"), QStringLiteral("05")},
          {QStringLiteral("X-Twice"), QStringLiteral("a")},
          {QStringLiteral("X-Twice"), QStringLiteral("b")}});
    // value(0) yields a default request if none arrived, so the comparisons below fail instead of
    // reading past the end.
    const auto request = server.requests().value(0);
    QList<QByteArray> ours;
    // The HTTP stack may add fields of its own, so only the names set above are kept, in the order
    // received. The two X-Twice entries are expected as one field, joined as "a, b".
    for (const auto &[name, value] : request.headers)
        if (name == "Content-Type" || name == "Accept" || name == "Accept-Encoding" || name == "Api-Version" || name == "X-Twice")
            ours << name + ": " + value;
    EXPECT_EQ(ours, (QList<QByteArray>{"Content-Type: application/json", "Accept: application/json", "Accept-Encoding: identity",
                                       "Api-Version: 05", "X-Twice: a, b"}));
    EXPECT_EQ(request.body, QByteArray("{}"));
}

TEST(Transport, AppendsTheQueryWithItsKeysAndValuesEncoded)
{
    Server server([](const Server::Request &) { return Server::Response(); });
    OLWebService transport(10);
    // A space becomes %20 rather than a plus sign, and é is encoded as its two UTF-8 bytes,
    // %C3%A9, while ~ stays as it is. The query is joined with a question mark even when the URL
    // already has one, hence "/q?x=1?k=v". An empty list and no list both leave the URL without a
    // trailing question mark.
    const struct {
        const char *path;
        std::optional<OLQueryParameters> query;
        const char *sent;
    } cases[] = {
        {"/q", OLQueryParameters{{QStringLiteral("offset"), QStringLiteral("50")}}, "/q?offset=50"},
        {"/q", OLQueryParameters{{QStringLiteral("a b"), QString::fromUtf8("x&y=z/\xc3\xa9~")}}, "/q?a%20b=x%26y%3Dz%2F%C3%A9~"},
        {"/q", OLQueryParameters{{QStringLiteral("a"), QStringLiteral("1")}, {QStringLiteral("b"), QStringLiteral("2")}},
         "/q?a=1&b=2"},
        {"/q?x=1", OLQueryParameters{{QStringLiteral("k"), QStringLiteral("v")}}, "/q?x=1?k=v"},
        {"/q", OLQueryParameters{}, "/q"},
        {"/q", std::nullopt, "/q"},
    };
    for (const auto &c : cases) {
        send(transport, server.url(QString::fromUtf8(c.path)), QStringLiteral("GET"), std::nullopt, {}, c.query);
        // send() has already waited for the reply, so the last logged request belongs to this
        // case.
        EXPECT_EQ(server.requests().last().path, QByteArray(c.sent));
    }
}

TEST(Transport, PassesEveryStatusOnAsAReply)
{
    Server server([](const Server::Request &) {
        Server::Response r;
        r.status = 500;
        r.headers = {{"Content-Type", "application/json"}, {"X-Reply", "yes"}};
        r.body = R"({"error":"boom"})";
        return r;
    });
    OLWebService transport(10);
    const Reply reply = send(transport, server.url(QStringLiteral("/x")));
    // An HTTP failure status is still a complete reply: body and headers come through and the
    // error stays empty. Errors are kept for exchanges that did not finish.
    EXPECT_EQ(reply.status, 500);
    EXPECT_EQ(reply.data, QByteArray(R"({"error":"boom"})"));
    EXPECT_EQ(reply.header(QStringLiteral("X-Reply")), QStringLiteral("yes"));
    EXPECT_FALSE(reply.error);
}

TEST(Transport, ReportsMinusOneWithAnErrorWhenNoWholeReplyArrives)
{
    Server server([](const Server::Request &r) {
        Server::Response resp;
        if (r.path == "/reset")
            resp.dropConnection = true;
        if (r.path == "/truncated") {
            resp.headers = {{"Content-Length", "100"}};
            resp.sendContentLength = false; // ten bytes, then the connection closes
            resp.body = "0123456789";
        }
        if (r.path == "/huge") {
            resp.headers = {{"Content-Length", "8000000000"}}; // gigabytes announced, a few bytes sent
            resp.sendContentLength = false;
            resp.body = "0123456789";
        }
        return resp;
    });
    const RefusedPort gone;
    const QString refused = QStringLiteral("http://127.0.0.1:%1/refused").arg(gone.port());
    OLWebService transport(10);
    // The status tells how far the exchange got: -1 when no reply was received, 200 when the
    // status line came but the body was cut short or refused. A code of 0 means that only the
    // domain is compared.
    const struct {
        QString url;
        int status;
        QString domain;
        int code;
    } cases[] = {
        {server.url(QStringLiteral("/reset")), -1, QStringLiteral("OLNetworkErrorDomain"), 0},
        {refused, -1, QStringLiteral("OLNetworkErrorDomain"), 0},
        {server.url(QStringLiteral("/truncated")), 200, QStringLiteral("OLNetworkErrorDomain"), -1005},
        // A reply body is held in memory: over the limit it is refused, not read.
        {server.url(QStringLiteral("/huge")), 200, QStringLiteral("OLNetworkErrorDomain"), -1103},
        {QStringLiteral("http://exa mple.com/"), -1, QStringLiteral("OLWebServiceErrorDomain"), -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        const Reply reply = send(transport, c.url);
        EXPECT_EQ(reply.status, c.status);
        ASSERT_TRUE(reply.error);
        EXPECT_EQ(reply.error->domain, c.domain);
        if (c.code != 0) {
            EXPECT_EQ(reply.error->code, c.code);
        }
        // Without a status there must be no body either. The cases with status 200 leave the data
        // unchecked.
        if (c.status == -1) {
            EXPECT_FALSE(reply.data);
        }
    }
}

TEST(Transport, ABadURLCompletesAtOnceOnACallingWorker)
{
    auto transport = std::make_shared<OLWebService>(10);
    Outcome<bool> outcome;
    OLQueue::global()->async([transport, outcome] {
        // Becomes true only after performRequest has returned, so a completion that still reads
        // false ran inside the call. It is shared because a late completion would otherwise read a
        // local that is gone.
        auto returned = std::make_shared<std::atomic<bool>>(false);
        transport->performRequest(
            QStringLiteral("https://x/%zz"), QStringLiteral("GET"), std::nullopt, {},
            [outcome, returned](int status, const auto &data, const auto &headers, const std::optional<OLError> &error) {
                outcome.set(!*returned && status == -1 && !data && !headers && error
                            && error->is(QStringLiteral("OLWebServiceErrorDomain"), -1));
            });
        *returned = true;
    });
    ASSERT_TRUE(outcome.wait());
    EXPECT_TRUE(outcome.get());
}

TEST(Transport, AnAssignedTimeoutBoundsTheWholeExchange)
{
    OLWebService transport(10);
    // The constructor's value shows in timeout() but leaves both configuration limits at their
    // defaults. Only setTimeout() changes those, and it sets the two together.
    EXPECT_EQ(transport.timeout(), 10);
    EXPECT_EQ(transport.configurationRequestTimeout(), OLWebService::kDefaultRequestTimeout);
    EXPECT_EQ(transport.configurationResourceTimeout(), OLWebService::kDefaultResourceTimeout);
    transport.setTimeout(0.5);
    EXPECT_EQ(transport.configurationRequestTimeout(), 0.5);
    EXPECT_EQ(transport.configurationResourceTimeout(), 0.5);

    // Bytes keep coming every 100 ms, so only a bound on the whole exchange stops it.
    Server server([](const Server::Request &) {
        Server::Response r;
        // Thirty single bytes at 100 ms apart take about 3 seconds, well over the 0.5 second
        // limit, while each gap stays below it. A limit on idle time alone would let this reply
        // finish.
        r.body = QByteArray(30, 'x');
        r.chunkSize = 1;
        r.chunkDelayMs = 100;
        return r;
    });
    const Reply reply = send(transport, server.url(QStringLiteral("/slow")));
    // A timeout reports -1, unlike a truncated body, which keeps its 200.
    EXPECT_EQ(reply.status, -1);
    ASSERT_TRUE(reply.error);
    EXPECT_EQ(reply.error->code, -1001);
}

TEST(Transport, AnIdentifierNeverLeavesItsPathSegment)
{
    Server server([](const Server::Request &) { return Server::Response(); });
    OLWebService transport(10);
    // pathSegment() escapes percent signs and slashes, so "%2E%2E" is sent as "%252E%252E" and
    // "a/../b" stays a single segment. Dots are not escaped, which leaves "." and ".." as real dot
    // segments that must be refused. Three dots are an ordinary name.
    const struct {
        const char *identifier;
        const char *sent; // the path that reaches the server; null: refused before sending
    } cases[] = {
        {"..", nullptr},
        {".", nullptr},
        {"%2E%2E", "/results/sessions/%252E%252E/questions"},
        {"%2e.", "/results/sessions/%252e./questions"},
        {"...", "/results/sessions/.../questions"},
        {"a/../b", "/results/sessions/a%2F..%2Fb/questions"},
        {"rs-1", "/results/sessions/rs-1/questions"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.identifier);
        // The log grows over the whole loop, so a refusal is proved by an unchanged count and a
        // sent request by exactly one more.
        const qsizetype before = server.requests().size();
        const QString url =
            server.url(QStringLiteral("/results/sessions/") + OLURLEncoding::pathSegment(QString::fromUtf8(c.identifier))
                       + QStringLiteral("/questions"));
        const Reply reply = send(transport, url);
        if (!c.sent) {
            EXPECT_EQ(reply.status, -1);
            EXPECT_TRUE(reply.error);
            EXPECT_EQ(server.requests().size(), before);
            continue;
        }
        EXPECT_EQ(reply.status, 200);
        ASSERT_EQ(server.requests().size(), before + 1);
        EXPECT_EQ(server.requests().last().path, QByteArray(c.sent));
    }
    // A path that already carries a dot segment, written out or encoded, is not sent either.
    for (const char *path : {"/a/%2E%2E/b", "/a/%2e/b", "/a/./b", "/a/.."}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(OLURLEncoding::hasDotSegment(QUrl(QString::fromLatin1("http://h") + QString::fromLatin1(path))));
    }
    // Names that merely begin with dots are allowed. "%252E%252E" decodes once to "%2E%2E", which
    // is still not a pair of dots.
    EXPECT_FALSE(OLURLEncoding::hasDotSegment(QUrl(QStringLiteral("http://h/a/.b/..c/%252E%252E/"))));
}
