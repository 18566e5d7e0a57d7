#include "BVUI/UI/Windows/OLSwayFocus.h"

#include "BVDataObjects/Logger/OLLogger.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QtEndian>

namespace {

// sway's IPC frame: the magic, then the payload's length and the message type, in the
// machine's byte order.
const QByteArray kMagic = QByteArrayLiteral("i3-ipc");
constexpr quint32 kRunCommand = 0;
constexpr quint32 kSubscribe = 2;
constexpr quint32 kGetTree = 4;
constexpr quint32 kEventBit = 0x80000000u;
constexpr quint32 kWindowEvent = kEventBit | 3;
// A frame larger than this is not sway's: the connection is dropped.
constexpr quint32 kLargestFrame = 64u * 1024 * 1024;

void log(const QString &message, OLLogLevel level)
{
    if (auto logger = OLLogger::sharedLogger())
        logger->logMessage(message, QStringLiteral("OLSwayFocus"), level);
}

// Takes whole frames off a buffer; false when it holds something that is not a frame.
bool takeFrame(QByteArray &buffer, quint32 *type, QByteArray *payload)
{
    const int head = int(kMagic.size()) + 8;
    if (buffer.size() < head)
        return false;
    if (!buffer.startsWith(kMagic)) {
        buffer.clear();
        return false;
    }
    quint32 length = 0;
    memcpy(&length, buffer.constData() + kMagic.size(), 4);
    memcpy(type, buffer.constData() + kMagic.size() + 4, 4);
    if (length > kLargestFrame) {
        buffer.clear();
        return false;
    }
    if (buffer.size() < head + qsizetype(length))
        return false;
    *payload = buffer.mid(head, length);
    buffer.remove(0, head + length);
    return true;
}

// The focused window of a tree (a view: a container with a process).
const QJsonObject *focusedView(const QJsonObject &node, QJsonObject *found)
{
    if (node.value("focused").toBool() && node.contains("pid")) {
        *found = node;
        return found;
    }
    for (const char *children : {"nodes", "floating_nodes"})
        for (const QJsonValue child : node.value(QLatin1String(children)).toArray())
            if (focusedView(child.toObject(), found))
                return found;
    return nullptr;
}

// The view of another process that had the keyboard most recently: each node lists its
// children in the order they last had the focus, so the first such view met in that order.
// Only on the workspace each output shows: focusing a window elsewhere would switch the
// presenter's workspace.
qint64 recentOtherView(const QJsonObject &node, qint64 ownPid)
{
    if (node.contains("pid")) {
        const qint64 pid = node.value("pid").toInteger();
        return pid != 0 && pid != ownPid ? node.value("id").toInteger() : 0;
    }
    QHash<qint64, QJsonObject> children;
    for (const char *list : {"nodes", "floating_nodes"})
        for (const QJsonValue child : node.value(QLatin1String(list)).toArray())
            children.insert(child.toObject().value("id").toInteger(), child.toObject());
    for (const QJsonValue id : node.value("focus").toArray()) {
        const auto child = children.constFind(id.toInteger());
        if (child == children.constEnd())
            continue;
        if (const qint64 found = recentOtherView(*child, ownPid))
            return found;
        if (node.value("type").toString() == QLatin1String("output"))
            break;
    }
    return 0;
}

} // namespace

OLSwayFocus *OLSwayFocus::shared()
{
    static OLSwayFocus *follower = [] () -> OLSwayFocus * {
        const QString socket = qEnvironmentVariable("SWAYSOCK");
        if (socket.isEmpty() || !qGuiApp || !QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
            return nullptr;
        // Owned by the application; goes with it.
        return new OLSwayFocus(socket);
    }();
    return follower;
}

OLSwayFocus::OLSwayFocus(const QString &socketPath) : QObject(qApp), m_pid(QCoreApplication::applicationPid())
{
    m_events = new QLocalSocket(this);
    m_commands = new QLocalSocket(this);
    connect(m_events, &QLocalSocket::readyRead, this, &OLSwayFocus::readEvents);
    connect(m_commands, &QLocalSocket::readyRead, this, &OLSwayFocus::readReplies);
    connect(m_events, &QLocalSocket::connected, this, [this] {
        send(m_events, kSubscribe, QByteArrayLiteral("[\"window\"]"));
    });
    connect(m_commands, &QLocalSocket::connected, this, [this] { send(m_commands, kGetTree, {}); });
    connect(m_events, &QLocalSocket::errorOccurred, this, [this](QLocalSocket::LocalSocketError) {
        log(QStringLiteral("sway's IPC is not reachable: ") + m_events->errorString(), OLLogLevel::warning);
    });
    m_events->connectToServer(socketPath);
    m_commands->connectToServer(socketPath);
}

void OLSwayFocus::send(QLocalSocket *socket, quint32 type, const QByteArray &payload)
{
    if (!socket || socket->state() != QLocalSocket::ConnectedState)
        return;
    QByteArray frame = kMagic;
    const quint32 length = quint32(payload.size());
    frame.append(reinterpret_cast<const char *>(&length), 4);
    frame.append(reinterpret_cast<const char *>(&type), 4);
    frame.append(payload);
    socket->write(frame);
}

void OLSwayFocus::takeFocused(const QJsonObject &node)
{
    const qint64 pid = node.value("pid").toInteger();
    const qint64 id = node.value("id").toInteger();
    if (id != 0 && pid != 0 && pid != m_pid)
        m_lastOther = id;
}

void OLSwayFocus::readEvents()
{
    m_eventBuffer += m_events->readAll();
    quint32 type = 0;
    QByteArray payload;
    while (takeFrame(m_eventBuffer, &type, &payload)) {
        if (type != kWindowEvent)
            continue;
        const QJsonObject event = QJsonDocument::fromJson(payload).object();
        const QString change = event.value("change").toString();
        const QJsonObject container = event.value("container").toObject();
        if (change == QLatin1String("focus"))
            takeFocused(container);
        // Gone: the next hand-back asks sway which window had the keyboard before it.
        else if (change == QLatin1String("close") && container.value("id").toInteger() == m_lastOther)
            m_lastOther = 0;
    }
}

void OLSwayFocus::readReplies()
{
    m_commandBuffer += m_commands->readAll();
    quint32 type = 0;
    QByteArray payload;
    while (takeFrame(m_commandBuffer, &type, &payload)) {
        if (type != kGetTree)
            continue;
        const QJsonObject tree = QJsonDocument::fromJson(payload).object();
        QJsonObject focused;
        if (focusedView(tree, &focused))
            takeFocused(focused);
        // A window of ours has the keyboard, maybe since before this follower began (a
        // message shown at start-up): the one before it in sway's focus order.
        if (!focused.isEmpty() && focused.value("pid").toInteger() == m_pid)
            if (const qint64 other = recentOtherView(tree, m_pid))
                m_lastOther = other;
        if (m_giveBackAsked) {
            m_giveBackAsked = false;
            if (m_lastOther != 0)
                giveBack();
        }
    }
}

void OLSwayFocus::giveBack()
{
    if (m_lastOther == 0) {
        // Not seen yet: sway's tree knows.
        if (!m_giveBackAsked) {
            m_giveBackAsked = true;
            send(m_commands, kGetTree, {});
        }
        return;
    }
    send(m_commands, kRunCommand, QStringLiteral("[con_id=%1] focus").arg(m_lastOther).toUtf8());
}

void OLSwayFocus::centreFloatingWindows()
{
    send(m_commands, kRunCommand, QStringLiteral("[pid=%1 floating] move position center").arg(m_pid).toUtf8());
}
