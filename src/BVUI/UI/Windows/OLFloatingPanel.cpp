#include "BVUI/UI/Windows/OLFloatingPanel.h"

#include "BVUI/UI/Windows/OLX11Window.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QWindow>

OLFloatingPanel::OLFloatingPanel(const QRect &contentRect)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    // Non-activating: showing the panel or clicking its buttons leaves the presenter's
    // application in front; a click into a field asks for the keyboard (eventFilter).
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    if (contentRect.isValid())
        setGeometry(contentRect);
    setProperty(kAllSpacesProperty, true);
    // Presses reach the deepest widget, not this window: watched application-wide.
    qApp->installEventFilter(this);
}

OLFloatingPanel::~OLFloatingPanel() = default;

bool OLFloatingPanel::takesKeyboard(const QWidget *widget)
{
    if (!widget || !widget->isEnabled() || !(widget->focusPolicy() & Qt::ClickFocus))
        return false;
    return !qobject_cast<const QAbstractButton *>(widget) && !qobject_cast<const QComboBox *>(widget)
           && !qobject_cast<const QAbstractItemView *>(widget);
}

void OLFloatingPanel::setAcceptsKeyboard(bool accepts)
{
    QWindow *handle = windowHandle();
    if (!handle)
        return;
    handle->setFlag(Qt::WindowDoesNotAcceptFocus, !accepts);
    if (accepts && !isActiveWindow())
        activateWindow();
}

bool OLFloatingPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->window() == this && takesKeyboard(widget))
            setAcceptsKeyboard(true);
    }
    return QWidget::eventFilter(watched, event);
}

bool OLFloatingPanel::event(QEvent *event)
{
    // Once the presenter is back in another application, the next button click leaves
    // that application in front again.
    if (event->type() == QEvent::WindowDeactivate)
        setAcceptsKeyboard(false);
    // Out of task bars and pagers, where the window manager put it, and above a focused
    // full-screen show: each time before the window is mapped.
    if (event->type() == QEvent::Show) {
        OLX11Window::keepOutOfTaskbar(windowHandle());
        OLX11Window::keepPlaceKnown(windowHandle());
        OLX11Window::keepAboveFullScreen(windowHandle());
    }
    return QWidget::event(event);
}

void OLFloatingPanel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    }
    QWidget::mousePressEvent(event);
}

void OLFloatingPanel::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging) {
        move(event->globalPosition().toPoint() - m_dragOffset);
        emit windowDidMove();
    }
    QWidget::mouseMoveEvent(event);
}

void OLFloatingPanel::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}
