#pragma once

#include "StandinFrame.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

class QNetworkAccessManager;
class QTcpServer;
class QTcpSocket;
class QTimer;

// Plays the clicker-receiver helper: connects to the application's listener, sends
// its connection request, acknowledges frames, resends its own unacknowledged control
// messages, answers JOIN_SESSION and SET_CHANNEL with a CONTROL_STATUS, and takes
// scripted commands on a line-based control socket (see README.md).
class ClikraStandin : public QObject {
    Q_OBJECT
public:
    struct Options {
        quint16 appPort = 0;
        double scale = 1.0; // on the 1 s resend check and reconnect delay
        bool reconnect = true; // connect again when the link is lost
        QString joinResult = QStringLiteral("NONE");
        QList<QPair<QString, qint64>> receivers;
    };

    explicit ClikraStandin(const Options &options, QObject *parent = nullptr);

    // Listens for control connections on 127.0.0.1; the port, 0 on failure.
    quint16 startControl();
    void connectToApp();

private:
    struct Pending {
        QByteArray frame;
        QElapsedTimer sent;
    };

    void linkConnected();
    void linkReadyRead();
    void linkClosed();
    void handleFrame(const StandinFrame &frame);
    void handleMessage(const QJsonObject &message);
    void sendMessage(const QJsonObject &message, int packetId = -1);
    void sendControlStatus(const QString &errorCode);
    void sendConnectionRequest();
    void resendTick();
    void writeLink(const QByteArray &bytes);

    void controlConnection();
    void controlLine(QTcpSocket *client, const QByteArray &line);
    void broadcast(const QByteArray &line);
    // Hands the presses of these clickers to the joined session's polling server; the
    // control client is answered once the server has.
    void pressKeys(QTcpSocket *client, const QStringList &keys, const QStringList &clickers);

    Options m_options;
    QTcpSocket *m_link = nullptr;
    QTcpServer *m_control = nullptr;
    QNetworkAccessManager *m_network = nullptr;
    QList<QTcpSocket *> m_controlClients;
    QTimer *m_resendTimer = nullptr;
    QTimer *m_reconnectTimer = nullptr;
    StandinFrameReader m_reader;
    QMap<int, Pending> m_unacknowledged;
    int m_nextPacketId = 0;
    bool m_acknowledge = true;
    bool m_resend = true;
    bool m_dropped = false;
    bool m_linkUp = false;
    QString m_sessionId;
    QString m_url;
};
