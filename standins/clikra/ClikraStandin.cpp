/*
 * Connects as a client to the application's port on loopback and exchanges framed JSON with it,
 * while a second, line-based socket lets a test steer and watch the exchange. Bytes from the link
 * are cut into frames, reported to the control clients, acted on by message type and then
 * acknowledged. Outgoing messages with a positive ID are kept until their acknowledgement arrives,
 * and a timer repeats them meanwhile. A lost link empties that store and, unless reconnecting is
 * off or the link was dropped on command, starts the reconnect timer. Sockets and timers work
 * through signals, so an event loop must run.
 */
#include "ClikraStandin.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QHostAddress>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace {
// Compact output has no line breaks, so a message fits on one line of the control socket.
QByteArray compact(const QJsonObject &object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }
} // namespace

ClikraStandin::ClikraStandin(const Options &options, QObject *parent) : QObject(parent), m_options(options)
{
    m_link = new QTcpSocket(this);
    connect(m_link, &QTcpSocket::connected, this, &ClikraStandin::linkConnected);
    connect(m_link, &QTcpSocket::readyRead, this, &ClikraStandin::linkReadyRead);
    connect(m_link, &QTcpSocket::disconnected, this, &ClikraStandin::linkClosed);
    // A refused connect emits no disconnected(), so the error is the sign of it. An error that
    // leaves the socket in another state is left to the disconnected() signal.
    connect(m_link, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        if (m_link->state() == QAbstractSocket::UnconnectedState)
            linkClosed();
    });

    m_resendTimer = new QTimer(this);
    // At least 1 ms: a scale of 0.0005 gives int(0.5) = 0, and a timer with interval 0 fires on
    // each pass of the event loop.
    m_resendTimer->setInterval(std::max(1, int(1000 * m_options.scale)));
    connect(m_resendTimer, &QTimer::timeout, this, &ClikraStandin::resendTick);
    m_resendTimer->start();

    m_reconnectTimer = new QTimer(this);
    m_reconnectTimer->setSingleShot(true);
    m_reconnectTimer->setInterval(std::max(1, int(250 * m_options.scale)));
    connect(m_reconnectTimer, &QTimer::timeout, this, &ClikraStandin::connectToApp);
}

quint16 ClikraStandin::startControl()
{
    m_control = new QTcpServer(this);
    connect(m_control, &QTcpServer::newConnection, this, &ClikraStandin::controlConnection);
    if (!m_control->listen(QHostAddress::LocalHost, 0))
        return 0;
    return m_control->serverPort();
}

void ClikraStandin::connectToApp()
{
    // A socket still connecting counts as busy too. The m_dropped test also stops a reconnect
    // timer that was already running when "drop" came.
    if (m_dropped || m_link->state() != QAbstractSocket::UnconnectedState)
        return;
    m_link->connectToHost(QHostAddress::LocalHost, m_options.appPort);
}

void ClikraStandin::linkConnected()
{
    // A fresh reader forgets a frame that the previous connection left half received.
    m_reader = StandinFrameReader();
    m_linkUp = true;
    // sendMessage() counts up before use, so the first message on a new link has ID 1.
    m_nextPacketId = 0;
    broadcast("CONNECTED");
    sendConnectionRequest();
}

void ClikraStandin::sendConnectionRequest()
{
    sendMessage(QJsonObject{{QStringLiteral("messageType"), QStringLiteral("CONNECTION_REQUEST")},
                            {QStringLiteral("description"), QStringLiteral("Clikra stand-in")},
                            {QStringLiteral("commVersion"), 1.0},
                            {QStringLiteral("appName"), QStringLiteral("Clikra")},
                            {QStringLiteral("appVersion"), QStringLiteral("1.0.0")},
                            {QStringLiteral("appId"), QStringLiteral("standin")}});
}

void ClikraStandin::linkClosed()
{
    // Called for a close and for a failed connect; each loss is announced once.
    m_unacknowledged.clear();
    // m_linkUp is set by linkConnected() alone, so failed attempts in a row announce nothing.
    if (m_linkUp)
        broadcast("DISCONNECTED");
    m_linkUp = false;
    // A failed attempt ends here again and restarts the timer, so attempts go on until one
    // succeeds. The isActive() test keeps a second call for the same loss from prolonging the
    // delay.
    if (m_options.reconnect && !m_dropped && !m_reconnectTimer->isActive())
        m_reconnectTimer->start();
}

void ClikraStandin::linkReadyRead()
{
    for (const StandinFrame &frame : m_reader.feed(m_link->readAll()))
        handleFrame(frame);
}

void ClikraStandin::handleFrame(const StandinFrame &frame)
{
    // An acknowledgement ends the resending of its message. It is not acknowledged itself, or the
    // two sides would answer each other without end.
    if (frame.type == 6) {
        m_unacknowledged.remove(frame.packetId);
        broadcast("ACK " + QByteArray::number(frame.packetId));
        return;
    }
    // The dash stands for empty JSON, so the line has the same number of fields either way.
    broadcast("RECEIVED " + QByteArray::number(frame.type) + ' ' + QByteArray::number(frame.packetId) + ' '
              + (frame.json.isEmpty() ? QByteArray("-") : frame.json));
    QJsonObject message;
    if (frame.type == 5) {
        const QJsonDocument doc = QJsonDocument::fromJson(frame.json);
        if (doc.isObject())
            message = doc.object();
    }
    if (!message.isEmpty())
        handleMessage(message);
    // Written after handling, yet ahead of the replies, which handleMessage() puts off. ID 0 gets
    // no acknowledgement; the reader also uses it for an ID it cannot read.
    if (m_acknowledge && frame.packetId > 0)
        writeLink(StandinFrame::encode(6, frame.packetId));
}

void ClikraStandin::handleMessage(const QJsonObject &message)
{
    const QString type = message.value(QStringLiteral("messageType")).toString();
    if (type == QLatin1String("JOIN_SESSION")) {
        m_sessionId = message.value(QStringLiteral("sessionId")).toString();
        m_url = message.value(QStringLiteral("url")).toString();
        // The zero timer runs on a later pass of the event loop, after handleFrame() has written
        // the acknowledgement. The join result is read at that point.
        QTimer::singleShot(0, this, [this] { sendControlStatus(m_options.joinResult); });
    } else if (type == QLatin1String("SET_CHANNEL")) {
        const QString serial = message.value(QStringLiteral("serialNumber")).toString();
        const qint64 channel = message.value(QStringLiteral("channel")).toInteger();
        bool found = false;
        // The reference changes the stored entry in place: with receiver A on 41, a SET_CHANNEL of
        // A to 52 leaves one entry, A on 52. An unknown serial number is added as a new receiver.
        for (auto &receiver : m_options.receivers)
            if (receiver.first == serial) {
                receiver.second = channel;
                found = true;
            }
        if (!found)
            m_options.receivers.append({serial, channel});
        QTimer::singleShot(0, this, [this] { sendControlStatus(QStringLiteral("NONE")); });
    } else if (type == QLatin1String("DISCONNECT")) {
        // The application closes its side next; a new listener is connected to afresh.
        QTimer::singleShot(0, this, [this] { m_link->disconnectFromHost(); });
    }
}

void ClikraStandin::sendControlStatus(const QString &errorCode)
{
    QJsonArray receivers;
    // The full receiver list goes out with each status, not just the entry that changed.
    for (const auto &[serial, channel] : m_options.receivers)
        receivers.append(QJsonObject{{QStringLiteral("serialNumber"), serial}, {QStringLiteral("channel"), channel}});
    sendMessage(QJsonObject{{QStringLiteral("messageType"), QStringLiteral("CONTROL_STATUS")},
                            {QStringLiteral("sessionId"), m_sessionId},
                            {QStringLiteral("receivers"), receivers},
                            {QStringLiteral("errorCode"), errorCode}});
}

void ClikraStandin::sendMessage(const QJsonObject &message, int packetId)
{
    if (packetId < 0) {
        // The frame has four hexadecimal digits for the ID, so 65535 is followed by 1. Zero is
        // skipped because a message with ID 0 is not kept for resending.
        m_nextPacketId = m_nextPacketId < 65535 ? m_nextPacketId + 1 : 1;
        packetId = m_nextPacketId;
    }
    const QByteArray json = compact(message);
    const QByteArray frame = StandinFrame::encode(5, packetId, json);
    if (packetId > 0) {
        // The encoded frame is kept, so a repeat has the same ID and bytes. Sending again under an
        // ID still waiting replaces the earlier entry.
        Pending pending{frame, {}};
        pending.sent.start();
        m_unacknowledged.insert(packetId, pending);
    }
    broadcast("SENT " + QByteArray::number(packetId) + ' ' + json);
    writeLink(frame);
}

void ClikraStandin::resendTick()
{
    if (!m_resend || m_link->state() != QAbstractSocket::ConnectedState)
        return;
    // Age is checked on ticks of the same length, so a repeat comes one to about two intervals
    // after sending. At scale 1, a message sent 0.3 s after a tick is 0.7 s old at the next one
    // and is skipped, then goes out again at 1.7 s.
    const qint64 limit = qint64(1000 * m_options.scale);
    for (auto it = m_unacknowledged.begin(); it != m_unacknowledged.end(); ++it) {
        if (it->sent.elapsed() < limit)
            continue;
        it->sent.restart();
        broadcast("RESENT " + QByteArray::number(it.key()));
        writeLink(it->frame);
    }
}

void ClikraStandin::writeLink(const QByteArray &bytes)
{
    // Bytes for a link that is down are dropped, not queued.
    if (m_link->state() == QAbstractSocket::ConnectedState)
        m_link->write(bytes);
}

void ClikraStandin::controlConnection()
{
    // One newConnection signal can stand for several waiting clients.
    while (QTcpSocket *client = m_control->nextPendingConnection()) {
        m_controlClients.append(client);
        connect(client, &QTcpSocket::readyRead, this, [this, client] {
            // An incomplete line stays in the socket's buffer until its end arrives.
            while (client->canReadLine())
                controlLine(client, client->readLine().trimmed());
        });
        connect(client, &QTcpSocket::disconnected, this, [this, client] {
            // Taken off the list before deletion, so broadcast() does not write to a deleted
            // socket.
            m_controlClients.removeAll(client);
            client->deleteLater();
        });
        // Tells a client that connects late the link state, as it has missed the CONNECTED line.
        client->write(QByteArray("HELLO ") + (m_link->state() == QAbstractSocket::ConnectedState ? "connected" : "idle") + '\n');
    }
}

void ClikraStandin::broadcast(const QByteArray &line)
{
    for (QTcpSocket *client : std::as_const(m_controlClients))
        client->write(line + '\n');
}

void ClikraStandin::controlLine(QTcpSocket *client, const QByteArray &line)
{
    const qsizetype space = line.indexOf(' ');
    const QByteArray verb = space < 0 ? line : line.left(space);
    const QByteArray rest = space < 0 ? QByteArray() : line.mid(space + 1).trimmed();
    auto reply = [client](const QByteArray &text) { client->write(text + '\n'); };
    auto onOff = [&](bool &flag) {
        // Any other word leaves the flag as it was.
        if (rest != "on" && rest != "off")
            return reply("ERROR expected on or off");
        flag = rest == "on";
        reply("OK");
    };

    if (verb == "send" || verb == "sendid") {
        int id = -1;
        QByteArray json = rest;
        // "sendid 7 {}" sends an empty object under ID 7. Without a second space the JSON is empty
        // and fails the object check below.
        if (verb == "sendid") {
            const qsizetype s = rest.indexOf(' ');
            id = rest.left(s).toInt();
            json = s < 0 ? QByteArray() : rest.mid(s + 1);
        }
        const QJsonDocument doc = QJsonDocument::fromJson(json);
        if (!doc.isObject())
            return reply("ERROR not a JSON object");
        sendMessage(doc.object(), id);
        reply("OK");
    } else if (verb == "raw") {
        // Goes past sendMessage(), so there is no ID, SENT line or resend, and malformed frames
        // can be sent. "raw 02 06 30 30 30 37 03" acknowledges ID 7.
        writeLink(QByteArray::fromHex(rest));
        reply("OK");
    } else if (verb == "command") {
        sendMessage(QJsonObject{{QStringLiteral("messageType"), QStringLiteral("COMMAND_") + QString::fromUtf8(rest)}});
        reply("OK");
    } else if (verb == "press") {
        const qsizetype s = rest.indexOf(' ');
        if (s <= 0)
            return reply("ERROR expected press <key,...> <clicker id,...>");
        // pressKeys() gives the answer itself, after the polling server has replied.
        pressKeys(client, QString::fromUtf8(rest.left(s)).split(QLatin1Char(','), Qt::SkipEmptyParts),
                  QString::fromUtf8(rest.mid(s + 1).trimmed()).split(QLatin1Char(','), Qt::SkipEmptyParts));
    } else if (verb == "receivers") {
        // Replaces the whole list without sending it: "receivers A:41,B:52" leaves two entries,
        // "-" none. Entries with no serial number before the colon are skipped.
        m_options.receivers.clear();
        if (rest != "-")
            for (const QByteArray &entry : rest.split(',')) {
                const qsizetype colon = entry.indexOf(':');
                if (colon > 0)
                    m_options.receivers.append({QString::fromUtf8(entry.left(colon)), entry.mid(colon + 1).toLongLong()});
            }
        reply("OK");
    } else if (verb == "status") {
        sendControlStatus(rest.isEmpty() ? QStringLiteral("NONE") : QString::fromUtf8(rest));
        reply("OK");
    } else if (verb == "join-result") {
        m_options.joinResult = QString::fromUtf8(rest);
        reply("OK");
    } else if (verb == "ack") {
        onOff(m_acknowledge);
    } else if (verb == "resend") {
        onOff(m_resend);
    } else if (verb == "reconnect") {
        onOff(m_options.reconnect);
    } else if (verb == "request") {
        sendConnectionRequest();
        reply("OK");
    } else if (verb == "drop") {
        // Set before abort(), which can call linkClosed() at once; that would otherwise start the
        // reconnect timer.
        m_dropped = true;
        m_link->abort();
        reply("OK");
    } else if (verb == "connect") {
        m_dropped = false;
        // OK means that the attempt was started; the CONNECTED line reports its success.
        connectToApp();
        reply("OK");
    } else if (verb == "state") {
        reply("STATE " + QByteArray(m_link->state() == QAbstractSocket::ConnectedState ? "connected" : "disconnected")
              + " session=" + m_sessionId.toUtf8() + " url=" + m_url.toUtf8());
    } else if (verb == "exit") {
        reply("OK");
        // Pushes the reply out before the event loop ends. A missing exit code reads as 0.
        client->flush();
        const int code = rest.toInt();
        QTimer::singleShot(0, qApp, [code] { QCoreApplication::exit(code); });
    } else {
        reply("ERROR unknown command");
    }
}

void ClikraStandin::pressKeys(QTcpSocket *client, const QStringList &keys, const QStringList &clickers)
{
    // The client may disconnect and be deleted before the server replies; the pointer is then null
    // and the answer is dropped.
    QPointer<QTcpSocket> answer(client);
    auto reply = [answer](const QByteArray &text) {
        if (answer)
            answer->write(text + '\n');
    };
    const QUrl base(m_url);
    // The host must be a numeric address, since a name such as localhost does not parse here and
    // fails the loopback check.
    const QHostAddress host(base.host());
    if (m_sessionId.isEmpty() || !base.isValid())
        return reply("ERROR no session joined");
    // Responses go only to a polling server on this machine.
    if (!host.isLoopback())
        return reply("ERROR the polling server is not on loopback");
    if (keys.isEmpty() || clickers.isEmpty())
        return reply("ERROR expected press <key,...> <clicker id,...>");
    QJsonArray presses;
    // Each clicker gets the full key list: keys A,B and clickers 1,2 make two entries with both
    // keys in each.
    for (const QString &clicker : clickers)
        presses.append(
            QJsonObject{{QStringLiteral("deviceId"), clicker}, {QStringLiteral("responses"), QJsonArray::fromStringList(keys)}});
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    // Resolving replaces what follows the last slash: base path /x/ gives /x/polling-server/...,
    // while /x gives /polling-server/...
    QNetworkRequest request(base.resolved(QUrl(QStringLiteral("polling-server/legacy/clickerApi/responses"))));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply *sent = m_network->post(
        request, compact(QJsonObject{{QStringLiteral("sessionId"), m_sessionId}, {QStringLiteral("presses"), presses}}));
    connect(sent, &QNetworkReply::finished, this, [sent, reply] {
        sent->deleteLater();
        // With no HTTP response at all, such as a refused connection, the status is 0 and the
        // client gets an error line.
        const int status = sent->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply(status == 200 ? QByteArray("OK") : "ERROR polling server answered " + QByteArray::number(status));
    });
}
