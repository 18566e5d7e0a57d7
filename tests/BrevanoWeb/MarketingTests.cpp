// The dashboard's marketing page on the web engine, against the stand-in's content
// network, and the fallback page from the bundle.
#include "WebAppTestSupport.h"

#include "Dashboard/OLMarketingViewController.h"

#include "BVDataObjects/Account/OLAccountInfo.h"
#include "BVDataObjects/Utilities/OLJsonReader.h"
#include "BVSignIn/SignIn/OLSignInController.h"
#include "BVWebService/WebServices/OLServerUserInfo.h"
#include "platform/OLBundle.h"
#include "platform/OLNotificationCenter.h"
#include "platform/OLWorkspace.h"
#include "support/RecordingLogger.h"
#include "support/StandinControl.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <optional>
#include <thread>
#include <vector>

// Runs two tables through the controller's static helpers, so no window, engine or network is
// needed: the first turns a version and a segment into an address, the second turns an account's
// market type into that segment.
TEST(MarketingPageAddress, VersionAndMarketSegmentChooseThePage)
{
    // Only the first two non-empty parts of the version form the folder: "1.0.0" gives "1-0" and
    // "3..1" gives "3-1". A version with a single part, "7", leaves the folder out, and an empty
    // segment gives no address at all.
    struct Case {
        QString version;
        QString segment;
        QString address;
    } cases[] = {
        {"1.0.0", "higher-ed", "https://cdn.example/html/brevano-web/1-0/higher-ed/index.html"},
        {"2.5", "k12", "https://cdn.example/html/brevano-web/2-5/k12/index.html"},
        {"7", "corporate", "https://cdn.example/html/brevano-web/corporate/index.html"},
        {"3..1", "corporate", "https://cdn.example/html/brevano-web/3-1/corporate/index.html"},
        {"1.0.0", "", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OLMarketingViewController::hostedPageAddress(QStringLiteral("https://cdn.example/"), c.version, c.segment),
                  c.address)
            << c.version.toStdString() << " " << c.segment.toStdString();

    // Case does not matter and underscores become hyphens, so "K12_PUBLIC_SCHOOL" gives
    // "k12-public-school". HIGHER_EDUCATION is the exception, shortened to "higher-ed", the same
    // segment that HIGHER_ED reaches by the plain rule. No market type gives an empty segment,
    // which the table above turns into no address.
    const std::pair<std::optional<QString>, QString> segments[] = {
        {QStringLiteral("HIGHER_EDUCATION"), "higher-ed"},
        {QStringLiteral("higher_Education"), "higher-ed"},
        {QStringLiteral("K12_PUBLIC_SCHOOL"), "k12-public-school"},
        {QStringLiteral("Corporate"), "corporate"},
        {QStringLiteral("HIGHER_ED"), "higher-ed"},
        {std::nullopt, ""},
    };
    for (const auto &[marketType, segment] : segments)
        EXPECT_EQ(OLMarketingViewController::marketSegment(marketType), segment) << marketType.value_or("(none)").toStdString();
}

#ifdef BW_BUNDLE

namespace {

class MarketingPageOnStandin : public HostedWebFixture {
protected:
    void SetUp() override
    {
        // A skip or a fatal failure in the base only returns from the base's own SetUp, so it has
        // to be checked here before anything is built on it.
        HostedWebFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        OLBundle::setMain(OLBundle::fromPath(QStringLiteral(BW_BUNDLE)));
        // Addresses the page hands to the desktop are recorded instead of opened; the former
        // opener is kept for TearDown, as this one captures the fixture.
        m_previousOpener = OLWorkspace::setUrlOpener([this](const QUrl &url) {
            opened.push_back(url);
            return true;
        });
        page = std::make_unique<OLMarketingViewController>();
        page->resize(760, 300);
        page->show();
        QObject::connect(page.get(), &OLMarketingViewController::pageShown, [this](bool fallback) { shown.push_back(fallback); });
    }
    void TearDown() override
    {
        // The page goes before the opener and the bundle are put back, and while the vectors its
        // signal writes to still exist. As a member declared before them, it would otherwise be
        // destroyed after them.
        page.reset();
        OLWorkspace::setUrlOpener(m_previousOpener);
        OLBundle::setMain(nullptr);
        HostedWebFixture::TearDown();
    }

    // Sets the account without posting any notification, so each test chooses the outcome itself.
    // The market type here is what makes "higher-ed" the segment in expectedPath().
    void signInAda()
    {
        const auto json = OLJsonReader::parse(QStringLiteral(
            R"({"id": "instructor-1", "firstName": "Ada", "lastName": "Lovelace", "marketType": "HIGHER_EDUCATION"})"));
        ASSERT_TRUE(json);
        OLAccountInfo::sharedInfo()->setAccount(OLServerUserInfo::fromJson(*json));
    }
    // Built from the bundle's own version, so a new version needs no change here: "1.0.0" gives
    // "/cdn/html/brevano-web/1-0/higher-ed/index.html". The version needs at least two non-empty
    // parts, because this does not drop the folder as hostedPageAddress() does.
    QString expectedPath() const
    {
        const QString version = OLBundle::main()->infoValue(QStringLiteral("CFBundleVersion")).toString();
        const QStringList parts = version.split(QLatin1Char('.'));
        return QStringLiteral("/cdn/html/brevano-web/%1-%2/higher-ed/index.html").arg(parts.value(0), parts.value(1));
    }
    // The storage service answers `path` (the expected page's own by default) with this page.
    void serveHostedPage(const QString &body, const QString &path = QString())
    {
        // Fault paths are written without the leading slash, hence the mid(1) on the expected
        // path.
        control("POST", QStringLiteral("faults"),
                {{"service", "storage"},
                 {"path", path.isEmpty() ? expectedPath().mid(1) : path},
                 {"kind", "status"},
                 {"status", 200},
                 {"count", -1},
                 {"contentType", "text/html; charset=utf-8"},
                 {"body", body}});
    }
    // Returns at once when something was shown before, so a test that waits for a second page has
    // to clear the vector first.
    bool waitForShown(int timeoutMs = 15000)
    {
        return waitFor([&] { return !shown.empty(); }, timeoutMs);
    }

    std::unique_ptr<OLMarketingViewController> page;
    // One entry for each pageShown signal, in order: true for the bundle's page, false for the
    // hosted one.
    std::vector<bool> shown;
    std::vector<QUrl> opened;

private:
    OLWorkspace::UrlOpener m_previousOpener;
};

} // namespace

TEST_F(MarketingPageOnStandin, NothingLoadsBeforeTheAutomaticSignInHasAnOutcome)
{
    // Nothing can signal that a load did not happen, so the test gives it time to show itself.
    spinFor(300);
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(page->requestedUrl().isEmpty());
    // Without any saved sign-in the bundle's page is shown, and nothing is asked of the network.
    OLNotificationCenter::defaultCenter().post(kNotificationAutoSignInNotAttempted);
    ASSERT_TRUE(waitForShown());
    EXPECT_TRUE(shown.front());
    EXPECT_TRUE(page->showingFallback());
    EXPECT_TRUE(requests(QStringLiteral("storage")).isEmpty());
    // The page's own address is the resources folder, never the working directory.
    const QUrl base = page->webView()->page()->url();
    // absolutePath() drops the file name and the closing slash. The slash is added back because
    // the base address has to name a folder for the page's relative links to resolve inside it.
    EXPECT_EQ(base.toLocalFile(),
              QFileInfo(OLBundle::main()->pathForResource("default", "html")).absolutePath() + QLatin1Char('/'))
        << base.toString().toStdString();
    spinFor(200);
    webRender(page.get(), QStringLiteral("OLMarketingViewController-fallback"));

    // An interactive sign-in later does not reload it.
    shown.clear();
    // The vector was emptied just before, so any entry after this post would be a reload.
    OLNotificationCenter::defaultCenter().post(kNotificationUserSignedIn);
    spinFor(300);
    EXPECT_TRUE(shown.empty());
}

TEST_F(MarketingPageOnStandin, HostedPageOfTheSegmentIsShownWhenItAnswers)
{
    // The wildcard answers whatever address under cdn is asked for, so a wrong address shows up in
    // the path checks below and not as a fallback page.
    serveHostedPage(QStringLiteral("<html><body style='background:#1c6a8f;color:white;font-family:sans-serif'>"
                                   "<h1>Hosted marketing page</h1><a href='https://www.example.com/' target='_blank'>More</a>"
                                   "</body></html>"),
                    QStringLiteral("cdn/*"));
    signInAda();
    OLNotificationCenter::defaultCenter().post(kNotificationUserAutoSignedIn);
    ASSERT_TRUE(waitForShown());
    EXPECT_FALSE(shown.front());
    EXPECT_FALSE(page->showingFallback());
    EXPECT_EQ(page->requestedUrl().path(), expectedPath());
    const QJsonArray logged = requests(QStringLiteral("storage"));
    ASSERT_FALSE(logged.isEmpty());
    EXPECT_EQ(logged.first().toObject().value("path").toString(), expectedPath());
    spinFor(200);
    webRender(page.get(), QStringLiteral("OLMarketingViewController-hosted"));
}

// At start-up the sign-in's outcome can come from the regions call's thread while the main
// thread still starts the engine: the page it asks for begins loading within the engine's
// start, is shown, and only once (the outcome's own turn of the main queue loads nothing more).
TEST_F(MarketingPageOnStandin, AnOutcomeThatCameBeforeTheEngineStartedLoadsAsItStartsOnce)
{
    // Served at the expected path only, so a wrong address would end in the fallback and fail the
    // signed-in case.
    serveHostedPage(QStringLiteral("<html><body><h1>Hosted marketing page</h1></body></html>"));
    struct Case {
        const char *name;
        QString notification;
        bool signedIn;
        bool fallback;
    };
    const Case cases[] = {{"not attempted: the bundle's page", kNotificationAutoSignInNotAttempted, false, true},
                          {"signed in: the hosted page", kNotificationUserAutoSignedIn, true, false},
                          {"refused: the bundle's page", kNotificationAutoSignInFailed, false, true}};
    for (const Case &c : cases) {
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(std::string(c.name) + ", run " + std::to_string(run));
            // The account is shared state: without this the sign-in of an earlier case would still
            // supply a segment to the next one.
            OLAccountInfo::sharedInfo()->setAccount(nullptr);
            if (c.signedIn)
                signInAda();
            std::vector<bool> freshShown;
            OLMarketingViewController fresh;
            fresh.resize(760, 300);
            QObject::connect(&fresh, &OLMarketingViewController::pageShown,
                             [&](bool fallback) { freshShown.push_back(fallback); });
            EXPECT_FALSE(fresh.engineStarted());
            // The join ends the post before the checks, and the main thread runs no events in
            // between, so whatever the post queued for it is still waiting. The page therefore has
            // to look untouched until startEngine().
            std::thread([&] { OLNotificationCenter::defaultCenter().post(c.notification); }).join();
            EXPECT_FALSE(fresh.engineStarted());
            EXPECT_FALSE(fresh.showingFallback());
            EXPECT_FALSE(fresh.loadingHostedPage());

            fresh.startEngine();
            EXPECT_TRUE(fresh.engineStarted());
            // Checked straight after the call, with no events run: the choice between the two
            // pages must have been made inside startEngine().
            EXPECT_EQ(fresh.showingFallback(), c.fallback);
            EXPECT_EQ(fresh.loadingHostedPage(), !c.fallback);
            fresh.show();
            ASSERT_TRUE(waitFor([&] { return !freshShown.empty(); }, 15000));
            EXPECT_EQ(freshShown.front(), c.fallback);
            EXPECT_EQ(fresh.showingFallback(), c.fallback);
            // Lets the outcome's queued turn arrive; a second load from it would add a second
            // entry.
            spinFor(300);
            EXPECT_EQ(freshShown.size(), 1u);
        }
    }
}

TEST_F(MarketingPageOnStandin, HostedPageThatAnswers404IsReplacedByTheBundlePage)
{
    signInAda();
    OLNotificationCenter::defaultCenter().post(kNotificationAutoSignInFailed);
    // Both conditions are needed, as the fallback can be chosen before it has finished loading.
    ASSERT_TRUE(waitFor([&] { return page->showingFallback() && !shown.empty(); }, 15000));
    EXPECT_TRUE(shown.back());
    const QJsonArray logged = requests(QStringLiteral("storage"), expectedPath().mid(1));
    ASSERT_EQ(logged.size(), 1);
    EXPECT_EQ(logged.first().toObject().value("status").toInt(), 404);
}

TEST_F(MarketingPageOnStandin, HostedPageSlowerThanTheLimitIsReplacedByTheBundlePage)
{
    // The answer takes 8 seconds and the wait below gives up after 7, so only the page's own limit
    // can bring the fallback in time.
    control("POST", QStringLiteral("faults"),
            {{"service", "storage"}, {"path", "cdn/*"}, {"kind", "delay"}, {"delayMs", 8000}, {"count", -1}});
    signInAda();
    QElapsedTimer elapsed;
    elapsed.start();
    OLNotificationCenter::defaultCenter().post(kNotificationUserAutoSignedIn);
    ASSERT_TRUE(waitFor([&] { return page->showingFallback() && !shown.empty(); }, 7000));
    // The 100 ms allow for a timer that fires slightly early.
    EXPECT_GE(elapsed.elapsed(), qint64(OLMarketingViewController::kLoadTimeoutSeconds * 1000) - 100);
    EXPECT_LT(elapsed.elapsed(), 7000);
    EXPECT_TRUE(shown.back());
}

// A frame inside the hosted page that answers an error or fails replaces the whole page.
TEST_F(MarketingPageOnStandin, AFrameThatAnswers404OrFailsReplacesTheWholePage)
{
    struct Case {
        const char *name;
        QJsonObject frameFault; // on "cdn/frame.html"; none: the content network's own 404
        const char *logLine;
    };
    const Case cases[] = {
        {"404", {}, "Marketing page failed to load: a frame answered 404"},
        {"reset", {{"kind", "reset"}}, "Marketing page failed to load: a frame could not be loaded"},
    };
    signInAda();
    bool first = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the faults of the case before, so the hosted page must be served again after it.
        ASSERT_TRUE(StandinControl(*standin).reset());
        serveHostedPage(QStringLiteral("<html><body><h1>Hosted marketing page</h1><iframe src='/cdn/frame.html'></iframe></body></html>"));
        if (!c.frameFault.isEmpty()) {
            QJsonObject fault = c.frameFault;
            fault.insert("service", "storage");
            fault.insert("path", "cdn/frame.html");
            fault.insert("count", -1);
            control("POST", QStringLiteral("faults"), fault);
        }
        auto logger = std::make_shared<RecordingLogger>();
        const auto previousLogger = OLLogger::sharedLogger();
        OLLogger::setSharedLogger(logger);
        shown.clear();
        // The sign-in outcome starts the first load; the second case asks the page directly.
        if (first)
            OLNotificationCenter::defaultCenter().post(kNotificationUserAutoSignedIn);
        else
            page->updateWebView();
        first = false;
        const bool replaced = waitFor([&] { return page->showingFallback(); }, 15000);
        // Put back before the assertion, which would otherwise leave the recording logger in place
        // for later tests when it fails.
        OLLogger::setSharedLogger(previousLogger);
        ASSERT_TRUE(replaced);
        EXPECT_TRUE(logger->texts().contains(QStringLiteral("OLMarketingViewController: ") + QString::fromLatin1(c.logLine)))
            << logger->texts().join('\n').toStdString();
        // Looks at the last entry, as the hosted page may have been reported before its frame
        // failed.
        ASSERT_TRUE(waitFor([&] { return !shown.empty() && shown.back(); }, 15000));
    }
}

// The limit is for the request: a hosted page whose picture is slow stays.
TEST_F(MarketingPageOnStandin, AHostedPageWithASlowPictureIsKept)
{
    serveHostedPage(QStringLiteral("<html><body><h1>Hosted marketing page</h1><img src='/cdn/slow.png'></body></html>"));
    // The picture's 5 seconds must stay longer than kLoadTimeoutSeconds, or the page would finish
    // within the limit and the test would prove nothing.
    control("POST", QStringLiteral("faults"),
            {{"service", "storage"}, {"path", "cdn/slow.png"}, {"kind", "delay"}, {"delayMs", 5000}, {"count", -1}});
    signInAda();
    QElapsedTimer elapsed;
    elapsed.start();
    OLNotificationCenter::defaultCenter().post(kNotificationUserAutoSignedIn);
    ASSERT_TRUE(waitFor([&] { return !shown.empty(); }, 20000));
    EXPECT_FALSE(shown.front());
    EXPECT_FALSE(page->showingFallback());
    // The page was reported only after the limit had passed, and still as the hosted one.
    EXPECT_GE(elapsed.elapsed(), qint64(OLMarketingViewController::kLoadTimeoutSeconds * 1000));
    EXPECT_EQ(page->requestedUrl().path(), expectedPath());
}

TEST_F(MarketingPageOnStandin, ClickedLinksForANewWindowOpenWebAndMailAddressesOnly)
{
    // True means the request was dealt with, not that something opened: the script and file
    // addresses also return true, yet only the mail and web addresses reach the opener.
    EXPECT_TRUE(page->handleNewWindowRequest(QUrl(QStringLiteral("mailto:sales@example.com?subject=Brevano")), true));
    EXPECT_TRUE(page->handleNewWindowRequest(QUrl(QStringLiteral("https://www.example.com/offer")), true));
    EXPECT_TRUE(page->handleNewWindowRequest(QUrl(QStringLiteral("javascript:alert(1)")), true));
    EXPECT_TRUE(page->handleNewWindowRequest(QUrl(QStringLiteral("file:///etc/passwd")), true));
    // A window the page opens by itself is not the presenter's click.
    EXPECT_FALSE(page->handleNewWindowRequest(QUrl(QStringLiteral("https://ads.example.com/")), false));
    // Fatal, because the next lines index both entries.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("mailto:sales@example.com?subject=Brevano")));
    EXPECT_EQ(opened[1], QUrl(QStringLiteral("https://www.example.com/offer")));
    EXPECT_EQ(page->webView()->contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_FALSE(page->webView()->acceptDrops());
}

#endif
