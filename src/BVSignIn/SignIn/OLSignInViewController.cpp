/*
 * Runs the account server's sign-in page in a web view and turns engine events into delegate
 * calls. setDelegate() starts the load and the time-out; loadingChanged() sorts the engine's
 * reports into loadFinished() and loadFailed(), and both stop the timer. Meanwhile cookies flow
 * from the page's profile into the shared store, from which the success report reads them back.
 */
#include "BVSignIn/SignIn/OLSignInViewController.h"

#include "BVDataObjects/Logger/OLLogger.h"
#include "BVSignIn/SignIn/OLSignInCookieCapture.h"
#include "BVSignIn/SignIn/OLSignInWebPage.h"
#include "BVUI/UI/Web/OLWebEngineEnvironment.h"
#include "BVWebService/WebServices/Regions/OLServerAddressPolicy.h"
#include "platform/OLClock.h"

#include <QVBoxLayout>
#include <QWebEngineCookieStore>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace {
const QString kComponent = QStringLiteral("OLSignInViewController");

void logError(const QString &message)
{
    if (const auto &logger = OLLogger::sharedLogger())
        logger->logMessage(message, kComponent, OLLogLevel::error);
}

// Loading this library makes its pane the one the sign-in window creates.
const bool g_registered = [] {
    OLSignInPane::setFactory([](QWidget *parent) -> OLSignInPane * { return new OLSignInViewController(parent); });
    return true;
}();
} // namespace

OLSignInViewController::OLSignInViewController(QWidget *parent) : OLSignInPane(parent)
{
    setObjectName(QStringLiteral("OLSignInViewController"));
    OLWebEngineEnvironment::prepare();

    // No storage name: an off-the-record profile that keeps everything in memory.
    m_profile = new QWebEngineProfile(this);
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    connect(m_profile->cookieStore(), &QWebEngineCookieStore::cookieAdded, this, [this](const QNetworkCookie &cookie) {
        // The profile is connected before the page exists, hence the check; with an empty address
        // a cookie without a domain is taken as the account server's.
        OLSignInCookieCapture::cookieAdded(cookie, m_page ? m_page->url() : QUrl());
    });

    m_page = new OLSignInWebPage(m_profile, this);
    connect(m_page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) { loadingChanged(info); });
    connect(m_page, &OLSignInWebPage::mainFrameNavigationRefused, this,
            [this](const QUrl &) { loadFailed(QStringLiteral("The address is not one of the hosted services."), true); });
    connect(m_page, &OLSignInWebPage::subFrameLoadFailed, this,
            [this] { loadFailed(QStringLiteral("A frame of the page could not be loaded."), false); });

    m_webView = new QWebEngineView(this);
    m_webView->setObjectName(QStringLiteral("webView"));
    m_webView->setPage(m_page);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_webView);

    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, [this] { timedOut(); });
}

OLSignInViewController::~OLSignInViewController()
{
    m_timeout.stop();
    // The page must go before its profile, and the view must not outlive its page.
    if (m_webView)
        m_webView->setPage(nullptr);
    // Left to Qt, the children would go in the order they were added, the profile first. The
    // QPointers turn null with their objects, so deleting one that is already gone does nothing.
    delete m_page.data();
    delete m_webView.data();
    delete m_profile.data();
}

void OLSignInViewController::setDelegate(const std::weak_ptr<OLSignInViewControllerDelegate> &delegate)
{
    // Stored before the load, because a refused address is reported from within loadSignInPage()
    // and would otherwise miss the new delegate.
    m_delegate = delegate;
    loadSignInPage();
}

void OLSignInViewController::loadSignInPage()
{
    const QUrl url(OLSignInLoadTracker::signInAddress(), QUrl::StrictMode);
    if (OLSignInLoadTracker::signInAddress().isEmpty() || !url.isValid() || url.isRelative())
        return;
    if (!OLServerAddressPolicy::check(url, kComponent)) {
        loadFailed(QStringLiteral("The account server's address is not allowed."), true);
        return;
    }
    // Covers only the load started here, 60000 ms unless the clock scales it; pages the user moves
    // on to are not timed.
    m_timeout.start(int(OLClock::scaled(kRequestTimeoutSeconds) * 1000));
    m_page->load(url);
}

void OLSignInViewController::loadingChanged(const QWebEngineLoadingInfo &info)
{
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
    // A stopped load is not reported from here; timedOut() stops the page and makes its own
    // report.
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        return;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        // The engine's own page about a failure that was already reported.
        if (!info.isErrorPage())
            loadFinished(info.url());
        return;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        // An HTTP error status that came with a page (a wrong password's 401) is a page
        // like any other; only a load that brought no page fails.
        if (info.errorDomain() != QWebEngineLoadingInfo::HttpStatusCodeDomain)
            loadFailed(info.errorString(), true);
        else if (info.isErrorPage())
            loadFailed(info.errorString(), false);
        else
            loadFinished(info.url());
        return;
    }
}

void OLSignInViewController::loadFinished(const QUrl &url)
{
    m_timeout.stop();
    // The tracker hears of the load before the delegate is looked up, so the first load is used up
    // even when nobody listens.
    const OLSignInLoadTracker::Event event = m_tracker.loadFinished(url);
    const auto delegate = m_delegate.lock();
    if (!delegate)
        return;
    switch (event) {
    case OLSignInLoadTracker::Event::pageLoaded:
        delegate->signInPageLoaded();
        break;
    case OLSignInLoadTracker::Event::signInSucceeded:
        // The cookies come from the shared store, not from the page, so only those that
        // cookieAdded() let through are handed on.
        delegate->signInSuccessful(OLSignInCookieCapture::accountServerCookies());
        break;
    case OLSignInLoadTracker::Event::ignored:
        break;
    }
}

// The provisional flag only picks the wording of the log; the delegate gets the same call either
// way.
void OLSignInViewController::loadFailed(const QString &errorDescription, bool provisional)
{
    m_timeout.stop();
    logError((provisional ? QStringLiteral("Sign in web view provisional load failed: ")
                          : QStringLiteral("Sign in web view load failed: "))
             + errorDescription);
    if (const auto delegate = m_delegate.lock())
        delegate->signInPageFailedToLoad();
}

void OLSignInViewController::timedOut()
{
    if (m_page)
        m_page->triggerAction(QWebEnginePage::Stop);
    loadFailed(QStringLiteral("The request timed out."), true);
}
