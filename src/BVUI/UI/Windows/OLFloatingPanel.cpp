#include "BVUI/UI/Windows/OLFloatingPanel.h"

#include "BVUI/UI/Windows/OLSwayFocus.h"
#include "BVUI/UI/Windows/OLWaylandFloating.h"
#include "BVUI/UI/Windows/OLX11Window.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QStyle>
#include <QToolTip>
#include <QWindow>

#include <algorithm>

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
    m_toolTipWakeUp.setSingleShot(true);
    connect(&m_toolTipWakeUp, &QTimer::timeout, this, &OLFloatingPanel::showRestingToolTip);
    // Long enough for the press that activated the panel to say whether it wants the keyboard.
    m_giveBack.setSingleShot(true);
    m_giveBack.setInterval(150);
    connect(&m_giveBack, &QTimer::timeout, this, &OLFloatingPanel::giveKeyboardBack);
    // Presses reach the deepest widget, not this window: watched application-wide.
    qApp->installEventFilter(this);
    // Never tiled or stretched by a tiling Wayland compositor.
    OLWaylandFloating::install(this);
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

void OLFloatingPanel::showRestingToolTip()
{
    if (!isVisible() || QToolTip::isVisible() || QGuiApplication::mouseButtons() != Qt::NoButton)
        return;
    const QPoint global = QCursor::pos();
    QWidget *widget = QApplication::widgetAt(global);
    if (!widget || widget->window() != this)
        return;
    QHelpEvent help(QEvent::ToolTip, widget->mapFromGlobal(global), global);
    QCoreApplication::sendEvent(widget, &help);
}

bool OLFloatingPanel::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::Enter && type != QEvent::MouseMove && type != QEvent::ToolTip)
        return QWidget::eventFilter(watched, event);
    auto *widget = watched->isWidgetType() ? static_cast<QWidget *>(watched) : nullptr;
    if (!widget || widget->window() != this)
        return QWidget::eventFilter(watched, event);
    if (type == QEvent::MouseButtonPress) {
        m_toolTipWakeUp.stop();
        if (takesKeyboard(widget)) {
            m_keyboardAsked = true;
            m_giveBack.stop();
            setAcceptsKeyboard(true);
        }
    } else if (type == QEvent::ToolTip) {
        m_toolTipWakeUp.stop();
    } else if (QGuiApplication::mouseButtons() == Qt::NoButton) {
        // Later than Qt's own wake-up, which wins whenever nothing has cancelled it.
        m_toolTipWakeUp.start(style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, widget) + 150);
    }
    return QWidget::eventFilter(watched, event);
}

bool OLFloatingPanel::event(QEvent *event)
{
    // Once the presenter is back in another application, the next button click leaves
    // that application in front again.
    if (event->type() == QEvent::WindowDeactivate) {
        setAcceptsKeyboard(false);
        m_keyboardAsked = false;
        m_giveBack.stop();
    }
    // Grown where sway keeps it, the panel could reach past the screen's edge.
    if (event->type() == QEvent::Resize && isVisible() && OLSwayFocus::shared()) {
        const auto *resize = static_cast<QResizeEvent *>(event);
        if (resize->oldSize().isValid() && resize->size() != resize->oldSize())
            OLSwayFocus::shared()->centreFloatingWindows();
    }
    // sway gives the keyboard to the panel whenever it maps it or it is clicked; unless a
    // field asked for it, it goes back to the presenter's application.
    if (event->type() == QEvent::WindowActivate && !m_keyboardAsked && OLSwayFocus::shared())
        m_giveBack.start();
    // Out of task bars and pagers, where the window manager put it, and above a focused
    // full-screen show: each time before the window is mapped.
    if (event->type() == QEvent::Show) {
        OLX11Window::keepOutOfTaskbar(windowHandle());
        OLX11Window::keepPlaceKnown(windowHandle());
        OLX11Window::keepAboveFullScreen(windowHandle());
    }
    return QWidget::event(event);
}

void OLFloatingPanel::giveKeyboardBack()
{
    if (m_keyboardAsked || !isActiveWindow())
        return;
    // A menu of the panel holds the keyboard until it closes; a button held down keeps it
    // until it is released (a button that loses the keyboard under a held press drops the
    // click). The buttons' own state, not the application's mouse buttons, which on Wayland
    // can still read pressed after the panel has been hidden and shown around a capture.
    const auto buttons = findChildren<QAbstractButton *>();
    const bool held = std::any_of(buttons.begin(), buttons.end(), [](const QAbstractButton *b) { return b->isDown(); });
    if (QApplication::activePopupWidget() || held) {
        m_giveBack.start();
        return;
    }
    if (OLSwayFocus *sway = OLSwayFocus::shared())
        sway->giveBack();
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
