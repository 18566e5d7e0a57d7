/*
 * Shows alerts by making a fresh window controller for each call, running it modally and returning
 * the index it recorded. A shared stack of controllers lets nested alerts coexist and tells
 * callers which one is innermost.
 */
#include "BVAlert/Alerts/OLAlertHandler.h"

#include "BVAlert/Alerts/OLAlertWindowController.h"
#include "platform/OLLocalizedString.h"

#include <vector>

namespace {
// The alerts the handler is showing, innermost last; main thread only.
std::vector<std::shared_ptr<OLAlertWindowController>> &shownControllers()
{
    // Allocated once and never deleted, so the list stays valid even during static destruction at
    // exit.
    static auto *controllers = new std::vector<std::shared_ptr<OLAlertWindowController>>();
    return *controllers;
}

int runAlert(const QString &title, const QString &message, const QStringList &buttons)
{
    // Each call answers from the controller it made, whatever nested alerts do.
    auto controller = std::make_shared<OLAlertWindowController>();
    shownControllers().push_back(controller);
    controller->setAlertTitle(title, message, buttons.mid(0, 3), std::nullopt);
    controller->showModalAlert();
    const int clicked = controller->clickedButton();
    // Removed by identity, not by popping the last entry, so the right controller goes whatever
    // order the alerts end in.
    std::erase(shownControllers(), controller);
    return clicked;
}
} // namespace

void OLAlertHandler::showAlert(const QString &withTitle, const QString &message)
{
    runAlert(withTitle, message, {OLLocalizedString("Ok", "button text")});
}

int OLAlertHandler::showAlert(const QString &withTitle, const QString &message, const QStringList &buttons)
{
    return runAlert(withTitle, message, buttons);
}

std::shared_ptr<OLAlertWindowController> OLAlertHandler::currentController()
{
    const auto &controllers = shownControllers();
    return controllers.empty() ? nullptr : controllers.back();
}
