#pragma once

#include <QWebEnginePage>

class QWebEngineNewWindowRequest;

// The sign-in page's web page: it loads only addresses of the hosted services
// (refused ones are logged; a refused main-frame address is reported), and a link
// that asks for a new window opens in the desktop's browser when it is http(s).
class OLSignInWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit OLSignInWebPage(QWebEngineProfile *profile, QObject *parent = nullptr);

    // Whether the page may load url in a frame; empty "about:" frames are always allowed.
    static bool allowsNavigation(const QUrl &url);
    // Opens url in the desktop's browser when it is http(s); answers whether it did.
    static bool openInBrowser(const QUrl &url);

signals:
    void mainFrameNavigationRefused(const QUrl &url);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    // The page's console can carry what it knows of the sign-in: it is never printed.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &) override {}

private:
    void newWindowRequested(QWebEngineNewWindowRequest &request);
};
