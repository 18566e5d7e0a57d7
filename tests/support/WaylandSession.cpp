/*
 * Runs a sway desktop with its own D-Bus session bus, and on request the desktop portal, for one
 * test and drives it through command-line tools. start() takes a machine-wide lock, writes the
 * session's files into a new runtime folder, launches the session script and reads the display,
 * sway socket and bus address from its output; input, pictures and window queries depend on these.
 * The tools go through run(), which leaves its failure text in m_toolError, while start-up
 * failures go to m_error. stop(), which the destructor calls too, ends the processes, removes the
 * folder and releases the lock last.
 */
#include "support/WaylandSession.h"

#include "support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusObjectPath>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QThread>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <QUuid>

#include <atomic>
#include <functional>
#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The user a root test runs the compositor as (sway will not run as root).
const QString kSessionUser = QStringLiteral("bvwayland");

// Raised by start() before use, so the first session of process 4321 gets a folder named
// /tmp/bv-wayland-4321-1- plus the six characters mkdtemp picks.
std::atomic<int> &sessionCounter()
{
    static std::atomic<int> counter{0};
    return counter;
}

QString sessionScript() { return QStringLiteral(BV_WAYLAND_SESSION_SCRIPT); }

// An existing file is emptied first; a short write counts as a failure.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// Walks sway's layout tree depth first and appends its windows to `into`. `floating` tells whether
// an ancestor was reached through a floating_nodes list.
void collectWindows(const QJsonObject &node, bool floating, QList<WaylandWindow> &into)
{
    const QString type = node.value("type").toString();
    // A container with children only groups windows, so just a childless one with a process is
    // taken. Outputs and workspaces fail the type test, but the loops below still descend into
    // them.
    if ((type == QLatin1String("con") || type == QLatin1String("floating_con")) && node.contains("pid")
        && node.value("nodes").toArray().isEmpty()) {
        WaylandWindow window;
        window.pid = node.value("pid").toInteger();
        window.appId = node.value("app_id").toString();
        window.title = node.value("name").toString();
        window.shell = node.value("shell").toString();
        const QJsonObject r = node.value("rect").toObject();
        window.rect = QRect(r.value("x").toInt(), r.value("y").toInt(), r.value("width").toInt(), r.value("height").toInt());
        window.floating = floating || type == QLatin1String("floating_con");
        window.visible = node.value("visible").toBool();
        window.focused = node.value("focused").toBool();
        // sway gives a number here, not a flag: 1 is full screen on the workspace, 2 across all
        // outputs, and both count.
        window.fullScreen = node.value("fullscreen_mode").toInt() != 0;
        into.append(window);
    }
    for (const QJsonValue child : node.value("nodes").toArray())
        collectWindows(child.toObject(), floating, into);
    // Passing true makes whatever lies deeper count as floating, even a plain "con" inside a
    // floating group.
    for (const QJsonValue child : node.value("floating_nodes").toArray())
        collectWindows(child.toObject(), true, into);
}

// The Response of one portal Request.
class PortalAnswer : public QObject {
    Q_OBJECT
public:
    bool answered = false;
    // Stays -1 until the Response arrives; the portal's own codes start at 0, which means success.
    int code = -1;
    QString uri;

public Q_SLOTS:
    // The parameter types must match the signal's D-Bus signature (a uint32 and a
    // string-to-variant map), or Qt does not deliver it here. Without a "uri" in the results, uri
    // becomes empty.
    void response(uint response, const QVariantMap &results)
    {
        answered = true;
        code = int(response);
        uri = results.value(QStringLiteral("uri")).toString();
    }
};

} // namespace

WaylandSession::WaylandSession() : WaylandSession(Options{}) {}

WaylandSession::WaylandSession(Options options) : m_options(options) {}

WaylandSession::~WaylandSession() { stop(); }

// Runs one tool to its end with the session's display and sway socket in its environment. True
// only for a normal exit with code 0. `output` may be null; otherwise it receives standard output
// even when the exit code reports a failure, but is left untouched when the tool did not start or
// ran out of time.
bool WaylandSession::run(const QString &program, const QStringList &arguments, QByteArray *output, int timeoutMs) const
{
    // Waited for on the main loop: the programs under test and the test's own peers
    // (stand-ins, drivers) go on meanwhile.
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), m_wayland);
    environment.insert(QStringLiteral("SWAYSOCK"), m_swaySocket);
    // Keeps a tool from falling back to an X display that the test itself was started on.
    environment.remove(QStringLiteral("DISPLAY"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForStarted(5000)) {
        m_toolError = program + QStringLiteral(": ") + process.errorString();
        return false;
    }
    // A watcher thread of the test has no event loop to spin.
    const bool onMain = QThread::currentThread() == qApp->thread();
    if (!(onMain ? waitFor([&] { return process.state() == QProcess::NotRunning; }, timeoutMs)
                 : process.waitForFinished(timeoutMs))) {
        // The wait after the kill reaps the tool before the local QProcess is destroyed.
        process.kill();
        process.waitForFinished(2000);
        m_toolError = program + QStringLiteral(" did not finish");
        return false;
    }
    const QByteArray out = process.readAllStandardOutput();
    if (output)
        *output = out;
    // The exit code means something only after a normal exit, so a crash is tested for separately.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        m_toolError = QStringLiteral("%1 %2: exit %3: %4")
                          .arg(program, arguments.join(QLatin1Char(' ')))
                          .arg(process.exitCode())
                          .arg(QString::fromLocal8Bit(process.readAllStandardError() + out).trimmed());
        return false;
    }
    return true;
}

// Sets m_asRoot and m_user, which start() needs for file ownership and for the launch command.
// Without root rights the session runs as the current user; as root it runs as kSessionUser,
// created here if absent.
bool WaylandSession::prepareUser()
{
    m_asRoot = ::geteuid() == 0;
    if (!m_asRoot) {
        const passwd *self = ::getpwuid(::geteuid());
        m_user = self ? QString::fromLocal8Bit(self->pw_name) : QString();
        return true;
    }
    m_user = kSessionUser;
    if (!::getpwnam(kSessionUser.toLocal8Bit().constData())) {
        QProcess add;
        add.start(QStringLiteral("useradd"), {QStringLiteral("-m"), kSessionUser});
        // Another test may have made it meanwhile (exit 9: the user exists).
        if (!add.waitForFinished(30000) || (add.exitCode() != 0 && add.exitCode() != 9)) {
            m_error = QStringLiteral("useradd %1 failed: %2").arg(kSessionUser, QString::fromLocal8Bit(add.readAllStandardError()));
            return false;
        }
    }
    // Looked up again, because useradd's exit code alone does not show that the account can be
    // resolved. The comma expression stores the message and yields false.
    return ::getpwnam(kSessionUser.toLocal8Bit().constData()) != nullptr
           || (m_error = QStringLiteral("no user %1").arg(kSessionUser), false);
}

// Brings the whole session up, or returns false with the reason in m_error. A failure leaves what
// was made so far, the lock included, for stop() or the destructor to clear away. timeoutMs does
// not cover the wait for the lock, which has its own limit.
bool WaylandSession::start(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // The portal's screenshot back end writes one fixed file for every desktop: one session
    // at a time on this machine, whichever test program or build runs it.
    m_lock = ::open("/tmp/bv-wayland-portal.lock", O_CREAT | O_RDWR | O_CLOEXEC, 0666);
    constexpr int kLockWaitMs = 90000;
    // Tried without blocking, so the event loop keeps turning between attempts. The lock belongs
    // to the open file and goes when that is closed or this process dies; O_CLOEXEC keeps the
    // programs started below from inheriting it and holding it longer.
    if (m_lock < 0 || !waitFor([&] { return ::flock(m_lock, LOCK_EX | LOCK_NB) == 0; }, kLockWaitMs)) {
        m_error = QStringLiteral("another Wayland test session held /tmp/bv-wayland-portal.lock for %1 ms").arg(kLockWaitMs);
        return false;
    }
    // Time spent waiting for another session counts neither against timeoutMs nor in m_startMs.
    clock.restart();
    if (!prepareUser())
        return false;
    // The entry lives in storage that a later getpwnam or getpwuid call may overwrite, so none may
    // come before its last use in the environment list below.
    const passwd *user = ::getpwnam(m_user.toLocal8Bit().constData());
    if (!user) {
        m_error = QStringLiteral("no user %1").arg(m_user);
        return false;
    }
    // A folder the session's user owns, outside this test's private temporary folder
    // (which that user cannot enter).
    QByteArray pattern = QStringLiteral("/tmp/bv-wayland-%1-%2-XXXXXX").arg(::getpid()).arg(++sessionCounter()).toLocal8Bit();
    // mkdtemp writes the chosen name into pattern itself, so m_runtime is set only afterwards;
    // until then it stays empty and stop() removes no folder.
    if (!::mkdtemp(pattern.data())) {
        m_error = QStringLiteral("no runtime folder");
        return false;
    }
    m_runtime = QString::fromLocal8Bit(pattern);
    QFile script(sessionScript());
    if (!script.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("cannot read %1").arg(sessionScript());
        return false;
    }
    // RUNTIME is a placeholder, replaced by m_runtime's path when bus.conf is written. The bus
    // socket therefore lies in the session's own folder, and the only service folder is the one
    // filled below.
    const QByteArray busConfig = QByteArrayLiteral(
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig>\n"
        "  <type>session</type>\n"
        "  <keep_umask/>\n"
        "  <listen>unix:dir=RUNTIME</listen>\n"
        "  <auth>EXTERNAL</auth>\n"
        "  <servicedir>RUNTIME/services</servicedir>\n"
        "  <policy context=\"default\">\n"
        // The programs under test may be another user (root) than the desktop's.
        "    <allow user=\"*\"/>\n"
        "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
        "    <allow eavesdrop=\"true\"/>\n"
        "    <allow own=\"*\"/>\n"
        "  </policy>\n"
        "</busconfig>\n");
    const QDir runtime(m_runtime);
    runtime.mkpath(QStringLiteral("services"));
    // Only the permission store is started on demand: a missing portal stays missing
    // (the system's activation file would start one as the desktop's user).
    const QString store = QStringLiteral("/usr/share/dbus-1/services/org.freedesktop.impl.portal.PermissionStore.service");
    if (QFileInfo::exists(store))
        QFile::copy(store, runtime.filePath(QStringLiteral("services/org.freedesktop.impl.portal.PermissionStore.service")));
    // With the output at 0 0, the layout coordinates used for the cursor and for pictures start at
    // the screen's top left corner. The exec line saves the X display that sway hands to its
    // children in x11-display, where addTo() looks for it.
    const QByteArray swayConfig = QStringLiteral("output HEADLESS-1 resolution %1x%2 position 0 0\n"
                                                 "default_border none\n"
                                                 "exec sh -c 'echo \"$DISPLAY\" > \"$XDG_RUNTIME_DIR/x11-display\"'\n")
                                      .arg(m_options.screenSize.width())
                                      .arg(m_options.screenSize.height())
                                      .toUtf8();
    if (!writeFile(runtime.filePath(QStringLiteral("session.sh")), script.readAll())
        || !writeFile(runtime.filePath(QStringLiteral("bus.conf")), QByteArray(busConfig).replace("RUNTIME", m_runtime.toUtf8()))
        || !writeFile(runtime.filePath(QStringLiteral("sway.cfg")), swayConfig)) {
        m_error = QStringLiteral("cannot write the session's files into %1").arg(m_runtime);
        return false;
    }
    if (m_asRoot) {
        // The empty entry stands for the runtime folder itself.
        for (const QString &entry : {QString(), QStringLiteral("services"), QStringLiteral("session.sh"), QStringLiteral("bus.conf"),
                                     QStringLiteral("sway.cfg"),
                                     QStringLiteral("services/org.freedesktop.impl.portal.PermissionStore.service")}) {
            const QByteArray path = runtime.filePath(entry).toLocal8Bit();
            // A failed chown matters only for an entry that exists: the permission store's file is
            // there only if this system had one to copy.
            if (::chown(path.constData(), user->pw_uid, user->pw_gid) != 0 && QFileInfo::exists(runtime.filePath(entry))) {
                m_error = QStringLiteral("cannot give %1 to %2").arg(runtime.filePath(entry), m_user);
                return false;
            }
        }
        // The screenshot back end writes /tmp/out.png as the desktop's user and answers
        // with a failure while a file of another owner is in the way.
        QFileInfo shot(QStringLiteral("/tmp/out.png"));
        if (shot.exists() && shot.ownerId() != user->pw_uid)
            QFile::remove(shot.filePath());
    }
    ::chmod(m_runtime.toLocal8Bit().constData(), 0700);

    const QStringList environment{QStringLiteral("HOME=") + QString::fromLocal8Bit(user->pw_dir),
                                  QStringLiteral("USER=") + m_user,
                                  QStringLiteral("LOGNAME=") + m_user,
                                  QStringLiteral("PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin"),
                                  QStringLiteral("XDG_RUNTIME_DIR=") + m_runtime,
                                  QStringLiteral("LANG=C.UTF-8")};
    // env -i starts from nothing, so the desktop gets just the variables listed above and none of
    // the test's own. XDG_RUNTIME_DIR among them is also the mark by which stop() recognises the
    // session's processes.
    QStringList command{QStringLiteral("env"), QStringLiteral("-i")};
    command << environment << QStringLiteral("dbus-run-session")
            << QStringLiteral("--config-file=") + runtime.filePath(QStringLiteral("bus.conf")) << QStringLiteral("--")
            << QStringLiteral("sh") << runtime.filePath(QStringLiteral("session.sh"));
    if (m_asRoot)
        command = QStringList{QStringLiteral("-u"), m_user, QStringLiteral("--")} + command;
    m_session = std::make_unique<QProcess>();
    m_session->setProcessChannelMode(QProcess::MergedChannels);
    // As root this runs "runuser -u bvwayland -- env -i ...", otherwise "env -i ..." directly.
    // start() takes the list by reference, so it sees it without the program name that takeFirst()
    // removed.
    m_session->start(m_asRoot ? QStringLiteral("runuser") : command.takeFirst(), command);
    if (!m_session->waitForStarted(10000)) {
        m_error = QStringLiteral("the session did not start: ") + m_session->errorString();
        return false;
    }
    QByteArray output;
    bool ready = false;
    // The wait ends on success, on FAILED or when the process ends, so `answered` without `ready`
    // means that the session failed, and neither means a timeout. READY must be a line of its own,
    // complete with its newline; output is gathered across calls because a line may arrive in
    // pieces.
    const bool answered = waitFor(
        [&] {
            output += m_session->readAll();
            ready = output.contains("\nREADY\n") || output.startsWith("READY\n");
            return ready || output.contains("FAILED") || m_session->state() == QProcess::NotRunning;
        },
        timeoutMs);
    // Collected before the result is judged, so that stop() can also end the processes of a
    // session that failed halfway. "PID 4711" gives 4711.
    for (const QByteArray &line : output.split('\n'))
        if (line.startsWith("PID "))
            m_pids.append(line.mid(4).toLongLong());
    if (!answered || !ready) {
        // Gives a failing script up to two seconds to finish, so that its last words get into the
        // message.
        waitFor([&] { return m_session->state() == QProcess::NotRunning; }, 2000);
        output += m_session->readAll();
        m_error = QStringLiteral("the Wayland session did not start (%1): %2")
                      .arg(answered ? QStringLiteral("it failed") : QStringLiteral("timed out"), QString::fromLocal8Bit(output));
        return false;
    }
    // Each line is split at its first space: "SWAYSOCK /tmp/a b" gives the key SWAYSOCK and the
    // value "/tmp/a b".
    for (const QByteArray &line : output.split('\n')) {
        const qsizetype space = line.indexOf(' ');
        const QByteArray key = line.left(space);
        const QString value = QString::fromLocal8Bit(line.mid(space + 1));
        if (key == "WAYLAND_DISPLAY")
            m_wayland = value;
        else if (key == "SWAYSOCK")
            m_swaySocket = value;
        else if (key == "DBUS_SESSION_BUS_ADDRESS")
            m_bus = value;
    }
    if (m_wayland.isEmpty() || m_swaySocket.isEmpty() || m_bus.isEmpty()) {
        m_error = QStringLiteral("the session did not say where it is: ") + QString::fromLocal8Bit(output);
        return false;
    }
    // The portal gets what is left of timeoutMs, but at least five seconds: with 30000 allowed and
    // 28000 used, it gets 5000 rather than 2000.
    if (m_options.portal && !startPortal(std::max<qint64>(5000, timeoutMs - clock.elapsed())))
        return false;
    m_startMs = clock.elapsed();
    return true;
}

// Starts the portal on the session's bus as the test's own user, not through runuser, and waits
// until it answers. Needs m_bus and m_wayland, so it can only follow the reading of the session's
// output.
bool WaylandSession::startPortal(int timeoutMs)
{
    m_portal = std::make_unique<QProcess>();
    m_portal->setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus);
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), m_wayland);
    // The portal chooses its back ends by this desktop name.
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("sway"));
    environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    environment.remove(QStringLiteral("DISPLAY"));
    m_portal->setProcessEnvironment(environment);
    m_portal->start(QStringLiteral("/usr/libexec/xdg-desktop-portal"), {});
    if (!m_portal->waitForStarted(10000)) {
        m_error = QStringLiteral("xdg-desktop-portal did not start: ") + m_portal->errorString();
        return false;
    }
    // Ready once it answers for its Screenshot interface (asked earlier, the bus would
    // start a second copy).
    QDBusConnection bus = QDBusConnection::connectToBus(m_bus, QStringLiteral("bv-wayland-%1").arg(quintptr(this)));
    bool ready = false;
    const bool answered = waitFor(
        [&] {
            // A portal that has ended will not answer any more: the wait stops at once, and
            // `ready`, still false, turns this into a failure.
            if (m_portal->state() == QProcess::NotRunning)
                return true;
            if (!bus.isConnected() || !bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.portal.Desktop")))
                return false;
            QDBusMessage get = QDBusMessage::createMethodCall(
                QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
                QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
            get << QStringLiteral("org.freedesktop.portal.Screenshot") << QStringLiteral("version");
            // An error reply, such as for an interface not offered yet, leaves ready false and the
            // question is asked again. One call may block for up to two seconds.
            ready = bus.call(get, QDBus::Block, 2000).type() == QDBusMessage::ReplyMessage;
            return ready;
        },
        timeoutMs);
    // Qt keeps a connection under its name until told otherwise, and would hand this one out again
    // for the same name.
    QDBusConnection::disconnectFromBus(bus.name());
    if (!answered || !ready) {
        m_error = QStringLiteral("the screenshot portal did not come up: ") + QString::fromLocal8Bit(m_portal->readAll());
        return false;
    }
    return true;
}

// Ends the session in the reverse order of its start. Each step checks whether its part exists, so
// this also serves after a start() that failed early, and a repeated call finds no IDs, folder or
// lock left to handle.
void WaylandSession::stop()
{
    if (m_portal && m_portal->state() != QProcess::NotRunning) {
        m_portal->terminate();
        if (!m_portal->waitForFinished(3000)) {
            m_portal->kill();
            m_portal->waitForFinished(3000);
        }
    }
    if (m_session) {
        // runuser does not hand signals on: the session's processes are ended one by one
        // (its script first, which ends the others), then what is left, then runuser.
        for (const QByteArray &line : m_session->readAll().split('\n'))
            if (line.startsWith("PID "))
                m_pids.append(line.mid(4).toLongLong());
        // Only a process that is still this session's (its environment names this session's
        // runtime folder): an ID that ended may already be another program's.
        const QByteArray mark = "XDG_RUNTIME_DIR=" + m_runtime.toLocal8Bit();
        const auto alive = [&mark](qint64 pid) {
            // kill() takes 0 and negative numbers as process groups, and 1 is the init process; a
            // PID line without a readable number also gives 0.
            if (pid <= 1)
                return false;
            QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
            if (!environ.open(QIODevice::ReadOnly))
                return false;
            // The entries are separated by NUL bytes and compared whole, so a folder whose name
            // merely begins like this one does not match.
            return environ.readAll().split('\0').contains(mark);
        };
        for (const qint64 pid : m_pids)
            if (alive(pid))
                ::kill(pid_t(pid), SIGTERM);
        // All get three seconds together to end by themselves; the loop after it checks each ID
        // again and kills only what is left.
        waitFor([&] { return std::none_of(m_pids.cbegin(), m_pids.cend(), alive); }, 3000);
        for (const qint64 pid : m_pids)
            if (alive(pid))
                ::kill(pid_t(pid), SIGKILL);
        if (m_session->state() != QProcess::NotRunning) {
            m_session->terminate();
            if (!m_session->waitForFinished(3000)) {
                m_session->kill();
                m_session->waitForFinished(3000);
            }
        }
        m_pids.clear();
    }
    // An empty path means the current directory to QDir, so without this test a session that never
    // got a folder would delete the working directory's contents.
    if (!m_runtime.isEmpty())
        QDir(m_runtime).removeRecursively();
    m_runtime.clear();
    // Closing the file gives up the lock. It comes last, so that the next session starts only
    // after this one's processes and folder have been dealt with.
    if (m_lock >= 0)
        ::close(m_lock);
    m_lock = -1;
}

// Prepares the environment of a program that shall appear on this desktop, changing it in place.
// `platform` is the name of the Qt platform plugin; "xcb" gets the session's X display in
// addition. Call it after start(), which supplies the values.
void WaylandSession::addTo(QProcessEnvironment &environment, const QString &platform) const
{
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("sway"));
    // An absolute path: the program keeps its own XDG_RUNTIME_DIR.
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), m_wayland);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus);
    // As sway gives every program it starts.
    environment.insert(QStringLiteral("SWAYSOCK"), m_swaySocket);
    // Under the sanitizers: Qt's Wayland plugin, unloaded at exit, and libwayland-client keep
    // the display connection's objects until then; no suppression can name an unloaded
    // module, so the leak check is off in the programs on this desktop (the offscreen tests
    // keep it for this project's code).
    const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
    // The sanitizer lets the last setting of an option win, so appending suffices:
    // "detect_leaks=1" becomes "detect_leaks=1:detect_leaks=0".
    environment.insert(QStringLiteral("ASAN_OPTIONS"), asan.isEmpty() ? QStringLiteral("detect_leaks=0")
                                                                       : asan + QStringLiteral(":detect_leaks=0"));
    environment.remove(QStringLiteral("DISPLAY"));
    // DISPLAY was removed above and comes back only here, with sway's own value; trimming drops
    // the newline that echo wrote, so ":1" and a line end become ":1". If the file cannot be read,
    // DISPLAY stays unset.
    if (platform == QLatin1String("xcb")) {
        QFile display(QDir(m_runtime).filePath(QStringLiteral("x11-display")));
        if (display.open(QIODevice::ReadOnly))
            environment.insert(QStringLiteral("DISPLAY"), QString::fromLocal8Bit(display.readAll()).trimmed());
    }
}

bool WaylandSession::swaymsg(const QStringList &arguments, QByteArray *output) const
{
    return run(QStringLiteral("swaymsg"), QStringList{QStringLiteral("-s"), m_swaySocket} + arguments, output);
}

bool WaylandSession::moveTo(QPoint point)
{
    return swaymsg({QStringLiteral("seat"), QStringLiteral("seat0"), QStringLiteral("cursor"), QStringLiteral("set"),
                    QString::number(point.x()), QString::number(point.y())});
}

// If the press fails, no release is sent.
bool WaylandSession::click(QPoint point) { return press(point) && release(); }

// sway presses wherever the cursor is, so it is moved first. The left button then stays down until
// release(); a moveTo() in between makes a drag.
bool WaylandSession::press(QPoint point)
{
    return moveTo(point)
           && swaymsg({QStringLiteral("seat"), QStringLiteral("seat0"), QStringLiteral("cursor"), QStringLiteral("press"),
                       QStringLiteral("button1")});
}

// Lets go at the cursor's present position, which need not be where press() put it.
bool WaylandSession::release()
{
    return swaymsg({QStringLiteral("seat"), QStringLiteral("seat0"), QStringLiteral("cursor"), QStringLiteral("release"),
                    QStringLiteral("button1")});
}

bool WaylandSession::type(const QString &text)
{
    // wtype's first key is lost without a pause before it.
    return run(QStringLiteral("wtype"), {QStringLiteral("-s"), QStringLiteral("300"), text});
}

bool WaylandSession::key(const QString &keys)
{
    // "ctrl+a": the modifiers held around the last key.
    QStringList parts = keys.split(QLatin1Char('+'));
    const QString last = parts.takeLast();
    // For "ctrl+shift+a" the arguments become -s 300 -M ctrl -M shift -k a -m ctrl -m shift: -M
    // holds a modifier and -m lets it go. A key without a plus sign gets only the pause and -k.
    QStringList arguments{QStringLiteral("-s"), QStringLiteral("300")};
    for (const QString &modifier : parts)
        arguments << QStringLiteral("-M") << modifier;
    arguments << QStringLiteral("-k") << last;
    for (const QString &modifier : parts)
        arguments << QStringLiteral("-m") << modifier;
    return run(QStringLiteral("wtype"), arguments);
}

// Takes a picture of `area`, or of the whole layout when the rectangle is not valid (empty or
// negative in size). Returns a null image when grim fails or its output is no PNG.
QImage WaylandSession::grab(const QRect &area) const
{
    QByteArray png;
    // Level 0 leaves the PNG uncompressed, which saves time, as it is decoded again at once.
    QStringList arguments{QStringLiteral("-t"), QStringLiteral("png"), QStringLiteral("-l"), QStringLiteral("0")};
    if (area.isValid())
        arguments << QStringLiteral("-g")
                  << QStringLiteral("%1,%2 %3x%4").arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height());
    // The dash sends the picture to standard output, from where run() hands it over without a
    // temporary file. QRect(10, 20, 300, 200) asks for "10,20 300x200".
    arguments << QStringLiteral("-");
    if (!run(QStringLiteral("grim"), arguments, &png))
        return {};
    return QImage::fromData(png, "PNG");
}

// Creates the folder as well, so the path can be written to directly. The name comes without its
// extension, and using it twice overwrites the earlier picture.
QString WaylandSession::outputPath(const QString &name)
{
    QDir().mkpath(QStringLiteral(BV_TEST_OUTPUT_DIR "/wayland"));
    return QStringLiteral(BV_TEST_OUTPUT_DIR "/wayland/%1.png").arg(name);
}

bool WaylandSession::save(const QString &name, const QRect &area) const
{
    const QImage picture = grab(area);
    return !picture.isNull() && picture.save(outputPath(name));
}

// A fresh snapshot of sway's tree on each call. An empty list means either that there are no
// windows or that the query failed.
QList<WaylandWindow> WaylandSession::windows() const
{
    QByteArray json;
    QList<WaylandWindow> found;
    if (!swaymsg({QStringLiteral("-t"), QStringLiteral("get_tree"), QStringLiteral("-r")}, &json))
        return found;
    collectWindows(QJsonDocument::fromJson(json).object(), false, found);
    return found;
}

QList<WaylandWindow> WaylandSession::windowsOf(qint64 pid) const
{
    QList<WaylandWindow> mine;
    for (const WaylandWindow &window : windows())
        if (window.pid == pid)
            mine.append(window);
    return mine;
}

// Asks the portal for a screenshot and returns the milliseconds from just before the request until
// its Response arrived, or -1 when the bus cannot be reached, no answer comes within 20 seconds or
// the portal reports a failure.
qint64 WaylandSession::portalScreenshotMs()
{
    QDBusConnection bus = QDBusConnection::connectToBus(m_bus, QStringLiteral("bv-wayland-shot-%1").arg(quintptr(this)));
    if (!bus.isConnected())
        return -1;
    const QString token = QStringLiteral("test") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    QString sender = bus.baseService();
    // The portal derives the request's object path from the caller's bus name and the token, so it
    // can be worked out beforehand: ":1.42" becomes "1_42", and with the token test1a2b3c4d the
    // path ends in /1_42/test1a2b3c4d.
    sender.remove(0, 1).replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    QElapsedTimer clock;
    clock.start();
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
                                                       QStringLiteral("/org/freedesktop/portal/desktop"),
                                                       QStringLiteral("org.freedesktop.portal.Screenshot"), QStringLiteral("Screenshot"));
    call << QString() << QVariantMap{{QStringLiteral("handle_token"), token}, {QStringLiteral("interactive"), false}};
    // Listening before the call: the answer may come before the call's reply.
    auto *answer = new PortalAnswer;
    bus.connect(QString(), path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"), answer,
                SLOT(response(uint, QVariantMap)));
    // The call's direct reply is not looked at; the outcome comes with the Response signal, which
    // the event loop inside waitFor() delivers to `answer`.
    bus.asyncCall(call);
    const bool answered = waitFor([&] { return answer->answered; }, 20000);
    // Read before the clean-up, so that this does not count; code and uri are copied because
    // `answer` is deleted next.
    const qint64 elapsed = clock.elapsed();
    const int code = answer->code;
    const QString uri = answer->uri;
    delete answer;
    QDBusConnection::disconnectFromBus(bus.name());
    if (!answered || code != 0)
        return -1;
    // The back end leaves its picture on disk and only the time is wanted, so the file is removed
    // after a success.
    QFile::remove(QUrl(uri).toLocalFile());
    return elapsed;
}

#include "WaylandSession.moc"
