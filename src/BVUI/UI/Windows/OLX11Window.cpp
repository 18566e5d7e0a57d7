#include "BVUI/UI/Windows/OLX11Window.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QList>
#include <QPointer>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace OLX11Window {

namespace {

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name, int length)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, quint16(length), name), nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

xcb_connection_t *connectionOf(QWindow *window)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return window && x11 ? x11->connection() : nullptr;
}

std::vector<quint32> property32(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    std::vector<quint32> values;
    if (xcb_get_property_reply_t *reply =
            xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, property, type, 0, 1024), nullptr)) {
        if (reply->format == 32 && reply->type == type) {
            const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply));
            values.assign(data, data + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
    }
    return values;
}

// Follows which window has the focus (the root's _NET_ACTIVE_WINDOW) and whether it is
// full screen, for the windows kept above such a window.
class FullScreenFollower : public QAbstractNativeEventFilter {
public:
    static FullScreenFollower &shared()
    {
        static FullScreenFollower *follower = new FullScreenFollower; // lives as long as the application's event loop
        return *follower;
    }

    void follow(QWindow *window)
    {
        xcb_connection_t *connection = connectionOf(window);
        if (!connection)
            return;
        if (!m_connection) {
            m_connection = connection;
            m_activeWindow = internAtom(connection, "_NET_ACTIVE_WINDOW", 18);
            m_state = internAtom(connection, "_NET_WM_STATE", 13);
            m_fullScreen = internAtom(connection, "_NET_WM_STATE_FULLSCREEN", 24);
            const xcb_setup_t *setup = xcb_get_setup(connection);
            m_root = xcb_setup_roots_iterator(setup).data->root;
            // Property changes of the root, added to whatever Qt asked of it.
            if (xcb_get_window_attributes_reply_t *attributes =
                    xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, m_root), nullptr)) {
                const quint32 mask = attributes->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE;
                xcb_change_window_attributes(connection, m_root, XCB_CW_EVENT_MASK, &mask);
                std::free(attributes);
            }
            qGuiApp->installNativeEventFilter(this);
        }
        m_windows.removeAll(nullptr);
        if (!m_windows.contains(window))
            m_windows.append(window);
        // Qt wrote its own transient on this map: back to what the focus asks.
        update(true);
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event);
            if (notify->window == m_root && notify->atom == m_activeWindow)
                update(false);
        }
        return false;
    }

private:
    bool isOurs(xcb_window_t id) const
    {
        const QList<QWindow *> windows = QGuiApplication::allWindows();
        return std::any_of(windows.begin(), windows.end(),
                           [id](QWindow *w) { return w->handle() && xcb_window_t(w->winId()) == id; });
    }

    void update(bool rewrite)
    {
        const std::vector<quint32> active = property32(m_connection, m_root, m_activeWindow, XCB_ATOM_WINDOW);
        const xcb_window_t focused = active.empty() ? xcb_window_t(XCB_WINDOW_NONE) : active.front();
        // Our own window (a field of the bar) or none: the window kept above stays so.
        xcb_window_t parent = m_parent;
        if (focused != XCB_WINDOW_NONE && !isOurs(focused)) {
            const std::vector<quint32> state = property32(m_connection, focused, m_state, XCB_ATOM_ATOM);
            parent = std::find(state.begin(), state.end(), m_fullScreen) != state.end() ? focused : xcb_window_t(XCB_WINDOW_NONE);
        }
        if (parent == m_parent && !rewrite)
            return;
        m_parent = parent;
        m_windows.removeAll(nullptr);
        for (QWindow *window : std::as_const(m_windows)) {
            if (!window->handle() || !window->isVisible())
                continue;
            const auto id = xcb_window_t(window->winId());
            if (parent != XCB_WINDOW_NONE) {
                xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1,
                                    &parent);
            } else {
                // Qt's group transient: the application's client leader.
                const xcb_atom_t leader = internAtom(m_connection, "WM_CLIENT_LEADER", 16);
                const std::vector<quint32> group = property32(m_connection, id, leader, XCB_ATOM_WINDOW);
                if (group.empty())
                    xcb_delete_property(m_connection, id, XCB_ATOM_WM_TRANSIENT_FOR);
                else
                    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32,
                                        1, group.data());
            }
        }
        xcb_flush(m_connection);
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_atom_t m_activeWindow = XCB_ATOM_NONE;
    xcb_atom_t m_state = XCB_ATOM_NONE;
    xcb_atom_t m_fullScreen = XCB_ATOM_NONE;
    // The focused full-screen window ours are transients of, if any.
    xcb_window_t m_parent = XCB_WINDOW_NONE;
    QList<QPointer<QWindow>> m_windows;
};

} // namespace

void keepAboveFullScreen(QWindow *window)
{
    FullScreenFollower::shared().follow(window);
}

void keepOutOfTaskbar(QWindow *window)
{
    xcb_connection_t *connection = connectionOf(window);
    if (!connection)
        return;
    const xcb_window_t id = xcb_window_t(window->winId());
    const xcb_atom_t state = internAtom(connection, "_NET_WM_STATE", 13);
    if (state == XCB_ATOM_NONE)
        return;
    // Kept: whatever the state holds already.
    std::vector<xcb_atom_t> atoms;
    if (xcb_get_property_reply_t *reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, id, state, XCB_ATOM_ATOM, 0, 1024), nullptr)) {
        if (reply->format == 32) {
            const auto *values = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
            atoms.assign(values, values + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
    }
    for (const xcb_atom_t skip : {internAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR", 26),
                                  internAtom(connection, "_NET_WM_STATE_SKIP_PAGER", 24)})
        if (skip != XCB_ATOM_NONE && std::find(atoms.begin(), atoms.end(), skip) == atoms.end())
            atoms.push_back(skip);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32, quint32(atoms.size()), atoms.data());
    xcb_flush(connection);
}

} // namespace OLX11Window
