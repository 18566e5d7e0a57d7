#pragma once

#include "platform/OLNotificationCenter.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <atomic>
#include <memory>
#include <vector>

class OLProbedWebPage;
class QWebEngineLoadingInfo;
class QWebEngineNewWindowRequest;
class QWebEngineView;

// The dashboard's content page: the hosted marketing page of the current region,
// chosen by version and market segment, loaded once per run after the automatic
// sign-in at start; the page from the application's resources whenever the hosted
// one cannot be shown, also when a frame inside it fails or answers an error. Links
// that ask for a new window go to the browser.
class OLMarketingViewController : public QWidget {
    Q_OBJECT
public:
    // The limit for the hosted page's request (its pictures may take longer).
    static constexpr double kLoadTimeoutSeconds = 3.0;

    explicit OLMarketingViewController(QWidget *parent = nullptr);
    ~OLMarketingViewController() override;

    // The view with its page (the engine started when it was not yet).
    QWebEngineView *webView();
    // Starts the web engine with the view's page, once; the first load does it too. A page
    // asked for before (an outcome of the sign-in) begins loading at once.
    void startEngine();
    bool engineStarted() const { return m_page != nullptr; }

    void notificationCallback(const OLNotification &notification);
    void updateWebView();
    void handlePageLoadError();

    // The hosted page's address (empty when the segment is empty): content-network
    // base, "html/brevano-web/", "major-minor/" when the version has two parts, and
    // the segment's "index.html".
    static QString hostedPageAddress(const QString &cdnContentUrl, const QString &fullVersion, const QString &segment);
    // "higher-ed" for "HIGHER_EDUCATION" in any case, else lower case with "_" as "-";
    // "" without an account.
    static QString marketSegment(const std::optional<QString> &marketType);

    // What the view was last asked to show: the hosted address, or the fallback page.
    QUrl requestedUrl() const { return m_requestedUrl; }
    bool showingFallback() const { return m_showingFallback; }
    // A hosted page is on its way (not yet shown or replaced).
    bool loadingHostedPage() const { return m_loadingHosted; }
    // Answers a new-window request: a clicked web link opens in the browser, a mail
    // link in the mail program, and the page stays; true when it was answered that way.
    bool handleNewWindowRequest(const QUrl &url, bool userInitiated);

signals:
    // After each finished load of the web view (hosted or fallback).
    void pageShown(bool fallback);

private:
    void loadingChanged(const QWebEngineLoadingInfo &info);
    void hostedFrameFailed(const QString &what);
    void runPendingUpdate();

    QWebEngineView *m_webView = nullptr;
    OLProbedWebPage *m_page = nullptr;
    // Outcomes of the sign-in not yet loaded; counted on any thread.
    std::atomic<int> m_pendingUpdates{0};
    QTimer m_loadTimer;
    QUrl m_requestedUrl;
    bool m_showingFallback = false;
    bool m_loadingHosted = false;
    std::vector<OLObserverGuard> m_observers;
    std::shared_ptr<QPointer<OLMarketingViewController>> m_self;
};
