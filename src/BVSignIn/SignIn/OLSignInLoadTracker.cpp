/*
 * Tells the first finished load, by a flag that is never reset, from later ones, which are judged
 * by their address.
 */
#include "BVSignIn/SignIn/OLSignInLoadTracker.h"

#include "BVWebService/WebServices/Regions/OLServerURLs.h"

QString OLSignInLoadTracker::signInAddress()
{
    const QString base = OLServerURLs::accountServerURL();
    // The path is joined without a slash, so the base has to end in one.
    return base.isEmpty() ? QString() : base + QStringLiteral("authenticate/device");
}

QString OLSignInLoadTracker::successAddress()
{
    const QString base = OLServerURLs::accountServerURL();
    return base.isEmpty() ? QString() : base + QStringLiteral("authenticate/success");
}

OLSignInLoadTracker::Event OLSignInLoadTracker::loadFinished(const QUrl &url)
{
    if (!m_initialPageLoaded) {
        // Even the success address itself only counts as the page being ready.
        m_initialPageLoaded = true;
        return Event::pageLoaded;
    }
    if (url.isEmpty())
        return Event::ignored;
    const QString success = successAddress();
    // The whole encoded address must match: an added query such as "?a=1" makes the load ignored.
    return !success.isEmpty() && url.toString(QUrl::FullyEncoded) == success ? Event::signInSucceeded : Event::ignored;
}
