#include "WebServiceTestSupport.h"

#include "BVWebService/WebServices/Analytics/OLAnalyticsWebService.h"
#include "BVWebService/WebServices/Regions/OLServerURLs.h"
#include "platform/OLClock.h"

#include "BVDataObjects/Utilities/OLJsonReader.h"
#include "BVDataObjects/Utilities/OLJsonWriter.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace {
const QByteArray kDocument = R"([{"table_name":"software","records":[{"version":"1.0.0"}]}])";

class Analytics : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_standin.isRunning()) << m_standin.output().toStdString();
        resetWebServiceState();
        OLServerURLs::setCurrentRegion(m_standin.region());
    }
    void TearDown() override
    {
        // Put back here rather than in the test that changes it, so a test that stops early cannot
        // leave later ones on a scaled clock.
        OLClock::setScale(1);
        resetWebServiceState();
    }
    static bool post()
    {
        Outcome<bool> outcome;
        // The lambda holds its own copy of the outcome. Copies share their state, which is why the
        // local one sees the result.
        OLAnalyticsWebService::sharedService()->createAnalytics(kDocument, [outcome](bool ok) { outcome.set(ok); });
        EXPECT_TRUE(outcome.wait());
        return outcome.get();
    }

    HostedStandin m_standin;
};
} // namespace

TEST_F(Analytics, WithoutARegionFailsAtOnceAndSendsNothing)
{
    OLServerURLs::setCurrentRegion(nullptr);
    Outcome<bool> outcome;
    // Starts as true, so the false read below must have come from the callback.
    outcome.value = true;
    OLAnalyticsWebService::sharedService()->createAnalytics(kDocument, [outcome](bool ok) { outcome.set(ok); });
    EXPECT_EQ(outcome.calls.load(), 1); // before createAnalytics returned
    EXPECT_FALSE(outcome.get());
    EXPECT_TRUE(m_standin.requests(QStringLiteral("api"), QStringLiteral("analytics")).isEmpty());
}

TEST_F(Analytics, IsAcceptedOnlyOnStatus200)
{
    EXPECT_TRUE(post());
    const auto posted = m_standin.control("GET", QStringLiteral("analytics"));
    ASSERT_TRUE(posted);
    // The server lists what it received, so the document is expected exactly once in the array.
    // Both sides are parsed again to make spacing and key order irrelevant.
    const auto expected = OLJsonReader::parse(QByteArray(R"({"posts":[)") + kDocument + "]}");
    EXPECT_EQ(QJsonDocument::fromJson(*OLJsonWriter::write(*posted)), QJsonDocument::fromJson(*OLJsonWriter::write(*expected)));

    const struct {
        QByteArray fault;
        bool accepted;
    } cases[] = {
        {R"({"service":"api","path":"analytics","kind":"status","status":201,"body":"{}"})", false},
        {R"({"service":"api","path":"analytics","kind":"status","status":204})", false},
        {R"({"service":"api","path":"analytics","kind":"status","status":200})", true},
        {R"({"service":"api","path":"analytics","kind":"status","status":200,"body":"ok","contentType":"text/plain"})", true},
        {R"({"service":"api","path":"analytics","kind":"nonJson"})", false},
        {R"({"service":"api","path":"analytics","kind":"status","status":500})", false},
        {R"({"service":"api","path":"analytics","kind":"status","status":502,"count":5})", true},
    };
    // Faults are not cleared between rows, so each post has to use up its own. The 502 row covers
    // five answers and still expects success, which takes repeated attempts.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fault.toStdString());
        m_standin.addFault(c.fault);
        EXPECT_EQ(post(), c.accepted);
    }
}

TEST_F(Analytics, ASlowServerIsNotWaitedForBeyondTheTimeout)
{
    OLClock::setScale(0.25); // the 2 s time-out becomes 0.5 s
    // 1.5 s lies between the scaled and the unscaled limit, so this fails only if the scale took
    // effect. The 100 ms below stays inside 0.5 s.
    m_standin.addFault(R"({"service":"api","path":"analytics","kind":"delay","delayMs":1500})");
    EXPECT_FALSE(post());
    m_standin.addFault(R"({"service":"api","path":"analytics","kind":"delay","delayMs":100})");
    EXPECT_TRUE(post());
}
