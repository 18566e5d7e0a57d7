#pragma once

#include "BVClikra/Clikra/IP/OLClikraServerDelegate.h"
#include "BVClikra/Clikra/OLClikraControllerDelegate.h"
#include "BVDataObjects/Logger/OLLoggerProtocol.h"
#include "platform/OLNotificationCenter.h"
#include "support/RecordingLogger.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QTcpSocket>

#include <atomic>
#include <memory>
#include <mutex>

// One frame as the helper side sees it, read independently of the product's reader.
struct WireFrame {
    int type = 0;
    int packetId = 0;
    QByteArray raw;
    QJsonObject json;
    QString messageType() const { return json.value(QStringLiteral("messageType")).toString(); }
};

// Plays the helper from the test's main thread: a plain QTcpSocket whose events run
// while waitFor() spins the loop. It acknowledges control frames unless told not to.
class FakeHelper {
public:
    explicit FakeHelper(quint16 port);
    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    bool waitConnected(int ms = 5000);
    // True once the application closed the connection.
    bool waitClosed(int ms = 5000);

    void sendRaw(const QByteArray &bytes);
    void sendFrame(int type, int packetId, const QByteArray &json = {});
    void sendMessage(int packetId, const QJsonObject &message);
    void sendConnectionRequest(int packetId = 1);
    void close() { m_socket.abort(); }

    bool autoAck = true;
    QList<WireFrame> frames();
    QList<WireFrame> framesOfType(const QString &messageType);
    // Waits for the count'th frame of that message type and returns it.
    std::optional<WireFrame> waitForMessage(const QString &messageType, int count = 1, int ms = 5000);
    QByteArray receivedBytes() const { return m_received; }

private:
    void readAvailable();
    QTcpSocket m_socket;
    QByteArray m_received;
    QByteArray m_pending;
    QList<WireFrame> m_frames;
};

// Records the notifications of one name, with the threads they were posted on.
class NotificationRecorder {
public:
    explicit NotificationRecorder(const QString &name);
    int count() const;
    QList<OLNotification> notifications() const;
    bool postedOnMainThreadOnly() const;
    bool postedOffMainThreadOnly() const;
    // A value read when each notification came (e.g. the controller's state).
    void setProbe(std::function<int()> probe) { m_probe = std::move(probe); }
    QList<int> probes() const;

private:
    mutable std::mutex m_mutex;
    QList<OLNotification> m_notifications;
    QList<bool> m_onMain;
    QList<int> m_probes;
    std::function<int()> m_probe;
    OLObserverGuard m_guard;
};

class RecordingServerDelegate : public OLClikraServerDelegate {
public:
    std::atomic<int> connected{0};
    std::atomic<int> disconnected{0};
    std::atomic<int> sessionErrors{0};
    void clientConnected() override { ++connected; }
    void clientDisconnected() override { ++disconnected; }
    void mobileResponsesConnectionError() override { ++sessionErrors; }
};

class RecordingControllerDelegate : public OLClikraControllerDelegate {
public:
    std::atomic<int> exited{0};
    std::atomic<bool> exitedOnMain{false};
    std::atomic<int> sessionErrors{0};
    void clikraExited() override;
    void mobileResponsesConnectionError() override { ++sessionErrors; }
    void displayError(const QString &message) override
    {
        std::lock_guard lock(m_mutex);
        m_errors << message;
    }
    QStringList errors() const
    {
        std::lock_guard lock(m_mutex);
        return m_errors;
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_errors;
};

// A port that nobody listened on a moment ago.
quint16 freePort();

// Sets the hosted session (nothing clears it) and the region's polling-server URL; the
// destructor puts both back.
class HostedSessionScope {
public:
    HostedSessionScope();
    ~HostedSessionScope();
    void startSession(const QString &sessionId);
    void endSession();
    static inline const QString kPollingServerUrl = QStringLiteral("https://polling.clikra.test/");
};
