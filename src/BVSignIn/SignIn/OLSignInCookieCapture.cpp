#include "BVSignIn/SignIn/OLSignInCookieCapture.h"

#include "BVWebService/WebServices/Regions/OLServerAddressPolicy.h"
#include "BVWebService/WebServices/Regions/OLServerURLs.h"
#include "platform/OLCookieStore.h"

namespace OLSignInCookieCapture {

void cookieAdded(const QNetworkCookie &cookie, const QUrl &pageUrl)
{
    if (cookie.name().isEmpty())
        return;
    // Only the region's own hosts sign in: what an identity provider or anyone else on
    // the way sets stays in the page.
    if (!cookie.domain().isEmpty()) {
        if (OLServerAddressPolicy::isRegionCookieDomain(cookie.domain()))
            OLCookieStore::shared().setCookie(cookie);
        return;
    }
    const QUrl origin = pageUrl.isEmpty() ? QUrl(OLServerURLs::accountServerURL()) : pageUrl;
    if (origin.isValid() && OLServerAddressPolicy::isRegionCookieDomain(origin.host()))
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
