#pragma once

#include "BVSignIn/SignIn/OLSignInInfo.h"

#include <QList>
#include <QNetworkCookie>
#include <QString>

#include <functional>
#include <optional>

// Object: OLSignInInfo; posted on the main thread.
inline const QString kNotificationUserSignedIn = QStringLiteral("OLNotificationUserSignedIn");
inline const QString kNotificationUserAutoSignedIn = QStringLiteral("OLNotificationUserAutoSignedIn");
// No object; posted on the caller's thread.
inline const QString kNotificationAutoSignInNotAttempted = QStringLiteral("OLNotificationAutoSignInNotAttempted");
// No object; posted on the gateway's completion thread.
inline const QString kNotificationAutoSignInFailed = QStringLiteral("OLNotificationAutoSignInFailed");
inline const QString kNotificationUserSignedOut = QStringLiteral("OLNotificationUserSignedOut");

// Finishes every sign-in of both applications and ends it again. Holds no state:
// a sign-in lives in the gateway client, the shared account and the cookie store;
// this class only moves the remembered cookies and the remember-me choice.
// Results arrive as notifications on the default centre.
class OLSignInController {
public:
    OLSignInController() = delete;

    // Automatic sign-in at start-up. Handed-over cookies win (a present list, even an
    // empty one, is taken as handed over); otherwise the remembered cookies while
    // rememberMe is on. Without cookies or without a saved region posts
    // "OLNotificationAutoSignInNotAttempted" synchronously on this thread.
    static void handleAutoSignIn(const std::optional<QList<QNetworkCookie>> &cookies = std::nullopt);

    // Ends the server session; both remembered cookie sets are cleared and
    // "OLNotificationUserSignedOut" posted whether or not the request succeeded.
    // Runs the application's step before sign-out first, on the caller's thread.
    static void signOut();
    // What an application must finish before any sign-out, whichever window asks for it
    // (the add-in application's task-pane edits still on their way to PowerPoint: the
    // presenter may leave once signed out). Empty: nothing.
    static void setBeforeSignOut(std::function<void()> step);

    // Runs after the gateway accepted cookies: loads the server preferences, then on
    // the main queue clears the hand-over cookies, may ask remember-me, remembers the
    // cookies, saves the preferences back and posts the signed-in notification.
    static void completeSignIn(bool shouldPromptRememberMe, bool autoSignIn, const QList<QNetworkCookie> &cookies);

private:
    // Main thread: the modal remember-me prompt and the settings it changes.
    static void promptRememberMe();
};
