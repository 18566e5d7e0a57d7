#pragma once

class QObject;
class QWidget;

// What the dashboard needs of the window controllers it instantiates by storyboard
// name, whatever deliverable built them.
namespace OLWebScenes {
// The controller's window: the controller itself when it is a widget, a modal or
// sign-in window controller's window, or a QWidget* property "window"; else null.
QWidget *windowOf(const QObject *controller);
// The controller's content: a sign-in window's container, or the object property
// "contentViewController"; else null.
QObject *contentViewControllerOf(const QObject *controller);
// Shows the controller's window and brings it to the front; false without one.
bool showWindow(QObject *controller);
} // namespace OLWebScenes
