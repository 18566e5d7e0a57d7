#include "BVUI/UI/Windows/OLSwayFocus.h"

#include "BVDataObjects/Logger/OLLogger.h"

#include <QCoreApplication>
#include <QGuiApplication>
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
        if (event.value("change").toString() == QLatin1String("focus"))
            takeFocused(event.value("container").toObject());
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
        QJsonObject focused;
        if (focusedView(QJsonDocument::fromJson(payload).object(), &focused))
            takeFocused(focused);
    }
}

void OLSwayFocus::giveBack()
{
    if (m_lastOther == 0)
        return;
    send(m_commands, kRunCommand, QStringLiteral("[con_id=%1] focus").arg(m_lastOther).toUtf8());
}

void OLSwayFocus::centreFloatingWindows()
{
    send(m_commands, kRunCommand, QStringLiteral("[pid=%1 floating] move position center").arg(m_pid).toUtf8());
}
