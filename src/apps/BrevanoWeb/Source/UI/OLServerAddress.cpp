/*
 * Accepts a valid URL with a host and an http or https scheme; mailto and file links fail.
 */
#include "UI/OLServerAddress.h"

bool OLServerAddress::isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}
