/*
 * Passes the toolbar's calls on to functions that a separately loaded library supplies. Each entry
 * point fetches the whole set through functions(), which has the loader provide it from
 * libraryPath() and alerts the presenter when the set comes back incomplete. The caller then
 * returns null or does nothing. The loaded library fills the set from its side by calling
 * setFunctions().
 */
#include "Toolbar/OLMobileResponsesWindows.h"

#include "BVAlert/Alerts/OLAlertHandler.h"
#include "BVDataObjects/Utilities/OLLateLibrary.h"
#include "BVDataObjects/Utilities/OLModuleConstants.h"
#include "BVUI/UI/Windows/OLWindowController.h"
#include "platform/OLLocalizedString.h"

namespace OLMobileResponsesWindows {
namespace {

OLLateLibrary<Functions> &windowsLibrary()
{
    // Built on first use, so it is ready whenever setFunctions() is called, even from another
    // library's static initialiser.
    static auto *library = new OLLateLibrary<Functions>(
        {QStringLiteral("OLMobileResponsesWindows"), QStringLiteral("The mobile-response windows could not be loaded: "),
         QStringLiteral("The mobile-response windows' library registered nothing")});
    return *library;
}

QString &overriddenPath()
{
    static auto *path = new QString; // main thread only
    return *path;
}

// Empty after the presenter was told (the loader logged why).
Functions functions()
{
    Functions loaded = windowsLibrary().factory(libraryPath());
    if (!loaded)
        OLAlertHandler::showAlert(kAppName, OLLocalizedString("The session window could not be opened: a part of this application is "
                                                    "missing or damaged. Please reinstall the application.",
                                                    "mobile-response windows failed to load"));
    return loaded;
}

} // namespace

void setFunctions(Functions made) { windowsLibrary().setFactory(std::move(made)); }

Functions registeredFunctions() { return windowsLibrary().registeredFactory(); }

QString libraryPath()
{
    if (!overriddenPath().isEmpty())
        return overriddenPath();
    // The address of a function in this library tells the loader which binary's folder to look in.
    return OLLateLibrary<Functions>::besideLibraryOf(reinterpret_cast<const void *>(&OLMobileResponsesWindows::libraryPath),
                                                     QStringLiteral("libBrevanoWebForPowerPointMobileResponses.so"));
}

void setLibraryPath(const QString &path) { overriddenPath() = path; }

std::unique_ptr<OLWindowController> instantiateSessionWindowController()
{
    const Functions loaded = functions();
    // Functions tests true only with all four entries present, so one missing entry counts as a
    // failed load and no empty std::function is called.
    return loaded ? loaded.instantiateSessionWindowController() : nullptr;
}

void showStatus(OLWindowController &window)
{
    if (const Functions loaded = functions())
        loaded.showStatus(window);
}

void showEndSession(OLWindowController &window)
{
    if (const Functions loaded = functions())
        loaded.showEndSession(window);
}

void handleDisconnect()
{
    if (const Functions loaded = functions())
        loaded.handleDisconnect();
}

} // namespace OLMobileResponsesWindows
