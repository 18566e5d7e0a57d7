#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

struct HttpRequest;

// The header rules every REST request must meet.
class RestChecks {
public:
    // SHA-256 (lower-case hex) of the identifier followed by the date as "MM-dd-yyyy".
    static QString applicationSecret(const QString &applicationId, const QDate &utcDate);

    // Why the request's six standard headers are wrong, or nothing when they are right.
    // now is the current UTC time (a parameter so the midnight grace can be tested).
    static std::optional<QString> problem(const HttpRequest &request, const QString &apiVersion, const QString &applicationId,
                                          const QDateTime &now);
};
