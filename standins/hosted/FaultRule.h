#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

struct HttpRequest;

// A scripted misbehaviour for the requests of one route.
struct FaultRule {
    enum class Kind { Status, Delay, NonJson, Truncate, Reset };

    int id = 0;
    QString service;
    QString path; // routing path without leading "/"; a trailing "*" matches any rest
    QByteArray method; // empty: any
    Kind kind = Kind::Status;
    int remaining = 1; // -1: every matching request
    int status = 502;
    QByteArray body;
    QByteArray contentType;
    int delayMs = 0;

    // From the control route's JSON; an error text in *error on failure.
    static std::optional<FaultRule> fromJson(const QJsonObject &object, QString *error);
    QJsonObject toJson() const;
    bool matches(const QString &service, const HttpRequest &request) const;
    static bool pathMatches(const QString &pattern, const QString &path);
};
