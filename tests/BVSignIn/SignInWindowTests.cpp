/*
 * Exercises the sign-in feature in two groups. The first checks load tracking, cookie capture, the
 * address rules and link opening by direct calls, with no window. The second is compiled only with
 * BV_HOSTED_STANDIN: it starts a local server process, sets its behaviour through control
 * requests, opens the real window and pumps events until a notification, a log line or the closing
 * shows the outcome. Region, cookie store, logger, account, settings, URL opener and clock scale
 * are shared by the whole process, so tests set them before use and put back what later tests
 * would trip over.
 */
#include "BVAlert/Alerts/OLAlertWindow.h"
#include "BVDataObjects/Account/OLAccountInfo.h"
#include "BVDataObjects/Extensions/OLViewController.h"
#include "BVDataObjects/Logger/OLLogger.h"
#include "BVDataObjects/Utilities/OLJsonReader.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVSignIn/SignIn/OLSignInContainerViewController.h"
#include "BVSignIn/SignIn/OLSignInController.h"
#include "BVSignIn/SignIn/OLSignInCookieCapture.h"
#include "BVSignIn/SignIn/OLSignInLoadTracker.h"
#include "BVSignIn/SignIn/OLSignInProgressViewController.h"
#include "BVSignIn/SignIn/OLSignInViewController.h"
#include "BVSignIn/SignIn/OLSignInWebPage.h"
#include "BVSignIn/SignIn/OLSignInWindowController.h"
#include "BVUI/UI/Windows/OLStoryboard.h"
#include "BVWebService/WebServices/Regions/OLRegion.h"
#include "BVWebService/WebServices/Regions/OLServerAddressPolicy.h"
#include "BVWebService/WebServices/Regions/OLServerURLs.h"
#include "platform/OLClock.h"
#include "platform/OLCookieStore.h"
#include "platform/OLNetwork.h"
#include "platform/OLNotificationCenter.h"
#include "platform/OLWorkspace.h"
#include "support/RecordingLogger.h"
#include "support/StandinValues.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QWebEngineView>

#include <mutex>
#include <vector>

namespace {

// Builds a region by hand, with no server reply behind it. Leaving out apiUrl gives a region with
// one address, so the host checks then know the account host and nothing else.
OLRegionPtr regionWithAccount(const QString &accountUrl, const QString &apiUrl = QString())
{
    auto region = std::make_shared<OLRegion>();
    region->setRegionId(QStringLiteral("test-region"));
    region->setDisplayName(QStringLiteral("Test"));
    QList<OLRegionURL> urls{OLRegionURL(OLRegionURLType::osterlinAccount, accountUrl)};
    if (!apiUrl.isEmpty())
        urls << OLRegionURL(OLRegionURLType::globalOsterlinApi, apiUrl);
    region->setUrls(urls);
    return region;
}

// Puts the region in place for one test and takes it away again.
class RegionScope {
public:
    // The region must be current before any address is asked for, since the sign-in addresses are
    // built from it.
    explicit RegionScope(const OLRegionPtr &region) { OLServerURLs::setCurrentRegion(region); }
    ~RegionScope()
    {
        // Clears the region instead of restoring the earlier one, so scopes must not be nested:
        // the inner one would leave the outer one without a region. Emptying the cookie store
        // keeps captured cookies out of the next test.
        OLServerURLs::setCurrentRegion(nullptr);
        OLCookieStore::shared().deleteAllCookies();
    }
};

// Paints the widget into an image, so the result does not depend on what covers the window on
// screen. A later call with the same name overwrites the picture, and a failed save marks the test
// failed without stopping it.
void saveRender(QWidget *window, const QString &name)
{
    const QString folder = QStringLiteral(BV_TEST_OUTPUT_DIR) + QStringLiteral("/windows");
    QDir().mkpath(folder);
    EXPECT_TRUE(window->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
}

class LoggerScope {
public:
    // Both members are initialised before the constructor body runs, so the old logger is already
    // held and the recording one exists when the swap happens. The old logger returns in the
    // destructor, even when an ASSERT leaves the test early.
    LoggerScope() : m_original(OLLogger::sharedLogger()) { OLLogger::setSharedLogger(logger); }
    ~LoggerScope() { OLLogger::setSharedLogger(m_original); }
    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();

private:
    std::shared_ptr<OLLoggerProtocol> m_original;
};


// The window's web pane, which the window knows only as a pane.
OLSignInViewController *webPane(const OLSignInContainerViewController *container)
{
    // The cast gives null for a pane of another type. Callers use the result without a check, so
    // this suits only windows that hold the real web pane.
    return qobject_cast<OLSignInViewController *>(container->signInController());
}
} // namespace

// MARK: without a view

TEST(SignInLoadTrackerTest, OnlyALaterLoadOfTheExactSuccessAddressSignsIn)
{
    RegionScope region(regionWithAccount(QStringLiteral("https://accounts.example.com/")));
    EXPECT_EQ(OLSignInLoadTracker::signInAddress(), QStringLiteral("https://accounts.example.com/authenticate/device"));
    const QString success = QStringLiteral("https://accounts.example.com/authenticate/success");
    ASSERT_EQ(OLSignInLoadTracker::successAddress(), success);

    using E = OLSignInLoadTracker::Event;
    struct Step {
        const char *url;
        E expected;
    };
    // Each inner list is one tracker's life, so the order of its steps matters. In the second run
    // the near misses differ from the success address by query, trailing slash, letter case,
    // scheme or host, or are empty. The exact address closing that run shows that ignored loads do
    // not spoil a later success.
    const std::vector<std::vector<Step>> runs = {
        // The first finished load only says the page is ready, whatever its address.
        {{"https://accounts.example.com/authenticate/success", E::pageLoaded},
         {"https://accounts.example.com/authenticate/success", E::signInSucceeded}},
        {{"https://accounts.example.com/authenticate/device", E::pageLoaded},
         {"https://accounts.example.com/authenticate/device", E::ignored},
         {"https://accounts.example.com/authenticate/continue?hop=1", E::ignored},
         {"https://accounts.example.com/authenticate/success?next=1", E::ignored},
         {"https://accounts.example.com/authenticate/success/", E::ignored},
         {"https://accounts.example.com/authenticate/Success", E::ignored},
         {"http://accounts.example.com/authenticate/success", E::ignored},
         {"https://evil.example.com/authenticate/success", E::ignored},
         {"", E::ignored},
         {"https://accounts.example.com/authenticate/success", E::signInSucceeded}},
    };
    for (const auto &run : runs) {
        // A fresh tracker per run, because the first finished load is treated differently from
        // those after it.
        OLSignInLoadTracker tracker;
        EXPECT_FALSE(tracker.initialPageLoaded());
        for (const Step &step : run) {
            SCOPED_TRACE(step.url);
            EXPECT_EQ(tracker.loadFinished(QUrl(QString::fromLatin1(step.url))), step.expected);
            // Holds from the first step on: once a page has loaded, ignored loads do not take the
            // flag back.
            EXPECT_TRUE(tracker.initialPageLoaded());
        }
    }

    // Without a region there is no success address to reach.
    OLServerURLs::setCurrentRegion(nullptr);
    OLSignInLoadTracker tracker;
    // This load uses up the step that would report pageLoaded. The next call therefore tests the
    // comparison with the success address alone, using the address that counted while the region
    // was set.
    tracker.loadFinished(QUrl());
    EXPECT_EQ(tracker.loadFinished(QUrl(success)), E::ignored);
    EXPECT_TRUE(OLSignInLoadTracker::signInAddress().isEmpty());
}

// Follows cookies from the page into the shared store and checks which ones are kept. What decides
// is the cookie's own domain or, when it has none, the host of the page that set it.
TEST(SignInCookieCaptureTest, CopiesPageCookiesIntoTheSharedStore)
{
    RegionScope region(regionWithAccount(QStringLiteral("https://accounts.example.com/")));
    QNetworkCookie withDomain("osterlin_session", "s1");
    withDomain.setDomain(QStringLiteral("accounts.example.com"));
    withDomain.setPath(QStringLiteral("/"));
    // Has no domain of its own, so the capture depends on the page address passed along with it,
    // here a page on accounts.example.com.
    QNetworkCookie hostOnly("osterlin_device", "d1");
    hostOnly.setPath(QStringLiteral("/"));
    QNetworkCookie elsewhere("tracker", "t1");
    elsewhere.setDomain(QStringLiteral("ads.example.net"));
    elsewhere.setPath(QStringLiteral("/"));

    OLSignInCookieCapture::cookieAdded(withDomain);
    OLSignInCookieCapture::cookieAdded(hostOnly, QUrl(QStringLiteral("https://accounts.example.com/authenticate/login")));
    OLSignInCookieCapture::cookieAdded(elsewhere);
    OLSignInCookieCapture::cookieAdded(QNetworkCookie()); // nameless: dropped

    QStringList names;
    for (const QNetworkCookie &cookie : OLSignInCookieCapture::accountServerCookies())
        names << QString::fromUtf8(cookie.name());
    // Sorted so that the check does not depend on the order in which the store hands cookies out.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("osterlin_device"), QStringLiteral("osterlin_session")}));
    // Cookies of hosts outside the region, by domain or by the page that set them, stay out.
    EXPECT_TRUE(OLCookieStore::shared().cookies(QUrl(QStringLiteral("https://ads.example.net/"))).isEmpty());
    // This cookie names no domain, so it can be refused only by the host of its page,
    // login.identity.example.
    QNetworkCookie providers("idp", "i1");
    providers.setPath(QStringLiteral("/"));
    OLSignInCookieCapture::cookieAdded(providers, QUrl(QStringLiteral("https://login.identity.example/sso")));
    EXPECT_TRUE(OLCookieStore::shared().cookies(QUrl(QStringLiteral("https://login.identity.example/"))).isEmpty());
    // A domain cookie of the account server's parent domain is the region's.
    QNetworkCookie parent("osterlin_pref", "p1");
    parent.setDomain(QStringLiteral(".example.com"));
    parent.setPath(QStringLiteral("/"));
    OLSignInCookieCapture::cookieAdded(parent);
    // Three are the session and device cookies from before plus this one: a cookie for
    // .example.com is also sent to accounts.example.com.
    EXPECT_EQ(OLSignInCookieCapture::accountServerCookies().size(), 3);

    // A host-only cookie without a page address belongs to the account server.
    OLCookieStore::shared().deleteAllCookies();
    OLSignInCookieCapture::cookieAdded(hostOnly);
    EXPECT_EQ(OLSignInCookieCapture::accountServerCookies().size(), 1);

    // Only the region is taken away here, not the cookie counted just above. The list is empty
    // because there is no account server left to ask the store about.
    OLServerURLs::setCurrentRegion(nullptr);
    EXPECT_TRUE(OLSignInCookieCapture::accountServerCookies().isEmpty());
}

// Covers three rules of different width: isAllowed for the first address, isAllowedOnward for
// where a page may go next, and isRegionCookieDomain for cookies. Loosening one of them must not
// loosen the others, so each has its own table or list of checks.
TEST(ServerAddressPolicyTest, AllowsOnlyTheRegionsHttpsHostsAndLoopbackHttp)
{
    const OLRegionPtr region =
        regionWithAccount(QStringLiteral("https://accounts.example.com/"), QStringLiteral("https://api.example.com/v1/"));
    struct Case {
        const char *url;
        bool allowed;
    } cases[] = {
        {"https://accounts.example.com/authenticate/device", true},
        {"https://API.example.com:8443/other/path?x=1", true},
        {"http://accounts.example.com/authenticate/device", false},
        {"https://accounts.example.com.evil.net/", false},
        {"https://example.com/", false},
        {"https://user:pw@accounts.example.com/", false},
        {"http://127.0.0.1:4321/authenticate/device", true},
        {"https://127.0.0.1/", false},
        {"http://localhost/", false},
        {"ftp://accounts.example.com/", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"data:text/html,hi", false},
        {"", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(OLServerAddressPolicy::isAllowed(QUrl(QString::fromLatin1(c.url)), region), c.allowed);
    }
    // Without a region there are no hosts to match, so even the account address is refused.
    // Loopback http does not depend on the region and still passes.
    EXPECT_FALSE(OLServerAddressPolicy::isAllowed(QUrl(QStringLiteral("https://accounts.example.com/")), nullptr));
    EXPECT_TRUE(OLServerAddressPolicy::isAllowed(QUrl(QStringLiteral("http://127.0.0.1:1/")), nullptr));

    LoggerScope logs;
    // check() is given no region, unlike isAllowed(), so the region has to be the current one
    // here.
    RegionScope current(region);
    EXPECT_FALSE(
        OLServerAddressPolicy::check(QUrl(QStringLiteral("https://evil.net/path?token=secret")), QStringLiteral("Probe")));
    ASSERT_EQ(logs.logger->leveledTexts().size(), 1);
    EXPECT_EQ(logs.logger->leveledTexts().first(),
              QStringLiteral("warning Probe: Refused an address outside the hosted services: https://evil.net"));

    // Onward from an allowed page: any https host, http only on loopback, nothing else.
    const Case onward[] = {
        {"https://login.identity.example/sso?x=1", true},
        {"https://accounts.example.com/authenticate/success", true},
        {"http://127.0.0.1:4321/authenticate/continue", true},
        {"http://127.0.0.2:4321/", true},
        {"http://localhost:4321/authenticate/continue", true},
        {"http://[::1]:4321/", true},
        {"http://login.identity.example/", false},
        {"https://user:pw@login.identity.example/", false},
        {"file:///etc/passwd", false},
        {"smb://10.0.0.1/share", false},
        {"javascript:alert(1)", false},
        {"data:text/html,hi", false},
    };
    for (const auto &c : onward) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(OLServerAddressPolicy::isAllowedOnward(QUrl(QString::fromLatin1(c.url))), c.allowed);
    }
    EXPECT_FALSE(OLServerAddressPolicy::checkOnward(QUrl(QStringLiteral("smb://10.0.0.1/share")), QStringLiteral("Probe")));
    // Reads the last entry because the recorder still holds the warning from the earlier check().
    EXPECT_EQ(logs.logger->leveledTexts().last(),
              QStringLiteral("warning Probe: Refused an address outside the hosted services: smb://10.0.0.1"));

    // Cookie domains: the region's hosts and their parent domains; addresses only exactly.
    const OLRegionPtr loopback = regionWithAccount(QStringLiteral("http://127.0.0.1:4321/"));
    EXPECT_TRUE(OLServerAddressPolicy::isRegionCookieDomain(QStringLiteral("accounts.example.com"), region));
    // A leading dot and letter case make no difference. Parents of a region host are accepted, but
    // a sibling such as other.example.com is not, although it shares the parent.
    EXPECT_TRUE(OLServerAddressPolicy::isRegionCookieDomain(QStringLiteral(".example.com"), region));
    EXPECT_TRUE(OLServerAddressPolicy::isRegionCookieDomain(QStringLiteral("API.example.com"), region));
    EXPECT_FALSE(OLServerAddressPolicy::isRegionCookieDomain(QStringLiteral("example.com.evil.net"), region));
    EXPECT_FALSE(OLServerAddressPolicy::isRegionCookieDomain(QStringLiteral("other.example.com"), region));
    EXPECT_FALSE(OLServerAddressPolicy::isRegionCookieDomain(QStringLiteral(""), region));
    EXPECT_FALSE(OLServerAddressPolicy::isRegionCookieDomain(QStringLiteral("example.com"), nullptr));
    EXPECT_TRUE(OLServerAddressPolicy::isRegionCookieDomain(QStringLiteral("127.0.0.1"), loopback));
    EXPECT_FALSE(OLServerAddressPolicy::isRegionCookieDomain(QStringLiteral("0.0.1"), loopback));
    EXPECT_FALSE(OLServerAddressPolicy::isRegionCookieDomain(QStringLiteral("localhost"), loopback));
}

TEST(SignInWebPageTest, NewWindowLinksOpenOnlyHttpAddressesInTheBrowser)
{
    QList<QUrl> opened;
    // Setting an opener returns the one it replaces. The lambda refers to a local list, so the
    // earlier opener has to be back before this test returns; no real browser is started
    // meanwhile.
    const auto previous = OLWorkspace::setUrlOpener([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    struct Case {
        const char *url;
        bool opens;
    } cases[] = {
        {"https://help.example.org/sign-in", true},
        {"http://example.org/", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"mailto:someone@example.org", false},
        {"data:text/html,hi", false},
        {"about:blank", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        opened.clear();
        EXPECT_EQ(OLSignInWebPage::openInBrowser(QUrl(QString::fromLatin1(c.url))), c.opens);
        // The return value alone is not enough: a refused address must also not have reached the
        // opener.
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0);
    }
    OLWorkspace::setUrlOpener(previous);
}

// MARK: the window against the stand-in's account server

#ifdef BV_HOSTED_STANDIN

namespace {

// Records every alert that shows and presses its first button.
class AlertResponder {
public:
    // Looks for alerts every 10 ms. The timer needs a running event loop, so alerts are answered
    // only while the test pumps events, not during straight-line test code. The connection ends
    // with m_timer, which is a member, so poll() is not called on a destroyed object.
    AlertResponder()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }
    // Answers the remember-me prompt with this button instead of the first one.
    void setRememberMeAnswer(const QString &button) { m_rememberMeAnswer = button; }
    // One entry per alert, made of the window title and the label texts joined by '|'. Tests use
    // the number of entries to prove that exactly one alert came up.
    QStringList messages() const { return m_messages; }

private:
    // Handles at most one button press per tick. It takes the first visible alert not yet marked,
    // records its texts, chooses the button and clicks it.
    void poll()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *window = qobject_cast<OLAlertWindow *>(widget);
            if (!window || !window->isVisible() || window->property("answered").toBool())
                continue;
            // Marked before the click, since the click may run code that pumps events and lets the
            // timer call poll() again. Without the mark a window that stays visible for a while
            // would be recorded twice.
            window->setProperty("answered", true);
            QStringList texts{window->windowTitle()};
            for (QLabel *label : window->findChildren<QLabel *>())
                if (!label->text().isEmpty())
                    texts << label->text();
            m_messages << texts.join(QLatin1Char('|'));
            QString press;
            // Only the remember-me prompt gets a chosen button. For other alerts the text stays
            // empty, and the loop below then takes the first visible button.
            if (texts.join(QLatin1Char('|')).contains(QStringLiteral("remember my login credentials")))
                press = m_rememberMeAnswer;
            for (QPushButton *button : window->findChildren<QPushButton *>())
                if (button->isVisible() && (press.isEmpty() || button->text() == press)) {
                    // The click can close or delete windows, and the list being walked is a
                    // snapshot taken before it. Returning at once avoids touching stale entries; a
                    // further alert waits for the next tick.
                    button->click();
                    return;
                }
            // Reached when no visible button fits, for example when the prompt lacks the wanted
            // answer. Closing the alert keeps it from holding up the test.
            window->close();
        }
    }

    QTimer m_timer;
    QString m_rememberMeAnswer = QStringLiteral("Yes");
    QStringList m_messages;
};

// Keeps the names of the sign-in notifications in order of arrival, from its construction on.
// Create it before the action under test, or early notifications are missed.
class Notifications {
public:
    Notifications()
    {
        for (const QString &name : {kNotificationUserSignedIn, kNotificationUserAutoSignedIn, kNotificationAutoSignInNotAttempted,
                                    kNotificationAutoSignInFailed})
            m_guards.emplace_back(OLNotificationCenter::defaultCenter().addObserver(name, [this](const OLNotification &n) {
                // The list is also read from the test through names(), so both sides take the lock
                // and delivery on another thread does no harm.
                std::lock_guard lock(m_mutex);
                m_names << n.name;
            }));
    }
    QStringList names() const
    {
        // Returns a copy made under the lock, which the caller may use while more names arrive.
        std::lock_guard lock(m_mutex);
        return m_names;
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_names;
    // Declared last and so destroyed first: the guards go before the list and the mutex that their
    // callbacks use.
    std::vector<OLObserverGuard> m_guards;
};

// The framework builds a new fixture object for each test, so every test has its own server
// process and starts with m_closed false. Settings, cookies and account are shared across tests,
// which is why SetUp and TearDown reset them.
class SignInWindowOnStandin : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_standin.isRunning());
        // The region comes from the server's own reply, so its addresses lead to the process
        // started for this test. The first entry of the list is used, and each missing layer stops
        // the set-up before it is dereferenced.
        const auto regions = control("GET", QStringLiteral("regions?endpoint=production"));
        ASSERT_TRUE(regions && regions->objectValue());
        const OLJsonValue *list = regions->objectValue()->value(QStringLiteral("regions"));
        ASSERT_TRUE(list && list->arrayValue() && !list->arrayValue()->isEmpty());
        m_region = OLRegion::fromJson(list->arrayValue()->first());
        ASSERT_TRUE(m_region);
        OLServerURLs::setCurrentRegion(m_region);

        m_settings = OLSettingsController::sharedInstance();
        // The settings object is shared by all tests, and signing in changes it. Both remember-me
        // flags are put to false so that the prompt is asked again.
        m_settings->registerDefaults();
        m_settings->softwareSettings()->setRememberMe(false);
        m_settings->softwareSettings()->setSuppressRememberMe(false);
        m_settings->systemSettings()->setSelectedRegion(m_region);
        // The stored cookie sets are encrypted under this machine's hardware address.
        m_settings->systemSettings()->setRememberedUserData(QList<QNetworkCookie>{QNetworkCookie("probe", "1")});
        // Reads back the probe just written. If nothing returns, cookies cannot be stored on this
        // machine, and the test is skipped because its remembering steps would fail for a reason
        // outside the code.
        if (!m_settings->systemSettings()->rememberedUserData())
            GTEST_SKIP() << "no hardware address to encrypt stored cookies";
        // Removes the probe, which would otherwise count as a remembered sign-in.
        m_settings->systemSettings()->setRememberedUserData(std::nullopt);
    }

    void TearDown() override
    {
        // The window goes first, while the region, cookies and account it works with are still in
        // place.
        m_window.reset();
        OLCookieStore::shared().deleteAllCookies();
        OLServerURLs::setCurrentRegion(nullptr);
        OLAccountInfo::sharedInfo()->setAccount(nullptr);
    }

    // Sends one control request to the server. The result is an optional, and callers assert on
    // it, so a request that brings back no value ends the test at that line.
    std::optional<OLJsonValue> control(const QByteArray &method, const QString &path, const QByteArray &body = {})
    {
        return jsonValue(StandinControl(m_standin).send(method, path, body));
    }

    // Asks the server which sessions it holds, as a check independent of the client's own state. A
    // reply of another shape gives an empty list, so the caller's contains() check fails.
    QStringList liveSessions()
    {
        QStringList values;
        const auto reply = control("GET", QStringLiteral("signIns"));
        const OLJsonValue *list =
            reply && reply->objectValue() ? reply->objectValue()->value(QStringLiteral("signIns")) : nullptr;
        if (list && list->arrayValue())
            for (const OLJsonValue &entry : *list->arrayValue())
                values << entry.objectValue()->value(QStringLiteral("value"))->stringValue().value_or(QString());
        return values;
    }

    // The window as the toolbar and the dashboard make it: by storyboard and identifier.
    OLSignInWindowController *openWindow()
    {
        m_window = OLStoryboard(QStringLiteral("SignIn"))
                       .instantiateController<OLSignInWindowController>(QStringLiteral("signInWindow"));
        // An ASSERT cannot be used in a function that returns a value. The failure is recorded
        // here and null returned, and callers stop on that.
        EXPECT_TRUE(m_window);
        if (!m_window)
            return nullptr;
        // Connected before the window is shown, so that an early closing is not missed.
        QObject::connect(m_window.get(), &OLSignInWindowController::windowClosed, [this] { m_closed = true; });
        m_window->showWindow();
        return m_window.get();
    }

    // Goes through the account server's cookies, so a cookie of the same name for an unrelated
    // host is not found. An empty string means there is no session cookie.
    QString sessionCookieValue() const
    {
        for (const QNetworkCookie &cookie : OLSignInCookieCapture::accountServerCookies())
            if (cookie.name() == "osterlin_session")
                return QString::fromUtf8(cookie.value());
        return QString();
    }

    // Declared first and so destroyed last: the server outlives the window that talks to it.
    StandinProcess m_standin{QStringLiteral(BV_HOSTED_STANDIN)};
    OLRegionPtr m_region;
    std::shared_ptr<OLSettingsController> m_settings;
    std::unique_ptr<OLSignInWindowController> m_window;
    // Set by the windowClosed signal and not cleared by openWindow(). Tests that open several
    // windows must reset it themselves, or the next wait would end at once.
    bool m_closed = false;
};

} // namespace

// Runs the whole path twice, once per answer to the remember-me prompt: page, cookies, account,
// prompt, stored settings, closing, and then an automatic sign-in as after a restart.
TEST_F(SignInWindowOnStandin, SignsInThroughThePageAndRemembersTheAnswer)
{
    // Sent once ahead of the loop, so both answers run under the same server settings.
    ASSERT_TRUE(control("POST", QStringLiteral("config"), R"({"signInRedirectHops": 3})"));
    for (const QString &answer : {QStringLiteral("Yes"), QStringLiteral("No")}) {
        SCOPED_TRACE(answer.toStdString());
        // An earlier "Yes" left cookies behind; "No" must not keep them.
        m_settings->systemSettings()->setRememberedUserData(QList<QNetworkCookie>{QNetworkCookie("osterlin_session", "earlier")});
        // The pass with "Yes" turns this flag on, so without the reset the "No" pass would start
        // from a changed setting.
        m_settings->softwareSettings()->setRememberMe(false);
        m_settings->softwareSettings()->setSuppressRememberMe(false);
        OLCookieStore::shared().deleteAllCookies();
        OLAccountInfo::sharedInfo()->setAccount(nullptr);

        AlertResponder alerts;
        alerts.setRememberMeAnswer(answer);
        // Both recorders exist before the window opens, so nothing it raises early is lost.
        Notifications notifications;
        OLSignInWindowController *window = openWindow();
        ASSERT_TRUE(window);
        OLSignInContainerViewController *container = window->contentViewController();
        ASSERT_TRUE(container->progressController());
        // Checked before any events are pumped by the test, while the page cannot yet have
        // replaced the progress pane.
        EXPECT_EQ(container->displayedController(), container->progressController());
        EXPECT_EQ(container->progressController()->progressText()->text(), QStringLiteral("Connecting to server"));

        ASSERT_TRUE(waitFor([&] { return notifications.names().contains(kNotificationUserSignedIn); }, 60000))
            << alerts.messages().join(QLatin1Char('\n')).toStdString();
        // The page's session cookie reached the shared store and is a live sign-in.
        const QString session = sessionCookieValue();
        EXPECT_FALSE(session.isEmpty());
        // A cookie that is merely present would prove little. Its value must be among the sessions
        // the server itself lists.
        EXPECT_TRUE(liveSessions().contains(session));
        ASSERT_TRUE(OLAccountInfo::sharedInfo()->account());
        // The window waits on "Loading" until its owner closes it.
        EXPECT_EQ(container->displayedController(), container->progressController());
        EXPECT_EQ(container->progressController()->progressText()->text(), QStringLiteral("Loading"));
        EXPECT_TRUE(container->progressController()->isAnimating());
        EXPECT_FALSE(m_closed);
        ASSERT_EQ(alerts.messages().size(), 1);
        EXPECT_TRUE(alerts.messages().first().contains(QStringLiteral("Allow Brevano to remember my login credentials")));

        const auto remembered = m_settings->systemSettings()->rememberedUserData();
        EXPECT_EQ(m_settings->softwareSettings()->rememberMe(), answer == QLatin1String("Yes"));
        if (answer == QLatin1String("Yes")) {
            ASSERT_TRUE(remembered);
            QStringList values;
            for (const QNetworkCookie &cookie : *remembered)
                values << QString::fromUtf8(cookie.value());
            // The stored set must hold the new session; the value "earlier" planted at the start
            // of the pass would not satisfy this.
            EXPECT_TRUE(values.contains(session));
        } else {
            EXPECT_FALSE(remembered);
        }
        window->close();
        // Told after the close event, so the owner may let the controller go then.
        EXPECT_FALSE(m_closed);
        EXPECT_TRUE(waitFor([&] { return m_closed; }));
        m_window.reset();
        m_closed = false;

        // A restart: nothing in memory, then automatic sign-in from what was remembered.
        OLCookieStore::shared().deleteAllCookies();
        OLAccountInfo::sharedInfo()->setAccount(nullptr);
        // A second recorder, because the first already holds the name from the manual sign-in and
        // first() would return that one.
        Notifications afterRestart;
        OLSignInController::handleAutoSignIn();
        ASSERT_TRUE(waitFor([&] { return !afterRestart.names().isEmpty(); }, 20000));
        // With cookies remembered, the automatic sign-in succeeds. After "No" there is nothing to
        // try, which is reported as not attempted and not as failed.
        EXPECT_EQ(afterRestart.names().first(),
                  answer == QLatin1String("Yes") ? kNotificationUserAutoSignedIn : kNotificationAutoSignInNotAttempted);
        EXPECT_EQ(bool(OLAccountInfo::sharedInfo()->account()), answer == QLatin1String("Yes"));
    }
}

// Two server modes must end the same way for the user: one alert, then the window closes by
// itself, with no notification and no account.
TEST_F(SignInWindowOnStandin, FailedPageAndRefusedSignInEndInTheAlert)
{
    for (const char *mode : {"failing", "refusing"}) {
        SCOPED_TRACE(mode);
        // The mode is spliced into the JSON text, giving {"signInPage": "failing"} on the first
        // pass.
        ASSERT_TRUE(control("POST", QStringLiteral("config"), QByteArray(R"({"signInPage": ")") + mode + "\"}"));
        LoggerScope logs;
        AlertResponder alerts;
        Notifications notifications;
        ASSERT_TRUE(openWindow());
        ASSERT_TRUE(waitFor([&] { return m_closed; }, 60000));
        ASSERT_EQ(alerts.messages().size(), 1);
        EXPECT_TRUE(alerts.messages().first().contains(QStringLiteral("Unable to login, please try again later")));
        EXPECT_TRUE(alerts.messages().first().contains(QStringLiteral("Brevano")));
        // The controller still exists after closing; only its window is hidden. That is what
        // allows it to be shown again below.
        EXPECT_FALSE(m_window->window()->isVisible());
        // Gives a late notification time to arrive. Checking at once would pass even if one were
        // still on its way.
        spinFor(200);
        EXPECT_TRUE(notifications.names().isEmpty());
        EXPECT_FALSE(OLAccountInfo::sharedInfo()->account());
        if (QLatin1String(mode) == QLatin1String("failing")) {
            EXPECT_FALSE(
                logs.logger->leveledTexts().filter(QStringLiteral("error OLSignInViewController: Sign in web view")).isEmpty());
            // Shown again once the server is back, the window starts over with a fresh page.
            ASSERT_TRUE(control("POST", QStringLiteral("config"), R"({"signInPage": "form", "autoSubmitSignIn": false})"));
            OLSignInContainerViewController *container = m_window->contentViewController();
            OLSignInPane *failedPane = container->signInController();
            m_window->showWindow();
            EXPECT_NE(container->signInController(), failedPane);
            EXPECT_TRUE(waitFor([&] { return container->displayedController() == container->signInController(); }, 60000));
            // Still the one alert from the failed attempt, so the second showing raised none.
            EXPECT_EQ(alerts.messages().size(), 1);
            m_window->close();
            // The next mode uses the same server, so the page has to submit itself again.
            ASSERT_TRUE(control("POST", QStringLiteral("config"), R"({"autoSubmitSignIn": true})"));
        }
        m_window.reset();
        m_closed = false;
    }
}

// Saves a picture of the window in three states and then checks that showing it again starts a new
// sign-in.
TEST_F(SignInWindowOnStandin, RendersEachPane)
{
    // The page stays on screen when it does not submit itself.
    ASSERT_TRUE(control("POST", QStringLiteral("config"), R"({"autoSubmitSignIn": false})"));
    OLSignInWindowController *window = openWindow();
    ASSERT_TRUE(window);
    OLSignInContainerViewController *container = window->contentViewController();
    // Taken before the test pumps events, while the connecting text is still up.
    saveRender(window->window(), QStringLiteral("OLSignInWindowController-connecting"));

    ASSERT_TRUE(waitFor([&] { return container->displayedController() == container->signInController(); }, 60000));
    EXPECT_TRUE(container->signInController()->initialPageLoaded());
    EXPECT_EQ(webPane(container)->webView()->url().toString(), OLSignInLoadTracker::signInAddress());
    // The engine paints a moment after the load.
    spinFor(1000);
    saveRender(window->window(), QStringLiteral("OLSignInWindowController-page"));

    // Puts the text and pane in place by hand. With automatic submission off, the sign-in would
    // not reach this state by itself.
    container->progressController()->setProgressText(QStringLiteral("Loading"));
    OLViewController::displayViewController(container, container->progressController(), container->containerView());
    saveRender(window->window(), QStringLiteral("OLSignInWindowController-loading"));

    // Showing the window again starts over with fresh panes.
    auto *oldPane = container->signInController();
    window->window()->hide();
    window->showWindow();
    EXPECT_NE(container->signInController(), oldPane);
    // The new pane starts without a loaded page, so the container must show progress again until
    // its own first load finishes.
    EXPECT_FALSE(container->signInController()->initialPageLoaded());
    EXPECT_EQ(container->displayedController(), container->progressController());
    ASSERT_TRUE(waitFor([&] { return container->displayedController() == container->signInController(); }, 60000));
}

// Separates two cases: a new window asked for by the page is handed to the browser or dropped
// while the sign-in continues, but a refused address in the page itself ends the sign-in.
TEST_F(SignInWindowOnStandin, NewWindowsGoToTheBrowserAndRefusedAddressesEndTheSignIn)
{
    ASSERT_TRUE(control("POST", QStringLiteral("config"), R"({"autoSubmitSignIn": false})"));
    QList<QUrl> opened;
    const auto previousOpener = OLWorkspace::setUrlOpener([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    LoggerScope logs;
    AlertResponder alerts;
    OLSignInWindowController *window = openWindow();
    ASSERT_TRUE(window);
    OLSignInContainerViewController *container = window->contentViewController();
    ASSERT_TRUE(waitFor([&] { return container->displayedController() == container->signInController(); }, 60000));

    QWebEnginePage *page = webPane(container)->webView()->page();
    page->runJavaScript(QStringLiteral("window.open('http://127.0.0.1:9/help'); window.open('file:///etc/passwd');"));
    EXPECT_TRUE(waitFor([&] { return !opened.isEmpty(); }, 10000));
    // The first wait ends with the first address. This extra time lets the file address show up
    // too if it were going to be opened, so the exact comparison below has meaning.
    spinFor(300);
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.1:9/help"))});

    // Past the first address the page may go to other https hosts, but plain http
    // elsewhere is never loaded: the sign-in ends instead.
    page->load(QUrl(QStringLiteral("http://outside.example/path?token=x")));
    ASSERT_TRUE(waitFor([&] { return m_closed; }, 20000));
    ASSERT_EQ(alerts.messages().size(), 1);
    EXPECT_TRUE(alerts.messages().first().contains(QStringLiteral("Unable to login, please try again later")));
    // Again without path and query: token=x from the loaded address must not appear in the log.
    EXPECT_TRUE(logs.logger->leveledTexts().contains(QStringLiteral(
        "warning OLSignInViewController: Refused an address outside the hosted services: http://outside.example")));
    OLWorkspace::setUrlOpener(previousOpener);
}

namespace {

// Types text into the page as a user would: key presses that carry their characters,
// sent where the view takes its keys.
void typeInto(QWebEngineView *view, const QString &text)
{
    // The web view passes its keyboard input to a child widget, its focus proxy. Keys sent to the
    // view itself would not reach the page.
    QWidget *target = view->focusProxy() ? view->focusProxy() : view;
    view->window()->activateWindow();
    target->setFocus();
    // Keys go where the page has its focus: wait until the page's password field has it.
    auto focused = std::make_shared<QString>();
    // The result is not checked. If the field never gets the focus, the keys are sent anyway and
    // the caller's wait for the page's reaction fails.
    waitFor(
        [view, focused] {
            // The answer may come after this check: it is held where it outlives the check.
            view->page()->runJavaScript(QStringLiteral("document.hasFocus() && document.activeElement"
                                                       " ? document.activeElement.name || '' : ''"),
                                        [focused](const QVariant &value) { *focused = value.toString(); });
            // The script answers later, so this usually sees the answer to an earlier round; the
            // repeated check makes up for that.
            return *focused == QLatin1String("password");
        },
        10000);
    for (const QChar ch : text) {
        // Letter keys are numbered by their capital: 'w' is sent as key 87, the code of 'W', while
        // the event's text stays 'w'. A carriage return becomes the Return key, which submits the
        // form.
        const int key = ch == QLatin1Char('\r') ? int(Qt::Key_Return) : int(ch.toUpper().unicode());
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(target, &release);
    }
}

} // namespace

// The account server as real ones answer: a wrong password comes back as a 401 page, a
// frame of the page may fail, and the sign-in may pass through another host.
TEST_F(SignInWindowOnStandin, ErrorPagesFramesAndOtherHostsOnTheWayToTheSuccessPage)
{
    // Each case gives the server settings for one variation and says whether the sign-in is to
    // succeed. The flags steer the steps below, so a new case needs no code unless it checks
    // something of its own.
    struct Case {
        const char *name;
        const char *config;
        bool typesPasswords; // first a wrong one, then the right one
        bool signsIn;
    } cases[] = {
        {"wrong password, then the right one", R"({"autoSubmitSignIn": false})", true, true},
        {"a frame that loads", R"({"signInFrame": "page"})", false, true},
        {"a frame that fails", R"({"signInFrame": "failing", "autoSubmitSignIn": false})", false, false},
        {"through another host", R"({"signInViaHost": "localhost"})", false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The server is reset before each configuration so that settings do not add up. Automatic
        // submission turned off by the first case would otherwise keep the second from signing in.
        ASSERT_TRUE(control("POST", QStringLiteral("reset")));
        ASSERT_TRUE(control("POST", QStringLiteral("config"), c.config));
        OLCookieStore::shared().deleteAllCookies();
        OLAccountInfo::sharedInfo()->setAccount(nullptr);
        LoggerScope logs;
        AlertResponder alerts;
        // Answering "No" leaves no remembered cookies for the next case.
        alerts.setRememberMeAnswer(QStringLiteral("No"));
        Notifications notifications;
        OLSignInWindowController *window = openWindow();
        ASSERT_TRUE(window);
        OLSignInContainerViewController *container = window->contentViewController();

        if (c.typesPasswords) {
            ASSERT_TRUE(waitFor([&] { return container->displayedController() == container->signInController(); }, 60000));
            QWebEngineView *view = webPane(container)->webView();
            // The page's text as last read; each call asks again (the answer may come later).
            auto text = std::make_shared<QString>();
            // Returns what an earlier call fetched, so the first call gives an empty text. It is
            // meant for polling inside waitFor, not for a single read.
            const auto pageText = [view, text] {
                view->page()->toPlainText([text](const QString &t) { *text = t; });
                return *text;
            };
            ASSERT_TRUE(waitFor([&] { return pageText().contains(QStringLiteral("Sign in to Brevano")); }, 10000));
            typeInto(view, QStringLiteral("wrong\r"));
            ASSERT_TRUE(waitFor([&] { return pageText().contains(QStringLiteral("Wrong password")); }, 20000))
                << pageText().toStdString();
            // A wrongly raised alert or a closing could come shortly after the page text, so the
            // checks below wait a little first.
            spinFor(300);
            // The 401 page is a page like any other: the sign-in goes on.
            EXPECT_TRUE(alerts.messages().isEmpty()) << alerts.messages().join(QLatin1Char('\n')).toStdString();
            EXPECT_FALSE(m_closed);
            EXPECT_EQ(container->displayedController(), container->signInController());
            typeInto(view, QStringLiteral("stand-in\r"));
        }
        if (c.signsIn) {
            ASSERT_TRUE(waitFor([&] { return notifications.names().contains(kNotificationUserSignedIn); }, 60000))
                << alerts.messages().join(QLatin1Char('\n')).toStdString();
            EXPECT_FALSE(sessionCookieValue().isEmpty());
            // The only alert allowed is the remember-me prompt, so the detours on the way to the
            // success page raised none.
            ASSERT_EQ(alerts.messages().size(), 1);
            EXPECT_TRUE(alerts.messages().first().contains(QStringLiteral("remember my login credentials")));
            // Only the region's hosts sign in: the other host's cookie stayed in the page.
            for (const QNetworkCookie &cookie : OLCookieStore::shared().allCookies())
                EXPECT_NE(cookie.name(), QByteArray("idp_session")) << cookie.domain().toStdString();
        } else {
            // One failing frame ends the whole sign-in here, although the page around it loaded.
            ASSERT_TRUE(waitFor([&] { return m_closed; }, 60000));
            ASSERT_EQ(alerts.messages().size(), 1);
            EXPECT_TRUE(alerts.messages().first().contains(QStringLiteral("Unable to login, please try again later")));
            EXPECT_TRUE(logs.logger->leveledTexts().contains(
                QStringLiteral("error OLSignInViewController: Sign in web view load failed: A frame of the page could not be loaded.")));
            EXPECT_FALSE(OLAccountInfo::sharedInfo()->account());
        }
        if (QLatin1String(c.name) == QLatin1String("through another host")) {
            bool viaOther = false;
            // Proves the detour from the server's side. Recorded headers are pairs of name and
            // value, so the name is at 0 and the value at 1. One request whose Host value starts
            // with "localhost:" is enough; the name is compared without regard to case.
            for (const QJsonValue entry : StandinControl(m_standin).requests(QStringLiteral("account")))
                for (const QJsonValue header : entry.toObject().value("headers").toArray())
                    viaOther = viaOther
                               || (header.toArray().at(0).toString().compare(QStringLiteral("Host"), Qt::CaseInsensitive) == 0
                                   && header.toArray().at(1).toString().startsWith(QStringLiteral("localhost:")));
            EXPECT_TRUE(viaOther);
        }
        // In the failing case the window is closed already and the wait ends at once. In the
        // others the window stays open after signing in until it is closed here.
        window->close();
        waitFor([&] { return m_closed; });
        m_window.reset();
        m_closed = false;
    }
}

TEST_F(SignInWindowOnStandin, APageThatNeverArrivesTimesOut)
{
    // The answer is held back for 20 s. The scaled timeout comes after 1.2 s and the test waits at
    // most 15 s, so the window can close only through the timeout and not through a late page.
    ASSERT_TRUE(control("POST", QStringLiteral("faults"),
                        R"({"service": "account", "path": "authenticate/device", "kind": "delay", "delayMs": 20000})"));
    // 60 s become 1.2 s.
    OLClock::setScale(0.02);
    LoggerScope logs;
    AlertResponder alerts;
    ASSERT_TRUE(openWindow());
    const bool closed = waitFor([&] { return m_closed; }, 15000);
    // Set back before the ASSERT, which leaves the test on failure and would otherwise keep the
    // short clock for the tests that follow.
    OLClock::setScale(1);
    ASSERT_TRUE(closed);
    ASSERT_EQ(alerts.messages().size(), 1);
    // The text says "provisional load failed" because no page had begun to arrive; the frame case
    // above logs "load failed" for a page already there.
    EXPECT_TRUE(logs.logger->leveledTexts().contains(
        QStringLiteral("error OLSignInViewController: Sign in web view provisional load failed: The request timed out.")));
}

#endif
