#pragma once

#include <QList>
#include <QNetworkCookie>

// The object of the signed-in notifications. The shells compare
// originalSupportsClickersValue with the setting after the server load to start or
// stop the clicker link.
struct OLSignInInfo {
    // supportsClickers as it stood before the server's copy of the preferences arrived.
    bool originalSupportsClickersValue = false;
    // The account server's cookies of this sign-in.
    QList<QNetworkCookie> signInCookies;
};
