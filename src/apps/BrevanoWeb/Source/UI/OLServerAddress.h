#pragma once

#include <QUrl>

namespace OLServerAddress {
// Only http and https addresses go to the desktop's browser from a web page.
bool isWebAddress(const QUrl &url);
} // namespace OLServerAddress
