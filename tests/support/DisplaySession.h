#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

struct xcb_connection_t;

// The share of pixels of two same-sized pictures whose channels differ by at most
// `tolerance` (a JPEG-converted capture is not exact); 0 when the sizes differ.
double closeShare(const QImage &a, const QImage &b, int tolerance = 24);

// An X server of the test's own (Xvfb on a display number it picks itself, so parallel
// tests never share one) with a window manager (openbox), input through XTest (xdotool)
// and pictures read from the screen, not from a widget. What the window manager made of
// a window is read from its properties.
class DisplaySession {
public:
    explicit DisplaySession(QSize screenSize = QSize(1280, 720));
    ~DisplaySession();
    DisplaySession(const DisplaySession &) = delete;
    DisplaySession &operator=(const DisplaySession &) = delete;

    // Splits the screen into monitors (through RandR, as a desktop with two displays side
    // by side has them), the first one given the primary; called before start(), whose
    // screen then spans them all.
    void setMonitors(const QList<QRect> &monitors);
    QList<QRect> monitors() const { return m_monitors; }

    // Starts the server and the window manager and waits until both answer.
    bool start(int timeoutMs = 30000);
    QString error() const { return m_error; }
    QString name() const { return m_name; }
    QSize screenSize() const { return m_size; }
    // What a program needs in its environment to show its windows here.
    void addTo(QProcessEnvironment &environment) const;

    // Real input through XTest.
    bool moveTo(QPoint point);
    bool click(QPoint point, int button = 1);
    // A left-button drag from one point to another.
    bool drag(QPoint from, QPoint to);
    bool type(const QString &text);
    // Keys by their X names ("Delete", "shift+Right"), one after the other.
    bool key(const QStringList &keys);
    // What a presenter does to a window through the window manager: minimises it, brings
    // it back to the front, moves it to another desktop (counted from 0).
    bool minimize(quint32 window);
    bool activate(quint32 window);
    bool moveToDesktop(quint32 window, int desktop);

    // The screen's picture (of an area in screen coordinates; all of it when empty).
    QImage grab(const QRect &area = {}) const;
    // Writes it to build/tests/output/display/<name>.png.
    bool save(const QString &name, const QRect &area = {}) const;

    // The window manager's view of a client window (the program's own window ID).
    quint32 activeWindow() const;
    QStringList wmClass(quint32 window) const;
    // The names in an atom-list property (_NET_WM_STATE, _NET_WM_WINDOW_TYPE).
    QStringList atomNames(quint32 window, const QString &property) const;
    quint32 transientFor(quint32 window) const;
    // The client window's place on the screen and whether it is mapped and viewable.
    QRect geometry(quint32 window) const;
    // The same with the window manager's decoration around it (_NET_FRAME_EXTENTS).
    QRect frameGeometry(quint32 window) const;
    bool isViewable(quint32 window) const;
    // Minimised (its WM_STATE iconic); its desktop (-1 without one).
    bool isIconic(quint32 window) const;
    int desktopOf(quint32 window) const;
    // The top-level client windows the window manager manages (_NET_CLIENT_LIST).
    QList<quint32> clients() const;
    // The same, bottom first, in the window manager's stacking order
    // (_NET_CLIENT_LIST_STACKING).
    QList<quint32> stacking() const;

    // The StartupWMClass a desktop entry file names (empty when it names none): the class
    // a shell ties the program's windows to the entry by.
    static QString startupWmClass(const QString &desktopEntry);

private:
    bool runTool(const QString &program, const QStringList &arguments, QString *output = nullptr);
    quint32 atom(const QString &name) const;
    QString atomName(quint32 atom) const;
    bool windowManagerAnswers() const;

    bool applyMonitors();

    QSize m_size;
    QList<QRect> m_monitors;
    QString m_name;
    QString m_error;
    std::unique_ptr<QProcess> m_server;
    std::unique_ptr<QProcess> m_windowManager;
    xcb_connection_t *m_connection = nullptr;
    quint32 m_root = 0;
};
