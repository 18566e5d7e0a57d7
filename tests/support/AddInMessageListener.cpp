/*
 * Collects add-in messages from two sources, a message port and a local TCP server, into one list
 * that tests can poll. Both paths end in add(), which takes the mutex, and readers get a copy made
 * under the same mutex. The TCP callbacks need the event loop of the thread that created the
 * listener.
 */
#include "support/AddInMessageListener.h"

#include "support/TestSupport.h"

#include "platform/OLMessagePortServer.h"
#include "platform/OLMessagePortWire.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

void PrintTo(const AddInMessage &message, std::ostream *os)
{
    *os << "{" << message.messageID << ", \"" << message.payload.toStdString() << "\"}";
}

AddInMessageListener::AddInMessageListener()
{
    m_port = OLMessagePortServer::create(QString::fromStdString(OLMessagePortWire::addInPortName()),
                                         [this](qint64 id, const QByteArray &data) { add(id, QString::fromUtf8(data)); });
    m_port->start();
    m_tcp = new QTcpServer;
    m_tcp->listen(QHostAddress::LocalHost, 0);
    QObject::connect(m_tcp, &QTcpServer::newConnection, m_tcp, [this] {
        while (QTcpSocket *socket = m_tcp->nextPendingConnection()) {
            auto buffer = std::make_shared<QByteArray>();
            auto read = [this, socket, buffer] {
                buffer->append(socket->readAll());
                // One frame per connection: 0x02, the ID, "_", the payload, 0x03.
                const qsizetype start = buffer->indexOf('\x02');
                // An incomplete frame stays in the buffer until more bytes come. For 0x02 "5_hi"
                // 0x03, start is 0 and end is 5, so the frame is "5_hi", giving ID 5 and payload
                // "hi".
                const qsizetype end = buffer->indexOf('\x03', start + 1);
                if (start < 0 || end < 0)
                    return;
                const QByteArray frame = buffer->mid(start + 1, end - start - 1);
                buffer->clear();
                const qsizetype underscore = frame.indexOf('_');
                // ID -1 marks a frame without an underscore; an ID that is not a number becomes 0.
                if (underscore < 0)
                    add(-1, QString::fromUtf8(frame));
                else
                    add(frame.left(underscore).toLongLong(), QString::fromUtf8(frame.mid(underscore + 1)));
            };
            QObject::connect(socket, &QTcpSocket::readyRead, socket, read);
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, read] {
                // Takes bytes left over at the close. A frame already added was cleared from the
                // buffer, so it is not added twice.
                read();
                socket->deleteLater();
            });
            // Data may have arrived before readyRead was connected, and no further signal need
            // follow for it.
            read();
        }
    });
}

AddInMessageListener::~AddInMessageListener()
{
    m_port->stop();
    delete m_tcp;
}

bool AddInMessageListener::isListening() const { return m_port->isListening() && m_tcp->isListening(); }
quint16 AddInMessageListener::tcpPort() const { return m_tcp->serverPort(); }

QList<AddInMessage> AddInMessageListener::messages() const
{
    std::lock_guard lock(m_mutex);
    return m_messages;
}

bool AddInMessageListener::waitForMessages(int count, int timeoutMs) const
{
    // Counts what has gathered since the last clear(), so messages from an earlier step count too
    // unless they are cleared first.
    return waitFor([&] { return messages().size() >= count; }, timeoutMs);
}

void AddInMessageListener::clear()
{
    std::lock_guard lock(m_mutex);
    m_messages.clear();
}

void AddInMessageListener::add(qint64 id, const QString &payload)
{
    std::lock_guard lock(m_mutex);
    m_messages.append({id, payload});
}
