/*
 * Keeps cookies in one mutex-guarded list and picks those that apply to a URL. Incoming cookies
 * get a missing domain and path from the URL, then replace, remove or join an entry with the same
 * name, domain and path. Lookups filter by expiry, domain, path and scheme, and the request header
 * is built from that result. Expiry follows OLClock, so moving its offset ages cookies too.
 */
#include "platform/OLCookieStore.h"

#include "platform/OLClock.h"

namespace {
bool domainMatches(const QNetworkCookie &cookie, const QString &host)
{
    QString domain = cookie.domain();
    if (domain.isEmpty())
        return false;
    // Without a leading dot only the exact host matches. With one, ".example.com" takes
    // example.com and a.example.com but not badexample.com, as the dot is part of the compared
    // suffix.
    if (!domain.startsWith(QLatin1Char('.')))
        return host.compare(domain, Qt::CaseInsensitive) == 0;
    QString bare = domain.mid(1);
    return host.compare(bare, Qt::CaseInsensitive) == 0 || host.endsWith(domain, Qt::CaseInsensitive);
}

bool pathMatches(const QNetworkCookie &cookie, const QString &path)
{
    QString cp = cookie.path().isEmpty() ? QStringLiteral("/") : cookie.path();
    QString p = path.isEmpty() ? QStringLiteral("/") : path;
    if (p == cp)
        return true;
    if (!p.startsWith(cp))
        return false;
    // Here p is longer than cp, so the index is in range. The slash test lets "/docs" match
    // "/docs/a" but not "/docsearch".
    return cp.endsWith(QLatin1Char('/')) || p.at(cp.size()) == QLatin1Char('/');
}

bool expired(const QNetworkCookie &cookie) { return !cookie.isSessionCookie() && cookie.expirationDate() <= OLClock::now(); }

bool sameCookie(const QNetworkCookie &a, const QNetworkCookie &b)
{
    return a.name() == b.name() && a.domain().compare(b.domain(), Qt::CaseInsensitive) == 0 && a.path() == b.path();
}
} // namespace

OLCookieStore &OLCookieStore::shared()
{
    static auto *store = new OLCookieStore;
    return *store;
}

QList<QNetworkCookie> OLCookieStore::cookies(const QUrl &url) const
{
    const QString host = url.host();
    const QString path = url.path();
    const bool secure = url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("wss");
    std::lock_guard lock(m_mutex);
    QList<QNetworkCookie> result;
    for (const auto &c : m_cookies) {
        if (expired(c) || !domainMatches(c, host) || !pathMatches(c, path))
            continue;
        // Secure cookies need https or wss, except towards these two local hosts.
        if (c.isSecure() && !secure && host != QLatin1String("127.0.0.1") && host != QLatin1String("localhost"))
            continue;
        result << c;
    }
    return result;
}

QList<QNetworkCookie> OLCookieStore::allCookies() const
{
    std::lock_guard lock(m_mutex);
    return m_cookies;
}

// Needs m_mutex held. An already expired cookie acts as a deletion of its stored twin, and is
// otherwise dropped.
void OLCookieStore::insertLocked(const QNetworkCookie &cookie)
{
    for (qsizetype i = 0; i < m_cookies.size(); ++i) {
        if (sameCookie(m_cookies[i], cookie)) {
            if (expired(cookie))
                m_cookies.removeAt(i);
            else
                m_cookies[i] = cookie;
            return;
        }
    }
    if (!expired(cookie))
        m_cookies << cookie;
}

void OLCookieStore::setCookies(const QList<QNetworkCookie> &cookies, const QUrl &url)
{
    std::lock_guard lock(m_mutex);
    for (QNetworkCookie c : cookies) {
        // The host is stored without a leading dot, which is what makes domainMatches() treat the
        // cookie as host-only.
        if (c.domain().isEmpty())
            c.setDomain(url.host());
        if (c.path().isEmpty()) {
            QString p = url.path();
            const qsizetype slash = p.lastIndexOf(QLatin1Char('/'));
            // The default path is the URL's folder: "/a/b/c" gives "/a/b", while "/a" and an empty
            // path give "/".
            c.setPath(slash > 0 ? p.left(slash) : QStringLiteral("/"));
        }
        insertLocked(c);
    }
}

void OLCookieStore::setCookie(const QNetworkCookie &cookie)
{
    std::lock_guard lock(m_mutex);
    insertLocked(cookie);
}

void OLCookieStore::deleteCookie(const QNetworkCookie &cookie)
{
    std::lock_guard lock(m_mutex);
    m_cookies.removeIf([&](const QNetworkCookie &c) { return sameCookie(c, cookie); });
}

void OLCookieStore::deleteAllCookies()
{
    std::lock_guard lock(m_mutex);
    m_cookies.clear();
}

QByteArray OLCookieStore::cookieHeader(const QUrl &url) const
{
    QByteArray header;
    // cookies() takes the mutex itself, so it must not be held here: std::mutex is not recursive.
    for (const auto &c : cookies(url)) {
        if (!header.isEmpty())
            header += "; ";
        header += c.toRawForm(QNetworkCookie::NameAndValueOnly);
    }
    return header;
}
