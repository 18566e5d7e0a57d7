// Smoke tests of the hosted-services stand-in itself: its REST header checks, its
// sign-in cookie, and the faults and read-back of its control route. The clients'
// own behaviour against it is tested with the clients.

#include "platform/OLCookieStore.h"
#include "platform/OLNetwork.h"
#include "platform/OLWebSocket.h"
#include "support/StandinControl.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QSet>
#include <QTextBoundaryFinder>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#ifdef BV_HOSTED_STANDIN

namespace {

// Goes out as the Application-Id header and is also the first part of the hashed secret, so both
// have to use the same bytes.
const QByteArray kApplicationId = "5d0b8f3a-2c47-4e91-b6a8-9f13e7c4d250";

// Hashes the application ID followed directly by today's UTC date and returns the digest as 64
// lower-case hex digits. The format is a parameter so that a test can build a well-formed but
// wrong secret: "MM-dd-yyyy" appends ten characters and is accepted, "MM-dd-yy" appends eight and
// is refused.
QByteArray secretFor(const QString &dateFormat)
{
    const QByteArray text = kApplicationId + QDateTime::currentDateTimeUtc().date().toString(dateFormat).toUtf8();
    return QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex();
}

// The order is part of what the server checks, and the header test also addresses entries by
// position: 0 Content-Type, 1 Accept, 2 Accept-Encoding, 3 Api-Version, 4 Application-Id, 5
// Application-Secret. Moving an entry here changes which header those cases alter.
OLHeaderList restHeaders(const QByteArray &apiVersion)
{
    return {{"Content-Type", "application/json"}, {"Accept", "application/json"},
            {"Accept-Encoding", "identity"},      {"Api-Version", apiVersion},
            {"Application-Id", kApplicationId},   {"Application-Secret", secretFor(QStringLiteral("MM-dd-yyyy"))}};
}

// Turns the asynchronous client into a blocking call. An empty result means that no answer came in
// time; a transport failure still yields a response, with its error set.
std::optional<OLHttpResponse> send(const OLHttpRequest &request)
{
    // Both values are shared with the callback because it can still run after the wait has given
    // up and this function has returned; locals captured by reference would be gone by then.
    auto result = std::make_shared<std::optional<OLHttpResponse>>();
    auto done = std::make_shared<std::atomic<bool>>(false);
    OLNetwork::shared().submit(request, [result, done](const OLHttpResponse &response) {
        *result = response;
        // Set after the response is stored. The atomic flag orders the two, so a waiter that sees
        // true also sees the complete response, even if the callback runs on another thread.
        done->store(true);
    });
    if (!waitFor([done] { return done->load(); }, 15000))
        return std::nullopt;
    return *result;
}

// A missing reply, invalid JSON and JSON that is not an object all become an empty object, so
// lookups give empty values and the expectations fail instead of crashing.
QJsonObject jsonOf(const std::optional<OLHttpResponse> &response)
{
    return response ? QJsonDocument::fromJson(response->body).object() : QJsonObject();
}

class HostedStandin : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_standin = std::make_unique<StandinProcess>(QStringLiteral(BV_HOSTED_STANDIN));
        ASSERT_TRUE(m_standin->isRunning()) << m_standin->output().toStdString();
        // A port of 0 would mean that a service is not being served. Failing here keeps the test
        // body from running and names the service at fault.
        for (const char *service : {"regions", "regions-test", "account", "api", "polling", "storage", "files", "control"})
            ASSERT_NE(m_standin->port(QString::fromLatin1(service)), 0) << service;
    }

    // Base address and path are joined as they are, so callers give the path without a leading
    // slash.
    QUrl url(const QString &service, const QString &path) const { return QUrl(m_standin->baseUrl(service) + path); }

    std::optional<OLHttpResponse> rest(const QString &service, const QString &path, const OLHeaderList &headers,
                                       const QByteArray &method = "GET", const QByteArray &body = {})
    {
        OLHttpRequest request;
        request.url = url(service, path);
        request.method = method;
        request.headers = headers;
        request.body = body;
        // The shared cookie store is kept out of it, so a request is signed in just when the
        // caller put a Cookie header in the list. The 401 checks depend on this.
        request.handleCookies = false;
        return send(request);
    }

    // For control calls that are meant to succeed: any status but 200 is recorded as a failure,
    // though the test goes on with whatever object came back. A body is sent with POST alone.
    // Calls that should be refused have to go through send instead.
    QJsonObject control(const QByteArray &method, const QString &path, const QJsonObject &body = {})
    {
        const StandinControl::Reply reply =
            StandinControl(*m_standin)
                .send(method, path, method == "POST" ? QJsonDocument(body).toJson(QJsonDocument::Compact) : QByteArray());
        EXPECT_EQ(reply.status, 200) << path.toStdString() << ": " << reply.body.toStdString();
        return reply.object();
    }

    std::unique_ptr<StandinProcess> m_standin;
};

} // namespace

// Runs one request for each case against the same route, each case differing from a good header
// list in one respect. A refusal must also name its cause, so a case cannot pass because some
// other check turned it down.
TEST_F(HostedStandin, ChecksTheSixRestHeadersAndTheirOrder)
{
    const OLHeaderList good = restHeaders("05");
    // Works on a copy, so the good list stays whole for the cases that follow.
    auto without = [&](int index) {
        OLHeaderList headers = good;
        headers.removeAt(index);
        return headers;
    };
    auto replaced = [&](int index, const QByteArray &value) {
        OLHeaderList headers = good;
        headers[index].second = value;
        return headers;
    };
    OLHeaderList swapped = good;
    // Puts Accept in front of Content-Type; all six headers are still there, so order alone is at
    // fault.
    swapped.swapItemsAt(0, 1);
    OLHeaderList interleaved = good;
    // The entry at 2 goes in first, between Accept and Accept-Encoding, and the one at 0 then
    // moves everything along. The result is X-First, Content-Type, Accept, X-Other,
    // Accept-Encoding and the rest, so the six keep their relative order without being adjacent.
    interleaved.insert(2, {"X-Other", "ignored"});
    interleaved.insert(0, {"X-First", "ignored"});

    struct Case {
        const char *name;
        OLHeaderList headers;
        int status;
        // Part of the expected error text. It is empty for the cases that succeed, where it is not
        // looked at.
        const char *errorPart;
    };
    const Case cases[] = {
        {"all six in order", good, 200, ""},
        {"other headers in between", interleaved, 200, ""},
        {"lower-case names",
         [&] {
             // Header names are case-insensitive in HTTP, so the same list in lower case has to be
             // accepted.
             OLHeaderList h = good;
             for (auto &e : h)
                 e.first = e.first.toLower();
             return h;
         }(),
         200, ""},
        {"missing Api-Version", without(3), 400, "missing header Api-Version"},
        {"Accept before Content-Type", swapped, 400, "must come after"},
        {"wrong Api-Version", replaced(3, "04"), 400, "Api-Version"},
        {"Accept-Encoding gzip", replaced(2, "gzip"), 400, "Accept-Encoding"},
        {"Content-Type text", replaced(0, "text/plain"), 400, "Content-Type"},
        {"unknown Application-Id", replaced(4, "00000000-0000-0000-0000-000000000000"), 400, "Application-Id"},
        {"secret with a two-digit year", replaced(5, secretFor(QStringLiteral("MM-dd-yy"))), 400, "Application-Secret"},
        {"secret in upper case", replaced(5, secretFor(QStringLiteral("MM-dd-yyyy")).toUpper()), 400, "Application-Secret"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto response = rest(QStringLiteral("regions"), QStringLiteral("api/region"), c.headers);
        // Stops here without a reply, because the lines below dereference it.
        ASSERT_TRUE(response);
        EXPECT_EQ(response->statusCode, c.status) << response->body.toStdString();
        if (c.status == 200)
            EXPECT_EQ(jsonOf(response).value(QStringLiteral("regions")).toArray().size(), 3);
        else
            EXPECT_TRUE(jsonOf(response).value(QStringLiteral("error")).toString().contains(QLatin1String(c.errorPart)))
                << response->body.toStdString();
    }
}

TEST_F(HostedStandin, RegionUrlsPointAtItsOwnServices)
{
    // The test region service has its own list, with two regions where the other has three.
    const auto response = rest(QStringLiteral("regions-test"), QStringLiteral("api/region"), restHeaders("05"));
    ASSERT_TRUE(response);
    const QJsonArray regions = jsonOf(response).value(QStringLiteral("regions")).toArray();
    ASSERT_EQ(regions.size(), 2);
    EXPECT_EQ(regions[0].toObject().value(QStringLiteral("id")).toString(), QStringLiteral("test"));
    QMap<QString, QString> urls;
    for (const QJsonValue entry : regions[0].toObject().value(QStringLiteral("urls")).toArray())
        urls.insert(entry[QStringLiteral("type")].toString(), entry[QStringLiteral("url")].toString());
    EXPECT_EQ(urls.value(QStringLiteral("OSTERLIN_ACCOUNT")), m_standin->baseUrl(QStringLiteral("account")));
    EXPECT_EQ(urls.value(QStringLiteral("GLOBAL_OSTERLIN_API")), m_standin->baseUrl(QStringLiteral("api")));
    EXPECT_EQ(urls.value(QStringLiteral("POLLING_SERVER")), m_standin->baseUrl(QStringLiteral("polling")));
}

TEST_F(HostedStandin, ApiRoutesNeedALiveSignInCookie)
{
    // A cookie from the control route, and one from the account server's sign-in
    // redirects (kept by the cookie store and sent to the API server's port too).
    auto fromControl = [&] {
        return control("POST", QStringLiteral("signIn"), {{QStringLiteral("userId"), QStringLiteral("instructor-1")}})
            .value(QStringLiteral("cookie"))
            .toString()
            .toUtf8();
    };
    // Leaves cookie handling on, unlike rest(), because the cookie is set during the sign-in and
    // has to be caught by the store. It is then read back as the header the store would send to
    // the API server.
    auto fromAccountServer = [&] {
        OLHttpRequest login;
        login.url = url(QStringLiteral("account"), QStringLiteral("authenticate/login?user=instructor-1"));
        const auto landed = send(login);
        EXPECT_TRUE(landed && landed->statusCode == 200 && landed->body.contains("Signed in"));
        QByteArray cookie = OLCookieStore::shared().cookieHeader(url(QStringLiteral("api"), QString()));
        // The store is shared by the process, so it is emptied once the cookie has been copied;
        // otherwise the sign-in would leak into later requests.
        OLCookieStore::shared().deleteAllCookies();
        return cookie;
    };
    // The two lambdas have different types, so std::function is what lets one loop run over both.
    for (const auto &signIn : {std::function<QByteArray()>(fromControl), std::function<QByteArray()>(fromAccountServer)}) {
        OLHeaderList headers = restHeaders("04");
        // Captures headers by reference, so the same call goes out without a cookie at first and
        // with one after the append below.
        auto users = [&] { return rest(QStringLiteral("api"), QStringLiteral("account-api/users"), headers); };
        EXPECT_EQ(users()->statusCode, 401);

        const QByteArray cookie = signIn();
        ASSERT_TRUE(cookie.startsWith("osterlin_session=")) << cookie.toStdString();
        headers.append({"Cookie", cookie});
        const auto signedIn = users();
        ASSERT_TRUE(signedIn);
        EXPECT_EQ(signedIn->statusCode, 200);
        EXPECT_EQ(jsonOf(signedIn).value(QStringLiteral("id")).toString(), QStringLiteral("instructor-1"));

        // Signing out takes a different Api-Version from the users route, so it needs a list of
        // its own.
        OLHeaderList signOutHeaders = restHeaders("01");
        signOutHeaders.append({"Cookie", cookie});
        EXPECT_EQ(rest(QStringLiteral("api"), QStringLiteral("authentication/signOut"), signOutHeaders)->statusCode, 200);
        // The same cookie is sent as in the successful call. The refusal therefore shows that the
        // server ended the sign-in, not that the client forgot it.
        EXPECT_EQ(users()->statusCode, 401);
    }
}

TEST_F(HostedStandin, ScriptedStatusesAreUsedUpAndRequestsReadBackInOrder)
{
    // Both faults match api/region, and the one scripted first is used up first: two replies of
    // 502, then one 400 from the wildcard fault, which gives no count and so applies once, then
    // the normal 200.
    control("POST", QStringLiteral("faults"),
            {{QStringLiteral("service"), QStringLiteral("regions")},
             {QStringLiteral("path"), QStringLiteral("api/region")},
             {QStringLiteral("kind"), QStringLiteral("status")},
             {QStringLiteral("status"), 502},
             {QStringLiteral("count"), 2}});
    control("POST", QStringLiteral("faults"),
            {{QStringLiteral("service"), QStringLiteral("regions")},
             {QStringLiteral("path"), QStringLiteral("api/*")},
             {QStringLiteral("kind"), QStringLiteral("status")},
             {QStringLiteral("status"), 400},
             {QStringLiteral("body"), QStringLiteral("refused")}});
    QList<int> statuses;
    for (int i = 0; i < 4; ++i)
        statuses << rest(QStringLiteral("regions"), QStringLiteral("api/region"), restHeaders("05")).value().statusCode;
    EXPECT_EQ(statuses, (QList<int>{502, 502, 400, 200}));

    // The log has to hold the faulted requests too, with the status each was really given, so it
    // is compared with what the client saw.
    const QJsonArray log = control("GET", QStringLiteral("requests?service=regions")).value(QStringLiteral("requests")).toArray();
    ASSERT_EQ(log.size(), 4);
    QList<int> logged;
    for (const QJsonValue entry : log)
        logged << entry[QStringLiteral("status")].toInt();
    EXPECT_EQ(logged, statuses);
    QStringList sixInOrder;
    for (const QJsonValue header : log[0][QStringLiteral("headers")].toArray()) {
        const QString name = header[0].toString();
        // Picks out three of the header names, the version and the two application headers, in the
        // order in which they arrived; the rest are left aside.
        if (name.startsWith(QLatin1String("Application-")) || name == QLatin1String("Api-Version"))
            sixInOrder << name;
    }
    EXPECT_EQ(sixInOrder, (QStringList{QStringLiteral("Api-Version"), QStringLiteral("Application-Id"),
                                       QStringLiteral("Application-Secret")}));
}

TEST_F(HostedStandin, TransportFaultsReachTheClientAsFailures)
{
    // The HTTP stack re-sends a request after a dropped connection, so the fault is
    // scripted for every request until it is cleared.
    for (const char *kind : {"truncate", "reset"}) {
        SCOPED_TRACE(kind);
        control("POST", QStringLiteral("faults"),
                {{QStringLiteral("service"), QStringLiteral("regions")},
                 {QStringLiteral("path"), QStringLiteral("*")},
                 {QStringLiteral("kind"), QString::fromLatin1(kind)},
                 {QStringLiteral("count"), -1}});
        const auto failed = rest(QStringLiteral("regions"), QStringLiteral("api/region"), restHeaders("05"));
        // A transport failure still calls back with a response, so an empty result here would mean
        // a timeout and not the fault being tested.
        ASSERT_TRUE(failed);
        if (QByteArray(kind) == "reset") {
            // After a reset no status line has arrived, so there is an error and the status stays
            // 0.
            EXPECT_TRUE(failed->error.has_value());
            EXPECT_EQ(failed->statusCode, 0);
        } else {
            // A reply with a status is passed on as one; what shows is the short body.
            EXPECT_TRUE(failed->error.has_value() || QJsonDocument::fromJson(failed->body).isNull())
                << failed->body.toStdString();
        }
        // Cleared before the next kind is scripted, and the request that follows shows that the
        // service answers normally again.
        control("DELETE", QStringLiteral("faults"));
        EXPECT_EQ(rest(QStringLiteral("regions"), QStringLiteral("api/region"), restHeaders("05"))->statusCode, 200);
    }
}

TEST_F(HostedStandin, MalformedRequestsGet400AndTheServiceStaysUp)
{
    // Each input breaks a different part of the protocol: no request line, two Content-Length
    // values that disagree, a header line without a colon, a chunk size that is not hexadecimal,
    // and a request line of over 70,000 characters. They are sent over a plain socket because an
    // HTTP client would not produce them.
    const QByteArray inputs[] = {
        "NOT HTTP AT ALL\r\n\r\n",
        "GET /api/region HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 7\r\n\r\n",
        "GET /api/region HTTP/1.1\r\nno colon here\r\n\r\n",
        "POST /api/region HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n",
        QByteArray("GET /") + QByteArray(70000, 'a') + " HTTP/1.1\r\n\r\n",
    };
    for (const QByteArray &input : inputs) {
        SCOPED_TRACE(input.left(40).toStdString());
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), m_standin->port(QStringLiteral("regions")));
        // The wait runs the event loop, which the socket needs in order to connect, write and
        // receive.
        ASSERT_TRUE(waitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
        socket.write(input);
        QByteArray reply;
        // The reply can come in pieces, so they are gathered until the header block is complete or
        // the server has closed. The result of the wait is not needed, as the check below fails on
        // an incomplete reply.
        waitFor([&] {
            reply += socket.readAll();
            return reply.contains("\r\n\r\n") || socket.state() == QAbstractSocket::UnconnectedState;
        });
        // Matches any status from 400 to 499, so the exact code may differ from input to input.
        EXPECT_TRUE(reply.startsWith("HTTP/1.1 4")) << reply.toStdString();
    }
    // Asked after all the inputs, so it shows that none of them brought the process down.
    EXPECT_TRUE(control("GET", QStringLiteral("health")).value(QStringLiteral("ok")).toBool());
}

TEST_F(HostedStandin, ServesSeededUpdateFilesWithAndWithoutLength)
{
    // With chunks of 100,000 bytes the file goes out in three parts, 20 ms apart, so the client
    // has to put it together from several reads.
    const QByteArray data(300000, 'u');
    for (bool withLength : {true, false}) {
        SCOPED_TRACE(withLength ? "Content-Length" : "until close");
        const QJsonObject seeded =
            control("POST", QStringLiteral("updateFiles"),
                    {{QStringLiteral("name"), QStringLiteral("update.pkg")},
                     {QStringLiteral("dataBase64"), QString::fromLatin1(data.toBase64())},
                     {QStringLiteral("signatureBase64"), QString::fromLatin1(QByteArray("signature").toBase64())},
                     {QStringLiteral("contentLength"), withLength},
                     {QStringLiteral("chunkSize"), 100000},
                     {QStringLiteral("chunkDelayMs"), 20}});
        OLHttpRequest request;
        request.url = QUrl(seeded.value(QStringLiteral("url")).toString());
        const auto file = send(request);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->statusCode, 200);
        EXPECT_EQ(file->body, data);
        // Without the header the end of the body is marked by the closing of the connection alone,
        // and the body must be complete in both cases.
        EXPECT_EQ(file->header("Content-Length").isEmpty(), !withLength);
        request.url = QUrl(seeded.value(QStringLiteral("signatureUrl")).toString());
        EXPECT_EQ(send(request)->body, QByteArray("signature"));
    }
    OLHttpRequest missing;
    // This name was never seeded, so the file service has to answer 404 and not an empty file.
    missing.url = url(QStringLiteral("files"), QStringLiteral("updates/missing.pkg"));
    EXPECT_EQ(send(missing)->statusCode, 404);
}

namespace {

// Splits a server frame into its messages: each is its length in characters (grapheme
// clusters), "|", then that many characters.
std::optional<QStringList> splitFrame(const QString &frame)
{
    QStringList messages;
    // White space around the frame is dropped. A frame with nothing left gives an empty list,
    // which is not the same as the empty result returned for a malformed frame.
    QString rest = frame.trimmed();
    while (!rest.isEmpty()) {
        // Takes one message per pass. For "2|{}2|[]" the bar is at 1 and the length is 2, so "{}"
        // is cut off and "2|[]" is left for the next pass.
        const qsizetype bar = rest.indexOf(QLatin1Char('|'));
        bool ok = false;
        // A missing bar gives -1 and a bar at the start gives 0; neither leaves a number to read,
        // so ok stays false. The text "x|" fails in the conversion, and "-1|" converts but is
        // caught by the test for a negative length.
        const qsizetype length = bar > 0 ? rest.left(bar).toLongLong(&ok) : -1;
        if (!ok || length < 0)
            return std::nullopt;
        rest = rest.mid(bar + 1);
        // Boundaries are counted in graphemes but reported as offsets in UTF-16 units, which is
        // what left and mid expect. For "é😀" with a length of 2, the second boundary is at offset
        // 3, because the emoji takes two units.
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, rest);
        qsizetype end = 0;
        for (qsizetype i = 0; i < length; ++i) {
            end = finder.toNextBoundary();
            // The finder returns -1 once the text is used up, so a prefix that promises more
            // characters than there are makes the whole frame invalid.
            if (end < 0)
                return std::nullopt;
        }
        messages.append(rest.left(end));
        rest = rest.mid(end);
    }
    return messages;
}

// Text that is not a JSON object gives an empty object, whose type is empty and so matches none of
// the types that are counted.
QJsonObject objectOf(const QString &json) { return QJsonDocument::fromJson(json.toUtf8()).object(); }

// A presenter socket on the platform's WebSocket client, collecting what arrives.
struct Presenter {
    std::shared_ptr<OLWebSocket> socket;
    // Frames as they came, including malformed ones that add nothing to received.
    QStringList frames;
    QList<QJsonObject> received; // every message of every frame, in order
    // Stays at -1 until the connection fails, so tests wait for a value of 0 or more. A refused
    // upgrade leaves its HTTP status here.
    int failedStatus = -1;
    bool closed = false;
    bool opened = false;

    // The handlers capture this, so a Presenter must stay where it was built; the tests keep it as
    // a local or behind a unique_ptr. An empty cookie leaves the header out, which is how a client
    // that is not signed in is tried.
    Presenter(const QUrl &url, const QByteArray &cookie)
    {
        OLHeaderList headers{{"Api-Version", "03"}};
        if (!cookie.isEmpty())
            headers.append({"Cookie", cookie});
        // The main queue is passed for the callbacks, and the tests read these fields from the
        // main thread, so the fields have no lock. New data arrives while a test is waiting.
        socket = OLWebSocket::create(url, headers, 5, OLQueue::main());
        OLWebSocket::Handlers handlers;
        handlers.opened = [this] { opened = true; };
        handlers.textReceived = [this](const QString &text) {
            frames.append(text);
            // A malformed frame counts as no messages here; it can still be found in frames.
            for (const QString &message : splitFrame(text).value_or(QStringList()))
                received.append(objectOf(message));
        };
        handlers.failed = [this](const OLError &, int status) { failedStatus = status; };
        handlers.closed = [this](int, const QString &, bool) { closed = true; };
        // Handlers are set before the socket opens, so the first events are not missed.
        socket->setHandlers(handlers);
        socket->open();
    }
    ~Presenter()
    {
        // Detaching comes first, so that closing does not call back into an object that is being
        // destroyed.
        socket->detach();
        socket->close();
    }

    const QList<QJsonObject> &messages() const { return received; }
    qsizetype count(const QString &type) const
    {
        qsizetype n = 0;
        for (const QJsonObject &message : received)
            n += message.value(QStringLiteral("type")).toString() == type;
        return n;
    }
    // Sends back each ACK received so far, with its bundle ID, which tells the server that the
    // bundle arrived. Nothing is remembered between calls, so a second call would echo the earlier
    // ones again.
    void echoAcks()
    {
        for (const QJsonObject &message : messages()) {
            if (message.value(QStringLiteral("type")).toString() == QLatin1String("ACK"))
                socket->sendText(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
        }
    }
};

class PollingStandin : public HostedStandin {
protected:
    void SetUp() override
    {
        // The base has to start the process first, since the sign-in below goes through its
        // control route.
        HostedStandin::SetUp();
        m_cookie = control("POST", QStringLiteral("signIn"), {{QStringLiteral("userId"), QStringLiteral("instructor-1")}})
                       .value(QStringLiteral("cookie"))
                       .toString()
                       .toUtf8();
    }

    // The cookie is read from m_cookie at the time of the call, so a test can change presenter by
    // changing that field. An empty body is left out for GET but sent as "{}" for the other
    // methods.
    std::optional<OLHttpResponse> polling(const QString &path, const QJsonObject &body, const QByteArray &version = "03",
                                          const QByteArray &method = "POST", bool signedIn = true)
    {
        OLHeaderList headers = restHeaders(version);
        if (signedIn)
            headers.append({"Cookie", m_cookie});
        return rest(QStringLiteral("polling"), path, headers, method,
                    body.isEmpty() && method == "GET" ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact));
    }

    // Sends the complete set of fields, as a create call without options is refused. Text fields
    // may be empty. A failure is recorded but does not stop the test, which then gets an empty
    // address.
    QString createSession(const QString &id)
    {
        const auto reply = polling(QStringLiteral("instructor-polling/legacy/sessionApi/create"),
                                   {{QStringLiteral("id"), id},
                                    {QStringLiteral("message"), QStringLiteral("Please wait")},
                                    {QStringLiteral("courseId"), QString()},
                                    {QStringLiteral("pollingSessionId"), QStringLiteral("r-1")},
                                    {QStringLiteral("questionListId"), QString()},
                                    {QStringLiteral("options"), QJsonObject()}});
        EXPECT_TRUE(reply && reply->statusCode == 200) << (reply ? reply->body.toStdString() : "no reply");
        return jsonOf(reply).value(QStringLiteral("webSocketUrl")).toString();
    }

    // Built here and not taken from the create reply, so that a test can also address a session
    // that does not exist.
    QUrl socketUrl(const QString &id) const
    {
        return QUrl(QStringLiteral("ws://127.0.0.1:%1/polling-server/legacy/pollingPresenter/%2")
                        .arg(m_standin->port(QStringLiteral("polling")))
                        .arg(id));
    }

    QByteArray m_cookie;
};

} // namespace

// The steps build on each other: room-7 is reserved, created and given a question, and it must
// stay live through the table of calls because several of them name it. It is ended last.
TEST_F(PollingStandin, SessionRoutesKeepStateAndRefuseBadCalls)
{
    const QString sessionApi = QStringLiteral("instructor-polling/legacy/sessionApi/");
    const QString participantApi = QStringLiteral("instructor-polling/legacy/participantApi/");
    const QJsonObject id{{QStringLiteral("id"), QStringLiteral("room-7")}};
    EXPECT_EQ(polling(participantApi + QStringLiteral("createReservedSessionId"), id)->statusCode, 200);
    EXPECT_EQ(polling(participantApi + QStringLiteral("setDefaultReservedSession"), id)->statusCode, 200);
    EXPECT_EQ(jsonOf(polling(participantApi + QStringLiteral("getDefaultReservedSession"), {})).value(QStringLiteral("id")),
              QStringLiteral("room-7"));

    const QString wsUrl = createSession(QStringLiteral("room-7"));
    EXPECT_TRUE(wsUrl.endsWith(QStringLiteral("/polling-server/legacy/pollingPresenter/room-7"))) << wsUrl.toStdString();
    const QJsonArray active =
        jsonOf(polling(sessionApi + QStringLiteral("activeList"), {})).value(QStringLiteral("sessions")).toArray();
    ASSERT_EQ(active.size(), 1);
    EXPECT_EQ(active[0].toObject().value(QStringLiteral("pollingSessionId")), QStringLiteral("r-1"));
    EXPECT_FALSE(active[0].toObject().value(QStringLiteral("isOrphaned")).toBool());

    const QString pollingPath = QStringLiteral("instructor-polling/session/room-7/presentation/polling");
    const QJsonObject question{{QStringLiteral("type"), QStringLiteral("MULTIPLE_CHOICE")},
                               {QStringLiteral("text"), QStringLiteral("Q")}};
    // The same path is written with Api-Version 02 by PUT and read with 01 by GET; the reply is
    // the bare question, without the object it was wrapped in.
    EXPECT_EQ(polling(pollingPath, {{QStringLiteral("question"), question}}, "02", "PUT")->statusCode, 200);
    EXPECT_EQ(jsonOf(polling(pollingPath, {}, "01", "GET")), question);

    // Calls that should succeed stand beside the refused ones, so the table also shows where the
    // line runs. For example, the clicker route needs no cookie but does need keys in each press.
    const struct {
        const char *what;
        QString path;
        QJsonObject body;
        QByteArray version;
        bool signedIn;
        int status;
    } refusals[] = {
        {"no cookie", sessionApi + QStringLiteral("activeList"), {}, "03", false, 401},
        {"wrong version", sessionApi + QStringLiteral("activeList"), {}, "02", true, 400},
        {"no id", sessionApi + QStringLiteral("end"), {{QStringLiteral("sessionId"), QStringLiteral("room-7")}}, "03", true, 400},
        {"unknown session",
         sessionApi + QStringLiteral("getParticipants"),
         {{QStringLiteral("id"), QStringLiteral("nope")}},
         "03",
         true,
         404},
        {"create without options", sessionApi + QStringLiteral("create"), id, "03", true, 400},
        {"continueSession ok", QStringLiteral("polling-server/continueSession"), {}, "03", true, 200},
        {"clicker presses, no cookie needed",
         QStringLiteral("polling-server/legacy/clickerApi/responses"),
         {{QStringLiteral("sessionId"), QStringLiteral("room-7")},
          {QStringLiteral("presses"), QJsonArray{QJsonObject{{QStringLiteral("deviceId"), QStringLiteral("c-1")},
                                                             {QStringLiteral("responses"), QJsonArray{"A"}}}}}},
         "03",
         false,
         200},
        {"clicker press without keys",
         QStringLiteral("polling-server/legacy/clickerApi/responses"),
         {{QStringLiteral("sessionId"), QStringLiteral("room-7")},
          {QStringLiteral("presses"), QJsonArray{QJsonObject{{QStringLiteral("deviceId"), QStringLiteral("c-1")}}}}},
         "03",
         false,
         400},
        {"clicker presses for an unknown session",
         QStringLiteral("polling-server/legacy/clickerApi/responses"),
         {{QStringLiteral("sessionId"), QStringLiteral("nope")}, {QStringLiteral("presses"), QJsonArray{}}},
         "03",
         false,
         404},
    };
    for (const auto &refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        const auto reply = polling(refusal.path, refusal.body, refusal.version, "POST", refusal.signedIn);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->statusCode, refusal.status) << reply->body.toStdString();
    }
    // The same call was answered with 200 in the table above, so the change to 401 comes from this
    // setting.
    control("POST", QStringLiteral("polling/config"), {{QStringLiteral("continueSessionStatus"), 401}});
    EXPECT_EQ(polling(QStringLiteral("polling-server/continueSession"), {})->statusCode, 401);

    // Another presenter cannot take the ID.
    control("POST", QStringLiteral("users"),
            {{QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), QStringLiteral("other")}}}});
    // The polling helper signs its calls with m_cookie, so the field is swapped for the other
    // user's cookie and must be put back before the owner ends the session.
    const QByteArray mine = m_cookie;
    m_cookie = control("POST", QStringLiteral("signIn"), {{QStringLiteral("userId"), QStringLiteral("other")}})
                   .value(QStringLiteral("cookie"))
                   .toString()
                   .toUtf8();
    const auto taken =
        polling(sessionApi + QStringLiteral("create"), {{QStringLiteral("id"), QStringLiteral("room-7")},
                                                        {QStringLiteral("message"), QString()},
                                                        {QStringLiteral("courseId"), QString()},
                                                        {QStringLiteral("pollingSessionId"), QStringLiteral("r-2")},
                                                        {QStringLiteral("questionListId"), QString()},
                                                        {QStringLiteral("options"), QJsonObject()}});
    EXPECT_EQ(taken->statusCode, 400);
    // The status is the same 400 that a malformed call gets, so the type is what tells a client
    // that the ID is taken.
    EXPECT_EQ(jsonOf(taken).value(QStringLiteral("type")), QStringLiteral("SESSION_NOT_AVAILABLE"));
    m_cookie = mine;

    EXPECT_EQ(polling(sessionApi + QStringLiteral("end"), id)->statusCode, 200);
    EXPECT_TRUE(
        jsonOf(polling(sessionApi + QStringLiteral("activeList"), {})).value(QStringLiteral("sessions")).toArray().isEmpty());
}

// Follows bundles in both directions: what the server sends for a join and a response, and what it
// records once the client has echoed them.
TEST_F(PollingStandin, PresenterSocketBundlesMessagesAndRecordsTheClientsFrames)
{
    createSession(QStringLiteral("s1"));
    Presenter presenter(socketUrl(QStringLiteral("s1")), m_cookie);
    ASSERT_TRUE(waitFor([&] { return presenter.count(QStringLiteral("SOCKET_OPEN")) == 1; }, 5000));

    control("POST", QStringLiteral("polling/join"), {{QStringLiteral("deviceId"), QStringLiteral("d1")}});
    // "é" and the emoji are one character each, so the length prefix counts characters.
    control(
        "POST", QStringLiteral("polling/respond"),
        {{QStringLiteral("deviceId"), QStringLiteral("d1")}, {QStringLiteral("responses"), QJsonArray{QStringLiteral("é😀")}}});
    ASSERT_TRUE(waitFor([&] { return presenter.count(QStringLiteral("RESPONSE")) == 1; }, 5000));
    // If the server counted bytes or UTF-16 units, the prefix of the message with the emoji would
    // be too large and its frame would not split.
    for (const QString &frame : presenter.frames)
        EXPECT_TRUE(splitFrame(frame).has_value()) << frame.toStdString();
    const QList<QJsonObject> messages = presenter.messages();
    // The five are SOCKET_OPEN, then an ACK and the join message, then an ACK and the response.
    // Each bundle begins with an ACK that carries its ID and message count, so index 1 announces
    // one message and index 4 is the response.
    ASSERT_EQ(messages.size(), 5);
    EXPECT_EQ(messages[1].value(QStringLiteral("type")), QStringLiteral("ACK"));
    EXPECT_EQ(messages[1].value(QStringLiteral("numberOfMessages")), 1);
    EXPECT_EQ(messages[4].value(QStringLiteral("responses")).toArray(), QJsonArray{QStringLiteral("é😀")});

    presenter.echoAcks();
    presenter.socket->sendText(QStringLiteral(R"({"type":"HEARTBEAT"})"));
    // Two ACK echoes and one heartbeat make three recorded frames. They are sent in that order, so
    // the heartbeat is at index 2.
    ASSERT_TRUE(waitFor(
        [&] {
            return control("GET", QStringLiteral("polling/frames?direction=in")).value(QStringLiteral("frames")).toArray().size()
                   == 3;
        },
        5000));
    const QJsonArray in = control("GET", QStringLiteral("polling/frames?direction=in")).value(QStringLiteral("frames")).toArray();
    EXPECT_EQ(in[2].toObject().value(QStringLiteral("type")), QStringLiteral("HEARTBEAT"));
    EXPECT_GT(in[2].toObject().value(QStringLiteral("timeMs")).toDouble(), 0);
    const QJsonObject session =
        control("GET", QStringLiteral("polling/state")).value(QStringLiteral("sessions")).toArray()[0].toObject();
    // Both bundles were echoed, so the server has nothing left to send again.
    EXPECT_TRUE(session.value(QStringLiteral("unackedBundles")).toArray().isEmpty());
    // The join and the response came from the same device, so it is listed once.
    EXPECT_EQ(session.value(QStringLiteral("participants")).toArray().size(), 1);

    // A close is followed by QUEUE_CLEAR, a bundle of its own.
    EXPECT_EQ(
        polling(QStringLiteral("instructor-polling/legacy/sessionApi/pollingClosed"),
                {{QStringLiteral("id"), QStringLiteral("s1")}, {QStringLiteral("message"), QStringLiteral("Polling Closed")}})
            ->statusCode,
        200);
    EXPECT_TRUE(waitFor([&] { return presenter.count(QStringLiteral("QUEUE_CLEAR")) == 1; }, 5000));
}

// First come the ways in which a connection is refused, then the rule that a bundle is kept until
// its ACK has been echoed. No presenter here calls echoAcks, and that is what makes the server
// send again.
TEST_F(PollingStandin, RefusedUpgradesDropsAndResentBundles)
{
    createSession(QStringLiteral("s2"));
    const struct {
        const char *what;
        QString session;
        bool cookie;
        int status;
    } refusals[] = {{"no cookie", QStringLiteral("s2"), false, 401}, {"unknown session", QStringLiteral("nope"), true, 404}};
    for (const auto &refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        Presenter refused(socketUrl(refusal.session), refusal.cookie ? m_cookie : QByteArray());
        // A refused upgrade never opens the socket, so the status given to the failure handler is
        // the sign to wait for.
        ASSERT_TRUE(waitFor([&] { return refused.failedStatus >= 0; }, 5000));
        EXPECT_EQ(refused.failedStatus, refusal.status);
    }
    // The count of 1 is used up by the next attempt, so the presenter opened after it connects
    // normally with the same cookie.
    control("POST", QStringLiteral("polling/config"),
            {{QStringLiteral("refuseUpgradeStatus"), 401}, {QStringLiteral("refuseUpgradeCount"), 1}});
    {
        Presenter refused(socketUrl(QStringLiteral("s2")), m_cookie);
        ASSERT_TRUE(waitFor([&] { return refused.failedStatus >= 0; }, 5000));
        EXPECT_EQ(refused.failedStatus, 401);
    }

    // A bundle the client did not echo comes again, with its ID, after a reconnect.
    auto first = std::make_unique<Presenter>(socketUrl(QStringLiteral("s2")), m_cookie);
    ASSERT_TRUE(waitFor([&] { return first->count(QStringLiteral("SOCKET_OPEN")) == 1; }, 5000));
    const QString bundle =
        control("POST", QStringLiteral("polling/respond"),
                {{QStringLiteral("deviceId"), QStringLiteral("d1")},
                 {QStringLiteral("pointResponse"), QJsonObject{{QStringLiteral("x"), 0.25}, {QStringLiteral("y"), 0.5}}}})
            .value(QStringLiteral("bundleId"))
            .toString();
    ASSERT_TRUE(waitFor([&] { return first->count(QStringLiteral("RESPONSE")) == 1; }, 5000));
    control("POST", QStringLiteral("polling/drop"), {});
    // A dropped connection may be reported as a close or as a failure, and either one will do.
    ASSERT_TRUE(waitFor([&] { return first->closed || first->failedStatus >= 0; }, 5000));
    // Removed before the second presenter connects, so that just one is attached when the bundle
    // is sent again.
    first.reset();
    Presenter second(socketUrl(QStringLiteral("s2")), m_cookie);
    ASSERT_TRUE(waitFor([&] { return second.count(QStringLiteral("RESPONSE")) == 1; }, 5000));
    // Message 0 is SOCKET_OPEN and message 1 is the ACK that heads the bundle. Its ID has to be
    // the old one, so that a client can recognise a bundle it has already seen.
    EXPECT_EQ(second.messages()[1].value(QStringLiteral("id")).toString(), bundle);
    EXPECT_EQ(control("POST", QStringLiteral("polling/resend"), {}).value(QStringLiteral("bundleId")).toString(), bundle);
    // The resend goes to the presenter that is already connected, so the same response is now
    // counted twice there.
    EXPECT_TRUE(waitFor([&] { return second.count(QStringLiteral("RESPONSE")) == 2; }, 5000));

    // Bad frames on request reach the client as sent.
    control("POST", QStringLiteral("polling/raw"), {{QStringLiteral("text"), QStringLiteral("x|{not json")}});
    // Looked for in frames because "x" is not a length: splitFrame refuses the text, and received
    // gets nothing from it.
    EXPECT_TRUE(waitFor([&] { return second.frames.contains(QStringLiteral("x|{not json")); }, 5000));
}

TEST_F(PollingStandin, WithheldSocketOpenHoldsBundlesUntilItIsSent)
{
    createSession(QStringLiteral("s4"));
    // Set before the presenter connects, since SOCKET_OPEN would otherwise be sent as soon as the
    // socket is up.
    control("POST", QStringLiteral("polling/config"), {{QStringLiteral("sendSocketOpen"), false}});
    Presenter presenter(socketUrl(QStringLiteral("s4")), m_cookie);
    // With SOCKET_OPEN withheld, the opening of the socket itself is the sign that the connection
    // stands.
    ASSERT_TRUE(waitFor([&] { return presenter.opened; }, 5000));
    // The device never joined, yet its leaving is still announced. The message is created while
    // SOCKET_OPEN is outstanding, so it has to wait.
    control("POST", QStringLiteral("polling/leave"), {{QStringLiteral("deviceId"), QStringLiteral("gone")}});
    control("POST", QStringLiteral("polling/socketOpen"), {});
    // Three messages in this order show that the bundle was held back: had it gone out at once,
    // its ACK would have come before SOCKET_OPEN.
    ASSERT_TRUE(waitFor([&] { return presenter.messages().size() == 3; }, 5000));
    const QStringList expected{QStringLiteral("SOCKET_OPEN"), QStringLiteral("ACK"), QStringLiteral("PARTICIPANT_LEFT_SESSION")};
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(presenter.messages()[i].value(QStringLiteral("type")).toString(), expected[i]);
}

TEST_F(PollingStandin, SimulatedDevicesArriveInFullBundles)
{
    createSession(QStringLiteral("s3"));
    Presenter presenter(socketUrl(QStringLiteral("s3")), m_cookie);
    ASSERT_TRUE(waitFor([&] { return presenter.count(QStringLiteral("SOCKET_OPEN")) == 1; }, 5000));
    // At 50,000 a second, 10,000 responses take about a fifth of a second to produce. With at most
    // 100 to a bundle they need 100 bundles or more.
    const QJsonObject run = control("POST", QStringLiteral("polling/simulate"),
                                    {{QStringLiteral("devices"), 10000},
                                     {QStringLiteral("ratePerSecond"), 50000},
                                     {QStringLiteral("kind"), QStringLiteral("multipleChoice")},
                                     {QStringLiteral("maxKeys"), 2}});
    ASSERT_TRUE(run.contains(QStringLiteral("runId")));
    ASSERT_TRUE(waitFor([&] { return presenter.count(QStringLiteral("RESPONSE")) == 10000; }, 30000));
    // Adds up what the ACKs promise. A total equal to the number of responses shows that no bundle
    // announced more or fewer messages than it carried.
    qsizetype announced = 0;
    // A set drops repeats, so 10,000 entries from 10,000 responses mean that each device answered
    // once.
    QSet<QString> devices;
    for (const QJsonObject &message : presenter.messages()) {
        const QString type = message.value(QStringLiteral("type")).toString();
        if (type == QLatin1String("ACK")) {
            EXPECT_LE(message.value(QStringLiteral("numberOfMessages")).toInt(), 100);
            announced += message.value(QStringLiteral("numberOfMessages")).toInt();
        } else if (type == QLatin1String("RESPONSE")) {
            devices.insert(message.value(QStringLiteral("deviceId")).toString());
            const QJsonArray keys = message.value(QStringLiteral("responses")).toArray();
            // The run allows up to two keys, so a response has one or two and is never empty.
            EXPECT_TRUE(keys.size() == 1 || keys.size() == 2);
        }
    }
    EXPECT_EQ(announced, 10000);
    EXPECT_EQ(devices.size(), 10000);
    // Bad control bodies are refused, not obeyed.
    OLHttpRequest bad;
    // Goes through send because the control helper records any status but 200 as a failure, and
    // here 400 is what should come.
    bad.url = url(QStringLiteral("control"), QStringLiteral("polling/simulate"));
    bad.method = "POST";
    bad.handleCookies = false;
    // A negative number of devices, an unknown kind, JSON that breaks off, and a sessionId that is
    // a number and not text.
    for (const QByteArray &body : {QByteArray(R"({"devices": -1})"), QByteArray(R"({"devices": 5, "kind": "essay"})"),
                                   QByteArray("[1,2"), QByteArray(R"({"devices": 2, "sessionId": 7})")}) {
        bad.body = body;
        EXPECT_EQ(send(bad)->statusCode, 400) << body.toStdString();
    }
}

#endif // BV_HOSTED_STANDIN
