#include "BVSignIn/SignIn/OLSignInWebPage.h"

#include "BVDataObjects/Logger/OLLogger.h"
#include "BVWebService/WebServices/Regions/OLServerAddressPolicy.h"
#include "platform/OLWorkspace.h"

#include <QWebEngineNewWindowRequest>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace {
const QString kComponent = QStringLiteral("OLSignInViewController");

// The engine tells of failed loads of the main frame only. A frame that failed shows the
// engine's error page, where this script (run in every frame, apart from the page's own
// scripts) reports it on the console.
const QString kFrameProbe = QStringLiteral("OLSignInFrameProbe");
const QString kFrameFailed = QStringLiteral("OLSignInFrameProbe: frame failed");
} // namespace

OLSignInWebPage::OLSignInWebPage(QWebEngineProfile *profile, QObject *parent) : QWebEnginePage(profile, parent)
{
    connect(this, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest &request) { newWindowRequested(request); });
    QWebEngineScript probe;
    probe.setName(kFrameProbe);
    probe.setWorldId(QWebEngineScript::ApplicationWorld);
    probe.setInjectionPoint(QWebEngineScript::DocumentCreation);
    probe.setRunsOnSubFrames(true);
    probe.setSourceCode(QStringLiteral("if (window !== window.top && location.protocol === 'chrome-error:')"
                                       " console.error('%1');")
                            .arg(kFrameFailed));
    scripts().insert(probe);
}

bool OLSignInWebPage::allowsNavigation(const QUrl &url)
{
    // Empty frames (about:blank, about:srcdoc) load nothing from anywhere.
    if (url.scheme() == QLatin1String("about"))
        return true;
    return OLServerAddressPolicy::checkOnward(url, kComponent);
}

void OLSignInWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int,
                                               const QString &sourceId)
{
    // Everything else on the console can carry what the page knows of the sign-in: it is
    // never printed.
    if (sourceId == QStringLiteral("userscript:") + kFrameProbe && message == kFrameFailed)
        emit subFrameLoadFailed();
}

bool OLSignInWebPage::openInBrowser(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        if (const auto &logger = OLLogger::sharedLogger())
            logger->logMessage(QStringLiteral("Refused to open a new window for a ")
                                   + (scheme.isEmpty() ? QStringLiteral("relative") : scheme) + QStringLiteral(" address"),
                               kComponent, OLLogLevel::warning);
        return false;
    }
    return OLWorkspace::openUrl(url);
}

bool OLSignInWebPage::acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame)
{
    if (allowsNavigation(url))
        return true;
    if (isMainFrame)
        emit mainFrameNavigationRefused(url);
    return false;
}

void OLSignInWebPage::newWindowRequested(QWebEngineNewWindowRequest &request)
{
    // The request is never opened in a page of ours: nothing opens inside the application.
    openInBrowser(request.requestedUrl());
}
