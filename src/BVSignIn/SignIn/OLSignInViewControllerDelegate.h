#pragma once

#include <QList>
#include <QNetworkCookie>

// What the web pane of the sign-in window reports to its container.
class OLSignInViewControllerDelegate {
public:
    virtual ~OLSignInViewControllerDelegate() = default;
    virtual void signInPageLoaded() = 0;
    virtual void signInSuccessful(const QList<QNetworkCookie> &cookies) = 0;
    virtual void signInPageFailedToLoad() = 0;
};
