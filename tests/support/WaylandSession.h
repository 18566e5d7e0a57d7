#pragma once

#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

// A window as the compositor placed it (sway's tree).
struct WaylandWindow {
    qint64 pid = 0;
    QString appId;
    QString title;
    // "xdg_shell" for a native Wayland window, "xwayland" for an X11 one.
    QString shell;
    QRect rect;
    bool floating = false;
    bool visible = false;
    bool focused = false;
    bool fullScreen = false;
};

// A headless Wayland desktop of the test's own: sway on one headless output, a session
// bus, PipeWire, the desktop portal with its wlr (screenshot) and gtk (access) back
// ends, and a virtual seat for real input (the compositor's own pointer and wtype's
// keyboard). sway refuses to run as root: as root, the desktop runs as an ordinary user
// (created when missing) in a runtime folder of that user under /tmp, and the programs
// under test, started by the test as root, connect to it; the portal runs as the user of
// the programs it serves. Pictures come from the compositor (grim), never from a widget.
class WaylandSession {
public:
    struct Options {
        QSize screenSize = QSize(1280, 720);
        // Without it, nothing on the bus takes screenshots (the portal is missing).
        bool portal = true;
    };
    WaylandSession();
    explicit WaylandSession(Options options);
    ~WaylandSession();
    WaylandSession(const WaylandSession &) = delete;
    WaylandSession &operator=(const WaylandSession &) = delete;

    // Starts the desktop and waits until the portal (when wanted) answers; waits first for
    // any other session on this machine to end.
    bool start(int timeoutMs = 30000);
    QString error() const { return m_error; }
    QSize screenSize() const { return m_options.screenSize; }
    qint64 startMs() const { return m_startMs; }
    // What a program needs in its environment to run in this session on a Qt platform
    // ("wayland", "xcb" through the compositor's Xwayland, or empty for the program's own
    // choice).
    void addTo(QProcessEnvironment &environment, const QString &platform = QStringLiteral("wayland")) const;

    // Real input through the compositor's seat.
    bool moveTo(QPoint point);
    bool click(QPoint point);
    // A press held until release(), as a presenter's slow click.
    bool press(QPoint point);
    bool release();
    bool type(const QString &text);
    // Keys by their XKB names ("ctrl+a", "Return", "BackSpace").
    bool key(const QString &keys);

    // The screen's picture (an area of it in layout coordinates; all of it when empty).
    QImage grab(const QRect &area = {}) const;
    // Writes it to build/tests/output/wayland/<name>.png.
    bool save(const QString &name, const QRect &area = {}) const;
    static QString outputPath(const QString &name);

    // The compositor's windows, and those of one process.
    QList<WaylandWindow> windows() const;
    QList<WaylandWindow> windowsOf(qint64 pid) const;
    // sway's IPC (swaymsg arguments), e.g. {"-t", "get_tree"} or {"fullscreen", "enable"}.
    bool swaymsg(const QStringList &arguments, QByteArray *output = nullptr) const;

    // One non-interactive portal screenshot asked by the test itself, and how long it took
    // (-1 when it failed): the portal's own speed, beside the program's.
    qint64 portalScreenshotMs();

private:
    bool run(const QString &program, const QStringList &arguments, QByteArray *output = nullptr, int timeoutMs = 15000) const;
    bool prepareUser();
    bool startPortal(int timeoutMs);
    void stop();

    Options m_options;
    QString m_error;
    QString m_user;
    bool m_asRoot = false;
    QString m_runtime;
    QString m_wayland;
    QString m_swaySocket;
    QString m_bus;
    qint64 m_startMs = 0;
    std::unique_ptr<QProcess> m_session;
    // The session's own processes (another user's, as root): ended by their IDs.
    QList<qint64> m_pids;
    int m_lock = -1;
    std::unique_ptr<QProcess> m_portal;
    mutable QString m_toolError;
};
