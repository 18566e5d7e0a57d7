/*
 * Gives the tests a scripted peer on a real local socket, recorders for what the program reports
 * back, and a scope for the hosted session. Outgoing calls build framed packets and write them at
 * once; incoming bytes are cut into frames as the event loop delivers them and stay stored for the
 * helper's lifetime, so tests look them up afterwards by message type. Notifications can come from
 * other threads, so their recorder guards its lists with a mutex, while the helper relies on one
 * thread and has no lock.
 */
#include "ClikraTestSupport.h"

#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "BVWebService/WebServices/Regions/OLServerURLs.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QTcpServer>
#include <QThread>

FakeHelper::FakeHelper(quint16 port)
{
    QObject::connect(&m_socket, &QTcpSocket::readyRead, &m_socket, [this] { readAvailable(); });
    m_socket.connectToHost(QHostAddress::LocalHost, port);
}

bool FakeHelper::waitConnected(int ms)
{
    return waitFor([this] { return isConnected(); }, ms);
}

bool FakeHelper::waitClosed(int ms)
{
    return waitFor([this] { return m_socket.state() == QAbstractSocket::UnconnectedState; }, ms);
}

void FakeHelper::sendRaw(const QByteArray &bytes)
{
    m_socket.write(bytes);
    m_socket.flush();
}

// A frame is 0x02, one type byte, the packet ID as four hex digits, the payload and 0x03. Type 5
// with ID 26 and no payload gives 02 05, the text 001a, then 03.
void FakeHelper::sendFrame(int type, int packetId, const QByteArray &json)
{
    QByteArray frame("\x02");
    frame.append(char(type));
    frame.append(QByteArray::number(packetId, 16).rightJustified(4, '0'));
    frame.append(json);
    frame.append('\x03');
    sendRaw(frame);
}

void FakeHelper::sendMessage(int packetId, const QJsonObject &message)
{
    sendFrame(5, packetId, QJsonDocument(message).toJson(QJsonDocument::Compact));
}

void FakeHelper::sendConnectionRequest(int packetId)
{
    sendMessage(packetId, QJsonObject{{QStringLiteral("messageType"), QStringLiteral("CONNECTION_REQUEST")},
                                      {QStringLiteral("description"), QStringLiteral("test helper")},
                                      {QStringLiteral("commVersion"), 7}});
}

// Goes byte by byte because a read can end inside a frame; m_pending carries the unfinished part
// into the next call. A start byte drops whatever was unfinished, and bytes outside a frame end up
// in m_received alone.
void FakeHelper::readAvailable()
{
    const QByteArray bytes = m_socket.readAll();
    m_received += bytes;
    for (char c : bytes) {
        if (c == '\x02') {
            m_pending = QByteArray(1, c);
        } else if (c == '\x03' && !m_pending.isEmpty()) {
            m_pending.append(c);
            WireFrame f;
            f.raw = m_pending;
            f.type = quint8(m_pending[1]);
            f.packetId = m_pending.mid(2, 4).toInt(nullptr, 16);
            // Seven bytes are a frame without payload: start, type, four digits, end. A 2-byte
            // payload makes nine, so mid(6, 2) cuts out exactly the payload.
            if (m_pending.size() > 7)
                f.json = QJsonDocument::fromJson(m_pending.mid(6, m_pending.size() - 7)).object();
            m_frames.append(f);
            m_pending.clear();
            // Type 6 is itself the acknowledgement and must not be answered; ID 0 asks for none.
            if (autoAck && f.type != 6 && f.packetId > 0)
                sendFrame(6, f.packetId);
        } else if (!m_pending.isEmpty()) {
            m_pending.append(c);
        }
    }
}

QList<WireFrame> FakeHelper::frames() { return m_frames; }

QList<WireFrame> FakeHelper::framesOfType(const QString &messageType)
{
    QList<WireFrame> out;
    for (const WireFrame &f : std::as_const(m_frames))
        if (f.type == 5 && f.messageType() == messageType)
            out << f;
    return out;
}

// The count starts at 1 and covers the helper's whole life, resends included, so waiting for a
// second message takes count 2.
std::optional<WireFrame> FakeHelper::waitForMessage(const QString &messageType, int count, int ms)
{
    if (!waitFor([&] { return framesOfType(messageType).size() >= count; }, ms))
        return std::nullopt;
    return framesOfType(messageType).at(count - 1);
}

// The guard is the last member, so the mutex and lists exist before a notification can arrive and
// outlive the registration. The probe runs before the lock is taken, since one that called this
// recorder's getters would otherwise deadlock.
NotificationRecorder::NotificationRecorder(const QString &name)
    : m_guard(OLNotificationCenter::defaultCenter().addObserver(name, [this](const OLNotification &n) {
          const int probe = m_probe ? m_probe() : 0;
          std::lock_guard lock(m_mutex);
          m_notifications << n;
          m_onMain << (QThread::currentThread() == QCoreApplication::instance()->thread());
          m_probes << probe;
      }))
{}

int NotificationRecorder::count() const
{
    std::lock_guard lock(m_mutex);
    return int(m_notifications.size());
}

QList<OLNotification> NotificationRecorder::notifications() const
{
    std::lock_guard lock(m_mutex);
    return m_notifications;
}

QList<int> NotificationRecorder::probes() const
{
    std::lock_guard lock(m_mutex);
    return m_probes;
}

// Also true when nothing was recorded, so it proves something only beside a check of the count.
bool NotificationRecorder::postedOnMainThreadOnly() const
{
    std::lock_guard lock(m_mutex);
    return !m_onMain.contains(false);
}

bool NotificationRecorder::postedOffMainThreadOnly() const
{
    std::lock_guard lock(m_mutex);
    return !m_onMain.contains(true);
}

void RecordingControllerDelegate::clikraExited()
{
    // Stored before the counter rises, so a test that waits for exited then reads the matching
    // thread flag.
    exitedOnMain = QThread::currentThread() == QCoreApplication::instance()->thread();
    ++exited;
}

quint16 freePort()
{
    // Port 0 lets the system choose; the probe stops listening when it goes out of scope, which
    // frees the port for the caller.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

HostedSessionScope::HostedSessionScope()
{
    auto region = std::make_shared<OLRegion>();
    region->setRegionId(QStringLiteral("test"));
    region->setDisplayName(QStringLiteral("Test"));
    region->setUrls({OLRegionURL(OLRegionURLType::pollingServer, kPollingServerUrl)});
    OLServerURLs::setCurrentRegion(region);
}

HostedSessionScope::~HostedSessionScope()
{
    endSession();
    OLServerURLs::setCurrentRegion(nullptr);
}

void HostedSessionScope::startSession(const QString &sessionId)
{
    OLPXSession session;
    session.sessionId = sessionId;
    OLMobileResponsesWebService::sharedInstance()->setCurrentSession(session);
}

void HostedSessionScope::endSession() { OLMobileResponsesWebService::sharedInstance()->setCurrentSession(std::nullopt); }
