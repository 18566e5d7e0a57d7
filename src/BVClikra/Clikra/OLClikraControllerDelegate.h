#pragma once

#include <QString>

// The application's side of the clicker link's errors. Implementations move any
// user-interface work to the main queue themselves.
class OLClikraControllerDelegate {
public:
    virtual ~OLClikraControllerDelegate() = default;
    // The helper ended while the link was running (background queue).
    virtual void clikraExited() = 0;
    // The helper could not join, or lost, the hosted session (listener's queue).
    virtual void mobileResponsesConnectionError() = 0;
    // A text for the user (the thread that called startClikra()).
    virtual void displayError(const QString &message) = 0;
};
