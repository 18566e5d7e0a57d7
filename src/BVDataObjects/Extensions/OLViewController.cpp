/*
 * Keeps a list of child widgets for any controller widget and swaps the one on display. The list
 * is a named QObject among the controller's own children, so it needs no member in the controller
 * and is destroyed with it. displayViewController removes the first listed child, then registers,
 * reparents, lays out and shows the new one.
 */
#include "BVDataObjects/Extensions/OLViewController.h"

#include "BVDataObjects/Extensions/OLView.h"

#include <QLayout>

namespace {

// The list of children lives in a small object owned by the controller.
class ChildList : public QObject {
public:
    using QObject::QObject;
    // The list does not own the widgets: a QPointer turns null when its widget is destroyed, and
    // prune later drops that entry.
    QList<QPointer<QWidget>> children;
};

const char *const kChildListName = "OLChildViewControllers";

ChildList *childList(const QWidget *controller, bool create)
{
    if (!controller)
        return nullptr;
    for (QObject *object : controller->children())
        if (object->objectName() == QLatin1String(kChildListName))
            if (auto *list = dynamic_cast<ChildList *>(object))
                return list;
    if (!create)
        return nullptr;
    auto *list = new ChildList(const_cast<QWidget *>(controller)); // owned by the controller
    list->setObjectName(QLatin1String(kChildListName));
    return list;
}

void prune(ChildList *list)
{
    list->children.removeIf([](const QPointer<QWidget> &p) { return p.isNull(); });
}

} // namespace

QList<QWidget *> OLViewController::childViewControllers(const QWidget *controller)
{
    QList<QWidget *> result;
    if (auto *list = childList(controller, false)) {
        prune(list);
        for (const auto &child : list->children)
            result.append(child.data());
    }
    return result;
}

void OLViewController::addChildViewController(QWidget *controller, QWidget *child)
{
    if (!controller || !child || child == controller)
        return;
    auto *list = childList(controller, true);
    prune(list);
    if (!list->children.contains(child))
        list->children.append(child);
}

void OLViewController::removeChildViewController(QWidget *controller, QWidget *child)
{
    auto *list = childList(controller, false);
    if (!list || !child)
        return;
    list->children.removeAll(child);
    if (QWidget *container = child->parentWidget())
        if (QLayout *layout = container->layout())
            layout->removeWidget(child);
    child->hide();
    // Taken out of its container, the child now belongs to the controller and is deleted with it
    // unless it is moved again.
    child->setParent(controller);
}

void OLViewController::displayViewController(QWidget *controller, QWidget *viewController, QWidget *inView)
{
    if (!controller || !viewController || !inView)
        return;
    const QList<QWidget *> existing = childViewControllers(controller);
    if (!existing.isEmpty())
        removeChildViewController(controller, existing.first());
    addChildViewController(controller, viewController);
    // Reparenting comes before fillView, which expects a child of the container. setParent also
    // hides the widget, hence the show() at the end.
    viewController->setParent(inView);
    OLView::fillView(viewController, inView);
    viewController->show();
}
