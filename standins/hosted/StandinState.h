#pragma once

#include "StandinConfig.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QString>

#include <optional>
#include <vector>

struct HttpRequest;

// Everything the hosted services remember, in memory only.
struct StandinState {
    struct ResultsSession {
        QString id;
        QString userId;
        QString name;
        QJsonArray questions;
        QJsonArray edits;
    };
    struct Upload {
        QString fileId;
        QString type;
        QString hash;
        QString filename;
        QString contentType;
        qint64 contentLength = 0;
        bool uploaded = false;
        QByteArray data;
    };
    struct UpdateFile {
        QByteArray data;
        std::optional<QByteArray> signature;
        bool contentLength = true;
        int chunkSize = 65536;
        int chunkDelayMs = 0;
    };
    struct ParticipantLists {
        QJsonArray enrolled;
        QJsonArray pending;
    };

    static inline const QByteArray kSessionCookie = "osterlin_session";

    StandinConfig config;
    StandinConfig startConfig; // what POST /reset goes back to
    QMap<QString, quint16> ports; // service name -> port

    QJsonArray productionRegions;
    QJsonArray testRegions;
    QMap<QString, QJsonObject> users;
    QHash<QString, QString> signIns; // cookie value -> user ID
    QHash<QString, QString> signInTokens; // one-time token -> user ID
    QMap<QString, QJsonArray> courses; // user ID -> course objects as stored
    QMap<QString, ParticipantLists> participants; // course ID -> lists
    std::vector<ResultsSession> resultsSessions;
    QMap<std::pair<QString, QString>, QByteArray> settings; // (user ID, name) -> document
    QByteArray catalogue;
    std::vector<Upload> uploads;
    QJsonArray analyticsPosts;
    QMap<QString, UpdateFile> updateFiles;

    // Back to the start state (config included); ports stay.
    void reset();

    QString baseUrl(const QString &service) const; // "http://127.0.0.1:<port>/"
    QJsonArray defaultRegions(bool test) const;
    static QJsonObject defaultUser();

    // The user of a live sign-in cookie, if any.
    std::optional<QString> signedInUser(const HttpRequest &request) const;
    QString signIn(const QString &userId); // new cookie value

    ResultsSession *resultsSession(const QString &id, const QString &userId);
    Upload *upload(const QString &fileId);

    static QString newId();
    static QString jsonDate(); // now, "yyyy-MM-dd'T'HH:mm:ss.SSSZ" in UTC

    QJsonObject toJson() const;
};
