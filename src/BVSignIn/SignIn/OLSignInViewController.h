#pragma once

#include "BVSignIn/SignIn/OLSignInLoadTracker.h"
#include "BVSignIn/SignIn/OLSignInPane.h"
#include "BVSignIn/SignIn/OLSignInViewControllerDelegate.h"
#include "BVSignIn/SignIn/OLSignInWebPage.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

#include <QWebEngineProfile>
#include <QWebEngineView>

class QWebEngineLoadingInfo;

// The sign-in window's web pane: the account server's own sign-in page in a web
// view. Setting the delegate loads the page; the delegate hears when the page is
// ready, when a later load reaches the success address (with the account server's
// cookies from the shared store) and when any load fails.
//
// The page runs in a private, in-memory profile: nothing it stores outlives the pane,
// so a sign-in is remembered only through the remember-me choice. Each cookie the page
// receives is copied into the shared cookie store at once.
//
// It is built into the library BVSignInWeb, which the sign-in window loads when it first
// asks for a pane (OLSignInPane::create).
class OLSignInViewController : public OLSignInPane {
    Q_OBJECT
public:
    // The request's time-out, in seconds (scaled by the clock in tests).
    static constexpr double kRequestTimeoutSeconds = 60;

    explicit OLSignInViewController(QWidget *parent = nullptr);
    ~OLSignInViewController() override;

    QWebEngineView *webView() const { return m_webView; }
    OLSignInWebPage *webPage() const { return m_page; }
    std::weak_ptr<OLSignInViewControllerDelegate> delegate() const { return m_delegate; }
    // Loads the sign-in page (again) when the delegate is set.
    void setDelegate(const std::weak_ptr<OLSignInViewControllerDelegate> &delegate) override;
    bool initialPageLoaded() const override { return m_tracker.initialPageLoaded(); }

    // The frame-load callbacks, also called by tests without a network.
    void loadFinished(const QUrl &url);
    void loadFailed(const QString &errorDescription, bool provisional);

private:
    void loadSignInPage();
    void loadingChanged(const QWebEngineLoadingInfo &info);
    void timedOut();

    QPointer<QWebEngineProfile> m_profile;
    QPointer<OLSignInWebPage> m_page;
    QPointer<QWebEngineView> m_webView;
    std::weak_ptr<OLSignInViewControllerDelegate> m_delegate;
    OLSignInLoadTracker m_tracker;
    QTimer m_timeout;
};
