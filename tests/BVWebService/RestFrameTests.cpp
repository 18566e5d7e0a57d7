#include "WebServiceTestSupport.h"

#include "BVWebService/WebServices/OLBaseAPIWebService.h"
#include "BVWebService/WebServices/OLEmptyCodable.h"
#include "BVWebService/WebServices/OLMultipartFormData.h"
#include "BVWebService/WebServices/Regions/OLRegionsResponse.h"
#include "platform/OLClock.h"
#include "platform/OLConfiguration.h"
#include "platform/OLSemaphore.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QRegularExpression>

#include <cmath>

namespace {
const QString kApplicationId = QStringLiteral("0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9");

struct NamedRecord {
    QString name;
    double score = 0;

    static std::optional<NamedRecord> fromJson(const OLJsonValue &json)
    {
        OLJsonObjectDecoder decoder(json);
        NamedRecord record;
        record.name = decoder.requiredString(QStringLiteral("name"));
        if (decoder.failed())
            return std::nullopt;
        return record;
    }
    OLJsonValue toJson() const
    {
        OLJsonObjectEncoder encoder;
        encoder.add(QStringLiteral("name"), name);
        encoder.add(QStringLiteral("score"), score);
        return encoder.value();
    }
};

struct CallResult {
    int status = 0;
    std::optional<NamedRecord> record;
    std::optional<OLError> error;
};

void pinClock(const QDateTime &utc)
{
    OLClock::resetOffset();
    OLClock::advance(double(utc.toMSecsSinceEpoch() - OLClock::now().toMSecsSinceEpoch()) / 1000.0);
}

QString expectedSecret(const QString &id, const QString &date)
{
    return QString::fromLatin1(QCryptographicHash::hash((id + date).toUtf8(), QCryptographicHash::Sha256).toHex());
}

class RestFrame : public ::testing::Test {
protected:
    void SetUp() override { OLConfiguration::set(QStringLiteral("clientApplicationId"), kApplicationId); }
    void TearDown() override
    {
        OLConfiguration::unset(QStringLiteral("clientApplicationId"));
        OLClock::resetOffset();
    }

    std::shared_ptr<OLBaseAPIWebService> serviceWith(FakeTransport::Script script)
    {
        auto service = std::make_shared<OLBaseAPIWebService>(QStringLiteral("http://frame.test/base"));
        m_transport = std::make_shared<FakeTransport>(std::move(script));
        service->setWebService(m_transport);
        return service;
    }

    // One GET "thing" with a completion; waits for it, then a little longer so a
    // second completion would show.
    CallResult call(OLBaseAPIWebService &service, Outcome<CallResult> &outcome)
    {
        service.performApiRequest<NamedRecord>(
            QStringLiteral("thing"), QStringLiteral("07"), QStringLiteral("GET"),
            [outcome](int status, const std::optional<NamedRecord> &record, const std::optional<OLError> &error) {
                outcome.set({status, record, error});
            });
        EXPECT_TRUE(outcome.wait());
        spinFor(20);
        EXPECT_EQ(outcome.calls.load(), 1);
        EXPECT_FALSE(outcome.onMainThread.load());
        return outcome.get();
    }

    std::shared_ptr<FakeTransport> m_transport;
};
} // namespace

TEST_F(RestFrame, SendsTheSixHeadersInOrderWithTheSecretOfTheUTCDate)
{
    auto service = serviceWith([](const FakeTransport::Request &, int) { return FakeTransport::Reply::json(200, "{}"); });
    // 23:59:30 UTC on 3 July is already 4 July east of UTC; the secret follows UTC.
    pinClock(QDateTime(QDate(2024, 7, 3), QTime(23, 59, 30), Qt::UTC));
    Outcome<CallResult> first;
    call(*service, first);
    pinClock(QDateTime(QDate(2024, 7, 4), QTime(0, 0, 30), Qt::UTC));
    Outcome<CallResult> second;
    call(*service, second);

    const auto requests = m_transport->requests();
    ASSERT_EQ(requests.size(), 2);
    const OLHeaderFields expected{
        {QStringLiteral("Content-Type"), QStringLiteral("application/json")},
        {QStringLiteral("Accept"), QStringLiteral("application/json")},
        {QStringLiteral("Accept-Encoding"), QString()},
        {QStringLiteral("Api-Version"), QStringLiteral("07")},
        {QStringLiteral("Application-Id"), kApplicationId},
        {QStringLiteral("Application-Secret"), expectedSecret(kApplicationId, QStringLiteral("07-03-2024"))},
    };
    EXPECT_EQ(requests[0].headers, expected);
    EXPECT_EQ(requests[1].header(QStringLiteral("Application-Secret")),
              expectedSecret(kApplicationId, QStringLiteral("07-04-2024")));
    EXPECT_EQ(requests[0].url, QStringLiteral("http://frame.test/base/thing"));
    EXPECT_EQ(requests[0].method, QStringLiteral("GET"));
    EXPECT_FALSE(requests[0].body.has_value());
}

TEST_F(RestFrame, NormalisesTheBaseURL)
{
    const struct {
        const char *given;
        const char *stored;
    } cases[] = {
        {"api.example.com", "https://api.example.com/"},
        {" \n\thttp://api.example.com/v1 \r\n", "http://api.example.com/v1/"},
        {"https://api.example.com/", "https://api.example.com/"},
        // The scheme test is case-sensitive.
        {"HTTPS://api.example.com", "https://HTTPS://api.example.com/"},
        {"https://api.example.com/with space", "https://api.example.com/with%20space/"},
        {"https://api.example.com/with%20space/", "https://api.example.com/with%2520space/"},
        {"https://api.example.com/caf\xc3\xa9", "https://api.example.com/caf%C3%A9/"},
        {"https://[", ""},
        {"", "https:///"},
    };
    for (const auto &c : cases) {
        OLBaseAPIWebService service(QString::fromUtf8(c.given));
        EXPECT_EQ(service.baseServiceURL(), QString::fromUtf8(c.stored)) << c.given;
        service.setBaseServiceURL(QString::fromUtf8(c.given));
        EXPECT_EQ(service.baseServiceURL(), QString::fromUtf8(c.stored)) << c.given;
    }
    // The endpoint is appended unchanged: a leading "/" gives "//".
    auto service = serviceWith([](const FakeTransport::Request &, int) { return FakeTransport::Reply::json(200, "{}"); });
    Outcome<int> done;
    service->performApiRequest<OLEmptyCodable>(QStringLiteral("/courses/manual"), QStringLiteral("01"), QStringLiteral("POST"),
                                               [done](int status, const auto &, const auto &) { done.set(status); });
    ASSERT_TRUE(done.wait());
    EXPECT_EQ(m_transport->requests().value(0).url, QStringLiteral("http://frame.test/base//courses/manual"));
}

TEST_F(RestFrame, MapsEveryOutcomeToStatusRecordAndError)
{
    const QByteArray json = "application/json";
    const OLError transportError(QStringLiteral("OLNetworkErrorDomain"), -1004, QStringLiteral("Could not connect"));
    const struct {
        const char *what;
        int status;
        std::optional<QByteArray> body;
        QByteArray headerName;
        QByteArray contentType;
        std::optional<OLError> error;
        bool record;
        QString errorDomain;
        int errorCode;
    } cases[] = {
        {"decodes", 200, QByteArray(R"({"name":"x","extra":[1]})"), "Content-Type", json, {}, true, {}, 0},
        {"does not decode", 200, QByteArray(R"({"other":1})"), "Content-Type", json, {}, false, kBaseAPIWebServiceErrorDomain, 2},
        {"not JSON text", 200, QByteArray("this is not JSON"), "Content-Type", json, {}, false, kBaseAPIWebServiceErrorDomain, 2},
        {"not UTF-8",
         200,
         QByteArray("{\"name\":\"\xff\xfe\"}"),
         "Content-Type",
         json,
         {},
         false,
         kBaseAPIWebServiceErrorDomain,
         3},
        {"204 without body", 204, std::nullopt, "Content-Type", json, {}, false, {}, 0},
        {"empty body", 200, QByteArray(), "Content-Type", json, {}, false, {}, 0},
        {"body marked HTML", 200, QByteArray(R"({"name":"x"})"), "Content-Type", "text/html", {}, false, {}, 0},
        {"lower-case name, charset",
         200,
         QByteArray(R"({"name":"x"})"),
         "content-type",
         "application/json; charset=utf-8",
         {},
         true,
         {},
         0},
        {"value case differs", 200, QByteArray(R"({"name":"x"})"), "Content-Type", "Application/JSON", {}, false, {}, 0},
        {"2xx with a transport error", 200, QByteArray(R"({"name":"x"})"), "Content-Type", json, transportError, true,
         transportError.domain, -1004},
        {"400 with body",
         400,
         QByteArray(R"({"error":"bad"})"),
         "Content-Type",
         json,
         {},
         false,
         kBaseAPIWebServiceErrorDomain,
         4},
        {"400 empty", 400, QByteArray(), "Content-Type", json, {}, false, kBaseAPIWebServiceErrorDomain, 1},
        {"400 not UTF-8", 400, QByteArray("\xff"), "Content-Type", json, {}, false, kBaseAPIWebServiceErrorDomain, 1},
        {"401", 401, QByteArray(R"({"error":"no"})"), "Content-Type", json, {}, false, kBaseAPIWebServiceErrorDomain, 1},
        {"500", 500, QByteArray(R"({"name":"x"})"), "Content-Type", json, {}, false, kBaseAPIWebServiceErrorDomain, 1},
        {"no response", -1, std::nullopt, {}, {}, transportError, false, transportError.domain, -1004},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto service = serviceWith([&c](const FakeTransport::Request &, int) {
            FakeTransport::Reply reply;
            reply.status = c.status;
            reply.body = c.body;
            if (!c.headerName.isEmpty())
                reply.headers = {{QString::fromLatin1(c.headerName), QString::fromLatin1(c.contentType)}};
            reply.error = c.error;
            return reply;
        });
        Outcome<CallResult> outcome;
        const CallResult result = call(*service, outcome);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.record.has_value(), c.record);
        if (c.record) {
            EXPECT_EQ(result.record->name, QStringLiteral("x"));
        }
        EXPECT_EQ(result.error.has_value(), !c.errorDomain.isEmpty());
        if (result.error && !c.errorDomain.isEmpty()) {
            EXPECT_EQ(result.error->domain, c.errorDomain);
            EXPECT_EQ(result.error->code, c.errorCode);
        }
        if (c.status == 400 && c.errorCode == 4) {
            EXPECT_EQ(result.error->userInfo.value(kBaseAPIBadRequestStringKey).toString(), QStringLiteral(R"({"error":"bad"})"));
        } else if (result.error && result.error->domain == kBaseAPIWebServiceErrorDomain) {
            EXPECT_TRUE(result.error->userInfo.isEmpty());
        }
        EXPECT_EQ(m_transport->requestCount(), 1);
    }
}

TEST_F(RestFrame, RepeatsBadGatewayAtMostFiveTimes)
{
    const struct {
        int badGateways;
        int expectedRequests;
        int expectedStatus;
    } cases[] = {{0, 1, 200}, {2, 3, 200}, {5, 6, 200}, {6, 6, 502}, {100, 6, 502}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.badGateways);
        auto service = serviceWith([&c](const FakeTransport::Request &, int index) {
            return index < c.badGateways ? FakeTransport::Reply::json(502, "{}")
                                         : FakeTransport::Reply::json(200, R"({"name":"x"})");
        });
        Outcome<CallResult> outcome;
        const CallResult result = call(*service, outcome);
        EXPECT_EQ(m_transport->requestCount(), c.expectedRequests);
        EXPECT_EQ(result.status, c.expectedStatus);
        if (c.expectedStatus == 502) {
            ASSERT_TRUE(result.error);
            EXPECT_EQ(result.error->code, 1);
        }
    }
    // Also without a completion: six requests, then nothing.
    auto service = serviceWith([](const FakeTransport::Request &, int) { return FakeTransport::Reply::json(502, "{}"); });
    service->performApiRequest<NamedRecord>(QStringLiteral("thing"), QStringLiteral("07"), QStringLiteral("GET"), {});
    EXPECT_TRUE(waitFor([&] { return m_transport->requestCount() == 6; }));
    spinFor(50);
    EXPECT_EQ(m_transport->requestCount(), 6);
}

TEST_F(RestFrame, ARepeatGoesToTheBaseURLCurrentAtThatMoment)
{
    std::shared_ptr<OLBaseAPIWebService> service;
    service = serviceWith([&service](const FakeTransport::Request &, int index) {
        if (index == 0) {
            service->setBaseServiceURL(QStringLiteral("http://other.test/"));
            return FakeTransport::Reply::json(502, "{}");
        }
        return FakeTransport::Reply::json(200, R"({"name":"x"})");
    });
    Outcome<CallResult> outcome;
    call(*service, outcome);
    const auto requests = m_transport->requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].url, QStringLiteral("http://frame.test/base/thing"));
    EXPECT_EQ(requests[1].url, QStringLiteral("http://other.test/thing"));
}

TEST_F(RestFrame, SendsTheRecordsJSONOrTheRawBodyOrNoBody)
{
    auto service = serviceWith([](const FakeTransport::Request &, int) { return FakeTransport::Reply::json(200, "[]"); });
    Outcome<int> done;
    auto count = [done](int, const std::optional<OLEmptyCodable> &, const std::optional<OLError> &) { done.set(done.get() + 1); };
    NamedRecord record{QStringLiteral("a/b \"c\""), 1.5};
    service->performApiRequest<OLEmptyCodable, NamedRecord>(QStringLiteral("a"), QStringLiteral("01"), QStringLiteral("POST"),
                                                            std::optional<NamedRecord>(record), count);
    ASSERT_TRUE(waitFor([&] { return done.get() == 1; }));
    // A record the writer cannot write (NaN) goes without a body; so does no record.
    record.score = std::nan("");
    service->performApiRequest<OLEmptyCodable, NamedRecord>(QStringLiteral("b"), QStringLiteral("01"), QStringLiteral("POST"),
                                                            std::optional<NamedRecord>(record), count);
    ASSERT_TRUE(waitFor([&] { return done.get() == 2; }));
    service->performApiRequest<OLEmptyCodable, NamedRecord>(QStringLiteral("c"), QStringLiteral("01"), QStringLiteral("PUT"),
                                                            std::optional<NamedRecord>(), count);
    ASSERT_TRUE(waitFor([&] { return done.get() == 3; }));
    service->performRequest<OLEmptyCodable>(QStringLiteral("d"), QStringLiteral("01"), QStringLiteral("POST"),
                                            OLQueryParameters{{QStringLiteral("k"), QStringLiteral("v")}},
                                            QByteArray("\x00raw\xff", 5), count);
    ASSERT_TRUE(waitFor([&] { return done.get() == 4; }));

    const auto requests = m_transport->requests();
    ASSERT_EQ(requests.size(), 4);
    EXPECT_EQ(requests[0].body, QByteArray(R"({"name":"a\/b \"c\"","score":1.5})"));
    EXPECT_FALSE(requests[1].body.has_value());
    EXPECT_FALSE(requests[2].body.has_value());
    EXPECT_EQ(requests[3].body, QByteArray("\x00raw\xff", 5));
    EXPECT_EQ(requests[3].query, (OLQueryParameters{{QStringLiteral("k"), QStringLiteral("v")}}));
    EXPECT_EQ(requests[3].header(QStringLiteral("Content-Type")), QStringLiteral("application/json"));
    EXPECT_EQ(service->paginationParameters(150), (OLQueryParameters{{QStringLiteral("offset"), QStringLiteral("150")}}));
}

TEST_F(RestFrame, CompletionsThatBlockDoNotStarveTheQueue)
{
    // Every completion waits until all of them have started: 160 calls hold 320
    // blocked threads at once, more than the global queue's 256.
    constexpr int kCalls = 160;
    auto service =
        serviceWith([](const FakeTransport::Request &, int) { return FakeTransport::Reply::json(200, R"({"name":"x"})"); });
    struct Counts {
        std::atomic<int> started{0};
        std::atomic<int> finished{0};
        OLSemaphore gate{0};
    };
    auto counts = std::make_shared<Counts>();
    for (int i = 0; i < kCalls; ++i) {
        service->performApiRequest<NamedRecord>(
            QStringLiteral("thing"), QStringLiteral("07"), QStringLiteral("GET"),
            [counts](int, const std::optional<NamedRecord> &, const std::optional<OLError> &) {
                if (++counts->started == kCalls)
                    for (int k = 0; k < kCalls; ++k)
                        counts->gate.signal();
                counts->gate.wait();
                ++counts->finished;
            });
    }
    EXPECT_TRUE(waitFor([&] { return counts->finished.load() == kCalls; }, 30000)) << counts->started.load() << " started";
}

TEST(MultipartFormData, WritesItsPartsBetweenBoundaries)
{
    OLMultipartFormData form;
    EXPECT_TRUE(form.requestBody().isEmpty());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^----[A-Za-z0-9]{15}$")).match(form.boundary()).hasMatch());
    EXPECT_EQ(form.contentTypeHeader(), QStringLiteral("multipart/form-data; boundary=") + form.boundary());
    EXPECT_NE(OLMultipartFormData().boundary(), form.boundary());

    form.setBoundary(QStringLiteral("----B"));
    form.setParts({
        {QStringLiteral("field"), std::nullopt, std::nullopt, QByteArray("abc")},
        {QStringLiteral("file"), QStringLiteral("a.png"), QStringLiteral("image/png"), QByteArray("--------B\r\n")},
    });
    EXPECT_EQ(form.contentTypeHeader(), QStringLiteral("multipart/form-data; boundary=----B"));
    EXPECT_EQ(form.requestBody(), QByteArray("------B\r\n"
                                             "Content-Disposition: form-data; name=\"field\"\r\n"
                                             "\r\n"
                                             "abc\r\n"
                                             "------B\r\n"
                                             "Content-Disposition: form-data; name=\"file\"; filename=\"a.png\"\r\n"
                                             "Content-Type: image/png\r\n"
                                             "\r\n"
                                             "--------B\r\n\r\n"
                                             "------B--\r\n"));
}

TEST_F(RestFrame, MultipartUploadIsOnePostWithItsOwnHeaders)
{
    const struct {
        int status;
        QByteArray body;
        int errorCode; // 0: none
    } cases[] = {{200, "{}", 0}, {502, "", 1}, {400, "refused", 4}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        auto service =
            serviceWith([&c](const FakeTransport::Request &, int) { return FakeTransport::Reply::json(c.status, c.body); });
        auto form = std::make_shared<OLMultipartFormData>();
        form->setParts({{QStringLiteral("f"), std::nullopt, std::nullopt, QByteArray("x")}});
        Outcome<std::pair<int, std::optional<OLError>>> outcome;
        service->multiPartFormRequest(QStringLiteral("upload"), QStringLiteral("02"), form,
                                      [outcome](int status, const std::optional<OLError> &error) {
                                          outcome.set({status, error});
                                      });
        ASSERT_TRUE(outcome.wait());
        spinFor(20);
        EXPECT_EQ(m_transport->requestCount(), 1); // a 502 is not repeated here
        const auto [status, error] = outcome.get();
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(error ? error->code : 0, c.errorCode);
        const auto request = m_transport->requests().value(0);
        EXPECT_EQ(request.method, QStringLiteral("POST"));
        EXPECT_EQ(request.body, form->requestBody());
        QStringList names;
        for (const OLHeader &h : request.headers)
            names << h.name;
        EXPECT_EQ(names, (QStringList{"Content-Type", "Api-Version", "Application-Id", "Application-Secret"}));
        EXPECT_EQ(request.header(QStringLiteral("Content-Type")), form->contentTypeHeader());
    }
}

TEST(RestErrorCodes, BuildOnlyFromOneToFour)
{
    for (qint64 raw : {0, 1, 2, 3, 4, 5, -1})
        EXPECT_EQ(fromRawValue<BaseAPIWebServiceErrorCode>(raw).has_value(), raw >= 1 && raw <= 4) << raw;
}

// Hostile replies over real HTTP: one completion each, with the error the frame names.
TEST(RestFrameOnStandin, BadRepliesCompleteOnceWithTheirError)
{
    HostedStandin standin;
    ASSERT_TRUE(standin.isRunning()) << standin.output().toStdString();
    OLBaseAPIWebService service(standin.url(QStringLiteral("regions")) + QStringLiteral("api/"));
    const struct {
        const char *what;
        QByteArray fault;
        int status;
        QString domain;
        int code;
    } cases[] = {
        {"good", {}, 200, {}, 0},
        {"not JSON", R"({"service":"regions","path":"api/region","kind":"nonJson"})", 200, kBaseAPIWebServiceErrorDomain, 2},
        {"missing member",
         R"({"service":"regions","path":"api/region","kind":"status","status":200,"body":"{\"regions\":[{\"id\":\"x\"}]}"})", 200,
         kBaseAPIWebServiceErrorDomain, 2},
        {"truncated", R"({"service":"regions","path":"api/region","kind":"truncate","count":-1})", 200,
         QStringLiteral("OLNetworkErrorDomain"), -1005},
        {"reset", R"({"service":"regions","path":"api/region","kind":"reset","count":-1})", -1,
         QStringLiteral("OLNetworkErrorDomain"), 0},
        {"bad request", R"({"service":"regions","path":"api/region","kind":"status","status":400,"body":"{\"error\":\"x\"}"})",
         400, kBaseAPIWebServiceErrorDomain, 4},
        {"bad gateway five times",
         R"({"service":"regions","path":"api/region","kind":"status","status":502,"count":5})",
         200,
         {},
         0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        standin.control("DELETE", QStringLiteral("faults"));
        if (!c.fault.isEmpty())
            standin.addFault(c.fault);
        Outcome<std::tuple<int, bool, std::optional<OLError>>> outcome;
        service.performRequest<OLRegionsResponse>(
            QStringLiteral("region"), QStringLiteral("05"), QStringLiteral("GET"), std::nullopt, std::nullopt,
            [outcome](int status, const std::optional<OLRegionsResponse> &reply, const std::optional<OLError> &error) {
                outcome.set({status, reply.has_value(), error});
            });
        ASSERT_TRUE(outcome.wait());
        spinFor(50);
        EXPECT_EQ(outcome.calls.load(), 1);
        EXPECT_FALSE(outcome.onMainThread.load());
        const auto [status, decoded, error] = outcome.get();
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(decoded, c.domain.isEmpty());
        EXPECT_EQ(error.has_value(), !c.domain.isEmpty());
        if (error && !c.domain.isEmpty()) {
            EXPECT_EQ(error->domain, c.domain);
            if (c.code != 0) {
                EXPECT_EQ(error->code, c.code);
            }
        }
    }
}
