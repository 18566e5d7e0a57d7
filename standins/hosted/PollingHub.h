#pragma once

#include "PollingState.h"

#include <QJsonArray>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <deque>
#include <optional>
#include <vector>

class QTcpSocket;
class QWebSocket;
class QWebSocketServer;
class RequestLog;
struct HttpRequest;
struct StandinState;

// The presenter sockets of the polling server: upgrades, SOCKET_OPEN, bundles with
// their ACKs (kept until echoed, sent again after a reconnect), scripted drops, and
// the record of every frame in both directions.
class PollingHub : public QObject {
    Q_OBJECT
public:
    PollingHub(PollingState &state, StandinState &standin, RequestLog &log, QObject *parent = nullptr);
    ~PollingHub() override;

    static constexpr qsizetype kMaxOutgoingFrames = 20000;
    static constexpr qsizetype kMaxIncomingFrames = 200000;
    static constexpr size_t kMaxUnackedBundles = 100000;
    static constexpr qsizetype kMaxRecordedChars = 16 * 1024 * 1024; // per direction
    static constexpr quint64 kMaxIncomingMessage = 1024 * 1024;

    bool takeUpgrade(const HttpRequest &request, QTcpSocket *socket);

    // Splits the messages into bundles of the configured size and sends them (or keeps
    // them until the socket is open). The ID of the last bundle.
    QString enqueue(const QString &sessionId, const QList<QString> &messages);
    // One bundle exactly as given; announced < 0: the real count.
    QString sendBundle(const QString &sessionId, const QList<QString> &messages, int announced, const QString &id);
    bool resend(const QString &sessionId, const QString &bundleId, QString *sentId);
    bool sendRaw(const QString &sessionId, const QByteArray &data, bool binary);
    bool sendSocketOpen(const QString &sessionId);
    bool sendSocketDenied(const QString &sessionId);
    void sendQueueClear(const QString &sessionId);
    bool drop(const QString &sessionId, bool abort, int code, int times, int intervalMs);
    // The session has ended: its socket closes, nothing more is kept for it.
    void endSession(const QString &sessionId);

    bool presenterConnected(const QString &sessionId) const;
    // The session of the most recently opened socket that is still a session, else the
    // most recently created one.
    QString currentSessionId() const;

    QJsonArray frames(const QString &sessionId, const QString &direction, const QString &type) const;
    void clearFrames();
    QJsonArray sockets() const;
    void reset();

private:
    struct SocketRecord {
        int number = 0;
        QString sessionId;
        qint64 openedMs = 0;
        qint64 closedMs = -1;
        int closeCode = -1;
        QJsonArray headers;
        QPointer<QWebSocket> socket;
    };
    struct FrameRecord {
        bool incoming = false;
        QString sessionId;
        int socket = 0;
        qint64 timeMs = 0;
        QString text;
        bool binary = false;
        QString type;
        qint64 order = 0;
    };
    struct PendingUpgrade {
        QString sessionId;
        QJsonArray headers;
    };
    struct DropPlan {
        int remaining = 0;
        int intervalMs = 1000;
        bool abort = true;
        int code = 1001;
    };

    void acceptConnection();
    void onText(SocketRecord *record, const QString &text);
    void onClosed(int number);
    void opened(SocketRecord &record);
    void flush(PollingSession &session);
    void sendFrame(SocketRecord &record, const QString &text);
    void sendWholeBundle(SocketRecord &record, PollingBundle &bundle);
    void dropNow(const QString &sessionId, const DropPlan &plan);
    void scheduleDrop(const QString &sessionId);
    void refuse(QTcpSocket *socket, int status, const QString &message);
    void logFrame(FrameRecord frame);
    SocketRecord *current(const QString &sessionId);
    SocketRecord *record(int number);

    PollingState &m_state;
    StandinState &m_standin;
    RequestLog &m_log;
    QWebSocketServer *m_server;
    std::vector<SocketRecord> m_sockets; // every socket ever opened, in order
    QMap<QString, int> m_current; // session ID -> socket number
    std::deque<PendingUpgrade> m_pending; // accepted upgrades awaiting their handshake
    QMap<QString, DropPlan> m_drops;
    std::deque<FrameRecord> m_outgoing;
    std::deque<FrameRecord> m_incoming;
    qsizetype m_incomingChars = 0;
    qsizetype m_outgoingChars = 0;
    qint64 m_frameOrder = 0;
    quint64 m_nextBundle = 1;
    int m_nextSocket = 1;
};
