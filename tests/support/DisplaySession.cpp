/*
 * Runs a private X display for a test and reads back what became of the windows on it. start()
 * launches Xvfb, learns the display's name, connects over xcb, splits the screen into monitors and
 * only then launches openbox, since each step needs the one before. Afterwards input and window
 * requests go out through short xdotool runs, which share runTool() and the environment that
 * addTo() builds. Window state comes back over the xcb connection, mostly as properties cut into
 * 32-bit words. A true result from an input call says only that the tool exited cleanly, so a test
 * still has to wait for the effect.
 */
#include "support/DisplaySession.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

// Asks for the property from its start, at most 4096 four-byte units (16384 bytes); a longer value
// is cut there. A property that is missing or of another type than asked yields no bytes, so
// callers treat an empty result as "not set".
QByteArray xcbProperty(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                       int *format = nullptr)
{
    // Atom 0 is what atom() returns on failure, so a failed lookup ends here as an empty value.
    if (!connection || !property)
        return {};
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, property, type, 0, 4096), nullptr);
    if (!reply)
        return {};
    // The byte array takes a copy, because the value lies inside the reply that is freed below.
    const QByteArray value(static_cast<const char *>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
    if (format)
        *format = reply->format;
    std::free(reply);
    return value;
}

// Reads a format-32 property as xcb delivers it: packed four-byte values in this machine's byte
// order. Leftover bytes are dropped, so 10 bytes give two words.
QList<quint32> words(const QByteArray &value)
{
    QList<quint32> list;
    for (qsizetype i = 0; i + 4 <= value.size(); i += 4) {
        quint32 word;
        // Copied rather than cast, as the bytes carry no promise of alignment for a quint32.
        std::memcpy(&word, value.constData() + i, 4);
        list << word;
    }
    return list;
}

} // namespace

DisplaySession::DisplaySession(QSize screenSize) : m_size(screenSize) {}

// Only stores the layout and sizes the screen; applyMonitors() sends it once the server runs. An
// empty list leaves the size given to the constructor.
void DisplaySession::setMonitors(const QList<QRect> &monitors)
{
    m_monitors = monitors;
    QRect all;
    for (const QRect &monitor : monitors)
        all = all.united(monitor);
    // The screen starts at (0, 0) even when the monitors do not, so their offset is added: a
    // single 800x600 monitor at (100, 0) needs a 900x600 screen.
    if (!all.isEmpty())
        m_size = all.size() + QSize(all.x(), all.y());
}

// Passes all monitors in one xrandr run, with names counted from BV-1 and a star marking the
// primary. The numbers after the slashes are millimetres, a quarter of the pixels: 1280x720 at the
// origin becomes "1280/320x720/180+0+0", about 100 dots per inch. Without monitors the screen
// stays as the server made it.
bool DisplaySession::applyMonitors()
{
    if (m_monitors.isEmpty())
        return true;
    // The first monitor takes the server's one output (and is primary); the others none.
    QStringList arguments{QStringLiteral("--display"), m_name};
    for (qsizetype i = 0; i < m_monitors.size(); ++i) {
        const QRect &m = m_monitors.at(i);
        arguments << QStringLiteral("--setmonitor")
                  << (i == 0 ? QStringLiteral("*") : QString()) + QStringLiteral("BV-%1").arg(i + 1)
                  << QStringLiteral("%1/%2x%3/%4+%5+%6")
                         .arg(m.width())
                         .arg(m.width() / 4)
                         .arg(m.height())
                         .arg(m.height() / 4)
                         .arg(m.x())
                         .arg(m.y())
                  << (i == 0 ? QStringLiteral("screen") : QStringLiteral("none"));
    }
    QString output;
    if (!runTool(QStringLiteral("xrandr"), arguments, &output)) {
        // runTool() has already put its own message in m_error; it is read here before the
        // assignment replaces it, so both texts survive.
        m_error = QStringLiteral("xrandr does not set the monitors: ") + output + m_error;
        return false;
    }
    return true;
}

// The window manager is ended before the server it draws on. Each process gets three seconds to
// leave on its own before it is killed. This also cleans up after a start() that failed half-way,
// as whatever it had launched is still held in the members.
DisplaySession::~DisplaySession()
{
    if (m_connection)
        xcb_disconnect(m_connection);
    for (QProcess *process : {m_windowManager.get(), m_server.get()})
        if (process && process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(3000)) {
                process->kill();
                process->waitForFinished(3000);
            }
        }
}

// The timeout applies separately to the server's display number and to openbox's ready message, so
// the whole call can take longer than timeoutMs. On failure error() says which step failed.
bool DisplaySession::start(int timeoutMs)
{
    // The server writes the number of the display it took to the descriptor -displayfd names.
    m_server = std::make_unique<QProcess>();
    // Keeps error output apart, so that standard output holds nothing but the display number and
    // the errors can be quoted below.
    m_server->setProcessChannelMode(QProcess::SeparateChannels);
    // Descriptor 1 is standard output, which is read below. The depth of 24 is what grab() counts
    // on for its pixel layout, and -noreset keeps the server from resetting itself when its last
    // client disconnects.
    m_server->start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                             QStringLiteral("0"),
                                             QStringLiteral("%1x%2x24").arg(m_size.width()).arg(m_size.height()),
                                             QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
    if (!m_server->waitForStarted(10000)) {
        m_error = QStringLiteral("Xvfb does not start: ") + m_server->errorString();
        return false;
    }
    QByteArray number;
    // The number can arrive in pieces, so only the line end shows that it is whole: "12" might
    // still become "123". A server that exits ends the wait early, and the missing line end then
    // reports the failure.
    if (!waitFor(
            [&] {
                number += m_server->readAllStandardOutput();
                return number.contains('\n') || m_server->state() == QProcess::NotRunning;
            },
            timeoutMs)
        || !number.contains('\n')) {
        m_error = QStringLiteral("Xvfb names no display: ") + QString::fromLocal8Bit(m_server->readAllStandardError());
        return false;
    }
    m_name = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    // xcb reports a failed connection through the error check, not by a null pointer. The failed
    // connection stays in m_connection, and the destructor releases it like a good one.
    m_connection = xcb_connect(m_name.toLocal8Bit().constData(), nullptr);
    if (!m_connection || xcb_connection_has_error(m_connection)) {
        m_error = QStringLiteral("cannot connect to ") + m_name;
        return false;
    }
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    // Done before openbox starts, so that it finds the monitors in place when it first looks at
    // the screen.
    if (!applyMonitors())
        return false;

    m_windowManager = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Needs m_name, which is known only from here on.
    addTo(environment);
    m_windowManager->setProcessEnvironment(environment);
    // Openbox's errors go straight to the test's own error output, while its standard output stays
    // readable for the ready message.
    m_windowManager->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Its start-up command runs once it manages the screen; a window mapped before may be
    // left unmanaged.
    m_windowManager->start(QStringLiteral("openbox"),
                           {QStringLiteral("--sm-disable"), QStringLiteral("--startup"), QStringLiteral("echo openbox-ready")});
    if (!m_windowManager->waitForStarted(10000)) {
        m_error = QStringLiteral("openbox does not start: ") + m_windowManager->errorString();
        return false;
    }
    QByteArray said;
    // The ready message alone is not enough: the window manager must also have announced itself on
    // the root window. That is asked last, after the wait has ended.
    if (!waitFor(
            [&] {
                said += m_windowManager->readAllStandardOutput();
                return said.contains("openbox-ready") || m_windowManager->state() == QProcess::NotRunning;
            },
            timeoutMs)
        || !said.contains("openbox-ready") || !windowManagerAnswers()) {
        m_error = QStringLiteral("openbox does not manage ") + m_name;
        return false;
    }
    return true;
}

// A window manager that follows the EWMH convention names a window of its own in this root
// property; a missing or zero value means that none has announced itself.
bool DisplaySession::windowManagerAnswers() const
{
    const QList<quint32> check = words(xcbProperty(m_connection, m_root, atom(QStringLiteral("_NET_SUPPORTING_WM_CHECK")),
                                                   XCB_ATOM_WINDOW));
    return !check.isEmpty() && check.first() != 0;
}

// Edits the given environment in place and leaves its other variables alone. It serves openbox,
// the tools and the programs under test alike, and is useful only after start() has set the
// display's name.
void DisplaySession::addTo(QProcessEnvironment &environment) const
{
    environment.insert(QStringLiteral("DISPLAY"), m_name);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // No desktop session's scaling or input method between the test and the program.
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1"));
    environment.remove(QStringLiteral("QT_IM_MODULE"));
    environment.remove(QStringLiteral("XMODIFIERS"));
    // No desktop bus (nor the accessibility bridge over it): the tests' session has none.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    // Under AddressSanitizer: its strndup wrapper reads one byte past the keymap names that
    // libxkbcommon-x11 copies out of unterminated X replies (every Qt program on X does);
    // and the leak check is left to the offscreen program tests: on X the system's GL driver
    // keeps allocations past its unloading, where no suppression can name it.
    const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
    const QString onDisplay = QStringLiteral("intercept_strndup=0:detect_leaks=0");
    // Appended after the caller's options because the later of two equal options wins:
    // "halt_on_error=1" becomes "halt_on_error=1:intercept_strndup=0:detect_leaks=0".
    environment.insert(QStringLiteral("ASAN_OPTIONS"), asan.isEmpty() ? onDisplay : asan + QLatin1Char(':') + onDisplay);
}

// Runs one tool to its end and succeeds only on a normal exit with code 0. m_error is not cleared
// on success, so its text counts only after a false result.
bool DisplaySession::runTool(const QString &program, const QStringList &arguments, QString *output)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    addTo(environment);
    tool.setProcessEnvironment(environment);
    tool.start(program, arguments);
    if (!tool.waitForStarted(10000)) {
        m_error = program + QStringLiteral(" does not start: ") + tool.errorString();
        return false;
    }
    if (!waitFor([&] { return tool.state() == QProcess::NotRunning; }, 20000)) {
        // A tool that hangs is killed and waited for, so that no running process is left when the
        // local QProcess is destroyed.
        tool.kill();
        tool.waitForFinished(3000);
        m_error = program + QStringLiteral(" did not finish");
        return false;
    }
    // Filled before the exit code is looked at, so that a caller can quote what a failing tool
    // printed; when the tool did not start or finish it stays untouched.
    if (output)
        *output = QString::fromLocal8Bit(tool.readAllStandardOutput());
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        m_error = program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(tool.readAllStandardError());
        return false;
    }
    return true;
}

// No "--sync": it waits for a motion that never comes when the pointer is there already.
// The server delivers the motion before the press in any case.
bool DisplaySession::moveTo(QPoint point)
{
    return runTool(QStringLiteral("xdotool"),
                   {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())});
}

// Moves and presses in one xdotool run, so the press lands at the new position. Buttons have their
// X numbers: 1 left, 2 middle, 3 right.
bool DisplaySession::click(QPoint point, int button)
{
    return runTool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(point.x()),
                                               QString::number(point.y()), QStringLiteral("click"), QString::number(button)});
}

// Goes by way of the middle, so that the window sees two motions with the button held rather than
// one jump: from (100, 100) to (300, 200) the pointer passes (200, 150).
bool DisplaySession::drag(QPoint from, QPoint to)
{
    const QPoint middle = (from + to) / 2;
    return runTool(QStringLiteral("xdotool"),
                   {QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                    QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mousemove"), QString::number(middle.x()),
                    QString::number(middle.y()), QStringLiteral("mousemove"), QString::number(to.x()), QString::number(to.y()),
                    QStringLiteral("mouseup"), QStringLiteral("1")});
}

// The delay puts 20 milliseconds between keystrokes instead of sending them in one burst.
bool DisplaySession::type(const QString &text)
{
    return runTool(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
}

bool DisplaySession::key(const QStringList &keys)
{
    return runTool(QStringLiteral("xdotool"), QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("20")} + keys);
}

bool DisplaySession::minimize(quint32 window)
{
    return runTool(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), QString::number(window)});
}

// The request goes through the window manager, so it has an effect only while openbox runs;
// activeWindow() shows when it has been carried out.
bool DisplaySession::activate(quint32 window)
{
    return runTool(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QString::number(window)});
}

// The result can be read back with desktopOf(), which counts desktops the same way.
bool DisplaySession::moveToDesktop(quint32 window, int desktop)
{
    return runTool(QStringLiteral("xdotool"),
                   {QStringLiteral("set_desktop_for_window"), QString::number(window), QString::number(desktop)});
}

QImage DisplaySession::grab(const QRect &area) const
{
    if (!m_connection)
        return {};
    // The X server refuses an area that reaches outside the root window, so it is clipped first.
    // The picture can therefore be smaller than asked: on a 1280x720 screen, 200 pixels from x =
    // 1200 come back 80 wide. An area wholly outside gives a null image.
    const QRect rect = (area.isEmpty() ? QRect(QPoint(0, 0), m_size) : area).intersected(QRect(QPoint(0, 0), m_size));
    if (rect.isEmpty())
        return {};
    xcb_get_image_reply_t *reply = xcb_get_image_reply(
        m_connection,
        xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, qint16(rect.x()), qint16(rect.y()),
                      quint16(rect.width()), quint16(rect.height()), ~0u),
        nullptr);
    if (!reply)
        return {};
    // A 24-bit screen comes as 32 bits a pixel, blue first: Qt's RGB32 on this machine.
    QImage image;
    // The length check turns a reply in another pixel layout into a null image instead of a read
    // past its end. The inner QImage only borrows the reply's memory; copy() makes it independent
    // before the free below.
    if (xcb_get_image_data_length(reply) >= rect.width() * rect.height() * 4)
        image = QImage(xcb_get_image_data(reply), rect.width(), rect.height(), rect.width() * 4, QImage::Format_RGB32).copy();
    std::free(reply);
    return image;
}

// Creates the folder when needed and replaces an earlier picture of the same name. A failed grab
// returns false and writes nothing.
bool DisplaySession::save(const QString &name, const QRect &area) const
{
    const QString folder = QStringLiteral(BV_TEST_OUTPUT_DIR "/display");
    QDir().mkpath(folder);
    const QImage image = grab(area);
    return !image.isNull() && image.save(QDir(folder).filePath(name + QStringLiteral(".png")), "PNG");
}

// Creates the atom when the server does not know the name yet, so 0 means a failed request and not
// an unknown name. Nothing is cached: each call is a round trip to the server.
quint32 DisplaySession::atom(const QString &name) const
{
    if (!m_connection)
        return 0;
    const QByteArray latin = name.toLatin1();
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, quint16(latin.size()), latin.constData()), nullptr);
    if (!reply)
        return 0;
    const quint32 value = reply->atom;
    std::free(reply);
    return value;
}

QString DisplaySession::atomName(quint32 value) const
{
    xcb_get_atom_name_reply_t *reply = xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, value), nullptr);
    if (!reply)
        return {};
    // The name in the reply has no closing zero byte, so its length must be passed along.
    const QString name = QString::fromLatin1(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply));
    std::free(reply);
    return name;
}

// Returns 0 both when the property is missing and when it says that no window is active.
quint32 DisplaySession::activeWindow() const
{
    const QList<quint32> active = words(xcbProperty(m_connection, m_root, atom(QStringLiteral("_NET_ACTIVE_WINDOW")), XCB_ATOM_WINDOW));
    return active.isEmpty() ? 0 : active.first();
}

QStringList DisplaySession::wmClass(quint32 window) const
{
    // Instance and class, each ended by a zero byte.
    const QByteArray value = xcbProperty(m_connection, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
    QStringList parts;
    // The closing zero byte leaves an empty last part, which is dropped: "app\0App\0" splits into
    // three parts and yields two.
    for (const QByteArray &part : value.split('\0'))
        if (!part.isEmpty())
            parts << QString::fromLocal8Bit(part);
    return parts;
}

// Keeps the property's order and asks the server once more for each atom's name.
QStringList DisplaySession::atomNames(quint32 window, const QString &property) const
{
    QStringList names;
    for (quint32 value : words(xcbProperty(m_connection, window, atom(property), XCB_ATOM_ATOM)))
        names << atomName(value);
    return names;
}

// Returns 0 for a window that names no parent.
quint32 DisplaySession::transientFor(quint32 window) const
{
    const QList<quint32> parent = words(xcbProperty(m_connection, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW));
    return parent.isEmpty() ? 0 : parent.first();
}

QRect DisplaySession::geometry(quint32 window) const
{
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
    if (!geometry)
        return {};
    const QSize size(geometry->width, geometry->height);
    std::free(geometry);
    // A managed window usually sits inside the window manager's frame, and its own x and y are
    // relative to that frame. Translating its corner (0, 0) to the root gives the place on the
    // screen instead.
    xcb_translate_coordinates_reply_t *origin =
        xcb_translate_coordinates_reply(m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr);
    if (!origin)
        return {};
    const QRect rect(QPoint(origin->dst_x, origin->dst_y), size);
    std::free(origin);
    return rect;
}

// Falls back to the bare client area when the window manager has set no extents.
QRect DisplaySession::frameGeometry(quint32 window) const
{
    const QRect client = geometry(window);
    // Left, right, top, bottom: what the window manager's decoration adds around it.
    const QList<quint32> extents =
        words(xcbProperty(m_connection, window, atom(QStringLiteral("_NET_FRAME_EXTENTS")), XCB_ATOM_CARDINAL));
    if (client.isNull() || extents.size() != 4)
        return client;
    // Converted to int before the sign changes, as negating an unsigned word would wrap. A 640x480
    // client at (100, 100) with extents 1, 1, 20, 5 gives 642x505 at (99, 80).
    return client.adjusted(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
}

// Viewable means that the window and all its ancestors are mapped; one that is merely covered by
// others still counts. A window that no longer exists gives false.
bool DisplaySession::isViewable(quint32 window) const
{
    xcb_get_window_attributes_reply_t *attributes =
        xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
    if (!attributes)
        return false;
    const bool viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return viewable;
}

// WM_STATE is both the property's name and its type, hence the same atom twice. The first word is
// the state, and 3 is the iconic one; a window without the property is not iconic.
bool DisplaySession::isIconic(quint32 window) const
{
    const quint32 wmState = atom(QStringLiteral("WM_STATE"));
    const QList<quint32> state = words(xcbProperty(m_connection, window, wmState, wmState));
    return !state.isEmpty() && state.first() == 3;
}

int DisplaySession::desktopOf(quint32 window) const
{
    const QList<quint32> desktop = words(xcbProperty(m_connection, window, atom(QStringLiteral("_NET_WM_DESKTOP")), XCB_ATOM_CARDINAL));
    // A window shown on all desktops carries 0xFFFFFFFF, which also becomes -1 here, so the result
    // does not tell it from a window without a desktop.
    return desktop.isEmpty() ? -1 : int(desktop.first());
}

// Empty when no window manager has set the list.
QList<quint32> DisplaySession::clients() const
{
    return words(xcbProperty(m_connection, m_root, atom(QStringLiteral("_NET_CLIENT_LIST")), XCB_ATOM_WINDOW));
}

QList<quint32> DisplaySession::stacking() const
{
    return words(xcbProperty(m_connection, m_root, atom(QStringLiteral("_NET_CLIENT_LIST_STACKING")), XCB_ATOM_WINDOW));
}

QString DisplaySession::startupWmClass(const QString &desktopEntry)
{
    QFile entry(desktopEntry);
    if (!entry.open(QIODevice::ReadOnly))
        return {};
    // Takes the first line that starts with the key. Trimming also removes the carriage return of
    // a file with Windows line ends.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^StartupWMClass=(.*)$"), QRegularExpression::MultilineOption)
            .match(QString::fromUtf8(entry.readAll()));
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

// Null pictures give 0 as well. The three channels are judged one by one, not by their sum: with a
// tolerance of 24, (100, 100, 100) and (124, 100, 76) are close, while (125, 100, 100) is not.
double closeShare(const QImage &a, const QImage &b, int tolerance)
{
    if (a.isNull() || a.size() != b.size())
        return 0;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    qint64 close = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row);
            const QRgb q = y.pixel(column, row);
            close += std::abs(qRed(p) - qRed(q)) <= tolerance && std::abs(qGreen(p) - qGreen(q)) <= tolerance
                     && std::abs(qBlue(p) - qBlue(q)) <= tolerance;
        }
    // Widened before multiplying, so that a very large picture cannot overflow an int.
    return double(close) / double(qint64(x.width()) * x.height());
}
