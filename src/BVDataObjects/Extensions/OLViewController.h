#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

// Child view controllers for widgets: a controller is a widget, and its view is the
// widget itself. A controller keeps its children in the order they were added.
namespace OLViewController {

QList<QWidget *> childViewControllers(const QWidget *controller);
void addChildViewController(QWidget *controller, QWidget *child);
// Takes child out of the controller's children; its view is hidden and given back to
// the controller (which keeps owning it), out of any container.
void removeChildViewController(QWidget *controller, QWidget *child);

// Nothing when viewController is null. Otherwise the first existing child (only the
// first) has its view removed and is removed from controller; then viewController
// becomes a child, its view goes into inView and is pinned to its edges.
void displayViewController(QWidget *controller, QWidget *viewController, QWidget *inView);

} // namespace OLViewController
