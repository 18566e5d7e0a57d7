#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkCookie>

#include <optional>

// The stored form of a list of sign-in cookies before encryption: UTF-8 JSON
//   {"archive": "OLCookieArchive", "version": 1, "root": [cookie, ...]}
// each cookie {"name": base64, "value": base64, "domain": text, "path": text,
// "expires": milliseconds since 1970 UTC (absent for a session cookie),
// "secure": bool, "httpOnly": bool, "sameSite": "" | "Lax" | "Strict" | "None"}.
// Both applications read what the other wrote, across updates: change nothing here
// without a new version that still reads version 1.
namespace OLCookieArchive {

QByteArray archivedData(const QList<QNetworkCookie> &cookies);
// Nothing when the bytes are not such an archive, or the root is not a list of cookies.
std::optional<QList<QNetworkCookie>> unarchive(const QByteArray &data);

} // namespace OLCookieArchive
