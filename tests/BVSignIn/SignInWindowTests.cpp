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
#include <QWebEngineView>

#include <mutex>
#include <vector>

namespace {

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
    explicit RegionScope(const OLRegionPtr &region) { OLServerURLs::setCurrentRegion(region); }
    ~RegionScope()
    {
        OLServerURLs::setCurrentRegion(nullptr);
        OLCookieStore::shared().deleteAllCookies();
    }
};

void saveRender(QWidget *window, const QString &name)
{
    const QString folder = QStringLiteral(BV_TEST_OUTPUT_DIR) + QStringLiteral("/windows");
    QDir().mkpath(folder);
    EXPECT_TRUE(window->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
}

class LoggerScope {
public:
    LoggerScope() : m_original(OLLogger::sharedLogger()) { OLLogger::setSharedLogger(logger); }
    ~LoggerScope() { OLLogger::setSharedLogger(m_original); }
    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();

private:
    std::shared_ptr<OLLoggerProtocol> m_original;
};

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
        OLSignInLoadTracker tracker;
        EXPECT_FALSE(tracker.initialPageLoaded());
        for (const Step &step : run) {
            SCOPED_TRACE(step.url);
            EXPECT_EQ(tracker.loadFinished(QUrl(QString::fromLatin1(step.url))), step.expected);
            EXPECT_TRUE(tracker.initialPageLoaded());
        }
    }

    // Without a region there is no success address to reach.
    OLServerURLs::setCurrentRegion(nullptr);
    OLSignInLoadTracker tracker;
    tracker.loadFinished(QUrl());
    EXPECT_EQ(tracker.loadFinished(QUrl(success)), E::ignored);
    EXPECT_TRUE(OLSignInLoadTracker::signInAddress().isEmpty());
}

TEST(SignInCookieCaptureTest, CopiesPageCookiesIntoTheSharedStore)
{
    RegionScope region(regionWithAccount(QStringLiteral("https://accounts.example.com/")));
    QNetworkCookie withDomain("osterlin_session", "s1");
    withDomain.setDomain(QStringLiteral("accounts.example.com"));
    withDomain.setPath(QStringLiteral("/"));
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
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("osterlin_device"), QStringLiteral("osterlin_session")}));
    EXPECT_EQ(OLCookieStore::shared().cookies(QUrl(QStringLiteral("https://ads.example.net/"))).size(), 1);

    // A host-only cookie without a page address belongs to the account server.
    OLCookieStore::shared().deleteAllCookies();
    OLSignInCookieCapture::cookieAdded(hostOnly);
    EXPECT_EQ(OLSignInCookieCapture::accountServerCookies().size(), 1);

    OLServerURLs::setCurrentRegion(nullptr);
    EXPECT_TRUE(OLSignInCookieCapture::accountServerCookies().isEmpty());
}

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
    EXPECT_FALSE(OLServerAddressPolicy::isAllowed(QUrl(QStringLiteral("https://accounts.example.com/")), nullptr));
    EXPECT_TRUE(OLServerAddressPolicy::isAllowed(QUrl(QStringLiteral("http://127.0.0.1:1/")), nullptr));

    LoggerScope logs;
    RegionScope current(region);
    EXPECT_FALSE(
        OLServerAddressPolicy::check(QUrl(QStringLiteral("https://evil.net/path?token=secret")), QStringLiteral("Probe")));
    ASSERT_EQ(logs.logger->leveledTexts().size(), 1);
    EXPECT_EQ(logs.logger->leveledTexts().first(),
              QStringLiteral("warning Probe: Refused an address outside the hosted services: https://evil.net"));
}

TEST(SignInWebPageTest, NewWindowLinksOpenOnlyHttpAddressesInTheBrowser)
{
    QList<QUrl> opened;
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
    AlertResponder()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }
    // Answers the remember-me prompt with this button instead of the first one.
    void setRememberMeAnswer(const QString &button) { m_rememberMeAnswer = button; }
    QStringList messages() const { return m_messages; }

private:
    void poll()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *window = qobject_cast<OLAlertWindow *>(widget);
            if (!window || !window->isVisible() || window->property("answered").toBool())
                continue;
            window->setProperty("answered", true);
            QStringList texts{window->windowTitle()};
            for (QLabel *label : window->findChildren<QLabel *>())
                if (!label->text().isEmpty())
                    texts << label->text();
            m_messages << texts.join(QLatin1Char('|'));
            QString press;
            if (texts.join(QLatin1Char('|')).contains(QStringLiteral("remember my login credentials")))
                press = m_rememberMeAnswer;
            for (QPushButton *button : window->findChildren<QPushButton *>())
                if (button->isVisible() && (press.isEmpty() || button->text() == press)) {
                    button->click();
                    return;
                }
            window->close();
        }
    }

    QTimer m_timer;
    QString m_rememberMeAnswer = QStringLiteral("Yes");
    QStringList m_messages;
};

class Notifications {
public:
    Notifications()
    {
        for (const QString &name : {kNotificationUserSignedIn, kNotificationUserAutoSignedIn, kNotificationAutoSignInNotAttempted,
                                    kNotificationAutoSignInFailed})
            m_guards.emplace_back(OLNotificationCenter::defaultCenter().addObserver(name, [this](const OLNotification &n) {
                std::lock_guard lock(m_mutex);
                m_names << n.name;
            }));
    }
    QStringList names() const
    {
        std::lock_guard lock(m_mutex);
        return m_names;
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_names;
    std::vector<OLObserverGuard> m_guards;
};

class SignInWindowOnStandin : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_standin.isRunning());
        const auto regions = control("GET", QStringLiteral("regions?endpoint=production"));
        ASSERT_TRUE(regions && regions->objectValue());
        const OLJsonValue *list = regions->objectValue()->value(QStringLiteral("regions"));
        ASSERT_TRUE(list && list->arrayValue() && !list->arrayValue()->isEmpty());
        m_region = OLRegion::fromJson(list->arrayValue()->first());
        ASSERT_TRUE(m_region);
        OLServerURLs::setCurrentRegion(m_region);

        m_settings = OLSettingsController::sharedInstance();
        m_settings->registerDefaults();
        m_settings->softwareSettings()->setRememberMe(false);
        m_settings->softwareSettings()->setSuppressRememberMe(false);
        m_settings->systemSettings()->setSelectedRegion(m_region);
        // The stored cookie sets are encrypted under this machine's hardware address.
        m_settings->systemSettings()->setRememberedUserData(QList<QNetworkCookie>{QNetworkCookie("probe", "1")});
        if (!m_settings->systemSettings()->rememberedUserData())
            GTEST_SKIP() << "no hardware address to encrypt stored cookies";
        m_settings->systemSettings()->setRememberedUserData(std::nullopt);
    }

    void TearDown() override
    {
        m_window.reset();
        OLCookieStore::shared().deleteAllCookies();
        OLServerURLs::setCurrentRegion(nullptr);
        OLAccountInfo::sharedInfo()->setAccount(nullptr);
    }

    std::optional<OLJsonValue> control(const QByteArray &method, const QString &path, const QByteArray &body = {})
    {
        return jsonValue(StandinControl(m_standin).send(method, path, body));
    }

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
        EXPECT_TRUE(m_window);
        if (!m_window)
            return nullptr;
        QObject::connect(m_window.get(), &OLSignInWindowController::windowClosed, [this] { m_closed = true; });
        m_window->showWindow();
        return m_window.get();
    }

    QString sessionCookieValue() const
    {
        for (const QNetworkCookie &cookie : OLSignInCookieCapture::accountServerCookies())
            if (cookie.name() == "osterlin_session")
                return QString::fromUtf8(cookie.value());
        return QString();
    }

    StandinProcess m_standin{QStringLiteral(BV_HOSTED_STANDIN)};
    OLRegionPtr m_region;
    std::shared_ptr<OLSettingsController> m_settings;
    std::unique_ptr<OLSignInWindowController> m_window;
    bool m_closed = false;
};

} // namespace

TEST_F(SignInWindowOnStandin, SignsInThroughThePageAndRemembersTheAnswer)
{
    ASSERT_TRUE(control("POST", QStringLiteral("config"), R"({"signInRedirectHops": 3})"));
    for (const QString &answer : {QStringLiteral("Yes"), QStringLiteral("No")}) {
        SCOPED_TRACE(answer.toStdString());
        // An earlier "Yes" left cookies behind; "No" must not keep them.
        m_settings->systemSettings()->setRememberedUserData(QList<QNetworkCookie>{QNetworkCookie("osterlin_session", "earlier")});
        m_settings->softwareSettings()->setRememberMe(false);
        m_settings->softwareSettings()->setSuppressRememberMe(false);
        OLCookieStore::shared().deleteAllCookies();
        OLAccountInfo::sharedInfo()->setAccount(nullptr);

        AlertResponder alerts;
        alerts.setRememberMeAnswer(answer);
        Notifications notifications;
        OLSignInWindowController *window = openWindow();
        ASSERT_TRUE(window);
        OLSignInContainerViewController *container = window->contentViewController();
        ASSERT_TRUE(container->progressController());
        EXPECT_EQ(container->displayedController(), container->progressController());
        EXPECT_EQ(container->progressController()->progressText()->text(), QStringLiteral("Connecting to server"));

        ASSERT_TRUE(waitFor([&] { return notifications.names().contains(kNotificationUserSignedIn); }, 60000))
            << alerts.messages().join(QLatin1Char('\n')).toStdString();
        // The page's session cookie reached the shared store and is a live sign-in.
        const QString session = sessionCookieValue();
        EXPECT_FALSE(session.isEmpty());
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
        Notifications afterRestart;
        OLSignInController::handleAutoSignIn();
        ASSERT_TRUE(waitFor([&] { return !afterRestart.names().isEmpty(); }, 20000));
        EXPECT_EQ(afterRestart.names().first(),
                  answer == QLatin1String("Yes") ? kNotificationUserAutoSignedIn : kNotificationAutoSignInNotAttempted);
        EXPECT_EQ(bool(OLAccountInfo::sharedInfo()->account()), answer == QLatin1String("Yes"));
    }
}

TEST_F(SignInWindowOnStandin, FailedPageAndRefusedSignInEndInTheAlert)
{
    for (const char *mode : {"failing", "refusing"}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(control("POST", QStringLiteral("config"), QByteArray(R"({"signInPage": ")") + mode + "\"}"));
        LoggerScope logs;
        AlertResponder alerts;
        Notifications notifications;
        ASSERT_TRUE(openWindow());
        ASSERT_TRUE(waitFor([&] { return m_closed; }, 60000));
        ASSERT_EQ(alerts.messages().size(), 1);
        EXPECT_TRUE(alerts.messages().first().contains(QStringLiteral("Unable to login, please try again later")));
        EXPECT_TRUE(alerts.messages().first().contains(QStringLiteral("Brevano")));
        EXPECT_FALSE(m_window->window()->isVisible());
        spinFor(200);
        EXPECT_TRUE(notifications.names().isEmpty());
        EXPECT_FALSE(OLAccountInfo::sharedInfo()->account());
        if (QLatin1String(mode) == QLatin1String("failing")) {
            EXPECT_FALSE(
                logs.logger->leveledTexts().filter(QStringLiteral("error OLSignInViewController: Sign in web view")).isEmpty());
            // Shown again once the server is back, the window starts over with a fresh page.
            ASSERT_TRUE(control("POST", QStringLiteral("config"), R"({"signInPage": "form", "autoSubmitSignIn": false})"));
            OLSignInContainerViewController *container = m_window->contentViewController();
            OLSignInViewController *failedPane = container->signInController();
            m_window->showWindow();
            EXPECT_NE(container->signInController(), failedPane);
            EXPECT_TRUE(waitFor([&] { return container->displayedController() == container->signInController(); }, 60000));
            EXPECT_EQ(alerts.messages().size(), 1);
            m_window->close();
            ASSERT_TRUE(control("POST", QStringLiteral("config"), R"({"autoSubmitSignIn": true})"));
        }
        m_window.reset();
        m_closed = false;
    }
}

TEST_F(SignInWindowOnStandin, RendersEachPane)
{
    // The page stays on screen when it does not submit itself.
    ASSERT_TRUE(control("POST", QStringLiteral("config"), R"({"autoSubmitSignIn": false})"));
    OLSignInWindowController *window = openWindow();
    ASSERT_TRUE(window);
    OLSignInContainerViewController *container = window->contentViewController();
    saveRender(window->window(), QStringLiteral("OLSignInWindowController-connecting"));

    ASSERT_TRUE(waitFor([&] { return container->displayedController() == container->signInController(); }, 60000));
    EXPECT_TRUE(container->signInController()->initialPageLoaded());
    EXPECT_EQ(container->signInController()->webView()->url().toString(), OLSignInLoadTracker::signInAddress());
    // The engine paints a moment after the load.
    spinFor(1000);
    saveRender(window->window(), QStringLiteral("OLSignInWindowController-page"));

    container->progressController()->setProgressText(QStringLiteral("Loading"));
    OLViewController::displayViewController(container, container->progressController(), container->containerView());
    saveRender(window->window(), QStringLiteral("OLSignInWindowController-loading"));

    // Showing the window again starts over with fresh panes.
    auto *oldPane = container->signInController();
    window->window()->hide();
    window->showWindow();
    EXPECT_NE(container->signInController(), oldPane);
    EXPECT_FALSE(container->signInController()->initialPageLoaded());
    EXPECT_EQ(container->displayedController(), container->progressController());
    ASSERT_TRUE(waitFor([&] { return container->displayedController() == container->signInController(); }, 60000));
}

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

    QWebEnginePage *page = container->signInController()->webView()->page();
    page->runJavaScript(QStringLiteral("window.open('http://127.0.0.1:9/help'); window.open('file:///etc/passwd');"));
    EXPECT_TRUE(waitFor([&] { return !opened.isEmpty(); }, 10000));
    spinFor(300);
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.1:9/help"))});

    // An address outside the hosted services is never loaded: the sign-in ends instead.
    page->load(QUrl(QStringLiteral("https://outside.example/path?token=x")));
    ASSERT_TRUE(waitFor([&] { return m_closed; }, 20000));
    ASSERT_EQ(alerts.messages().size(), 1);
    EXPECT_TRUE(alerts.messages().first().contains(QStringLiteral("Unable to login, please try again later")));
    EXPECT_TRUE(logs.logger->leveledTexts().contains(QStringLiteral(
        "warning OLSignInViewController: Refused an address outside the hosted services: https://outside.example")));
    OLWorkspace::setUrlOpener(previousOpener);
}

TEST_F(SignInWindowOnStandin, APageThatNeverArrivesTimesOut)
{
    ASSERT_TRUE(control("POST", QStringLiteral("faults"),
                        R"({"service": "account", "path": "authenticate/device", "kind": "delay", "delayMs": 20000})"));
    // 60 s become 1.2 s.
    OLClock::setScale(0.02);
    LoggerScope logs;
    AlertResponder alerts;
    ASSERT_TRUE(openWindow());
    const bool closed = waitFor([&] { return m_closed; }, 15000);
    OLClock::setScale(1);
    ASSERT_TRUE(closed);
    ASSERT_EQ(alerts.messages().size(), 1);
    EXPECT_TRUE(logs.logger->leveledTexts().contains(
        QStringLiteral("error OLSignInViewController: Sign in web view provisional load failed: The request timed out.")));
}

#endif
