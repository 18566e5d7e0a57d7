#pragma once

#include <QString>
#include <QUrl>

// Decides what a finished load of the sign-in page means, apart from any view: the
// first finished load is the page being ready; a later one signs in only when its
// address is exactly the account server's success address. Addresses follow the
// current region at each call.
class OLSignInLoadTracker {
public:
    enum class Event { pageLoaded, signInSucceeded, ignored };

    // The account server's sign-in page and success address; "" without a region.
    static QString signInAddress();
    static QString successAddress();

    Event loadFinished(const QUrl &url);
    bool initialPageLoaded() const { return m_initialPageLoaded; }

private:
    bool m_initialPageLoaded = false;
};
