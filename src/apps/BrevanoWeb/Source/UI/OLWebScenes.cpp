/*
 * Finds a controller's window or content without a common base class: the lookups try the known
 * controller types by qobject_cast and then fall back on a Qt property. showWindow() lets the
 * controller types it knows show themselves and handles the others through windowOf(). A new
 * controller type needs no case here if it declares the properties "window" and
 * "contentViewController".
 */
#include "UI/OLWebScenes.h"

#include "BVSignIn/SignIn/OLSignInContainerViewController.h"
#include "BVSignIn/SignIn/OLSignInWindowController.h"
#include "BVUI/UI/Windows/OLModalWindowController.h"
#include "BVUI/UI/Windows/OLWindowController.h"
#include "Zephyl/OLZephylFloatingWindow.h"
#include "Zephyl/OLZephylViewController.h"
#include "Zephyl/OLZephylWindowController.h"

#include <QVariant>
#include <QWidget>

QWidget *OLWebScenes::windowOf(const QObject *controller)
{
    if (!controller)
        return nullptr;
    // A widget counts as its own window. The const_cast is needed because the lookup takes a const
    // controller, while showWindow() has to change the result.
    if (auto *widget = qobject_cast<const QWidget *>(controller))
        return const_cast<QWidget *>(widget);
    if (auto *modal = qobject_cast<const OLModalWindowController *>(controller))
        return modal->window();
    if (auto *signIn = qobject_cast<const OLSignInWindowController *>(controller))
        return signIn->window();
    if (auto *plain = qobject_cast<const OLWindowController *>(controller))
        return plain->window();
    if (auto *zephyl = qobject_cast<const OLZephylWindowController *>(controller))
        return zephyl->window();
    // OLMainWindowController can be resolved this way, as it declares "window" as a QWidget*
    // property. An unknown property name gives an invalid QVariant, which becomes null.
    const QVariant window = controller->property("window");
    return window.isValid() ? window.value<QWidget *>() : nullptr;
}

QObject *OLWebScenes::contentViewControllerOf(const QObject *controller)
{
    if (!controller)
        return nullptr;
    if (auto *signIn = qobject_cast<const OLSignInWindowController *>(controller))
        return signIn->contentViewController();
    if (auto *plain = qobject_cast<const OLWindowController *>(controller))
        return plain->contentViewController();
    if (auto *zephyl = qobject_cast<const OLZephylWindowController *>(controller))
        return zephyl->contentViewController();
    // The property has to be readable as a QObject*, the type OLMainWindowController declares for
    // it.
    const QVariant content = controller->property("contentViewController");
    return content.isValid() ? content.value<QObject *>() : nullptr;
}

bool OLWebScenes::showWindow(QObject *controller)
{
    if (auto *signIn = qobject_cast<OLSignInWindowController *>(controller)) {
        signIn->showWindow();
        return true;
    }
    if (auto *plain = qobject_cast<OLWindowController *>(controller)) {
        plain->showWindow();
        return true;
    }
    if (auto *zephyl = qobject_cast<OLZephylWindowController *>(controller)) {
        zephyl->showWindow();
        return true;
    }
    // A null controller fails the casts above and gets null from windowOf(), so the answer is
    // false.
    QWidget *window = windowOf(controller);
    if (!window)
        return false;
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}
