#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

using HttpHeaderList = QList<std::pair<QByteArray, QByteArray>>;

// One request as received; headers keep the order and spelling of the wire.
struct HttpRequest {
    QByteArray method;
    QByteArray target; // as received, query included
    QByteArray rawPath; // target without the query
    QByteArray version; // "HTTP/1.1" or "HTTP/1.0"
    HttpHeaderList headers;
    QByteArray body;

    // Derived from rawPath and the query: percent-decoded segments, empty ones dropped,
    // so "//courses/manual" routes as "courses/manual".
    QStringList segments;
    QList<std::pair<QString, QString>> query;

    QString routePath() const { return segments.join(QLatin1Char('/')); }
    // First header of that name (names compared without case).
    std::optional<QByteArray> header(const QByteArray &name) const;
    int headerCount(const QByteArray &name) const;
    std::optional<QString> queryValue(const QString &key) const;
    // Value of one cookie of the "Cookie" headers.
    std::optional<QByteArray> cookie(const QByteArray &name) const;
    bool wantsClose() const;

    // Fills segments and query from target; false when the target is not a path.
    bool parseTarget();
};
