/*
 * Decides whether two URLs name the same place, by one of two rules chosen from the first URL.
 * File URLs are compared as whole encoded texts, others by scheme, host and decoded path.
 */
#include "BVDataObjects/Extensions/OLUrl.h"

#include <QString>

namespace {

QString withoutTrailingSlash(QString text)
{
    if (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

// The decoded path, without a trailing "/" unless it is the root.
QString comparablePath(const QUrl &url)
{
    // Full decoding makes "/%41" equal "/A"; case in the path still counts.
    QString path = url.path(QUrl::FullyDecoded);
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

} // namespace

namespace OLUrl {

bool isEqualTo(const QUrl &url, const QUrl &other)
{
    if (url.isLocalFile())
        return withoutTrailingSlash(url.toString(QUrl::FullyEncoded)) == withoutTrailingSlash(other.toString(QUrl::FullyEncoded));
    // A file URL as other normally has no host, so it is rejected here.
    if (url.scheme().isEmpty() || url.host().isEmpty() || other.scheme().isEmpty() || other.host().isEmpty())
        return false;
    if (url.scheme().compare(other.scheme(), Qt::CaseInsensitive) != 0
        || url.host().compare(other.host(), Qt::CaseInsensitive) != 0)
        return false;
    return comparablePath(url) == comparablePath(other);
}

} // namespace OLUrl
