#pragma once

#include <QList>
#include <QNetworkCookie>
#include <QUrl>

#include <mutex>

// The process-wide cookie store shared by every HTTP request and WebSocket.
class OLCookieStore {
public:
    static OLCookieStore &shared();

    QList<QNetworkCookie> cookies(const QUrl &url) const;
    QList<QNetworkCookie> allCookies() const;
    // Stores cookies received from url (host-only when no domain is set).
    void setCookies(const QList<QNetworkCookie> &cookies, const QUrl &url);
    void setCookie(const QNetworkCookie &cookie);
    void deleteCookie(const QNetworkCookie &cookie);
    void deleteAllCookies();

    // The "Cookie" request header value for url, or empty.
    QByteArray cookieHeader(const QUrl &url) const;

private:
    OLCookieStore() = default;
    void insertLocked(const QNetworkCookie &cookie);
    mutable std::mutex m_mutex;
    QList<QNetworkCookie> m_cookies;
};
