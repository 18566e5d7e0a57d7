/*
 * Carries a sign-in from accepted cookies to the notification the rest of the application waits
 * for, and undoes it on sign-out. Automatic sign-in has the gateway check given or remembered
 * cookies first; it and the manual path then meet in completeSignIn, which loads the server
 * settings, handles Remember Me, saves and posts. The outcomes are announced through the
 * notification center, not returned to the caller.
 */
#include "BVSignIn/SignIn/OLSignInController.h"

#include "BVAlert/Alerts/OLAlertWindowController.h"
#include "BVDataObjects/Logger/OLLogger.h"
#include "BVDataObjects/Utilities/OLModuleConstants.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVWebService/WebServices/OLGatewayAPIWebService.h"
#include "platform/OLLocalizedString.h"
#include "platform/OLNotificationCenter.h"
#include "platform/OLQueue.h"

#include <mutex>

namespace {

const QString kComponent = QStringLiteral("OLSignInController");

void logInfo(const QString &message)
{
    if (const auto &logger = OLLogger::sharedLogger())
        logger->logMessage(message, kComponent, OLLogLevel::info);
}

std::mutex &beforeSignOutMutex()
{
    static auto *mutex = new std::mutex;
    return *mutex;
}

// Access it only while holding beforeSignOutMutex. Like the mutex, it is never destroyed, so it
// stays usable during process exit.
std::function<void()> &beforeSignOutStep()
{
    static auto *step = new std::function<void()>;
    return *step;
}

} // namespace

// No value and an empty list differ. Without a value, the remembered cookies are used if Remember
// Me is on; an empty list blocks that fallback and ends as not attempted.
void OLSignInController::handleAutoSignIn(const std::optional<QList<QNetworkCookie>> &cookies)
{
    const auto settings = OLSettingsController::sharedInstance();
    const auto system = settings->systemSettings();

    std::optional<QList<QNetworkCookie>> chosen = cookies;
    if (!chosen && settings->softwareSettings()->rememberMe())
        chosen = system->rememberedUserData();

    // A selected region is needed as well, so remembered cookies alone don't start a check.
    if (!chosen || chosen->isEmpty() || !system->selectedRegion()) {
        logInfo(QStringLiteral("Automatic sign-in not attempted"));
        OLNotificationCenter::defaultCenter().post(kNotificationAutoSignInNotAttempted);
        return;
    }

    OLGatewayAPIWebService::sharedInstance()->checkAuthentication(
        *chosen, [](bool accepted, const QList<QNetworkCookie> &accountCookies) {
            if (accepted) {
                completeSignIn(false, true, accountCookies);
                return;
            }
            logInfo(QStringLiteral("Automatic sign-in refused"));
            OLNotificationCenter::defaultCenter().post(kNotificationAutoSignInFailed);
        });
}

void OLSignInController::setBeforeSignOut(std::function<void()> step)
{
    std::lock_guard lock(beforeSignOutMutex());
    beforeSignOutStep() = std::move(step);
}

void OLSignInController::signOut()
{
    // The step is copied and then run outside the lock, so it may call setBeforeSignOut itself. It
    // finishes before the gateway sign-out begins.
    std::function<void()> before;
    {
        std::lock_guard lock(beforeSignOutMutex());
        before = beforeSignOutStep();
    }
    if (before)
        before();
    OLGatewayAPIWebService::sharedInstance()->signOut([] {
        const auto system = OLSettingsController::sharedInstance()->systemSettings();
        // Both stored cookie sets are erased before the notification, so an observer that starts
        // an automatic sign-in finds nothing to reuse.
        system->setRememberedUserData(std::nullopt);
        system->setDashboardRememberedUserData(std::nullopt);
        OLNotificationCenter::defaultCenter().post(kNotificationUserSignedOut);
    });
}

void OLSignInController::completeSignIn(bool shouldPromptRememberMe, bool autoSignIn, const QList<QNetworkCookie> &cookies)
{
    // Read before the load: the server copy may change it, and the shells need both.
    const bool originalSupportsClickers = OLSettingsController::sharedInstance()->softwareSettings()->supportsClickers();

    // Everything is captured by value, because this function has returned by the time the load
    // completes.
    OLSettingsController::sharedInstance()->loadFromServer([=] {
        OLQueue::main()->async([=] {
            const auto settings = OLSettingsController::sharedInstance();
            const auto system = settings->systemSettings();
            // Hand-over cookies serve one sign-in only.
            system->setDashboardRememberedUserData(std::nullopt);

            // The prompt must come before the next check, since it sets the rememberMe value read
            // there. Automatic sign-in passes false and is never prompted.
            if (shouldPromptRememberMe && !settings->softwareSettings()->suppressRememberMe())
                promptRememberMe();

            if (settings->softwareSettings()->rememberMe())
                system->setRememberedUserData(cookies);

            // Saved after the prompt, so the answers just given are included.
            settings->saveToServer();

            OLSignInInfo info;
            info.originalSupportsClickersValue = originalSupportsClickers;
            info.signInCookies = cookies;
            // Posted last, when settings and stored cookies are already in their final state for
            // observers.
            OLNotificationCenter::defaultCenter().post(autoSignIn ? kNotificationUserAutoSignedIn : kNotificationUserSignedIn,
                                                       info);
        });
    });
}

void OLSignInController::promptRememberMe()
{
    OLAlertWindowController alert;
    alert.setAlertTitle(
        OLLocalizedString("Remember Me", "alert title"),
        OLLocalizedString("Allow %@ to remember my login credentials", "alert message").replace(QStringLiteral("%@"), kAppName),
        {OLLocalizedString("Yes", "button text"), OLLocalizedString("No", "button text")},
        OLLocalizedString("Do not show this message again", "suppress alert message"));
    alert.showModalAlert();

    // Fetched again: the prompt's modal loop may have let a replacement in.
    const auto settings = OLSettingsController::sharedInstance();
    const auto software = settings->softwareSettings();
    // Applied with either answer. Ticking the box and choosing "No" stores suppress = true and
    // remember = false, so later manual sign-ins neither ask nor keep cookies while those settings
    // stand.
    software->setSuppressRememberMe(alert.suppressed());
    // Index 0 is "Yes", the first title in the list above; any other result counts as "No".
    const bool remember = alert.clickedButton() == 0;
    software->setRememberMe(remember);
    // "No" means no stored sign-in, also none left from an earlier "Yes".
    if (!remember)
        settings->systemSettings()->setRememberedUserData(std::nullopt);
}
