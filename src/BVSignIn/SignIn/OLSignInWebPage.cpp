/*
 * Decides where the sign-in page may go. Each navigation request passes through
 * allowsNavigation(), while requests for new windows leave for the desktop's browser through
 * openInBrowser().
 */
#include "BVSignIn/SignIn/OLSignInWebPage.h"

#include "BVDataObjects/Logger/OLLogger.h"
#include "BVWebService/WebServices/Regions/OLServerAddressPolicy.h"
#include "platform/OLWorkspace.h"

#include <QWebEngineNewWindowRequest>

namespace {
const QString kComponent = QStringLiteral("OLSignInViewController");
} // namespace

OLSignInWebPage::OLSignInWebPage(QWebEngineProfile *profile, QObject *parent) : OLProbedWebPage(profile, false, parent)
{
    connect(this, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest &request) { newWindowRequested(request); });
}

bool OLSignInWebPage::allowsNavigation(const QUrl &url)
{
    // Empty frames (about:blank, about:srcdoc) load nothing from anywhere.
    if (url.scheme() == QLatin1String("about"))
        return true;
    // A wider rule than the check() that the owner applies to the first address, since a sign-in
    // may pass through other hosts.
    return OLServerAddressPolicy::checkOnward(url, kComponent);
}

bool OLSignInWebPage::openInBrowser(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // Handing an address to the desktop can start other programs, so "file:" or "mailto:" stops
    // here. The log names the scheme alone and leaves out the address, which may carry sign-in
    // data.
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
    // A refused frame inside the page is just left unloaded; the signal makes the owner report the
    // whole load as failed.
    if (isMainFrame)
        emit mainFrameNavigationRefused(url);
    return false;
}

void OLSignInWebPage::newWindowRequested(QWebEngineNewWindowRequest &request)
{
    // The request is never opened in a page of ours: nothing opens inside the application.
    openInBrowser(request.requestedUrl());
}
