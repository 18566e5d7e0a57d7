#pragma once

#include "BVUI/UI/Web/OLProbedWebPage.h"

class QWebEngineNewWindowRequest;

// The sign-in page's web page. Its first address is checked by its owner; from there it
// may pass through any https host (an identity provider's redirects) and http only on
// loopback (refused addresses are logged; a refused main-frame address is reported). A
// frame inside the page that fails to load is reported. A link that asks for a new
// window opens in the desktop's browser when it is http(s).
class OLSignInWebPage : public OLProbedWebPage {
    Q_OBJECT
public:
    explicit OLSignInWebPage(QWebEngineProfile *profile, QObject *parent = nullptr);

    // Whether the page may lead on to url in a frame; empty "about:" frames are always allowed.
    static bool allowsNavigation(const QUrl &url);
    // Opens url in the desktop's browser when it is http(s); answers whether it did.
    static bool openInBrowser(const QUrl &url);

signals:
    void mainFrameNavigationRefused(const QUrl &url);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;

private:
    void newWindowRequested(QWebEngineNewWindowRequest &request);
};
