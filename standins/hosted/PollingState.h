#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <deque>
#include <optional>

// What the polling control route sets; POST /reset goes back to these defaults.
struct PollingConfig {
    bool sendSocketOpen = true;
    bool sendQueueClear = true;
    bool socketDenied = false;
    int refuseUpgradeStatus = 0; // 0: accept upgrades
    int refuseUpgradeCount = -1; // -1: every upgrade while a status is set
    int continueSessionStatus = 200;
    int bundleSize = 100;
    int reservationLimit = 0; // reserved IDs a presenter may hold; 0: no limit
    bool resendUnacked = true;
    bool requireSignIn = true;
    // A text frame of this many "x" follows every SOCKET_OPEN, before any bundle (0: none);
    // beyond the client's message limit it plays a server that breaks every socket.
    int frameAfterOpenChars = 0;
    QJsonObject options = defaultOptions();

    static QJsonObject defaultOptions();
    QJsonObject toJson() const;
};

// One bundle: the ACK and its members, kept until the client echoes the ACK.
struct PollingBundle {
    QString id;
    QList<QString> messages; // JSON texts, without the ACK
    int announced = 0; // the ACK's numberOfMessages
    bool sent = false;
};

struct PollingSession {
    QString id;
    QString userId;
    QString pollingSessionId;
    QString courseId;
    QString message;
    QJsonObject options;
    bool orphaned = false;
    QDateTime createdAt;
    std::optional<QJsonObject> question; // the open question, as PUT
    QJsonArray closes; // pollingClosed / review bodies
    QJsonArray reviews; // reviewResults / reviewCorrectAnswer bodies
    QMap<QString, QJsonObject> participants; // device ID -> PARTICIPANT_CONNECTED_TO_SESSION
    std::deque<PollingBundle> unacked; // in send order
    int socketsOpened = 0;
    bool socketOpenSent = false; // on the current socket
    qint64 lastActivity = 0; // ms since epoch: created, or last socket opened

    QJsonObject toJson(bool presenterConnected) const;
};

struct PollingState {
    PollingConfig config;
    QMap<QString, PollingSession> sessions; // by session ID
    QMap<QString, QString> reserved; // session ID -> user ID
    QMap<QString, QString> defaults; // user ID -> default reserved ID
    QString lastCreated;

    void reset();
    PollingSession *session(const QString &id);
    // A random ID of six upper-case letters and digits that no session or reservation holds.
    QString newSessionId() const;
    // Letters, digits, "-" and "_"; 1 to 64 characters.
    static bool validSessionId(const QString &id);
};
