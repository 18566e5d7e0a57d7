#include "BVUI/UI/Windows/OLX11Window.h"

#include <QAbstractNativeEventFilter>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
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

// A request whose failure is nobody's business (the other program's window may be gone):
// its error is read here rather than reported by Qt.
void discard(xcb_connection_t *connection, xcb_void_cookie_t cookie)
{
    std::free(xcb_request_check(connection, cookie));
}

// A 32-bit property of a window that may be gone (another program's): empty then, quietly.
std::vector<quint32> readProperty(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    xcb_generic_error_t *error = nullptr;
    std::vector<quint32> values;
    if (xcb_get_property_reply_t *reply =
            xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, property, type, 0, 1024), &error)) {
        if (reply->format == 32 && reply->type == type) {
            const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply));
            values.assign(data, data + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
    }
    std::free(error);
    return values;
}

// Follows the floating windows through the window manager's doing: where it put them on
// each map, which window has the focus (the root's _NET_ACTIVE_WINDOW) and whether that
// window is full screen.
class Follower : public QAbstractNativeEventFilter {
public:
    static Follower &shared()
    {
        static Follower *follower = new Follower; // lives as long as the application's event loop
        return *follower;
    }

    void keepPlaceKnown(QWindow *window)
    {
        if (start(window))
            add(m_placed, window);
    }

    void keepAboveFullScreen(QWindow *window)
    {
        if (start(window))
            add(m_above, window);
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        switch (event->response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY: {
            const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event);
            // The focus moved, or the focused window went into or out of full screen (a
            // window often takes the focus first and goes full screen after).
            if ((notify->window == m_root && notify->atom == m_activeWindow)
                || (notify->window == m_focused && notify->atom == m_state))
                update(false);
            // The window manager's doing along with the window that has gone may reach
            // ours after they have stopped being its transients.
            else if ((notify->atom == m_desktop || notify->atom == m_wmState) && m_parent == XCB_WINDOW_NONE
                     && !m_undoUntil.hasExpired() && find(m_above, notify->window))
                undoAlongWithParent(notify->window);
            break;
        }
        case XCB_MAP_NOTIFY: {
            // Managed and placed: the window manager maps a window once its frame is in place.
            const auto *notify = reinterpret_cast<const xcb_map_notify_event_t *>(event);
            if (QWindow *window = find(m_placed, notify->window))
                tellPlace(window);
            // Qt wrote its own transient before this map: back to what the focus asks.
            if (find(m_above, notify->window))
                update(true);
            break;
        }
        case XCB_UNMAP_NOTIFY:
            // The full-screen window hidden, minimised or closed, maybe while one of ours has
            // the focus.
            if (reinterpret_cast<const xcb_unmap_notify_event_t *>(event)->window == m_parent)
                update(false);
            break;
        case XCB_DESTROY_NOTIFY:
            if (reinterpret_cast<const xcb_destroy_notify_event_t *>(event)->window == m_parent)
                update(false);
            break;
        default:
            break;
        }
        return false;
    }

private:
    bool start(QWindow *window)
    {
        xcb_connection_t *connection = connectionOf(window);
        if (!connection)
            return false;
        if (!m_connection) {
            m_connection = connection;
            m_activeWindow = atom("_NET_ACTIVE_WINDOW");
            m_state = atom("_NET_WM_STATE");
            m_fullScreen = atom("_NET_WM_STATE_FULLSCREEN");
            m_desktop = atom("_NET_WM_DESKTOP");
            m_wmState = atom("WM_STATE");
            m_leader = atom("WM_CLIENT_LEADER");
            m_root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
            // Property changes of the root, added to whatever Qt asked of it.
            if (xcb_get_window_attributes_reply_t *attributes =
                    xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, m_root), nullptr)) {
                const quint32 mask = attributes->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE;
                xcb_change_window_attributes(connection, m_root, XCB_CW_EVENT_MASK, &mask);
                std::free(attributes);
            }
            qGuiApp->installNativeEventFilter(this);
        }
        return true;
    }

    xcb_atom_t atom(const char *name) const { return internAtom(m_connection, name, int(std::strlen(name))); }

    static void add(QList<QPointer<QWindow>> &windows, QWindow *window)
    {
        windows.removeAll(nullptr);
        if (!windows.contains(window))
            windows.append(window);
    }

    static QWindow *find(const QList<QPointer<QWindow>> &windows, xcb_window_t id)
    {
        for (const QPointer<QWindow> &window : windows)
            if (window && window->handle() && xcb_window_t(window->winId()) == id)
                return window;
        return nullptr;
    }

    bool isOurs(xcb_window_t id) const
    {
        const QList<QWindow *> windows = QGuiApplication::allWindows();
        return std::any_of(windows.begin(), windows.end(),
                           [id](QWindow *w) { return w->handle() && xcb_window_t(w->winId()) == id; });
    }

    std::vector<quint32> read(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) const
    {
        return readProperty(m_connection, window, property, type);
    }

    bool isViewable(xcb_window_t window) const
    {
        xcb_generic_error_t *error = nullptr;
        xcb_get_window_attributes_reply_t *attributes =
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), &error);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        std::free(error);
        return viewable;
    }

    bool isFullScreen(xcb_window_t window) const
    {
        const std::vector<quint32> state = read(window, m_state, XCB_ATOM_ATOM);
        return std::find(state.begin(), state.end(), m_fullScreen) != state.end() && isViewable(window);
    }

    // A synthetic ConfigureNotify is the window manager's word on where a window is; Qt
    // takes it as it is. Only the place is told: a size of Qt's may be on its way to the
    // window manager (and its answer follows ours).
    void tellPlace(QWindow *window)
    {
        const auto id = xcb_window_t(window->winId());
        xcb_translate_coordinates_reply_t *origin =
            xcb_translate_coordinates_reply(m_connection, xcb_translate_coordinates(m_connection, id, m_root, 0, 0), nullptr);
        if (!origin)
            return;
        const QPoint placed(origin->dst_x, origin->dst_y);
        std::free(origin);
        const qreal ratio = window->devicePixelRatio();
        const QRect believed = window->geometry();
        if ((QPointF(believed.topLeft()) * ratio).toPoint() == placed)
            return;
        const QSize size = (QSizeF(believed.size()) * ratio).toSize();
        xcb_configure_notify_event_t notify{};
        notify.response_type = XCB_CONFIGURE_NOTIFY;
        notify.event = id;
        notify.window = id;
        notify.above_sibling = XCB_WINDOW_NONE;
        notify.x = qint16(placed.x());
        notify.y = qint16(placed.y());
        notify.width = quint16(size.width());
        notify.height = quint16(size.height());
        char buffer[32] = {};
        std::memcpy(buffer, &notify, std::min(sizeof notify, sizeof buffer));
        xcb_send_event(m_connection, 0, id, XCB_EVENT_MASK_STRUCTURE_NOTIFY, buffer);
        xcb_flush(m_connection);
    }

    void update(bool rewrite)
    {
        if (!m_connection)
            return;
        const std::vector<quint32> active = read(m_root, m_activeWindow, XCB_ATOM_WINDOW);
        const xcb_window_t focused = active.empty() ? xcb_window_t(XCB_WINDOW_NONE) : active.front();
        xcb_window_t parent = XCB_WINDOW_NONE;
        if (focused != XCB_WINDOW_NONE && !isOurs(focused)) {
            if (focused != m_focused) {
                // Told of its state changes and of its going from now on (our own mask on
                // it, nobody else's).
                const quint32 mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
                discard(m_connection, xcb_change_window_attributes_checked(m_connection, focused, XCB_CW_EVENT_MASK, &mask));
                m_focused = focused;
            }
            if (isFullScreen(focused))
                parent = focused;
        } else if (m_parent != XCB_WINDOW_NONE && isFullScreen(m_parent)) {
            // Our own window (a field of the bar) or none has the focus: the window kept
            // above stays so while the full-screen window is there.
            parent = m_parent;
        }
        if (parent == m_parent && !rewrite)
            return;
        const bool ended = m_parent != XCB_WINDOW_NONE && parent == XCB_WINDOW_NONE;
        if (ended)
            m_undoUntil.setRemainingTime(kUndoMs);
        else if (m_parent == XCB_WINDOW_NONE)
            m_desktops.clear();
        m_parent = parent;
        m_above.removeAll(nullptr);
        for (QWindow *window : std::as_const(m_above)) {
            if (!window->handle() || !window->isVisible())
                continue;
            const auto id = xcb_window_t(window->winId());
            if (parent != XCB_WINDOW_NONE) {
                // Where the window was before the window manager moves it along with its
                // new parent.
                if (!m_desktops.contains(id))
                    if (const std::vector<quint32> desktop = read(id, m_desktop, XCB_ATOM_CARDINAL); !desktop.empty())
                        m_desktops.insert(id, desktop.front());
                xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1,
                                    &parent);
                continue;
            }
            // Qt's group transient: the application's client leader.
            const std::vector<quint32> group = read(id, m_leader, XCB_ATOM_WINDOW);
            if (group.empty())
                xcb_delete_property(m_connection, id, XCB_ATOM_WM_TRANSIENT_FOR);
            else
                xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1,
                                    group.data());
            if (ended)
                undoAlongWithParent(id);
        }
        xcb_flush(m_connection);
    }

    // Window managers minimise a window's transients with it and move them to its desktop:
    // ours go back to where they were, without taking the focus.
    void undoAlongWithParent(xcb_window_t id)
    {
        const std::vector<quint32> desktop = read(id, m_desktop, XCB_ATOM_CARDINAL);
        if (m_desktops.contains(id) && !desktop.empty() && desktop.front() != m_desktops.value(id)) {
            xcb_client_message_event_t request{};
            request.response_type = XCB_CLIENT_MESSAGE;
            request.format = 32;
            request.window = id;
            request.type = m_desktop;
            request.data.data32[0] = m_desktops.value(id);
            request.data.data32[1] = 1; // from an application
            xcb_send_event(m_connection, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                           reinterpret_cast<const char *>(&request));
        }
        // Iconic (3) to normal: the client maps the window again.
        const std::vector<quint32> state = read(id, m_wmState, m_wmState);
        if (!state.empty() && state.front() == 3)
            xcb_map_window(m_connection, id);
        xcb_flush(m_connection);
    }

    // How long after the end what the window manager does to ours is undone.
    static constexpr int kUndoMs = 5000;

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_atom_t m_activeWindow = XCB_ATOM_NONE;
    xcb_atom_t m_state = XCB_ATOM_NONE;
    xcb_atom_t m_fullScreen = XCB_ATOM_NONE;
    xcb_atom_t m_desktop = XCB_ATOM_NONE;
    xcb_atom_t m_wmState = XCB_ATOM_NONE;
    xcb_atom_t m_leader = XCB_ATOM_NONE;
    // The other program's window that had the focus last.
    xcb_window_t m_focused = XCB_WINDOW_NONE;
    // The focused full-screen window ours are transients of, if any.
    xcb_window_t m_parent = XCB_WINDOW_NONE;
    // The desktop of each of ours before it became that window's transient.
    QHash<xcb_window_t, quint32> m_desktops;
    QDeadlineTimer m_undoUntil{0};
    QList<QPointer<QWindow>> m_placed;
    QList<QPointer<QWindow>> m_above;
};

} // namespace

void keepPlaceKnown(QWindow *window)
{
    Follower::shared().keepPlaceKnown(window);
}

void keepAboveFullScreen(QWindow *window)
{
    Follower::shared().keepAboveFullScreen(window);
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
    std::vector<xcb_atom_t> atoms = readProperty(connection, id, state, XCB_ATOM_ATOM);
    for (const xcb_atom_t skip : {internAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR", 26),
                                  internAtom(connection, "_NET_WM_STATE_SKIP_PAGER", 24)})
        if (skip != XCB_ATOM_NONE && std::find(atoms.begin(), atoms.end(), skip) == atoms.end())
            atoms.push_back(skip);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32, quint32(atoms.size()), atoms.data());
    xcb_flush(connection);
}

} // namespace OLX11Window
