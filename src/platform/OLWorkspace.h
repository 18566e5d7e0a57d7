#pragma once

#include <QUrl>

#include <functional>

// Hands URLs to the user's default programs (mail links to the mail program). The
// opener is replaceable so that tests can record what would have been opened.
class OLWorkspace {
public:
    using UrlOpener = std::function<bool(const QUrl &)>;

    // Opens on the main thread; from another thread the request is queued there and
    // the answer is true once it has been queued.
    static bool openUrl(const QUrl &url);
    // Replaces the opener (an empty function restores the default) and answers the earlier one.
    static UrlOpener setUrlOpener(UrlOpener opener);
};
