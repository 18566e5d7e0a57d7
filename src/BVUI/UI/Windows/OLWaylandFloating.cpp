#include "BVUI/UI/Windows/OLWaylandFloating.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

void OLWaylandFloating::install(QWidget *window)
{
    if (!window || !QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    // Owned by the window.
    new OLWaylandFloating(window);
}

void OLWaylandFloating::setFrame(QWidget *window, const QRect &frame)
{
    if (!window)
        return;
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        // The widget's own limits, not only its window's: Qt hands a widget's limits to its
        // window whenever they are set again (a layout does so each time its content
        // changes), and loose limits let a configure of the old size shrink the window.
        // Widest first, so that the new limits never cross.
        window->setMaximumSize(window->maximumSize().expandedTo(frame.size()));
        window->setMinimumSize(frame.size());
        window->setMaximumSize(frame.size());
        if (QWindow *handle = window->windowHandle()) {
            handle->setMaximumSize(handle->maximumSize().expandedTo(frame.size()));
            handle->setMinimumSize(frame.size());
            handle->setMaximumSize(frame.size());
        }
    }
    window->setGeometry(frame);
}

OLWaylandFloating::OLWaylandFloating(QWidget *window) : QObject(window), m_window(window)
{
    window->installEventFilter(this);
}

bool OLWaylandFloating::eventFilter(QObject *watched, QEvent *event)
{
    // Sent before the window is mapped: the fixed size goes with the mapping.
    if (watched == m_window && event->type() == QEvent::Show) {
        if (QWindow *handle = m_window->windowHandle()) {
            handle->removeEventFilter(this);
            handle->installEventFilter(this);
            handle->setMinimumSize(m_window->size());
            handle->setMaximumSize(m_window->size());
            m_asked = true;
        }
    }
    // The window draws its first frame while it handles its first exposure: the limits go
    // back with a later frame, after the compositor has seen the fixed size.
    if (m_asked && event->type() == QEvent::Expose && watched == m_window->windowHandle())
        QMetaObject::invokeMethod(this, &OLWaylandFloating::restoreLimits, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

void OLWaylandFloating::restoreLimits()
{
    QWindow *handle = m_window->windowHandle();
    if (!m_asked || !handle)
        return;
    m_asked = false;
    handle->setMinimumSize(m_window->minimumSize());
    handle->setMaximumSize(m_window->maximumSize());
}
