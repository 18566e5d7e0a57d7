#include "WebServiceTestSupport.h"

#include "BVWebService/WebServices/AccountServer/OLAccountServerWebService.h"
#include "BVWebService/WebServices/Regions/OLServerURLs.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

namespace {
class AccountServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running without a server.
        ASSERT_TRUE(m_standin.isRunning()) << m_standin.output().toStdString();
        resetWebServiceState();
        OLServerURLs::setCurrentRegion(m_standin.region());
    }
    // Reset afterwards too, so that a sign-in cookie does not carry over into other tests.
    void TearDown() override { resetWebServiceState(); }

    static bool authenticate()
    {
        Outcome<bool> outcome;
        // The callback gets a copy of the outcome; the copies share their state, so the wait below
        // sees what it sets.
        OLAccountServerWebService::sharedInstance()->authenticate([outcome](bool ok) { outcome.set(ok); });
        EXPECT_TRUE(outcome.wait());
        EXPECT_FALSE(outcome.onMainThread.load());
        return outcome.get();
    }

    HostedStandin m_standin;
};
} // namespace

TEST_F(AccountServer, AuthenticatesOnlyASignedInDeviceWithStatus200)
{
    EXPECT_FALSE(authenticate()); // no cookie: 401
    storeSignInCookie(m_standin.signIn());
    EXPECT_TRUE(authenticate());
    // 204 is also a success code, but just 200 counts as authenticated.
    m_standin.addFault(R"({"service":"account","path":"authenticate/device","kind":"status","status":204})");
    EXPECT_FALSE(authenticate());
    const auto requests = m_standin.requests(QStringLiteral("account"), QStringLiteral("authenticate/device"));
    ASSERT_EQ(requests.size(), 3);
    // The requests are logged in order, 401, 200 and 204, so index 1 is the signed-in one.
    EXPECT_EQ(requests[1].objectValue()->value(QStringLiteral("status"))->intValue(), 200);
}

TEST_F(AccountServer, StatusWithATransportErrorIsNoAuthentication)
{
    // A client of its own, so the fake transport does not end up in the shared instance.
    auto client = std::make_shared<OLAccountServerWebService>(QStringLiteral("http://account.test/"));
    client->setWebService(std::make_shared<FakeTransport>([](const FakeTransport::Request &, int) {
        auto reply = FakeTransport::Reply::json(200, "{}");
        reply.error = OLError(QStringLiteral("OLNetworkErrorDomain"), -1005);
        return reply;
    }));
    Outcome<bool> outcome;
    client->authenticate([outcome](bool ok) { outcome.set(ok); });
    ASSERT_TRUE(outcome.wait());
    EXPECT_FALSE(outcome.get());
}

TEST_F(AccountServer, SignedAddressBlocksTheMainThreadUntilTheReplyIsHandled)
{
    storeSignInCookie(m_standin.signIn());
    const QString page = OLServerURLs::instructorServerURL() + QStringLiteral("results?x=1");
    const auto signedAddress = OLAccountServerWebService::sharedInstance()->authenticatedRequestURL(page);
    ASSERT_TRUE(signedAddress);
    EXPECT_TRUE(signedAddress->startsWith(m_standin.url(QStringLiteral("account")) + QStringLiteral("authenticate/token?token=")))
        << signedAddress->toStdString();
    const auto sent = m_standin.requests(QStringLiteral("account"), QStringLiteral("authenticateApi/request"));
    ASSERT_EQ(sent.size(), 1);
    // The JSON body carries the page address with its slashes escaped: a/b is sent as a\/b.
    EXPECT_EQ(*sent[0].objectValue()->value(QStringLiteral("body"))->stringValue(),
              QStringLiteral(R"({"callback":"%1"})").arg(QString(page).replace(QStringLiteral("/"), QStringLiteral("\\/"))));

    const struct {
        QByteArray fault;
        // Empty optional when the request fails or the reply has no callback; an empty callback is
        // still a result.
        std::optional<QString> result;
    } cases[] = {
        {R"({"service":"account","path":"authenticateApi/request","kind":"status","status":200,"body":"{\"other\":1}"})",
         std::nullopt},
        {R"({"service":"account","path":"authenticateApi/request","kind":"status","status":200,"body":"{\"callback\":\"\"}"})",
         QString()},
        {R"({"service":"account","path":"authenticateApi/request","kind":"reset","count":-1})", std::nullopt},
        {R"({"service":"account","path":"authenticateApi/request","kind":"status","status":200,"delayMs":300,"body":"{\"callback\":\"late\"}"})",
         QStringLiteral("late")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fault.toStdString());
        // Clears the previous case's fault, which could otherwise answer this request.
        m_standin.control("DELETE", QStringLiteral("faults"));
        m_standin.addFault(c.fault);
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(OLAccountServerWebService::sharedInstance()->authenticatedRequestURL(page), c.result);
        if (c.result == QStringLiteral("late")) {
            // Slightly under the 300 ms delay to allow for timer rounding; returning sooner would
            // mean the call had not waited for the reply.
            EXPECT_GE(timer.elapsed(), 290);
        }
    }
}
