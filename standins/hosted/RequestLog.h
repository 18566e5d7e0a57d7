#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <vector>

struct HttpRequest;

// What every service received, in arrival order, with the status it answered.
class RequestLog {
public:
    // The entry's index, for setStatus().
    size_t append(const QString &service, const HttpRequest &request);
    void setStatus(size_t index, int status);
    void clear() { m_entries.clear(); }
    // Entries filtered by service, path pattern (as fault rules match) and method; empty = any.
    QJsonArray toJson(const QString &service, const QString &path, const QString &method) const;

private:
    struct Entry {
        QString service;
        QString routePath;
        QString method;
        QJsonObject json;
    };
    std::vector<Entry> m_entries;
};
