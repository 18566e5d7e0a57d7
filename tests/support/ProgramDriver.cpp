/*
 * Drives another process over a local socket, with one JSON object per line in each direction.
 * start() listens, hands the socket's name to the program through its environment and waits for
 * the connection. request() sends a numbered message and waits for its reply, while readMessages()
 * sorts what arrives into m_events and m_replies; the queries and actions are built on request().
 * A driver made by driveChild() only listens: it learns its process id from the hello event and
 * judges by the connection whether the child is alive.
 */
#include "support/ProgramDriver.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QUuid>

#include <csignal>

// The environment is copied here and given to the process in start(), so changes through
// environment() count only when made before that.
ProgramDriver::ProgramDriver(QString program, QStringList arguments)
    : m_program(std::move(program)), m_arguments(std::move(arguments)), m_environment(QProcessEnvironment::systemEnvironment())
{}

// An attached child has no QProcess, so it is killed by the process id it reported. The check for
// an id above 0 matters because kill() with 0 signals the caller's whole process group.
ProgramDriver::~ProgramDriver()
{
    // A child left running by a failed test goes with it.
    if (m_attached && isRunning() && m_attachedPid > 0)
        ::kill(pid_t(m_attachedPid), SIGKILL);
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
    // listen() took the socket away from its server, so it is deleted here.
    delete m_socket;
}

bool ProgramDriver::listen()
{
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A random name keeps drivers that run at the same time from meeting on one socket.
    const QString name = QDir::temp().filePath(QStringLiteral("bvdriver-%1").arg(QUuid::createUuid().toString(QUuid::Id128)));
    if (!m_server->listen(name)) {
        m_lastError = m_server->errorString();
        return false;
    }
    QObject::connect(m_server.get(), &QLocalServer::newConnection, m_server.get(), [this] {
        // The first program to connect is ours; a child it starts may carry the same
        // environment, and is not driven.
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            if (m_socket) {
                socket->deleteLater();
                continue;
            }
            m_socket = socket;
            // The server is the parent of its pending connections and would delete the socket with
            // itself; from here on the destructor owns it.
            m_socket->setParent(nullptr);
            QObject::connect(m_socket, &QLocalSocket::readyRead, m_socket, [this] { readMessages(); });
        }
    });
    return true;
}

// Makes the child's driver once and returns the same one on later calls. The socket's name goes
// into m_environment, which start() passes on, and the child inherits it from the program. If
// listening fails the variable is not set, and the child driver's lastError() tells why.
ProgramDriver &ProgramDriver::driveChild()
{
    if (!m_child) {
        m_child = std::make_unique<ProgramDriver>(QString());
        m_child->m_attached = true;
        if (m_child->listen())
            m_environment.insert(QStringLiteral("BV_TEST_DRIVER_CHILD_SOCKET"), m_child->m_server->fullServerName());
    }
    return *m_child;
}

// Waits in two steps, each with the full timeout: first for the connection, then for the hello
// event, because processId() is 0 until that has come. The second step also ends when the
// connection drops.
bool ProgramDriver::waitForConnection(int timeoutMs)
{
    if (!::waitFor([this] { return m_socket != nullptr; }, timeoutMs)) {
        m_lastError = QStringLiteral("the child's driver did not connect");
        return false;
    }
    return ::waitFor([this] { return m_attachedPid != 0 || !isRunning(); }, timeoutMs);
}

bool ProgramDriver::start(int timeoutMs)
{
    if (!listen())
        return false;

    // Qt loads the generic plugins named here while the GUI application starts, which brings the
    // driver into the program.
    m_environment.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(BV_TEST_PLUGIN_DIR));
    m_environment.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("bvtestdriver"));
    m_environment.insert(QStringLiteral("BV_TEST_DRIVER_SOCKET"), m_server->fullServerName());
    // A platform that the test or the surrounding environment has chosen stays; otherwise the
    // program runs without a display.
    if (!m_environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    m_process = std::make_unique<QProcess>();
    m_process->setProcessEnvironment(m_environment);
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    QObject::connect(m_process.get(), &QProcess::readyReadStandardOutput, m_process.get(),
                     [this] { m_output += m_process->readAllStandardOutput(); });
    QObject::connect(m_process.get(), &QProcess::readyReadStandardError, m_process.get(),
                     [this] { m_errors += m_process->readAllStandardError(); });
    m_process->start(m_program, m_arguments);
    if (!m_process->waitForStarted(10000)) {
        m_lastError = m_process->errorString();
        return false;
    }
    // A program that exits before connecting ends the wait at once instead of using up the
    // timeout. The wait succeeds in that case too, hence the second look at m_socket.
    if (!::waitFor([this] { return m_socket || m_process->state() == QProcess::NotRunning; }, timeoutMs) || !m_socket) {
        m_lastError = QStringLiteral("the program's driver did not connect");
        return false;
    }
    return true;
}

// For an attached child the open connection stands for the process: once the socket closes, the
// child counts as ended.
bool ProgramDriver::isRunning() const
{
    if (m_attached)
        return m_socket && m_socket->state() == QLocalSocket::ConnectedState;
    return m_process && m_process->state() != QProcess::NotRunning;
}

qint64 ProgramDriver::processId() const
{
    if (m_attached)
        return m_attachedPid;
    return m_process ? m_process->processId() : 0;
}

void ProgramDriver::readMessages()
{
    // A read can end in the middle of a message, so the unfinished tail stays in m_buffer for the
    // next call. After {"id":1} with its newline and then {"ev, one message is handled and {"ev is
    // kept.
    m_buffer += m_socket->readAll();
    qsizetype end;
    while ((end = m_buffer.indexOf('\n')) >= 0) {
        const QJsonObject message = QJsonDocument::fromJson(m_buffer.left(end)).object();
        m_buffer.remove(0, end + 1);
        // The hello event is also kept in m_events, like other events.
        if (message.value("event").toString() == QLatin1String("hello"))
            m_attachedPid = message.value("pid").toInteger();
        if (message.contains("event"))
            m_events.append(message);
        else
            m_replies.append(message);
    }
}

// Sends one message and waits for the reply with the same id. If request 4 times out and its
// answer arrives during request 5, the ids differ, so the late answer stays in m_replies and is
// not taken for the new one. A failure is returned as a reply with "ok" false, so callers need to
// check only that field.
QJsonObject ProgramDriver::request(const QJsonObject &request, int timeoutMs)
{
    if (!m_socket || m_socket->state() != QLocalSocket::ConnectedState)
        return QJsonObject{{"ok", false}, {"error", "the program is not connected"}};
    QJsonObject message = request;
    const int id = m_nextId++;
    message.insert("id", id);
    m_socket->write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
    m_socket->flush();
    QJsonObject reply;
    const bool answered = ::waitFor(
        [&] {
            for (qsizetype i = 0; i < m_replies.size(); ++i) {
                if (m_replies[i].value("id").toInt() == id) {
                    reply = m_replies.takeAt(i);
                    return true;
                }
            }
            // A lost connection ends the wait as well. The reply is then still empty, which is how
            // the next step tells a program that went away from one that did not answer in time.
            return !m_socket || m_socket->state() != QLocalSocket::ConnectedState;
        },
        timeoutMs);
    if (!answered || reply.isEmpty())
        reply = QJsonObject{{"ok", false}, {"error", answered ? "the program went away" : "no answer in time"}};
    // Only a failure writes m_lastError; a later success leaves the old text there.
    if (!reply.value("ok").toBool())
        m_lastError = reply.value("error").toString();
    return reply;
}

QJsonArray ProgramDriver::windows() { return request(QJsonObject{{"op", "windows"}}).value("windows").toArray(); }

QJsonArray ProgramDriver::find(const QJsonObject &selector)
{
    return request(QJsonObject{{"op", "find"}, {"target", selector}}).value("widgets").toArray();
}

QJsonObject ProgramDriver::widget(const QJsonObject &selector)
{
    const QJsonArray found = find(selector);
    // Without an index the result must be unique: two matches give an empty object, not the first
    // one. With index 2, three matches give the third and two give an empty object.
    const int index = selector.value("index").toInt(-1);
    if (index >= 0)
        return index < found.size() ? found[index].toObject() : QJsonObject();
    return found.size() == 1 ? found.first().toObject() : QJsonObject();
}

bool ProgramDriver::waitFor(const QJsonObject &selector, int timeoutMs)
{
    // Each try is a request of its own, and one without an answer takes up to the default timeout
    // of request().
    return ::waitFor([&] { return !find(selector).isEmpty(); }, timeoutMs);
}

// A failed request gives an empty list too, so a widget counts as gone when its program has ended.
bool ProgramDriver::waitForGone(const QJsonObject &selector, int timeoutMs)
{
    return ::waitFor([&] { return find(selector).isEmpty(); }, timeoutMs);
}

QJsonArray ProgramDriver::tree(const QString &window)
{
    return request(QJsonObject{{"op", "tree"}, {"target", QJsonObject{{"window", window}}}}).value("widgets").toArray();
}

QStringList ProgramDriver::texts(const QString &window)
{
    QStringList texts;
    // Widgets without text are left out, so positions in this list do not match those in tree().
    for (const QJsonValue widget : tree(window))
        if (const QString text = widget.toObject().value("text").toString(); !text.isEmpty())
            texts.append(text);
    return texts;
}

QJsonObject ProgramDriver::menu(const QJsonObject &selector)
{
    return request(QJsonObject{{"op", "menu"}, {"target", selector}});
}

QJsonValue ProgramDriver::property(const QJsonObject &selector, const QString &name)
{
    const QJsonObject reply = request(QJsonObject{{"op", "property"}, {"target", selector}, {"name", name}});
    // Undefined marks a failed request and stays distinct from a property whose value is null.
    return reply.value("ok").toBool() ? reply.value("value") : QJsonValue(QJsonValue::Undefined);
}

// Reduces the reply to its "ok" field; request() has already stored the error for lastError().
bool ProgramDriver::act(const QJsonObject &message) { return request(message).value("ok").toBool(); }

bool ProgramDriver::click(const QJsonObject &selector) { return act(QJsonObject{{"op", "click"}, {"target", selector}}); }

bool ProgramDriver::clickAt(const QJsonObject &selector, int x, int y)
{
    return act(QJsonObject{{"op", "click"}, {"target", selector}, {"at", QJsonArray{x, y}}});
}

bool ProgramDriver::rightClick(const QJsonObject &selector)
{
    return act(QJsonObject{{"op", "click"}, {"target", selector}, {"button", "right"}});
}

bool ProgramDriver::drag(const QJsonObject &selector, int x, int y, int dx, int dy)
{
    return act(QJsonObject{{"op", "drag"}, {"target", selector}, {"from", QJsonArray{x, y}}, {"by", QJsonArray{dx, dy}}});
}

bool ProgramDriver::trigger(const QString &actionText, const QJsonObject &holder)
{
    return act(QJsonObject{{"op", "trigger"}, {"text", actionText}, {"target", holder}});
}

bool ProgramDriver::setText(const QJsonObject &selector, const QString &text)
{
    return act(QJsonObject{{"op", "setText"}, {"target", selector}, {"value", text}});
}

bool ProgramDriver::choose(const QJsonObject &selector, const QString &item)
{
    return act(QJsonObject{{"op", "select"}, {"target", selector}, {"value", item}});
}

bool ProgramDriver::close(const QJsonObject &selector) { return act(QJsonObject{{"op", "close"}, {"target", selector}}); }

bool ProgramDriver::key(const QJsonObject &selector, const QString &key)
{
    return act(QJsonObject{{"op", "key"}, {"target", selector}, {"key", key}});
}

bool ProgramDriver::type(const QJsonObject &selector, const QString &text)
{
    return act(QJsonObject{{"op", "type"}, {"target", selector}, {"text", text}});
}

// On failure the reply has no "href", so hrefOut is set to an empty string and does not keep its
// old value.
bool ProgramDriver::clickLink(const QJsonObject &selector, const QString &linkText, QString *hrefOut)
{
    const QJsonObject reply = request(QJsonObject{{"op", "link"}, {"target", selector}, {"text", linkText}});
    if (hrefOut)
        *hrefOut = reply.value("href").toString();
    return reply.value("ok").toBool();
}

bool ProgramDriver::catchUrls(const QStringList &schemes)
{
    return act(QJsonObject{{"op", "catchUrls"}, {"schemes", QJsonArray::fromStringList(schemes)}});
}

// Collects from all events since the start, as m_events is not emptied between calls. A test that
// expects a new address should compare with the list from before its action.
QStringList ProgramDriver::openedUrls() const
{
    QStringList urls;
    for (const QJsonValue event : m_events)
        if (event.toObject().value("event") == "url")
            urls << event.toObject().value("url").toString();
    return urls;
}

bool ProgramDriver::render(const QJsonObject &selector, const QString &name)
{
    const QString folder = QStringLiteral(BV_TEST_OUTPUT_DIR "/windows");
    // The folder has to exist before the program writes the picture into it.
    QDir().mkpath(folder);
    return act(QJsonObject{{"op", "render"}, {"target", selector}, {"file", QDir(folder).filePath(name + ".png")}});
}

QJsonObject ProgramDriver::renderReply(const QJsonObject &selector, QImage *image)
{
    // The process id in the name keeps pictures of programs running side by side apart.
    const QString file = QDir::temp().filePath(QStringLiteral("bvdriver-picture-%1.png").arg(processId()));
    QJsonObject reply = request(QJsonObject{{"op", "render"}, {"target", selector}, {"file", file}});
    // The image is loaded before the scratch file is removed, and set to null on failure so that
    // no earlier picture remains in it.
    if (image)
        *image = reply.value("ok").toBool() ? QImage(file) : QImage();
    QFile::remove(file);
    return reply;
}

QImage ProgramDriver::picture(const QJsonObject &selector)
{
    QImage image;
    renderReply(selector, &image);
    return image;
}

bool ProgramDriver::isDrawn(const QJsonObject &selector)
{
    const QJsonObject reply = renderReply(selector);
    // A reply without "uniform" counts as a single colour, so a picture is reported as drawn only
    // when the program says so.
    return reply.value("ok").toBool() && !reply.value("uniform").toBool(true);
}

QString ProgramDriver::pictureDigest(const QJsonObject &selector) { return renderReply(selector).value("digest").toString(); }

// Searches the recorded events, not the present windows, so a window that was shown and has closed
// again is still found. The key may be the window's name, class or title.
bool ProgramDriver::sawWindow(const QString &key) const
{
    for (const QJsonValue event : m_events) {
        const QJsonObject e = event.toObject();
        if (e.value("event") == "shown" && (e.value("name") == key || e.value("class") == key || e.value("title") == key))
            return true;
    }
    return false;
}

QString ProgramDriver::output() const { return QString::fromUtf8(m_output); }

QString ProgramDriver::errors() const { return QString::fromUtf8(m_errors); }

namespace {

// What each thread of a program that is still running is doing, from /proc: a hang shows here.
QString threadStates(qint64 pid)
{
    QString text;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // Gives an empty string when the file cannot be opened, for example because the thread has
        // ended since the folder was listed.
        const auto read = [&](const char *name) {
            QFile file(tasks.filePath(tid + QLatin1Char('/') + QLatin1String(name)));
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
        };
        const QString stat = read("stat");
        // The thread's name stands in parentheses and may itself contain spaces or a closing
        // parenthesis, so the state is looked for after the last one. In "42 (a) b) S 1" the state
        // is the S two characters after it.
        const qsizetype close = stat.lastIndexOf(QLatin1Char(')'));
        text += QStringLiteral("thread %1 %2 state %3 wchan %4\n")
                    .arg(tid, read("comm"), close > 0 ? stat.mid(close + 2, 1) : QStringLiteral("?"), read("wchan"));
        const QString stack = read("stack");
        if (!stack.isEmpty())
            text += stack + QLatin1Char('\n');
    }
    return text;
}

} // namespace

// Adds the thread states while the program runs, or else the exit code of a process of its own. An
// attached child that has gone gets neither, as it has no QProcess to ask.
std::string ProgramDriver::diagnostics() const
{
    QString text = "driver: " + m_lastError + "\nstdout:\n" + output() + "\nstderr:\n" + errors();
    if (isRunning() && processId() > 0)
        text += QStringLiteral("\nstill running:\n") + threadStates(processId());
    else if (m_process)
        text += QStringLiteral("\nexit code %1 (%2)\n")
                    .arg(m_process->exitCode())
                    .arg(m_process->exitStatus() == QProcess::NormalExit ? QStringLiteral("normal") : QStringLiteral("crash"));
    return text.toStdString();
}

// A program that has already ended counts as success. One that outlasts the timeout gives false
// and is left running; the destructor kills it later.
bool ProgramDriver::terminate(int timeoutMs)
{
    if (!isRunning())
        return true;
    ::kill(pid_t(processId()), SIGTERM);
    return waitForExit(timeoutMs);
}

bool ProgramDriver::waitForExit(int timeoutMs)
{
    return ::waitFor([this] { return !isRunning(); }, timeoutMs);
}

// Gives -1 when there is no process of its own: before start(), or for an attached child. The code
// has a meaning only once the program has ended.
int ProgramDriver::exitCode() const { return m_process ? m_process->exitCode() : -1; }

// Without a process the answer is CrashExit, so a test that expects a normal exit fails instead of
// passing by default.
QProcess::ExitStatus ProgramDriver::exitStatus() const { return m_process ? m_process->exitStatus() : QProcess::CrashExit; }
