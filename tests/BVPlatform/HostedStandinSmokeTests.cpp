// Smoke tests of the hosted-services stand-in itself: its REST header checks, its
// sign-in cookie, and the faults and read-back of its control route. The clients'
// own behaviour against it is tested with the clients.

#include "platform/OLCookieStore.h"
#include "platform/OLNetwork.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#ifdef BV_HOSTED_STANDIN

namespace {

const QByteArray kApplicationId = "5d0b8f3a-2c47-4e91-b6a8-9f13e7c4d250";

QByteArray secretFor(const QString &dateFormat)
{
    const QByteArray text = kApplicationId + QDateTime::currentDateTimeUtc().date().toString(dateFormat).toUtf8();
    return QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex();
}

OLHeaderList restHeaders(const QByteArray &apiVersion)
{
    return {{"Content-Type", "application/json"}, {"Accept", "application/json"},
            {"Accept-Encoding", "identity"},      {"Api-Version", apiVersion},
            {"Application-Id", kApplicationId},   {"Application-Secret", secretFor(QStringLiteral("MM-dd-yyyy"))}};
}

std::optional<OLHttpResponse> send(const OLHttpRequest &request)
{
    auto result = std::make_shared<std::optional<OLHttpResponse>>();
    auto done = std::make_shared<std::atomic<bool>>(false);
    OLNetwork::shared().submit(request, [result, done](const OLHttpResponse &response) {
        *result = response;
        done->store(true);
    });
    if (!waitFor([done] { return done->load(); }, 15000))
        return std::nullopt;
    return *result;
}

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
        for (const char *service : {"regions", "regions-test", "account", "api", "polling", "storage", "files", "control"})
            ASSERT_NE(m_standin->port(QString::fromLatin1(service)), 0) << service;
    }

    QUrl url(const QString &service, const QString &path) const
    {
        return QUrl(m_standin->baseUrl(service) + path);
    }

    std::optional<OLHttpResponse> rest(const QString &service, const QString &path, const OLHeaderList &headers,
                                       const QByteArray &method = "GET", const QByteArray &body = {})
    {
        OLHttpRequest request;
        request.url = url(service, path);
        request.method = method;
        request.headers = headers;
        request.body = body;
        request.handleCookies = false;
        return send(request);
    }

    QJsonObject control(const QByteArray &method, const QString &path, const QJsonObject &body = {})
    {
        OLHttpRequest request;
        request.url = url(QStringLiteral("control"), path);
        request.method = method;
        request.handleCookies = false;
        if (method == "POST") {
            request.headers = {{"Content-Type", "application/json"}};
            request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
        }
        const auto response = send(request);
        EXPECT_TRUE(response && response->statusCode == 200)
            << path.toStdString() << ": " << (response ? response->body.toStdString() : std::string("no reply"));
        return jsonOf(response);
    }

    std::unique_ptr<StandinProcess> m_standin;
};

} // namespace

TEST_F(HostedStandin, ChecksTheSixRestHeadersAndTheirOrder)
{
    const OLHeaderList good = restHeaders("05");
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
    swapped.swapItemsAt(0, 1);
    OLHeaderList interleaved = good;
    interleaved.insert(2, {"X-Other", "ignored"});
    interleaved.insert(0, {"X-First", "ignored"});

    struct Case {
        const char *name;
        OLHeaderList headers;
        int status;
        const char *errorPart;
    };
    const Case cases[] = {
        {"all six in order", good, 200, ""},
        {"other headers in between", interleaved, 200, ""},
        {"lower-case names", [&] { OLHeaderList h = good; for (auto &e : h) e.first = e.first.toLower(); return h; }(), 200, ""},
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
    const auto response = rest(QStringLiteral("regions-test"), QStringLiteral("api/region"), restHeaders("05"));
    ASSERT_TRUE(response);
    const QJsonArray regions = jsonOf(response).value(QStringLiteral("regions")).toArray();
    ASSERT_EQ(regions.size(), 2);
    EXPECT_EQ(regions[0].toObject().value(QStringLiteral("id")).toString(), QStringLiteral("test"));
    QMap<QString, QString> urls;
    for (const QJsonValue &entry : regions[0].toObject().value(QStringLiteral("urls")).toArray())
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
            .value(QStringLiteral("cookie")).toString().toUtf8();
    };
    auto fromAccountServer = [&] {
        OLHttpRequest login;
        login.url = url(QStringLiteral("account"), QStringLiteral("authenticate/login?user=instructor-1"));
        const auto landed = send(login);
        EXPECT_TRUE(landed && landed->statusCode == 200 && landed->body.contains("Signed in"));
        const QByteArray cookie = OLCookieStore::shared().cookieHeader(url(QStringLiteral("api"), QString()));
        OLCookieStore::shared().deleteAllCookies();
        return cookie;
    };
    for (const auto &signIn : {std::function<QByteArray()>(fromControl), std::function<QByteArray()>(fromAccountServer)}) {
        OLHeaderList headers = restHeaders("04");
        auto users = [&] { return rest(QStringLiteral("api"), QStringLiteral("account-api/users"), headers); };
        EXPECT_EQ(users()->statusCode, 401);

        const QByteArray cookie = signIn();
        ASSERT_TRUE(cookie.startsWith("osterlin_session=")) << cookie.toStdString();
        headers.append({"Cookie", cookie});
        const auto signedIn = users();
        ASSERT_TRUE(signedIn);
        EXPECT_EQ(signedIn->statusCode, 200);
        EXPECT_EQ(jsonOf(signedIn).value(QStringLiteral("id")).toString(), QStringLiteral("instructor-1"));

        OLHeaderList signOutHeaders = restHeaders("01");
        signOutHeaders.append({"Cookie", cookie});
        EXPECT_EQ(rest(QStringLiteral("api"), QStringLiteral("authentication/signOut"), signOutHeaders)->statusCode, 200);
        EXPECT_EQ(users()->statusCode, 401);
    }
}

TEST_F(HostedStandin, ScriptedStatusesAreUsedUpAndRequestsReadBackInOrder)
{
    control("POST", QStringLiteral("faults"),
            {{QStringLiteral("service"), QStringLiteral("regions")}, {QStringLiteral("path"), QStringLiteral("api/region")},
             {QStringLiteral("kind"), QStringLiteral("status")}, {QStringLiteral("status"), 502}, {QStringLiteral("count"), 2}});
    control("POST", QStringLiteral("faults"),
            {{QStringLiteral("service"), QStringLiteral("regions")}, {QStringLiteral("path"), QStringLiteral("api/*")},
             {QStringLiteral("kind"), QStringLiteral("status")}, {QStringLiteral("status"), 400},
             {QStringLiteral("body"), QStringLiteral("refused")}});
    QList<int> statuses;
    for (int i = 0; i < 4; ++i)
        statuses << rest(QStringLiteral("regions"), QStringLiteral("api/region"), restHeaders("05")).value().statusCode;
    EXPECT_EQ(statuses, (QList<int>{502, 502, 400, 200}));

    const QJsonArray log = control("GET", QStringLiteral("requests?service=regions")).value(QStringLiteral("requests")).toArray();
    ASSERT_EQ(log.size(), 4);
    QList<int> logged;
    for (const QJsonValue &entry : log)
        logged << entry[QStringLiteral("status")].toInt();
    EXPECT_EQ(logged, statuses);
    QStringList sixInOrder;
    for (const QJsonValue &header : log[0][QStringLiteral("headers")].toArray()) {
        const QString name = header[0].toString();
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
                {{QStringLiteral("service"), QStringLiteral("regions")}, {QStringLiteral("path"), QStringLiteral("*")},
                 {QStringLiteral("kind"), QString::fromLatin1(kind)}, {QStringLiteral("count"), -1}});
        const auto failed = rest(QStringLiteral("regions"), QStringLiteral("api/region"), restHeaders("05"));
        ASSERT_TRUE(failed);
        if (QByteArray(kind) == "reset") {
            EXPECT_TRUE(failed->error.has_value());
            EXPECT_EQ(failed->statusCode, 0);
        } else {
            // A reply with a status is passed on as one; what shows is the short body.
            EXPECT_TRUE(failed->error.has_value() || QJsonDocument::fromJson(failed->body).isNull())
                << failed->body.toStdString();
        }
        control("DELETE", QStringLiteral("faults"));
        EXPECT_EQ(rest(QStringLiteral("regions"), QStringLiteral("api/region"), restHeaders("05"))->statusCode, 200);
    }
}

TEST_F(HostedStandin, MalformedRequestsGet400AndTheServiceStaysUp)
{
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
        ASSERT_TRUE(waitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
        socket.write(input);
        QByteArray reply;
        waitFor([&] {
            reply += socket.readAll();
            return reply.contains("\r\n\r\n") || socket.state() == QAbstractSocket::UnconnectedState;
        });
        EXPECT_TRUE(reply.startsWith("HTTP/1.1 4")) << reply.toStdString();
    }
    EXPECT_TRUE(control("GET", QStringLiteral("health")).value(QStringLiteral("ok")).toBool());
}

TEST_F(HostedStandin, ServesSeededUpdateFilesWithAndWithoutLength)
{
    const QByteArray data(300000, 'u');
    for (bool withLength : {true, false}) {
        SCOPED_TRACE(withLength ? "Content-Length" : "until close");
        const QJsonObject seeded = control(
            "POST", QStringLiteral("updateFiles"),
            {{QStringLiteral("name"), QStringLiteral("update.pkg")},
             {QStringLiteral("dataBase64"), QString::fromLatin1(data.toBase64())},
             {QStringLiteral("signatureBase64"), QString::fromLatin1(QByteArray("signature").toBase64())},
             {QStringLiteral("contentLength"), withLength}, {QStringLiteral("chunkSize"), 100000},
             {QStringLiteral("chunkDelayMs"), 20}});
        OLHttpRequest request;
        request.url = QUrl(seeded.value(QStringLiteral("url")).toString());
        const auto file = send(request);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->statusCode, 200);
        EXPECT_EQ(file->body, data);
        EXPECT_EQ(file->header("Content-Length").isEmpty(), !withLength);
        request.url = QUrl(seeded.value(QStringLiteral("signatureUrl")).toString());
        EXPECT_EQ(send(request)->body, QByteArray("signature"));
    }
    OLHttpRequest missing;
    missing.url = url(QStringLiteral("files"), QStringLiteral("updates/missing.pkg"));
    EXPECT_EQ(send(missing)->statusCode, 404);
}

#endif // BV_HOSTED_STANDIN
