#include "WebServiceTestSupport.h"

#include "BVWebService/WebServices/AccountServer/OLAccountServerWebService.h"
#include "BVWebService/WebServices/Analytics/OLAnalyticsWebService.h"
#include "BVWebService/WebServices/ContentServer/OLContentServerWebService.h"
#include "BVWebService/WebServices/OLGatewayAPIWebService.h"
#include "BVWebService/WebServices/OLMobileResponsesHooks.h"
#include "BVWebService/WebServices/Regions/OLRegionsWebService.h"
#include "BVWebService/WebServices/Regions/OLServerURLs.h"
#include "platform/OLConfiguration.h"

#include <gtest/gtest.h>

#include <QScopeGuard>

namespace {
OLRegionPtr regionFrom(const char *json) { return OLRegion::fromJsonString(QString::fromUtf8(json)); }

QList<OLRegionURLType> typesOf(const OLRegionPtr &region)
{
    QList<OLRegionURLType> types;
    for (const OLRegionURL &url : region->urls())
        types << url.type;
    return types;
}
} // namespace

TEST(Regions, DecodeURLTypesLenientlyAndEverythingElseStrictly)
{
    using T = OLRegionURLType;
    const struct {
        const char *json;
        std::optional<QList<T>> types; // nothing: the region fails
    } cases[] = {
        {R"({"id":"na","displayName":"NA","urls":[]})", QList<T>{}},
        {R"({"id":"na","displayName":"NA","urls":[{"type":"POLLING_SERVER","url":"u"},{"type":"CDN_CONTENT","url":"c"}],"x":1})",
         QList<T>{T::pollingServer, T::cdnContent}},
        {R"({"id":"na","displayName":"NA","urls":[{"type":"polling_server","url":"a"},{"type":"NEW_KIND","url":"b"},
             {"type":7,"url":"c"},{"url":"d"},{"type":null,"url":"e"}]})",
         QList<T>{T::unknown, T::unknown, T::unknown, T::unknown, T::unknown}},
        {R"({"id":"na","displayName":"NA","urls":[{"type":"ROSTER"},{"type":"POLLING","url":null}]})",
         QList<T>{T::roster, T::polling}},
        {R"({"id":"na","displayName":"NA","urls":[{"type":"POLLING","url":5}]})", std::nullopt},
        {R"({"displayName":"NA","urls":[]})", std::nullopt},
        {R"({"id":"na","urls":[]})", std::nullopt},
        {R"({"id":"na","displayName":"NA"})", std::nullopt},
        {R"({"id":3,"displayName":"NA","urls":[]})", std::nullopt},
        {R"({"id":"na","displayName":"NA","urls":{}})", std::nullopt},
        {R"([])", std::nullopt},
        {R"({"id":"na","displayName":"NA","urls":[)", std::nullopt},
    };
    for (const auto &c : cases) {
        const OLRegionPtr region = regionFrom(c.json);
        ASSERT_EQ(region != nullptr, c.types.has_value()) << c.json;
        if (region) {
            EXPECT_EQ(typesOf(region), *c.types) << c.json;
        }
    }
    // What the settings keep is read back whole.
    const OLRegionPtr region =
        regionFrom(R"({"id":"eu","displayName":"Europe","urls":[{"type":"GLOBAL_OSTERLIN_API","url":"https://api.eu/"}]})");
    ASSERT_TRUE(region);
    const auto text = OLJsonCoding::jsonString(region);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text,
              QStringLiteral(
                  R"({"id":"eu","displayName":"Europe","urls":[{"type":"GLOBAL_OSTERLIN_API","url":"https:\/\/api.eu\/"}]})"));
}

TEST(Regions, EachGetterGivesTheFirstURLOfItsTypeWithOneTrailingSlash)
{
    const OLRegionPtr region = regionFrom(R"({"id":"na","displayName":"NA","urls":[
        {"type":"OSTERLIN_ACCOUNT","url":"https://account.example"},
        {"type":"PULSARO","url":"https://pulsaro.example/"},
        {"type":"GLOBAL_OSTERLIN_API","url":"https://api.example/v2"},
        {"type":"POLLING","url":"https://polling.example/polling/"},
        {"type":"POLLING_SERVER","url":"https://first.example"},
        {"type":"POLLING_SERVER","url":"https://second.example"},
        {"type":"CDN_CONTENT","url":""},
        {"type":"ANALYTICS","url":"https://analytics.example"}]})");
    ASSERT_TRUE(region);
    EXPECT_EQ(region->osterlinAccountUrl(), QStringLiteral("https://account.example/"));
    EXPECT_EQ(region->pulsaroUrl(), QStringLiteral("https://pulsaro.example/"));
    EXPECT_EQ(region->apiServerUrl(), QStringLiteral("https://api.example/v2/"));
    EXPECT_EQ(region->pollingUrl(), QStringLiteral("https://polling.example/polling/"));
    EXPECT_EQ(region->pollingServerUrl(), QStringLiteral("https://first.example/"));
    EXPECT_EQ(region->cdnContentUrl(), QStringLiteral("/"));
    EXPECT_EQ(OLRegion().apiServerUrl(), QString());

    const struct {
        const char *polling;
        const char *instructor;
    } cases[] = {
        {"https://polling.example.com/", "https://instructor.example.com/"},
        {"https://polling.example.com/polling/", "https://instructor.example.com/instructor/"},
        {"https://pollingpolling.example/", "https://instructorinstructor.example/"},
        {"https://Polling.example/", "https://Polling.example/"},
        {"https://polling.example//", "https://instructor.example/"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OLServerURLs::instructorURL(QString::fromUtf8(c.polling)), QString::fromUtf8(c.instructor)) << c.polling;
}

TEST(ServerURLs, SettingTheRegionRepointsTheSharedClientsInOrder)
{
    // Seen from the mobile-response step: the gateway is re-pointed already, the
    // account server not yet.
    QStringList seen;
    // The mobile-response service's own handler comes back afterwards: later tests rely on it.
    const auto restore =
        qScopeGuard([previous = OLMobileResponsesHooks::setRepointHandler([&seen](const QString &pollingServerUrl) {
                         seen << pollingServerUrl << OLGatewayAPIWebService::sharedInstance()->baseServiceURL()
                              << OLAccountServerWebService::sharedInstance()->baseServiceURL();
                     })] { OLMobileResponsesHooks::setRepointHandler(previous); });
    const OLRegionPtr region = regionFrom(R"({"id":"eu","displayName":"Europe","urls":[
        {"type":"OSTERLIN_ACCOUNT","url":"https://account.eu"},
        {"type":"GLOBAL_OSTERLIN_API","url":"https://api.eu/"},
        {"type":"POLLING","url":"https://polling.eu/"},
        {"type":"POLLING_SERVER","url":"https://server.eu"},
        {"type":"PULSARO","url":"https://pulsaro.eu"},
        {"type":"CDN_CONTENT","url":"https://cdn.eu"}]})");
    ASSERT_TRUE(region);
    OLServerURLs::setCurrentRegion(nullptr);
    seen.clear();
    OLServerURLs::setCurrentRegion(region);

    EXPECT_EQ(seen, (QStringList{"https://server.eu/", "https://api.eu/", "https:///"}));
    EXPECT_EQ(OLServerURLs::currentRegion(), region);
    EXPECT_EQ(OLGatewayAPIWebService::sharedInstance()->baseServiceURL(), QStringLiteral("https://api.eu/"));
    EXPECT_EQ(OLAccountServerWebService::sharedInstance()->baseServiceURL(), QStringLiteral("https://account.eu/"));
    EXPECT_EQ(OLAnalyticsWebService::sharedService()->baseServiceURL(), QStringLiteral("https://api.eu/"));
    EXPECT_EQ(OLContentServerWebService::sharedInstance()->baseServiceURL(), QStringLiteral("https://api.eu/"));
    EXPECT_EQ(OLServerURLs::accountServerURL(), QStringLiteral("https://account.eu/"));
    EXPECT_EQ(OLServerURLs::apiServerURL(), QStringLiteral("https://api.eu/"));
    EXPECT_EQ(OLServerURLs::mobileResponsesServerURL(), QStringLiteral("https://pulsaro.eu/"));
    EXPECT_EQ(OLServerURLs::instructorServerURL(), QStringLiteral("https://instructor.eu/"));
    EXPECT_EQ(OLServerURLs::pollingServerURL(), QStringLiteral("https://server.eu/"));
    EXPECT_EQ(OLServerURLs::cdnContentURL(), QStringLiteral("https://cdn.eu/"));

    // The regions client keeps its endpoint; nothing gives every client the empty text.
    const QString regionsEndpoint = OLRegionsWebService::sharedInstance()->baseServiceURL();
    OLServerURLs::setCurrentRegion(nullptr);
    EXPECT_EQ(OLRegionsWebService::sharedInstance()->baseServiceURL(), regionsEndpoint);
    EXPECT_EQ(seen.last(3), (QStringList{"", "https:///", "https://account.eu/"}));
    for (const QString &url :
         {OLServerURLs::accountServerURL(), OLServerURLs::apiServerURL(), OLServerURLs::mobileResponsesServerURL(),
          OLServerURLs::instructorServerURL(), OLServerURLs::pollingServerURL(), OLServerURLs::cdnContentURL()})
        EXPECT_EQ(url, QString());
    EXPECT_EQ(OLGatewayAPIWebService::sharedInstance()->baseServiceURL(), QStringLiteral("https:///"));
}

TEST(ServerURLs, RegionsEndpointsComeFromTheConfiguration)
{
    EXPECT_TRUE(OLServerURLs::regionServerURL().startsWith(QLatin1String("https://")));
    EXPECT_TRUE(OLServerURLs::regionServerURL().endsWith(QLatin1String("/api/")));
    EXPECT_TRUE(OLServerURLs::testRegionServerURL().endsWith(QLatin1String("/api/")));
    OLConfiguration::set(QStringLiteral("regionsTestUrl"), QStringLiteral("http://127.0.0.1:9/api/"));
    EXPECT_EQ(OLServerURLs::testRegionServerURL(), QStringLiteral("http://127.0.0.1:9/api/"));
    OLConfiguration::unset(QStringLiteral("regionsTestUrl"));
}

class RegionsClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_standin.isRunning()) << m_standin.output().toStdString();
        m_standin.configureRegionsEndpoints();
    }
    void TearDown() override
    {
        OLConfiguration::unset(QStringLiteral("regionsProductionUrl"));
        OLConfiguration::unset(QStringLiteral("regionsTestUrl"));
    }
    // False when the load never completed; the caller's ASSERT ends the test.
    [[nodiscard]] static bool load(OLRegionsWebService &client)
    {
        Outcome<bool> done;
        client.loadRegions([done] { done.set(true); });
        return done.wait();
    }

    HostedStandin m_standin;
};

TEST_F(RegionsClient, LoadsTheListAndForgetsItAfterAFailedLoad)
{
    OLRegionsWebService production(OLServerURLs::regionServerURL());
    OLRegionsWebService test(OLServerURLs::testRegionServerURL());
    ASSERT_TRUE(load(production));
    ASSERT_TRUE(load(test));
    EXPECT_TRUE(production.loadedRegions());
    QStringList ids;
    for (const OLRegionPtr &region : production.regions())
        ids << region->regionId();
    EXPECT_EQ(ids, (QStringList{"na", "eu", "sg"}));
    EXPECT_EQ(test.regions().value(0)->regionId(), QStringLiteral("test"));
    EXPECT_EQ(production.regions().value(0)->apiServerUrl(), m_standin.url(QStringLiteral("api")));

    m_standin.addFault(R"({"service":"regions","path":"api/region","kind":"status","status":500})");
    ASSERT_TRUE(load(production));
    EXPECT_FALSE(production.loadedRegions());
    EXPECT_TRUE(production.regions().isEmpty());
    EXPECT_TRUE(test.loadedRegions()); // its own state
    EXPECT_EQ(test.regions().size(), 2);
}

TEST_F(RegionsClient, OneBadRegionFailsTheWholeReplyWhileAnEmptyListLoads)
{
    OLRegionsWebService client(OLServerURLs::regionServerURL());
    const struct {
        QByteArray regions;
        bool loaded;
        int count;
    } cases[] = {
        {"[]", true, 0},
        {R"([{"id":"a","displayName":"A","urls":[{"type":"SOMETHING_NEW","url":"x"}]}])", true, 1},
        {R"([{"id":"a","displayName":"A","urls":[]},{"displayName":"B","urls":[]}])", false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.regions.toStdString());
        m_standin.control("POST", QStringLiteral("regions"), R"({"endpoint":"production","regions":)" + c.regions + "}");
        Outcome<QList<OLRegionPtr>> got;
        client.getRegions([got](const QList<OLRegionPtr> &regions) { got.set(regions); });
        ASSERT_TRUE(got.wait());
        EXPECT_EQ(client.loadedRegions(), c.loaded);
        EXPECT_EQ(got.get().size(), c.count);
    }
    // Without a completion the request goes out and nothing is recorded.
    client.setLoadedRegions(false);
    client.getRegions({});
    EXPECT_TRUE(waitFor([&] { return m_standin.requests(QStringLiteral("regions")).size() == 4; }));
    spinFor(50);
    EXPECT_FALSE(client.loadedRegions());
}
