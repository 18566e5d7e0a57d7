#pragma once

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

class QLocalServer;
class QLocalSocket;

// One of our programs started as its own process with the test driver loaded: the
// test reads its windows and widgets and clicks, types and chooses in them, as a user
// would. Widgets are named by a selector object: {"window": name, class or title of
// the top-level window, "name": object name, "class": class (or a base), "text": the
// text shown, "contains": part of it, "index": which of several, "hidden": true to
// include hidden widgets}.
class ProgramDriver {
public:
    explicit ProgramDriver(QString program, QStringList arguments = {});
    ~ProgramDriver();
    ProgramDriver(const ProgramDriver &) = delete;
    ProgramDriver &operator=(const ProgramDriver &) = delete;

    QProcessEnvironment &environment() { return m_environment; }
    // Starts the program and waits until its driver has connected.
    bool start(int timeoutMs = 30000);
    // The driver of the program that this one starts (call before start()): it gets a
    // socket of its own and connects when that child starts. It has no process of its
    // own to read: isRunning() says whether the child is still connected.
    ProgramDriver &driveChild();
    // The child's driver has connected (driveChild() only).
    bool waitForConnection(int timeoutMs = 30000);
    bool isRunning() const;
    qint64 processId() const;

    // One request ({"op": ...}); the reply, or {"ok": false, "error": ...}.
    QJsonObject request(const QJsonObject &request, int timeoutMs = 10000);
    QJsonArray windows();
    QJsonArray find(const QJsonObject &selector);
    // The one widget the selector names (empty when none or several).
    QJsonObject widget(const QJsonObject &selector);
    bool waitFor(const QJsonObject &selector, int timeoutMs = 15000);
    bool waitForGone(const QJsonObject &selector, int timeoutMs = 15000);
    // Every visible widget of a window, in the order of the window's children.
    QJsonArray tree(const QString &window);
    QStringList texts(const QString &window);
    QJsonObject menu(const QJsonObject &selector = {});
    // A property of the one widget the selector names (a Qt or a dynamic property);
    // undefined when there is none.
    QJsonValue property(const QJsonObject &selector, const QString &name);

    // Actions answer whether the program took them; lastError() says why not.
    bool click(const QJsonObject &selector);
    bool clickAt(const QJsonObject &selector, int x, int y);
    bool rightClick(const QJsonObject &selector);
    // Drags with the left button from a point of the widget by a distance.
    bool drag(const QJsonObject &selector, int x, int y, int dx, int dy);
    bool trigger(const QString &actionText, const QJsonObject &holder = {});
    bool setText(const QJsonObject &selector, const QString &text);
    bool choose(const QJsonObject &selector, const QString &item);
    bool key(const QJsonObject &selector, const QString &key);
    // Closes the widget's window as its title bar's close button would.
    bool close(const QJsonObject &selector);
    // Types the text into the widget (into a web view's page too); "\r" presses Return.
    bool type(const QJsonObject &selector, const QString &text);
    // Clicks the link drawn as linkText in a text view; hrefOut gets its address.
    bool clickLink(const QJsonObject &selector, const QString &linkText, QString *hrefOut = nullptr);
    // Addresses of these schemes that the program asks the desktop to open are
    // caught and reported (openedUrls()) instead of opened.
    bool catchUrls(const QStringList &schemes);
    QStringList openedUrls() const;
    // Writes the widget's picture to build/tests/output/windows/<name>.png.
    bool render(const QJsonObject &selector, const QString &name);
    // Whether the widget's picture shows anything yet (more than one colour).
    bool isDrawn(const QJsonObject &selector);
    // A digest of the widget's picture (empty when it cannot be taken): it changes
    // when what the widget shows changes.
    QString pictureDigest(const QJsonObject &selector);
    // The widget's own picture (null when it cannot be taken).
    QImage picture(const QJsonObject &selector);
    QString lastError() const { return m_lastError; }

    // Windows shown and hidden so far, in order ({"event": "shown"|"hidden", ...}).
    QJsonArray events() const { return m_events; }
    bool sawWindow(const QString &key) const;

    QString output() const;
    QString errors() const;
    // Everything the program printed and the driver's last error, for a failure message.
    std::string diagnostics() const;
    bool terminate(int timeoutMs = 60000);
    bool waitForExit(int timeoutMs = 30000);
    int exitCode() const;
    QProcess::ExitStatus exitStatus() const;

private:
    bool act(const QJsonObject &request);
    bool listen();
    // The render request's reply for the widget, its picture written to a scratch file
    // and read into `image` when one is given.
    QJsonObject renderReply(const QJsonObject &selector, QImage *image = nullptr);
    void readMessages();

    QString m_program;
    QStringList m_arguments;
    QProcessEnvironment m_environment;
    std::unique_ptr<QProcess> m_process;
    std::unique_ptr<QLocalServer> m_server;
    QLocalSocket *m_socket = nullptr;
    QByteArray m_output;
    QByteArray m_errors;
    QByteArray m_buffer;
    QJsonArray m_events;
    QList<QJsonObject> m_replies;
    int m_nextId = 1;
    QString m_lastError;
    std::unique_ptr<ProgramDriver> m_child;
    // A child's driver: connected to, never started.
    bool m_attached = false;
    qint64 m_attachedPid = 0;
};

// A selector by object name, by text, by class.
inline QJsonObject byName(const QString &name, const QString &window = {})
{
    QJsonObject s{{"name", name}};
    if (!window.isEmpty())
        s.insert("window", window);
    return s;
}
inline QJsonObject byText(const QString &text, const QString &window = {})
{
    QJsonObject s{{"text", text}};
    if (!window.isEmpty())
        s.insert("window", window);
    return s;
}
inline QJsonObject byWindow(const QString &window) { return QJsonObject{{"window", window}}; }
