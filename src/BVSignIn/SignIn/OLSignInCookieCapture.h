#pragma once

#include <QList>
#include <QNetworkCookie>
#include <QUrl>

// Moves the cookies that the sign-in page's own store receives into the shared
// cookie store that the REST clients send from, and reads back the account server's.
namespace OLSignInCookieCapture {

// Only cookies of the current region's hosts are taken. A cookie without a domain is the
// host's own: it gets pageUrl's host (the account server's when pageUrl is empty).
void cookieAdded(const QNetworkCookie &cookie, const QUrl &pageUrl = QUrl());
// The shared store's cookies for the account server; empty without a valid address.
QList<QNetworkCookie> accountServerCookies();

} // namespace OLSignInCookieCapture
