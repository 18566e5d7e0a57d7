/*
 * Shows the hosted marketing page in a web view and falls back to the HTML page in the
 * application's resources. A sign-in notification is counted and handed to the main queue, where
 * runPendingUpdate turns it into updateWebView, which builds the address, sets the state and
 * starts the load with its timer. The timer, loadingChanged and the frame signals then decide
 * whether the hosted page stays or handlePageLoadError replaces it. m_loadingHosted is true from
 * the load call until one of these has settled the result, and it is cleared before any step that
 * can raise further load signals.
 */
#include "Dashboard/OLMarketingViewController.h"

#include "UI/OLServerAddress.h"

#include "BVDataObjects/Account/OLAccountInfo.h"
#include "BVDataObjects/Extensions/OLBundleVersion.h"
#include "BVDataObjects/Logger/OLLogger.h"
#include "BVSignIn/SignIn/OLSignInController.h"
#include "BVUI/UI/Web/OLProbedWebPage.h"
#include "BVUI/UI/Web/OLWebEngineEnvironment.h"
#include "BVWebService/WebServices/Regions/OLServerAddressPolicy.h"
#include "BVWebService/WebServices/Regions/OLServerURLs.h"
#include "platform/OLBundle.h"
#include "platform/OLClock.h"
#include "platform/OLQueue.h"
#include "platform/OLWorkspace.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace {
const QString kComponent = QStringLiteral("OLMarketingViewController");
}

// m_self is a shared holder of a QPointer to this widget. Blocks queued on the main queue keep a
// copy of the holder, so it outlives the widget and tells them whether the widget is still there.
OLMarketingViewController::OLMarketingViewController(QWidget *parent)
    : QWidget(parent), m_self(std::make_shared<QPointer<OLMarketingViewController>>(this))
{
    setObjectName(QStringLiteral("marketingViewController"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    OLWebEngineEnvironment::prepare();
    m_webView = new QWebEngineView(this);
    m_webView->setObjectName(QStringLiteral("webView"));
    // No context menu, and nothing can be dropped on the page.
    m_webView->setContextMenuPolicy(Qt::NoContextMenu);
    m_webView->setAcceptDrops(false);
    layout->addWidget(m_webView);

    m_loadTimer.setSingleShot(true);
    // A coarse timer may fire up to 5% early; the page gets its whole limit.
    m_loadTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_loadTimer, &QTimer::timeout, this, [this] {
        if (!m_loadingHosted)
            return;
        OLLogger::sharedLogger()->logMessage(QStringLiteral("Marketing page timed out"), kComponent, OLLogLevel::info);
        // Cleared before stop(), so a stopped status that stop() raises finds no hosted load open
        // in loadingChanged and cannot start a second fallback.
        m_loadingHosted = false;
        m_webView->stop();
        handlePageLoadError();
    });

    // viewDidLoad: nothing loads before the automatic sign-in at start has an outcome.
    OLNotificationCenter &centre = OLNotificationCenter::defaultCenter();
    for (const QString &name :
         {kNotificationUserAutoSignedIn, kNotificationAutoSignInNotAttempted, kNotificationAutoSignInFailed})
        m_observers.emplace_back(centre.addObserver(name, [this](const OLNotification &n) { notificationCallback(n); }));
}

OLMarketingViewController::~OLMarketingViewController()
{
    // Observers go first, so that no new callback can enter with this pointer. Emptying the holder
    // then turns the blocks that are already queued into no-ops.
    m_observers.clear();
    *m_self = nullptr;
}

void OLMarketingViewController::notificationCallback(const OLNotification &notification)
{
    if (notification.name != kNotificationUserAutoSignedIn && notification.name != kNotificationAutoSignInNotAttempted
        && notification.name != kNotificationAutoSignInFailed)
        return;
    // Each outcome loads the page once: at the engine's start when that comes first, else here.
    m_pendingUpdates.fetch_add(1);
    // The block gets the holder and not this, because the widget may be destroyed between the
    // notification and the block's turn on the main queue.
    auto self = m_self;
    OLQueue::main()->async([self] {
        if (*self)
            (*self)->runPendingUpdate();
    });
}

// Takes one counted outcome, if there is one, and loads the page for it. Both startEngine and the
// queued block call this, and the count keeps them from loading twice: with one outcome,
// startEngine lowers 1 to 0 and loads, and the block later finds 0 and does nothing.
void OLMarketingViewController::runPendingUpdate()
{
    int pending = m_pendingUpdates.load();
    // A failed exchange writes the current count into pending, so the loop tests a fresh value
    // each time and the count cannot drop below zero.
    while (pending > 0 && !m_pendingUpdates.compare_exchange_weak(pending, pending - 1)) {
    }
    if (pending > 0)
        updateWebView();
}

void OLMarketingViewController::startEngine()
{
    // This check also ends the recursion: runPendingUpdate below can call updateWebView, which
    // calls startEngine again, and by then m_page is set.
    if (m_page)
        return;
    // The engine starts with the first page (the longest step of the start-up, on this
    // thread); its render process only with the first load.
    m_page = new OLProbedWebPage(QWebEngineProfile::defaultProfile(), true, m_webView);
    m_webView->setPage(m_page);
    // The limit is for the request: once the document is here, slow pictures may follow.
    connect(m_page, &OLProbedWebPage::mainDocumentArrived, this, [this] {
        // Only the clock stops here. m_loadingHosted stays set until loadingChanged reports the
        // end, so a failure after the document's arrival still brings the fallback.
        if (m_loadingHosted)
            m_loadTimer.stop();
    });
    // A frame of the hosted page that fails takes the whole page with it.
    connect(m_page, &OLProbedWebPage::subFrameLoadFailed, this,
            [this] { hostedFrameFailed(QStringLiteral("a frame could not be loaded")); });
    connect(m_page, &OLProbedWebPage::subFrameHttpError, this,
            [this](int status) { hostedFrameFailed(QStringLiteral("a frame answered %1").arg(status)); });
    connect(m_page, &QWebEnginePage::loadingChanged, this, &OLMarketingViewController::loadingChanged);
    connect(m_page, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest &request) {
        handleNewWindowRequest(request.requestedUrl(), request.isUserInitiated());
    });
    // An outcome that came while the engine started loads its page now, so that the
    // render process starts while the window is shown, not after.
    runPendingUpdate();
}

QWebEngineView *OLMarketingViewController::webView()
{
    startEngine();
    return m_webView;
}

QString OLMarketingViewController::marketSegment(const std::optional<QString> &marketType)
{
    if (!marketType)
        return QString();
    // The general rule below would give "higher-education", but the folder wanted here is
    // "higher-ed".
    if (marketType->compare(QLatin1String("HIGHER_EDUCATION"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("higher-ed");
    return marketType->toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
}

QString OLMarketingViewController::hostedPageAddress(const QString &cdnContentUrl, const QString &fullVersion,
                                                     const QString &segment)
{
    if (segment.isEmpty())
        return QString();
    QString address = cdnContentUrl + QStringLiteral("html/brevano-web/");
    const QStringList parts = fullVersion.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (parts.size() >= 2)
        address += parts[0] + QLatin1Char('-') + parts[1] + QLatin1Char('/');
    return address + segment + QStringLiteral("/index.html");
}

// Each condition that rules out a hosted page (no content base, no account or segment, a malformed
// address, a refusal by the address policy) ends in the fallback before any hosted state is set.
void OLMarketingViewController::updateWebView()
{
    startEngine();
    const QString cdn = OLServerURLs::cdnContentURL();
    if (cdn.isEmpty()) {
        handlePageLoadError();
        return;
    }
    const auto account = OLAccountInfo::sharedInfo()->account();
    const QString segment = marketSegment(account ? std::optional<QString>(account->marketType()) : std::nullopt);
    if (segment.isEmpty()) {
        handlePageLoadError();
        return;
    }
    // Strict mode makes a malformed address invalid instead of correcting it, and the relative
    // test catches a base without a scheme.
    const QUrl url(hostedPageAddress(cdn, OLBundleVersion::fullVersion(), segment), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative()) {
        handlePageLoadError();
        return;
    }
    if (!OLServerAddressPolicy::check(url, kComponent)) {
        handlePageLoadError();
        return;
    }
    // The state is complete before load(), because loadingChanged and hostedFrameFailed read it to
    // tell a hosted page from the fallback.
    m_requestedUrl = url;
    m_showingFallback = false;
    m_loadingHosted = true;
    // Seconds become milliseconds: an unscaled 3.0 gives 3000. Starting a timer that already runs
    // restarts it, so a second update gets the full limit.
    m_loadTimer.start(int(OLClock::scaled(kLoadTimeoutSeconds) * 1000));
    m_webView->load(url);
}

void OLMarketingViewController::handlePageLoadError()
{
    startEngine();
    m_loadTimer.stop();
    // setHtml below reports through loadingChanged as well; with the flag cleared, its success is
    // announced as the fallback and not taken for the hosted page.
    m_loadingHosted = false;
    const QString path = OLBundle::main()->pathForResource(QStringLiteral("default"), QStringLiteral("html"));
    // When the file is missing, unreadable or not valid UTF-8, the method returns without changing
    // the view, m_showingFallback or m_requestedUrl.
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString html = decoder(bytes);
    // Decoding runs when the result is converted to the QString above, so the error state means
    // something only from here on.
    if (decoder.hasError())
        return;
    m_showingFallback = true;
    m_requestedUrl = QUrl();
    // Relative references resolve in the resources folder, never the working directory.
    m_webView->setHtml(html, QUrl::fromLocalFile(QFileInfo(path).absolutePath() + QLatin1Char('/')));
}

void OLMarketingViewController::loadingChanged(const QWebEngineLoadingInfo &info)
{
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
        return;
    // With no hosted load open, a finished load is announced with the current kind of page, and
    // failures are passed over, so a failing fallback cannot call itself again.
    if (!m_loadingHosted) {
        if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus)
            emit pageShown(m_showingFallback);
        return;
    }
    // A status code such as 404 counts as a failure even when the load itself is reported as
    // succeeded.
    const bool httpFailure = info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain && info.errorCode() != 200;
    if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus && !httpFailure && !info.isErrorPage()) {
        m_loadTimer.stop();
        // Cleared before the signal, because listeners ask for the state at once:
        // OLDashboardReport would otherwise still describe the page as loading.
        m_loadingHosted = false;
        emit pageShown(false);
        return;
    }
    if (info.status() == QWebEngineLoadingInfo::LoadStoppedStatus)
        return; // stopped by the time-out, which shows the fallback itself
    OLLogger::sharedLogger()->logMessage(QStringLiteral("Marketing page failed to load: ") + info.errorString(), kComponent,
                                         OLLogLevel::info);
    handlePageLoadError();
}

// Does not ask for m_loadingHosted, so a frame that fails after the page was shown still replaces
// it. Once the fallback is up, errors from further frames return at the test below instead of
// loading it again.
void OLMarketingViewController::hostedFrameFailed(const QString &what)
{
    if (m_showingFallback || m_requestedUrl.isEmpty())
        return;
    OLLogger::sharedLogger()->logMessage(QStringLiteral("Marketing page failed to load: ") + what, kComponent,
                                         OLLogLevel::info);
    handlePageLoadError();
}

bool OLMarketingViewController::handleNewWindowRequest(const QUrl &url, bool userInitiated)
{
    // A window that a script asks for without a click is not opened anywhere.
    if (!userInitiated)
        return false;
    // Web links go to the browser, mail links to the mail program.
    if (OLServerAddress::isWebAddress(url) || (url.isValid() && url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0))
        OLWorkspace::openUrl(url);
    else if (!url.isEmpty())
        OLLogger::sharedLogger()->logMessage(QStringLiteral("Refused to open link ") + url.scheme() + QStringLiteral(": address"),
                                             kComponent, OLLogLevel::warning);
    // Also true for a click on an empty or refused address: the request is dealt with, and the log
    // names just the scheme.
    return true;
}
