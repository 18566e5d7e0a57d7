#pragma once

#include <QUrl>

// URL helpers.
namespace OLUrl {

// File URLs: the absolute texts without one trailing "/" compared exactly.
// Otherwise both need a scheme and a host, equal ignoring case, and equal decoded
// paths without a trailing "/"; port, user, query and fragment are ignored.
bool isEqualTo(const QUrl &url, const QUrl &other);

} // namespace OLUrl
