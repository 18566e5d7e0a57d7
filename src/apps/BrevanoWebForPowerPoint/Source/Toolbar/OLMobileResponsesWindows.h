#pragma once

#include <QString>

#include <functional>
#include <memory>

class OLWindowController;

// The toolbar's way into the mobile-response session window and the lost-connection
// question. Their code (the mobile-response windows) is a library of its own, loaded the
// first time one of them is needed, so that a run without a hosted session never maps
// it. When it cannot be loaded, the presenter is told so and nothing opens. Main thread.
namespace OLMobileResponsesWindows {

// What the late library registers as it loads.
struct Functions {
    std::function<std::unique_ptr<OLWindowController>()> instantiateSessionWindowController;
    // Shows the status or end-of-session pane of a window that instantiate made.
    std::function<void(OLWindowController &)> showStatus;
    std::function<void(OLWindowController &)> showEndSession;
    std::function<void()> handleDisconnect;

    explicit operator bool() const
    {
        return instantiateSessionWindowController && showStatus && showEndSession && handleDisconnect;
    }
};

void setFunctions(Functions functions);
// What is registered now (empty before the library loaded).
Functions registeredFunctions();

// The library beside this one; a test points it elsewhere to see a load fail.
QString libraryPath();
void setLibraryPath(const QString &path);

// Null after the presenter was told that the window could not be loaded.
std::unique_ptr<OLWindowController> instantiateSessionWindowController();
void showStatus(OLWindowController &window);
void showEndSession(OLWindowController &window);
void handleDisconnect();

} // namespace OLMobileResponsesWindows
