/*
 * Turns mouse presses and assistive-technology presses into one delegate call, and paints a flat
 * hover colour. Both input routes end in reportClick, which passes on the view's index. Pointer
 * enter and leave only store a colour and ask for a repaint; paintEvent does the filling. The
 * accessible wrapper keeps no copy of the role, enabled state or focusability but asks the view
 * for them when queried.
 */
#include "BVUI/UI/Views/OLClickableView.h"

#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>

#include <mutex>

namespace {

// What assistive technology sees of the view: a button whose press action reports the
// click to the delegate, like a mouse-down.
class OLClickableViewAccessible : public QAccessibleWidget {
public:
    explicit OLClickableViewAccessible(OLClickableView *view) : QAccessibleWidget(view, QAccessible::Button) {}

    OLClickableView *view() const { return static_cast<OLClickableView *>(widget()); }

    QAccessible::Role role() const override { return view()->accessibilityRole(); }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.disabled = !view()->isAccessibilityEnabled();
        s.focusable = view()->canBecomeKeyView();
        return s;
    }
    QStringList actionNames() const override { return {QAccessibleActionInterface::pressAction()}; }
    void doAction(const QString &actionName) override
    {
        if (actionName == QAccessibleActionInterface::pressAction())
            view()->accessibilityPerformPress();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

QAccessibleInterface *clickableViewFactory(const QString &className, QObject *object)
{
    // Qt tries the names of an object's base classes too, so a subclass of the view is matched
    // here and the cast still holds.
    if (className == QLatin1String("OLClickableView") && object && object->isWidgetType())
        return new OLClickableViewAccessible(static_cast<OLClickableView *>(object));
    // Null lets Qt go on to other factories.
    return nullptr;
}

} // namespace

OLClickableView::OLClickableView(QWidget *parent) : QWidget(parent)
{
    // Factories are registered for the whole process, so only the first view built installs this
    // one.
    static std::once_flag factoryInstalled;
    std::call_once(factoryInstalled, [] { QAccessible::installFactory(&clickableViewFactory); });
    setFocusPolicy(Qt::StrongFocus);
    updateTrackingAreas();
}

void OLClickableView::reportClick()
{
    // The view does not own its delegate: locking keeps it alive during the call, and a click with
    // no living delegate is dropped.
    if (const auto delegate = m_delegate.lock())
        delegate->viewClicked(m_viewIndex);
}

bool OLClickableView::accessibilityPerformPress()
{
    reportClick();
    return true;
}

void OLClickableView::mouseEntered()
{
    if (m_highlightColor) {
        m_layerBackgroundColor = *m_highlightColor;
        update();
    }
}

void OLClickableView::mouseExited()
{
    if (m_highlightColor) {
        // Transparent, not unset: after the first highlight paintEvent goes on filling, which then
        // leaves no mark.
        m_layerBackgroundColor = QColor(Qt::transparent);
        update();
    }
}

void OLClickableView::updateTrackingAreas()
{
    // Enter and leave events cover the whole widget; tracking stays on without a
    // pressed button, whatever window is active.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover, true);
}

void OLClickableView::mousePressEvent(QMouseEvent *event)
{
    // Reported at mouse-down and not passed on to the parent.
    event->accept();
    // The button is not examined, so a right press reports as well.
    reportClick();
}

void OLClickableView::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    mouseEntered();
}

void OLClickableView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    mouseExited();
}

void OLClickableView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateTrackingAreas();
}

void OLClickableView::paintEvent(QPaintEvent *)
{
    if (!m_layerBackgroundColor)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), *m_layerBackgroundColor);
}
