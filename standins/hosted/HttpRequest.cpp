/*
 * Answers lookups in a received request (headers, query items, cookies) and splits its target into
 * path segments and query pairs. The lookups scan lists kept in wire order, so the first match
 * wins, and nullopt means absent as distinct from present but empty. parseTarget has to run before
 * queryValue or routePath, because it fills the lists they read; the header lookups don't depend
 * on it.
 */
#include "HttpRequest.h"

std::optional<QByteArray> HttpRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

int HttpRequest::headerCount(const QByteArray &name) const
{
    int count = 0;
    for (const auto &entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            ++count;
    }
    return count;
}

std::optional<QString> HttpRequest::queryValue(const QString &key) const
{
    for (const auto &[k, v] : query) {
        if (k == key)
            return v;
    }
    return std::nullopt;
}

std::optional<QByteArray> HttpRequest::cookie(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare("Cookie", Qt::CaseInsensitive) != 0)
            continue;
        // "a=1; b=2" splits into "a=1" and " b=2", so the name is trimmed before the comparison.
        // Unlike header names, cookie names compare with case.
        for (const QByteArray &pair : value.split(';')) {
            const qsizetype equals = pair.indexOf('=');
            if (equals <= 0)
                continue;
            if (pair.left(equals).trimmed() == name)
                return pair.mid(equals + 1).trimmed();
        }
    }
    return std::nullopt;
}

bool HttpRequest::wantsClose() const
{
    const QByteArray connection = header("Connection").value_or(QByteArray()).toLower();
    // HTTP/1.0 closes unless keep-alive is asked for; any other version stays open unless close is
    // asked for.
    if (version == "HTTP/1.0")
        return !connection.contains("keep-alive");
    return connection.contains("close");
}

bool HttpRequest::parseTarget()
{
    QByteArray path = target;
    // An absolute-form target ("http://host:port/path") routes by its path.
    if (path.startsWith("http://") || path.startsWith("https://")) {
        const qsizetype slash = path.indexOf('/', path.indexOf("//") + 2);
        path = slash < 0 ? QByteArray("/") : path.mid(slash);
    }
    if (!path.startsWith('/'))
        return false;
    const qsizetype hash = path.indexOf('#');
    if (hash >= 0)
        path.truncate(hash);
    QByteArray queryText;
    const qsizetype question = path.indexOf('?');
    if (question >= 0) {
        queryText = path.mid(question + 1);
        path.truncate(question);
    }
    rawPath = path;
    segments.clear();
    // Splitting comes before decoding, so "/a%2Fb" stays one segment, "a/b".
    for (const QByteArray &segment : path.split('/')) {
        if (!segment.isEmpty())
            segments << QString::fromUtf8(QByteArray::fromPercentEncoding(segment));
    }
    query.clear();
    if (!queryText.isEmpty()) {
        for (const QByteArray &item : queryText.split('&')) {
            if (item.isEmpty())
                continue;
            // Only the first "=" separates: "a=b=c" gives the value "b=c", and a bare "a" gives an
            // empty value.
            const qsizetype equals = item.indexOf('=');
            const QByteArray key = equals < 0 ? item : item.left(equals);
            const QByteArray value = equals < 0 ? QByteArray() : item.mid(equals + 1);
            query.append({QString::fromUtf8(QByteArray::fromPercentEncoding(key)),
                          QString::fromUtf8(QByteArray::fromPercentEncoding(value))});
        }
    }
    return true;
}
