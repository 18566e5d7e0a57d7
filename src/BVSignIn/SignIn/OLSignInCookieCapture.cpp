#include "BVSignIn/SignIn/OLSignInCookieCapture.h"

#include "BVWebService/WebServices/Regions/OLServerURLs.h"
#include "platform/OLCookieStore.h"

namespace OLSignInCookieCapture {

void cookieAdded(const QNetworkCookie &cookie, const QUrl &pageUrl)
{
    if (cookie.name().isEmpty())
        return;
    if (!cookie.domain().isEmpty()) {
        OLCookieStore::shared().setCookie(cookie);
        return;
    }
    const QUrl origin = pageUrl.isEmpty() ? QUrl(OLServerURLs::accountServerURL()) : pageUrl;
    if (origin.isValid() && !origin.host().isEmpty())
        OLCookieStore::shared().setCookies({cookie}, origin);
}

QList<QNetworkCookie> accountServerCookies()
{
    const QUrl url(OLServerURLs::accountServerURL());
    if (!url.isValid() || url.host().isEmpty())
        return {};
    return OLCookieStore::shared().cookies(url);
}

} // namespace OLSignInCookieCapture
